// The picture cache: reading, checking and writing its file.
#include "runtime/picture/PictureCache.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "runtime/paint/CacheFile.h"
#include "runtime/picture/PictureDecoder.h"

namespace runtime {
namespace {

constexpr std::array<char, 8> kMagic = {'Q', 'N', 'D', 'L', 'P', 'I', 'C', 'S'};
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4;  // magic, version, count
constexpr std::size_t kEntryHeaderBytes = 8 + 4 + 4 + 4;     // length, CRC, width, height
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kChannels = 4;  // red, green, blue, alpha
// A program shows a handful of pictures; the bound keeps the reader's check
// for a key held twice cheap whatever the file claims.
constexpr std::size_t kMaxEntries = 1024;

std::uint32_t Crc32(std::span<const std::byte> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes a length of at most uInt at a time.
  constexpr std::size_t kStep = 1U << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kStep) {
    const std::size_t n = std::min(kStep, bytes.size() - at);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

// Reads little-endian numbers from the front of a span that shrinks as it goes;
// every read is checked against what remains.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : rest_(bytes) {}
  std::size_t Remaining() const { return rest_.size(); }
  bool Number(std::uint64_t& value, std::size_t bytes) {
    if (rest_.size() < bytes) return false;
    value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::to_integer<std::uint64_t>(rest_[i]) << (8 * i);
    rest_ = rest_.subspan(bytes);
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!Number(wide, 4)) return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  std::span<const std::byte> Take(std::size_t bytes) {
    std::span<const std::byte> taken = rest_.first(bytes);  // the caller checked Remaining()
    rest_ = rest_.subspan(bytes);
    return taken;
  }

 private:
  std::span<const std::byte> rest_;
};

void AppendNumber(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes an entry of this picture takes in the file.
std::size_t EntryBytes(const Bitmap& picture) {
  return kEntryHeaderBytes + picture.Pixels().size() * kChannels;
}

bool Keepable(const Bitmap& picture) {
  return !picture.IsEmpty() && picture.Width() <= kMaxPictureSide && picture.Height() <= kMaxPictureSide &&
         static_cast<long long>(picture.Width()) * picture.Height() <= kMaxPicturePixels &&
         kHeaderBytes + EntryBytes(picture) + kChecksumBytes <= kMaxPictureCacheBytes;
}

}  // namespace

PictureCache::Key PictureCache::KeyOf(std::span<const std::byte> png) { return {png.size(), Crc32(png)}; }

PictureCache::PictureCache(std::optional<std::string> file) : file_(std::move(file)) {}

void PictureCache::Load() {
  entries_.clear();
  if (!file_) return;
  CacheFileRead read;
  try {
    read = ReadCacheFile(*file_, kMaxPictureCacheBytes);
    if (read.state == CacheFileRead::State::Foreign) {
      // A regular file that cannot be read (no permission) is replaced on
      // the next write; a folder or a link in its place is left alone.
      struct stat status {};
      writable_ = lstat(file_->c_str(), &status) == 0 && S_ISREG(status.st_mode);
      return;
    }
    if (!Parse(std::as_bytes(std::span(read.bytes)))) entries_.clear();
  } catch (const std::bad_alloc&) {
    // The pictures are decoded again, which may find the memory.
    entries_.clear();
  }
}

bool PictureCache::Parse(std::span<const std::byte> bytes) {
  if (bytes.size() < kHeaderBytes + kChecksumBytes) return false;
  // The checksum first: a torn or edited file is ignored before any of it is believed.
  std::uint32_t stored = 0;
  if (!Reader(bytes.last(kChecksumBytes)).U32(stored) || stored != Crc32(bytes.first(bytes.size() - kChecksumBytes))) {
    return false;
  }
  Reader reader(bytes.first(bytes.size() - kChecksumBytes));
  const std::span<const std::byte> magic = reader.Take(kMagic.size());
  if (!std::equal(kMagic.begin(), kMagic.end(), magic.begin(),
                  [](char a, std::byte b) { return static_cast<std::byte>(a) == b; })) {
    return false;
  }
  std::uint32_t version = 0;
  std::uint32_t count = 0;
  if (!reader.U32(version) || version != kPictureCacheVersion || !reader.U32(count) || count > kMaxEntries ||
      count > reader.Remaining() / kEntryHeaderBytes) {
    return false;
  }
  entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry entry;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!reader.Number(entry.key.length, 8) || !reader.U32(entry.key.crc) || !reader.U32(width) ||
        !reader.U32(height)) {
      return false;
    }
    // Sizes are checked against the limits and the bytes left before any pixel memory is taken.
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaxPictureSide) ||
        height > static_cast<std::uint32_t>(kMaxPictureSide) ||
        static_cast<long long>(width) * height > kMaxPicturePixels ||
        static_cast<std::size_t>(width) * height > reader.Remaining() / kChannels) {
      return false;
    }
    if (std::ranges::any_of(entries_, [&](const Entry& other) { return other.key == entry.key; })) return false;
    std::optional<Bitmap> picture = Bitmap::Allocate(static_cast<int>(width), static_cast<int>(height));
    if (!picture) return false;
    const std::span<const std::byte> pixels = reader.Take(static_cast<std::size_t>(width) * height * kChannels);
    // Channel by channel into the named fields: the file's order is its own, not Rgba's in memory.
    std::size_t at = 0;
    for (Rgba& pixel : picture->Pixels()) {
      pixel.r = std::to_integer<std::uint8_t>(pixels[at]);
      pixel.g = std::to_integer<std::uint8_t>(pixels[at + 1]);
      pixel.b = std::to_integer<std::uint8_t>(pixels[at + 2]);
      pixel.a = std::to_integer<std::uint8_t>(pixels[at + 3]);
      at += kChannels;
    }
    entry.picture = std::move(*picture);
    entries_.push_back(std::move(entry));
  }
  return reader.Remaining() == 0;  // nothing may follow the last entry
}

std::optional<Bitmap> PictureCache::Find(const Key& key) {
  for (Entry& entry : entries_) {
    if (entry.key != key) continue;
    std::optional<Bitmap> copy = Bitmap::Allocate(entry.picture.Width(), entry.picture.Height());
    if (!copy) return std::nullopt;
    std::ranges::copy(entry.picture.Pixels(), copy->Pixels().begin());
    entry.used = true;
    return copy;
  }
  return std::nullopt;
}

void PictureCache::Keep(const Key& key, const Bitmap& picture) {
  if (!file_ || !writable_ || !Keepable(picture)) return;
  std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; });
  entries_.push_back({key, picture, true});
  changed_ = true;
}

bool PictureCache::WriteBack() {
  if (!changed_) return true;
  if (!file_ || !writable_) return false;
  // Over the bounds, the pictures this run did not use go first, oldest
  // first; then the oldest that it did.
  std::size_t bytes = kHeaderBytes + kChecksumBytes;
  for (const Entry& entry : entries_) bytes += EntryBytes(entry.picture);
  const auto over = [&] { return bytes > kMaxPictureCacheBytes || entries_.size() > kMaxEntries; };
  for (bool used : {false, true}) {
    for (auto entry = entries_.begin(); entry != entries_.end() && over();) {
      if (entry->used != used) {
        ++entry;
        continue;
      }
      bytes -= EntryBytes(entry->picture);
      entry = entries_.erase(entry);
    }
  }
  changed_ = false;
  // A file that cannot be written is not tried again on every turn of the
  // loop: the pictures are kept by a later start.
  if (ReplaceCacheFile(*file_, Serialise()) == CacheWrite::Yes) return true;
  writable_ = false;
  return false;
}

std::string PictureCache::Serialise() const {
  std::string out(kMagic.begin(), kMagic.end());
  AppendNumber(out, kPictureCacheVersion, 4);
  AppendNumber(out, entries_.size(), 4);
  for (const Entry& entry : entries_) {
    AppendNumber(out, entry.key.length, 8);
    AppendNumber(out, entry.key.crc, 4);
    AppendNumber(out, static_cast<std::uint32_t>(entry.picture.Width()), 4);
    AppendNumber(out, static_cast<std::uint32_t>(entry.picture.Height()), 4);
    for (const Rgba& pixel : entry.picture.Pixels()) {
      out += static_cast<char>(pixel.r);
      out += static_cast<char>(pixel.g);
      out += static_cast<char>(pixel.b);
      out += static_cast<char>(pixel.a);
    }
  }
  AppendNumber(out, Crc32(std::as_bytes(std::span(out))), 4);
  return out;
}

std::vector<PictureCache::Key> PictureCache::Keys() const {
  std::vector<Key> keys;
  for (const Entry& entry : entries_) keys.push_back(entry.key);
  return keys;
}

}  // namespace runtime
