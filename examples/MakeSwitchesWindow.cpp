// Writes the example's window definition resource to the file named on the command line.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SwitchesWindow.h"
#include "resources/Definition.h"
#include "resources/DefinitionWriter.h"

namespace {

windef::Control Label(std::int32_t number, std::string text, windef::Position position) {
  windef::Control c;
  c.kind = windef::Kind::String;
  c.number = number;
  c.position = position;
  c.text = std::move(text);
  return c;
}

// A check box without text bound to a one-byte variable: 1 is on, 0 off.
// The switch that replaces it at run time takes its place.
windef::Control Switch(std::int32_t number, std::string label, windef::Position position) {
  windef::Control c;
  c.kind = windef::Kind::CheckBox;
  c.number = number;
  c.label = std::move(label);
  c.position = position;
  c.use = windef::UseDescriptor{windef::kUseTypeUnsigned8, 1, 0};
  c.true_value.emplace("1");
  c.false_value.emplace("0");
  return c;
}

windef::Definition SwitchesDefinition() {
  windef::Window w;
  w.kind = windef::Kind::Window;
  w.label = std::string(switches::kWindowLabel);
  w.text = "Switches";
  // In pixels, so that a script can click a switch at a known place.
  w.flags_a = windef::WindowFlagsA::Center | windef::WindowFlagsA::UnitsPixels;
  w.flags_b = windef::WindowFlagsB::FrameDouble;
  w.position = {windef::kNotGiven, windef::kNotGiven, 240, 110};

  windef::Control close;
  close.kind = windef::Kind::Button;
  close.number = switches::kCloseButton;
  close.label = "?CLOSE";
  close.position = {150, 76, 76, 24};
  close.text = "Close";
  close.standard_action = windef::kStandardActionClose;
  w.controls.push_back(close);

  w.controls.push_back(Label(2, "Switch A", {16, 20, windef::kNotGiven, windef::kNotGiven}));
  w.controls.push_back(Switch(switches::kSwitchA, "?SWITCHA", switches::kSwitchAPlace));
  w.controls.push_back(Label(4, "Switch B", {16, 50, windef::kNotGiven, windef::kNotGiven}));
  w.controls.push_back(Switch(switches::kSwitchB, "?SWITCHB", switches::kSwitchBPlace));
  return windef::Definition{std::string(switches::kWindowKey), {w}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const std::vector<std::byte> bytes = windef::WriteDefinition(SwitchesDefinition());
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
