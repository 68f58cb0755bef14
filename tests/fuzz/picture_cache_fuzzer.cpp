// Feeds arbitrary bytes to the picture cache as its file: it is read as untrusted input and must never misbehave.
//
// The file lives in the user's cache folder, where any program of the user's
// (or a full disk) may have left anything. Loading it must take it or leave
// it whole, never read past its end, and never allocate more than its size
// accounts for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <zlib.h>

#include "runtime/picture/PictureCache.h"
#include "runtime/picture/PictureDecoder.h"

namespace {

// Every input is written to the file and read back, in shared memory when the machine has it.
std::filesystem::path CacheFile() {
  static const std::filesystem::path file = [] {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string folder = (base / "picture-cache-fuzzer-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    static const std::string remove = folder;
    std::atexit([] { std::filesystem::remove_all(remove); });
    return std::filesystem::path(folder) / "pictures";
  }();
  return file;
}

}  // namespace

// The file ends with the CRC-32 of all before it; a mutated file almost never
// matches it and would stop there. So the input is taken as the file without
// its checksum, and a right one is appended (a wrong checksum has tests of
// its own).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > runtime::kMaxPictureCacheBytes) return 0;
  const std::filesystem::path file = CacheFile();
  {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, data, static_cast<uInt>(size));
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  runtime::PictureCache cache(file.string());
  cache.Load();
  for (const runtime::PictureCache::Key& key : cache.Keys()) {
    const std::optional<runtime::Bitmap> picture = cache.Find(key);
    if (!picture) continue;
    const auto pixels = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height());
    if (picture->IsEmpty() || picture->Pixels().size() != pixels || pixels * 4 > size ||
        picture->Width() > runtime::kMaxPictureSide || picture->Height() > runtime::kMaxPictureSide) {
      std::abort();
    }
  }
  return 0;
}
