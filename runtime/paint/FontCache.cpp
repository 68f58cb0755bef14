// The font cache: reading, checking and writing its file.
#include "runtime/paint/FontCache.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "runtime/paint/CacheFile.h"

namespace runtime {
namespace {

constexpr std::string_view kMagic = "quindle-fonts 4";
// A few fonts with the glyphs of a program's texts take some kilobytes; the
// limit leaves room for large sizes and many fonts.
constexpr std::size_t kMaxFileBytes = 8 << 20;
constexpr std::size_t kMaxStamps = 4096;
constexpr std::size_t kMaxEntries = 256;
constexpr char kSeparator = '\t';
constexpr std::string_view kEnd = "end";  // the last line, with the checksum: a file without it was cut short
// Bounds of a kept face: no metric, advance or glyph offset beyond
// kMaxMetric pixels, no glyph wider or taller than kMaxGlyphSide or with
// more than kMaxGlyphBytes of coverage. Larger glyphs are rendered each time.
constexpr int kMaxMetric = 1 << 16;
constexpr int kMaxGlyphSide = 1024;
constexpr std::size_t kMaxGlyphBytes = 256 << 10;
constexpr std::size_t kMetricFields = 8;  // M, then seven numbers
constexpr std::size_t kGlyphFields = 8;   // G, six numbers, the coverage
constexpr char kHexDigits[] = "0123456789abcdef";
// Where fontconfig looks, and the locale it takes its default languages
// from (FC_LANG, then LC_ALL, LC_CTYPE and LANG).
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                        "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "FC_LANG",            "LC_ALL",
                                        "LC_CTYPE",        "LANG"};
std::uint32_t Checksum(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes a length of at most uInt; the file is far smaller (kMaxFileBytes).
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<std::uint32_t>(crc);
}

std::string Hex32(std::uint32_t value) {
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
  return out;
}

// A field may hold neither the separator nor a line end.
bool Storable(std::string_view field) { return field.find_first_of("\t\n\r") == std::string_view::npos; }

// The fields of a line into `fields`, whose room is reused from line to line.
void Split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    const std::size_t end = line.find(kSeparator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return;
    line.remove_prefix(end + 1);
  }
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseFlag(std::string_view text, bool& flag) {
  if (text != "0" && text != "1") return false;
  flag = text == "1";
  return true;
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

bool ValidMetrics(const SizedFace& face) {
  const FaceMetrics& m = face.metrics;
  return Within(m.ascent, 0, kMaxMetric) && Within(m.descent, 0, kMaxMetric) &&
         Within(m.underline.offset, -kMaxMetric, kMaxMetric) && Within(m.underline.thickness, 1, kMaxMetric) &&
         Within(m.strikeout.offset, -kMaxMetric, kMaxMetric) && Within(m.strikeout.thickness, 1, kMaxMetric) &&
         Within(face.average_width, 0, kMaxMetric) &&
         std::all_of(face.advances.begin(), face.advances.end(),
                     [](int advance) { return Within(advance, -kMaxMetric, kMaxMetric); });
}

// A glyph the file can hold for `byte` of a face with valid metrics.
bool ValidGlyph(const SizedFace& face, unsigned char byte, const Glyph& glyph) {
  return glyph.advance == face.advances[byte] && Within(glyph.left, -kMaxMetric, kMaxMetric) &&
         Within(glyph.top, -kMaxMetric, kMaxMetric) && Within(glyph.width, 0, kMaxGlyphSide) &&
         Within(glyph.height, 0, kMaxGlyphSide) &&
         static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height) <= kMaxGlyphBytes &&
         glyph.coverage.size() == static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
}

// The face as the file can hold it: none when its metrics are out of
// bounds, and without the glyphs that are.
std::optional<SizedFace> Keepable(std::optional<SizedFace> face) {
  if (!face || !ValidMetrics(*face)) return std::nullopt;
  std::erase_if(face->glyphs, [&](const auto& glyph) { return !ValidGlyph(*face, glyph.first, glyph.second); });
  return face;
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

bool ParseHex(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.resize(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

// An M record into a face of its own; false when anything is malformed or out of bounds.
bool ParseMetrics(const std::vector<std::string_view>& fields, SizedFace& face) {
  if (fields.size() != kMetricFields + face.advances.size()) return false;
  FaceMetrics& m = face.metrics;
  int* numbers[] = {&m.ascent,           &m.descent,          &m.underline.offset, &m.underline.thickness,
                    &m.strikeout.offset, &m.strikeout.thickness, &face.average_width};
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    if (!ParseNumber(fields[1 + i], *numbers[i])) return false;
  }
  for (std::size_t i = 0; i < face.advances.size(); ++i) {
    if (!ParseNumber(fields[kMetricFields + i], face.advances[i])) return false;
  }
  return ValidMetrics(face);
}

// A G record into the face it follows; false when anything is malformed, out
// of bounds, disagrees with the face's advance or repeats a byte.
bool ParseGlyph(const std::vector<std::string_view>& fields, SizedFace& face) {
  if (fields.size() != kGlyphFields) return false;
  int byte = 0;
  Glyph glyph;
  if (!ParseNumber(fields[1], byte) || !Within(byte, 0, 255) || !ParseNumber(fields[2], glyph.advance) ||
      !ParseNumber(fields[3], glyph.left) || !ParseNumber(fields[4], glyph.top) ||
      !ParseNumber(fields[5], glyph.width) || !ParseNumber(fields[6], glyph.height) ||
      !Within(glyph.width, 0, kMaxGlyphSide) || !Within(glyph.height, 0, kMaxGlyphSide)) {
    return false;
  }
  // Sizes are checked before the coverage is decoded, so a wrong length costs no memory.
  const std::size_t area = static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
  if (area > kMaxGlyphBytes || fields[7].size() != 2 * area || !ParseHex(fields[7], glyph.coverage)) return false;
  const auto key = static_cast<unsigned char>(byte);
  if (!ValidGlyph(face, key, glyph)) return false;
  return face.glyphs.emplace(key, std::move(glyph)).second;
}

void AppendStamp(std::string& out, const FileStamp& stamp) {
  out += stamp.exists ? "1" : "0";
  out += kSeparator;
  out += std::to_string(stamp.modified_ns);
  out += kSeparator;
  out += std::to_string(stamp.size);
  out += kSeparator;
  out += stamp.path;
}

// Reads the four fields of a stamp from fields[first...].
bool ParseStamp(const std::vector<std::string_view>& fields, std::size_t first, FileStamp& stamp) {
  if (fields.size() != first + 4) return false;
  stamp.path = std::string(fields[first + 3]);
  return ParseFlag(fields[first], stamp.exists) && ParseNumber(fields[first + 1], stamp.modified_ns) &&
         ParseNumber(fields[first + 2], stamp.size) && !stamp.path.empty();
}

}  // namespace

std::string FontCache::Environment() {
  std::string environment;
  for (const char* name : kEnvironment) {
    const char* value = std::getenv(name);
    environment += name;
    if (value != nullptr) {
      environment += '=';
      environment += value;
    } else {
      environment += '-';  // unset differs from set to nothing
    }
    environment += ';';
  }
  // Fontconfig's configuration may match on the program's name.
  environment += "program=";
  environment += program_invocation_short_name;
  return environment;
}

std::optional<std::string> FontCache::DefaultFile() { return CacheFilePath("fonts"); }

FontCache::FontCache(std::optional<std::string> file, Setting setting)
    : file_(std::move(file)), setting_(std::move(setting)) {}

void FontCache::Load() {
  configuration_.clear();
  entries_.clear();
  if (!file_) return;
  // Only a regular file is read, and only its own: opening does not wait
  // (for a pipe's writer) or follow a link, and the type is checked before
  // anything is read. Anything else in its place, or a file that cannot be
  // opened for a reason other than its absence (no descriptor left, no
  // permission), and the cache is not used this run, nor written: what is
  // there is not the program's to replace. The file's size bounds what is
  // read, so an absurd file costs nothing.
  CacheFileRead read = ReadCacheFile(*file_, kMaxFileBytes);
  if (read.state == CacheFileRead::State::Foreign) writable_ = false;
  const std::string& text = read.bytes;
  if (!Parse(text)) {
    configuration_.clear();
    entries_.clear();
  }
}

bool FontCache::Parse(const std::string& text) {
  std::string_view rest = text;
  bool header = false;
  std::vector<std::string_view> fields;
  while (!rest.empty()) {
    const std::size_t line_start = text.size() - rest.size();
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;  // a truncated last line
    Split(rest.substr(0, end), fields);
    rest.remove_prefix(end + 1);
    if (!header) {
      Setting setting;
      if (fields.size() != 3 || fields[0] != kMagic || !ParseNumber(fields[1], setting.version)) return false;
      setting.environment = std::string(fields[2]);
      if (setting != setting_) return false;
      header = true;
    } else if (fields.size() == 2 && fields[0] == kEnd) {
      // The checksum covers every line before; nothing may follow.
      return rest.empty() && fields[1] == Hex32(Checksum(std::string_view(text).substr(0, line_start)));
    } else if (fields[0] == "S") {
      FileStamp stamp;
      if (configuration_.size() == kMaxStamps || !ParseStamp(fields, 1, stamp)) return false;
      // The configuration is checked as it is read: one stale stamp spoils the whole file.
      if (!stamp.Current()) return false;
      configuration_.push_back(std::move(stamp));
    } else if (fields[0] == "E") {
      Entry entry;
      if (entries_.size() == kMaxEntries || fields.size() != 15) return false;
      entry.query.face = std::string(fields[1]);
      entry.match.file = std::string(fields[6]);
      entry.match.family = std::string(fields[8]);
      if (!ParseNumber(fields[2], entry.query.points) || !ParseNumber(fields[3], entry.query.weight) ||
          !ParseFlag(fields[4], entry.query.italic) || !ParseNumber(fields[5], entry.query.dpi) ||
          !ParseNumber(fields[7], entry.match.index) || !ParseFlag(fields[9], entry.match.embolden) ||
          !ParseFlag(fields[10], entry.match.oblique) || !ParseStamp(fields, 11, entry.font) ||
          entry.match.file.empty() || entry.font.path != entry.match.file) {
        return false;
      }
      entries_.push_back(std::move(entry));
    } else if (fields[0] == "M") {
      // The face of the entry just read, once.
      if (entries_.empty() || entries_.back().face) return false;
      SizedFace face;
      if (!ParseMetrics(fields, face)) return false;
      entries_.back().face = std::move(face);
    } else if (fields[0] == "G") {
      if (entries_.empty() || !entries_.back().face || !ParseGlyph(fields, *entries_.back().face)) return false;
    } else {
      return false;
    }
  }
  return false;  // cut short before the last record
}

const FontCache::Entry* FontCache::Current(const FaceQuery& query) const {
  for (const Entry& entry : entries_) {
    if (entry.query == query) return entry.font.Current() ? &entry : nullptr;
  }
  return nullptr;
}

FontCache::Entry* FontCache::Current(const FaceQuery& query) {
  return const_cast<Entry*>(std::as_const(*this).Current(query));
}

std::optional<FaceMatch> FontCache::Find(const FaceQuery& query) const {
  const Entry* entry = Current(query);
  if (entry == nullptr) return std::nullopt;
  return entry->match;
}

std::optional<SizedFace> FontCache::Face(const FaceQuery& query) const {
  const Entry* entry = Current(query);
  if (entry == nullptr) return std::nullopt;
  return entry->face;
}

bool FontCache::Store(const FaceQuery& query, const FaceMatch& match, std::vector<FileStamp> configuration,
                      std::optional<SizedFace> face) {
  if (!file_) return false;
  for (std::string_view field : {std::string_view(query.face), std::string_view(match.file),
                                 std::string_view(match.family), std::string_view(setting_.environment)}) {
    if (!Storable(field)) return false;
  }
  if (match.file.empty() || configuration.size() > kMaxStamps ||
      !std::all_of(configuration.begin(), configuration.end(),
                   [](const FileStamp& stamp) { return !stamp.path.empty() && Storable(stamp.path); })) {
    return false;
  }
  // Answers found under another configuration are not kept with this one's stamps.
  if (configuration != configuration_) entries_.clear();
  configuration_ = std::move(configuration);
  std::erase_if(entries_, [&](const Entry& entry) { return entry.query == query; });
  if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back({query, match, FileStamp::Of(match.file), Keepable(std::move(face))});
  return Save();
}

bool FontCache::Keep(const FaceQuery& query, const FaceMatch& match, const SizedFace& face) {
  Entry* entry = Current(query);
  if (entry == nullptr || entry->match != match) return false;
  std::optional<SizedFace> kept = Keepable(face);
  if (!kept) return false;
  bool added = false;
  if (!entry->face) {
    entry->face = std::move(kept);
    added = true;
  } else if (entry->face->metrics == kept->metrics && entry->face->advances == kept->advances) {
    // Glyphs of the same face only: one that measures otherwise is not this face at this size.
    for (auto& [byte, glyph] : kept->glyphs) added = entry->face->glyphs.emplace(byte, std::move(glyph)).second || added;
  }
  if (!added) return false;
  // The entry last added to is the last to go when the file must shrink.
  std::rotate(entry, entry + 1, entries_.data() + entries_.size());
  changed_ = true;
  return true;
}

bool FontCache::WriteBack() {
  if (!changed_) return true;
  return Save();
}

bool FontCache::Save() {
  if (!file_ || !writable_) return false;
  // Glyphs are rendered again at little cost; answers take fontconfig.
  std::string text = Serialise(Glyphs::Kept);
  for (Entry& entry : entries_) {
    if (text.size() <= kMaxFileBytes) break;
    if (!entry.face || entry.face->glyphs.empty()) continue;
    entry.face->glyphs.clear();
    text = Serialise(Glyphs::Kept);
  }
  while (text.size() > kMaxFileBytes && !entries_.empty()) {
    entries_.erase(entries_.begin());
    text = Serialise(Glyphs::Kept);
  }
  switch (Write(text)) {
    case Written::Yes:
      changed_ = false;
      return true;
    case Written::NoSpace:
      // The old file stays as it was. The answers and metrics without the
      // glyphs may fit; the glyphs are offered again on the next start.
      return Write(Serialise(Glyphs::Dropped)) == Written::Yes;
    case Written::No:
      break;
  }
  return false;
}

std::string FontCache::Serialise(Glyphs glyphs) const {
  std::string out;
  out += kMagic;
  out += kSeparator + std::to_string(setting_.version) + kSeparator + setting_.environment + '\n';
  for (const FileStamp& stamp : configuration_) {
    out += "S";
    out += kSeparator;
    AppendStamp(out, stamp);
    out += '\n';
  }
  for (const Entry& entry : entries_) {
    const auto field = [&out](const auto& value) {
      out += kSeparator;
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
        out += value;
      } else {
        out += std::to_string(value);
      }
    };
    out += "E";
    field(entry.query.face);
    field(entry.query.points);
    field(entry.query.weight);
    field(static_cast<int>(entry.query.italic));
    field(entry.query.dpi);
    field(entry.match.file);
    field(entry.match.index);
    field(entry.match.family);
    field(static_cast<int>(entry.match.embolden));
    field(static_cast<int>(entry.match.oblique));
    out += kSeparator;
    AppendStamp(out, entry.font);
    out += '\n';
    if (!entry.face) continue;
    const SizedFace& face = *entry.face;
    const bool with_glyphs = glyphs == Glyphs::Kept;
    const FaceMetrics& m = face.metrics;
    out += "M";
    for (int value : {m.ascent, m.descent, m.underline.offset, m.underline.thickness, m.strikeout.offset,
                      m.strikeout.thickness, face.average_width}) {
      field(value);
    }
    for (int advance : face.advances) field(advance);
    out += '\n';
    for (const auto& [byte, glyph] : face.glyphs) {
      if (!with_glyphs) break;
      out += "G";
      for (int value : {static_cast<int>(byte), glyph.advance, glyph.left, glyph.top, glyph.width, glyph.height}) {
        field(value);
      }
      out += kSeparator;
      for (std::uint8_t coverage : glyph.coverage) {
        out += kHexDigits[coverage >> 4];
        out += kHexDigits[coverage & 0xF];
      }
      out += '\n';
    }
  }
  const std::uint32_t checksum = Checksum(out);
  out += kEnd;
  out += kSeparator;
  out += Hex32(checksum);
  out += '\n';
  return out;
}

FontCache::Written FontCache::Write(const std::string& text) const { return ReplaceCacheFile(*file_, text); }

}  // namespace runtime
