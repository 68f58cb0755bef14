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
#include <cstdio>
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
// Every run reads the whole font cache, and mutated records keep asking for
// faces and sizes it does not hold: let it grow to its own limit and reading
// it becomes most of a run, slowing the fuzzer the longer it runs. Past this
// size it is removed, and the next runs fill it again from fontconfig and
// FreeType, so both the cache's paths and the font look-up stay reached.
constexpr std::uintmax_t kLargestFontCache = 24 << 10;

std::filesystem::path& CacheFolder() {
  static std::filesystem::path folder;
  return folder;
}

void KeepFontCacheSmall() {
  const std::filesystem::path file = CacheFolder() / "quindle" / "fonts";
  std::error_code error;
  if (std::filesystem::file_size(file, error) > kLargestFontCache && !error) std::filesystem::remove(file, error);
}

bool VariablesSuffice(const windef::Window& window) {
  return std::ranges::all_of(window.controls, [](const windef::Control& control) {
    return !control.use || control.use->size <= kVariableBytes;
  });
}

// Mutated records keep asking for faces and sizes that no cache holds, and
// each such font starts fontconfig, which reads the whole system's
// configuration and every font folder's cache: most of a run. The fuzzer's
// fontconfig reads a configuration of its own instead, one folder of fonts
// and no rules; what the runtime does with its answers is the same.
void UseSmallFontconfigConfiguration(const std::filesystem::path& folder) {
  const std::filesystem::path fonts = "/usr/share/fonts/truetype/dejavu";
  std::error_code error;
  if (!std::filesystem::is_directory(fonts, error)) return;
  const std::filesystem::path file = folder / "fonts.conf";
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "<?xml version=\"1.0\"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n",
               fonts.c_str(), (folder / "fontconfig").c_str());
  if (std::fclose(out) == 0) setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace

// The windows' fonts go to a font cache of the fuzzer's own, read and written
// by every run that renders a glyph: in shared memory when the machine has
// it, where writing costs no flush to a disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string folder = (base / "window-build-fuzzer-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  CacheFolder() = folder;
  std::atexit([] { std::filesystem::remove_all(CacheFolder()); });
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  UseSmallFontconfigConfiguration(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  auto nul = std::ranges::find(bytes, std::byte{0});
  if (nul == bytes.end()) return 0;
  const std::string key(reinterpret_cast<const char*>(data), static_cast<std::size_t>(nul - bytes.begin()));
  const std::optional<std::string> name = runtime::DefinitionResourceName(key);
  if (!name) return 0;
  KeepFontCacheSmall();

  std::string label;
  if (auto definition = windef::ReadDefinition(bytes); definition && !definition->windows.empty()) {
    if (!VariablesSuffice(definition->windows.front())) return 0;
    label = definition->windows.front().label;
  }

  const std::array<runtime::Resource, 1> resources = {
      runtime::Resource{runtime::kDefinitionResourceType, *name, runtime::kLanguageEnglishUs, bytes}};
  runtime::ModuleList modules;
  modules.Add({"fuzz", resources});
  auto display = std::make_unique<runtime::HeadlessDisplay>();
  display->DiscardFrames();
  runtime::Context context(std::move(modules), std::move(display));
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
