// The picture cache: decoded pictures kept in a file, keyed by the PNG data they were decoded from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/paint/Bitmap.h"

namespace runtime {

// Decoding a PNG takes libpng, which the runtime loads as a module; the
// pictures a program shows rarely change. The cache keeps each decoded
// picture under its PNG data's length and CRC-32, so that a start whose
// pictures are all in it loads no decoder.
//
// The file is binary, every number little-endian:
//   "QNDLPICS", format version (u32), entry count (u32)
//   per entry: PNG length (u64), PNG CRC-32 (u32), width (u32), height (u32),
//              then width x height pixels, each its red, green, blue and alpha byte
//   CRC-32 of every byte before (u32)
// It is read once, as input from anyone: only a regular file, not through a
// link, of at most kMaxPictureCacheBytes; every count and size is checked
// against the bytes that remain before anything is allocated, and a file
// whose checksum does not match, that is cut short or has bytes over, or
// holds a key twice is ignored whole. A malformed or unreadable file is
// replaced on the next write; a folder or a link in its place is left
// alone and the cache keeps nothing. Writing goes through a temporary file
// renamed over it (CacheFile.h).
inline constexpr std::size_t kMaxPictureCacheBytes = 4 << 20;
inline constexpr std::uint32_t kPictureCacheVersion = 1;

class PictureCache {
 public:
  struct Key {
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  static Key KeyOf(std::span<const std::byte> png);

  // Without a file the cache keeps nothing.
  explicit PictureCache(std::optional<std::string> file);

  // Reads the file; it keeps the pictures only when all of it is well formed.
  void Load();
  // The picture kept for the key; none when not known or when its pixels
  // cannot be had.
  std::optional<Bitmap> Find(const Key& key);
  // Keeps a decoded picture, to be written by WriteBack. A picture larger
  // than the file may be, or one of no pixels, is not kept.
  void Keep(const Key& key, const Bitmap& picture);
  // Writes the file if Keep added anything since it was last written; false
  // when there was something to write and it could not be. When the file
  // would pass kMaxPictureCacheBytes, the pictures this run did not use go
  // first, then the oldest.
  bool WriteBack();

  // The keys kept, oldest first.
  std::vector<Key> Keys() const;

 private:
  struct Entry {
    Key key;
    Bitmap picture;
    bool used = false;  // found or kept by this run
  };
  bool Parse(std::span<const std::byte> bytes);
  std::string Serialise() const;

  std::optional<std::string> file_;
  std::vector<Entry> entries_;  // oldest first
  bool changed_ = false;        // by Keep, since the file was last written
  bool writable_ = true;        // false when Load found something other than a regular file
};

}  // namespace runtime
