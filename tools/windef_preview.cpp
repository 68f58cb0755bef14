// Shows a window definition, binary or text, as a live window: windef_preview [--png OUT [--dpi N]] FILE [LABEL].
//
// The window is built by the runtime from the file's record, with the slider
// pictures at hand: a check box without text gets a slider switch, as the
// program's own check box 3 does. When the file is saved the window is built
// afresh from it; a save that does not compile is reported on standard error
// and the window stays. With --png the window is drawn on the headless
// display and written as a PNG picture instead.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramResources.h"
#include "resources/DefinitionReader.h"
#include "resources/TextReader.h"
#include "runtime/Runtime.h"
#include "runtime/display/open/OpenDisplay.h"
#include "runtime/events/FileWatch.h"
#include "runtime/system/Context.h"
#include "runtime/system/Program.h"
#include "slider/SliderSwitchManager.h"
#include "tests/support/HeadlessRuntime.h"
#include "tools/PngFile.h"
#include "tools/ResourceFile.h"

namespace {

constexpr int kEventCloseWindow = 513;
constexpr int kUnsignedByteKind = 1;
// Variables the window may bind: more than any window here has controls.
constexpr std::size_t kMaxVariables = 256;

struct Options {
  std::string file;
  std::string label;  // empty: the first window of the file
  std::string png;
  int dpi = runtime::kDefaultDpi;
};

// What is shown: the record, and the resources the runtime finds it among.
struct Preview {
  Options options;
  std::vector<std::byte> record;
  windef::Definition definition;
  std::string resource_name;
  std::vector<runtime::Resource> resources;  // [0] is the record, then the pictures
  std::vector<std::byte> pending;            // a saved record not shown yet
  bool reload = false;
};
Preview* preview = nullptr;  // the main routine takes no arguments

// The record of the file, compiled when it is text; a text has no zero byte,
// a resource always has one after its key.
std::expected<std::vector<std::byte>, std::string> Load(const std::string& path, const std::string& label) {
  std::expected<std::vector<std::byte>, std::string> bytes = ReadResourceFile(path.c_str());
  if (!bytes) return std::unexpected(path + ": " + bytes.error());
  if (std::ranges::find(*bytes, std::byte{0}) == bytes->end()) {
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto compiled = windef::TextToResource(text);
    if (!compiled) {
      const windef::TextError& e = compiled.error();
      return std::unexpected(path + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message);
    }
    bytes = std::move(*compiled);
  }
  auto definition = windef::ReadDefinition(*bytes);
  if (!definition) return std::unexpected(path + ": " + definition.error().message);
  for (const windef::Window& w : definition->windows) {
    if (w.kind == windef::Kind::Window && (label.empty() || w.label == label)) return bytes;
  }
  return std::unexpected(path + ": no window " + (label.empty() ? std::string("record") : "\"" + label + "\""));
}

// Takes a loaded record: the resource is named after its key as the runtime looks it up.
void Show(Preview& p, std::vector<std::byte> record) {
  p.record = std::move(record);
  p.definition = *windef::ReadDefinition(p.record);
  const std::string& key = p.definition.key;
  const std::size_t dollar = key.find('$');
  p.resource_name = (dollar == std::string::npos ? key : key.substr(dollar + 1)) + "_RSC";
  p.resources[0] = {"DABDUMP", p.resource_name, runtime::kLanguageEnglishUs, p.record};
}

const windef::Window& ShownWindow(const Preview& p) {
  for (const windef::Window& w : p.definition.windows) {
    if (w.kind == windef::Kind::Window && (p.options.label.empty() || w.label == p.options.label)) return w;
  }
  std::abort();  // Load made sure there is one
}

void OnSaved() {
  auto loaded = Load(preview->options.file, preview->options.label);
  if (!loaded) {
    std::fprintf(stderr, "windef_preview: %s\n", loaded.error().c_str());
    return;
  }
  std::fprintf(stderr, "windef_preview: %s reloaded\n", preview->options.file.c_str());
  preview->pending = std::move(*loaded);
  preview->reload = true;
  runtime::PostEvent(kEventCloseWindow, 0);
}

// The window as the program would run it, until it is closed; again after each good save.
void PreviewRoutine() {
  std::unique_ptr<runtime::FileWatch> watch;
  if (preview->options.png.empty()) {
    auto started = runtime::FileWatch::Start(runtime::Context::Current().Loop(), preview->options.file, OnSaved);
    if (started) watch = std::move(*started);
    else std::fprintf(stderr, "windef_preview: %s; the window will not follow the file\n", started.error().c_str());
  }
  for (;;) {
    preview->reload = false;
    const windef::Window& shown = ShownWindow(*preview);
    std::vector<std::uint64_t> storage(kMaxVariables, 0);
    std::vector<void*> variables;
    for (std::uint64_t& slot : storage) variables.push_back(&slot);
    variables.push_back(nullptr);

    SliderSwitchManager manager;
    ConstructSliderSwitchManager(manager);
    manager.Init();
    // DeclareWindow takes a fixed list; the context takes one of any length.
    runtime::WindowHandle window = runtime::Context::Current().Declare(preview->definition.key, shown.label, variables);
    runtime::OpenWindow(window);
    // Bound in chain order, as the runtime binds them; a size passed at run
    // time takes a second entry.
    std::size_t next = 0;
    for (const windef::Control& c : shown.controls) {
      if (c.kind != windef::Kind::CheckBox || !c.use) continue;
      void* variable = variables[std::min(next, kMaxVariables - 1)];
      next += c.use->size == 0 ? 2 : 1;
      if (!c.text.empty() || c.use->type != kUnsignedByteKind) continue;
      runtime::Handle reference = runtime::MakeReference(variable, kUnsignedByteKind);
      manager.AddSwitch(c.number, reference, 0);
      runtime::FreeReference(reference);
    }
    while (runtime::Accept()) manager.TakeEvent();
    runtime::CloseWindow(window);
    runtime::ReleaseWindow(window);
    manager.Kill();
    if (!preview->reload) return;
    Show(*preview, std::move(preview->pending));
  }
}

bool ParseArguments(int argc, char** argv, Options& o) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--png" && i + 1 < argc) {
      o.png = argv[++i];
    } else if (a == "--dpi" && i + 1 < argc) {
      o.dpi = std::atoi(argv[++i]);
      if (o.dpi < 24 || o.dpi > 960) return false;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.empty() || rest.size() > 2) return false;
  o.file = rest[0];
  if (rest.size() == 2) o.label = rest[1];
  return true;
}

bool WritePng(const std::string& path, const runtime::Bitmap& frame) {
  if (auto written = tools::WritePngFile(path, frame); !written) {
    std::fprintf(stderr, "%s: %s\n", "windef_preview", written.error().c_str());
    return false;
  }
  return true;
}

int RenderPng(const std::string& path) {
  testing_support::HeadlessRuntime runtime(preview->resources, {1920, 1080}, preview->options.dpi);
  bool written = false;
  runtime.Then([&] {
    written = WritePng(path, runtime.ProgramFrame());
    runtime.PressKey(runtime::Key::Escape);
  });
  runtime.Run(PreviewRoutine);
  for (const runtime::RuntimeError& error : runtime.Errors()) {
    std::fprintf(stderr, "windef_preview: run-time error %d: %s\n", static_cast<int>(error.number), error.text.c_str());
  }
  return written && runtime.Errors().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Preview p;
  if (!ParseArguments(argc, argv, p.options)) {
    std::fprintf(stderr, "usage: windef_preview [--png OUT [--dpi N]] FILE [LABEL]\n");
    return 2;
  }
  auto loaded = Load(p.options.file, p.options.label);
  if (!loaded) {
    std::fprintf(stderr, "windef_preview: %s\n", loaded.error().c_str());
    return 1;
  }
  // The record first, then the program's pictures (its own window record left out).
  p.resources.emplace_back();
  for (const runtime::Resource& r : ProgramResources()) {
    if (r.type == "IMAGE") p.resources.push_back(r);
  }
  Show(p, std::move(*loaded));
  preview = &p;
  if (!p.options.png.empty()) return RenderPng(p.options.png);
  runtime::ModuleDescription module{"windef_preview", p.resources};
  return runtime::RunProgram(module, runtime::OpenDisplay(), PreviewRoutine);
}
