// Window records for tests, and the headless runtime over a module that holds one.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/Definition.h"
#include "resources/DefinitionWriter.h"
#include "runtime/Runtime.h"
#include "tests/support/HeadlessRuntime.h"

namespace window_testing {

inline constexpr std::string_view kKey = "Test$Window";
inline constexpr std::string_view kResourceName = "WINDOW_RSC";
inline constexpr std::string_view kLabel = "MAIN";

// A check box bound to a one-byte variable, texts "1" and "0", in the window's units.
inline windef::Control CheckBoxRecord(int number, windef::Position position, std::string text = {}) {
  windef::Control c;
  c.kind = windef::Kind::CheckBox;
  c.number = number;
  c.position = position;
  c.text = std::move(text);
  c.use = windef::UseDescriptor{};
  c.true_value = "1";
  c.false_value = "0";
  return c;
}

inline windef::Control ButtonRecord(int number, windef::Position position, int action = windef::kStandardActionNone,
                                    std::uint8_t button_flags = 0) {
  windef::Control c;
  c.kind = windef::Kind::Button;
  c.number = number;
  c.position = position;
  c.text = "Button " + std::to_string(number);
  c.standard_action = action;
  c.button_flags = button_flags;
  return c;
}

// A 300 x 200 pixel window at (100, 100) labelled kLabel.
inline windef::Window WindowRecord(std::vector<windef::Control> controls) {
  windef::Window w;
  w.label = std::string(kLabel);
  w.text = "Test";
  w.flags_a = windef::WindowFlagsA::UnitsPixels;
  w.flags_b = windef::WindowFlagsB::FrameDouble;
  w.position = {100, 100, 300, 200};
  w.controls = std::move(controls);
  return w;
}

inline std::vector<std::byte> DefinitionBytes(const windef::Window& window, std::string key = std::string(kKey)) {
  return windef::WriteDefinition(windef::Definition{std::move(key), {window}});
}

using Delivered = testing_support::HeadlessRuntime::Delivered;

inline std::vector<Delivered> Only(const std::vector<Delivered>& events, int event) {
  std::vector<Delivered> kept;
  for (const Delivered& d : events) {
    if (d.event == event) kept.push_back(d);
  }
  return kept;
}

// A runtime over one module that holds `definition` as kResourceName
// ("DABDUMP"), or no resource when it is empty.
class Harness : public testing_support::HeadlessRuntime {
 public:
  explicit Harness(std::vector<std::byte> definition, runtime::Size screen = {1920, 1080},
                   int dpi = runtime::kDefaultDpi)
      : Harness(std::make_unique<Module>(std::move(definition)), screen, dpi) {}

 private:
  // The module's resources point into it, so it is made before the runtime.
  struct Module {
    explicit Module(std::vector<std::byte> definition) : bytes(std::move(definition)) {
      if (!bytes.empty()) {
        resources.push_back(runtime::Resource{"DABDUMP", kResourceName, runtime::kLanguageEnglishUs, bytes});
      }
    }
    std::vector<std::byte> bytes;
    std::vector<runtime::Resource> resources;
  };
  Harness(std::unique_ptr<Module> module, runtime::Size screen, int dpi)
      : HeadlessRuntime(module->resources, screen, dpi), module_(std::move(module)) {}

  std::unique_ptr<Module> module_;
};

}  // namespace window_testing
