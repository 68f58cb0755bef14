// Builds, paints and closes a window from arbitrary bytes taken as a window definition resource.
//
// The bytes are a "DABDUMP" resource of one module; the key is the bytes up
// to the first NUL and the label that of the first window record the reader
// accepts (or none: the opening then fails as a program's would). The window
// is opened on the headless display, shows its variables, paints and closes.
// Every run-time error goes to a hook; only a crash, a sanitizer report or an
// abort is a finding.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "resources/DefinitionReader.h"
#include "runtime/Runtime.h"
#include "runtime/display/headless/HeadlessDisplay.h"
#include "runtime/system/Context.h"
#include "runtime/window/WindowRecordFinder.h"

namespace {

// Every declared variable has this room; a record asking for more than a
// program would declare is passed over, as it is the program's contract.
constexpr std::size_t kVariableBytes = 4096;
constexpr std::size_t kVariables = 16;
// Framebuffers beyond this are refused as memory running out would be, so
// that each run stays quick; the bound itself is checked by the unit tests.
// Painting and presenting cost by the pixel: at 64 MB a large window took most
// of a run's time. A megabyte (512 x 512 pixels) holds the dialogs that
// records describe at 96 dpi; larger ones still go through the reader, the
// layout and the refusal.
constexpr std::size_t kLargestFrame = std::size_t{1} << 20;

bool VariablesSuffice(const windef::Window& window) {
  return std::ranges::all_of(window.controls, [](const windef::Control& control) {
    return !control.use || control.use->size <= kVariableBytes;
  });
}

}  // namespace

// The windows' fonts go to a font cache of the fuzzer's own, read and written
// by every run that renders a glyph: in shared memory when the machine has
// it, where writing costs no flush to a disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
  static std::string folder = (base / "window-build-fuzzer-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  std::atexit([] { std::filesystem::remove_all(folder); });
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  auto nul = std::ranges::find(bytes, std::byte{0});
  if (nul == bytes.end()) return 0;
  const std::string key(reinterpret_cast<const char*>(data), static_cast<std::size_t>(nul - bytes.begin()));
  const std::optional<std::string> name = runtime::DefinitionResourceName(key);
  if (!name) return 0;

  std::string label;
  if (auto definition = windef::ReadDefinition(bytes); definition && !definition->windows.empty()) {
    if (!VariablesSuffice(definition->windows.front())) return 0;
    label = definition->windows.front().label;
  }

  const std::array<runtime::Resource, 1> resources = {
      runtime::Resource{runtime::kDefinitionResourceType, *name, runtime::kLanguageEnglishUs, bytes}};
  runtime::ModuleList modules;
  modules.Add({"fuzz", resources});
  runtime::Context context(std::move(modules), std::make_unique<runtime::HeadlessDisplay>());
  context.SetLargestAllocation(kLargestFrame);
  std::size_t errors = 0;
  runtime::ScopedErrorHook hook(context.Errors(), [&errors](const runtime::RuntimeError&) { ++errors; });

  // Zeroed each run: a variable read as a run-time size then says 0.
  static std::array<std::array<std::byte, kVariableBytes>, kVariables> variables;
  for (auto& variable : variables) variable.fill(std::byte{0});
  std::vector<void*> addresses;
  for (auto& variable : variables) addresses.push_back(variable.data());
  addresses.push_back(nullptr);

  const runtime::WindowHandle handle = context.Declare(key, label, addresses);
  runtime::OpenWindow(handle);
  if (runtime::DeclaredWindow* declared = context.Find(handle); declared && declared->open) {
    declared->open->ShowVariables();
    declared->open->Paint();
  }
  runtime::CloseWindow(handle);
  runtime::ReleaseWindow(handle);
  return 0;
}
