// Feeds arbitrary bytes to the font cache as its file: it is read as untrusted input and must never misbehave.
//
// The file lives in the user's cache folder, where any program of the user's
// (or a full disk) may have left anything. Loading it and looking up the
// program's font must take it or leave it whole, never read past a field or
// keep a glyph whose coverage does not match its size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "runtime/paint/FontCache.h"

namespace {

// Every input is written to the file and read back. On a disk that costs a
// truncation and a flush to the device per input, so the file lives in
// shared memory when the machine has it.
std::filesystem::path TemporaryFolder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::filesystem::path CacheFile() {
  static const std::filesystem::path file = [] {
    std::string folder = (TemporaryFolder() / "font-cache-fuzzer-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    static const std::string remove = folder;
    std::atexit([] { std::filesystem::remove_all(remove); });
    return std::filesystem::path(folder) / "fonts";
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = CacheFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  runtime::FontCache cache(file, runtime::FontCache::Setting{0, ""});
  cache.Load();
  // The query of the seed in tests/fuzz/corpus: the program window's font.
  const runtime::FaceQuery query{"Segoe UI", 10, 400, false, 96};
  if (std::optional<runtime::SizedFace> face = cache.Face(query)) {
    for (const auto& [byte, glyph] : face->glyphs) {
      const std::size_t area = static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
      if (glyph.coverage.size() != area || glyph.advance != face->advances[byte]) std::abort();
    }
  }
  (void)cache.Find(query);
  return 0;
}
