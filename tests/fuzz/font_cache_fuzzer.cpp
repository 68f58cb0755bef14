// Feeds arbitrary bytes to the font cache as its file: it is read as untrusted input and must never misbehave.
//
// The file lives in the user's cache folder, where any program of the user's
// (or a full disk) may have left anything. Loading it and looking up the
// program's font must take it or leave it whole, never read past a field or
// keep a glyph whose coverage does not match its size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <zlib.h>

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

// The file ends with a line "end", a tab and the CRC-32 of all before it in
// hex; a mutated file almost never matches it and would stop there. So the
// input's own end line, if any, is dropped and a right one written, which
// takes every input to the reader of the lines (a wrong checksum has tests
// of its own).
std::string WithChecksum(std::string_view input) {
  if (const std::size_t end = input.rfind("end\t"); end != std::string_view::npos && (end == 0 || input[end - 1] == '\n')) {
    input = input.substr(0, end);
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size()));
  char line[16];
  std::snprintf(line, sizeof line, "end\t%08lx\n", crc & 0xFFFFFFFFul);
  return std::string(input) + line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = CacheFile();
  {
    const std::string text = WithChecksum(std::string_view(reinterpret_cast<const char*>(data), size));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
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
