// The font resolution cache: reading, checking and writing its file.
#include "runtime/paint/FontCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace runtime {
namespace {

constexpr std::string_view kMagic = "quindle-fonts 2";
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxStamps = 4096;
constexpr std::size_t kMaxEntries = 256;
constexpr char kSeparator = '\t';
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
                                        "HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// A field may hold neither the separator nor a line end.
bool Storable(std::string_view field) { return field.find_first_of("\t\n\r") == std::string_view::npos; }

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = line.find(kSeparator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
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
  return environment;
}

std::optional<std::filesystem::path> FontCache::DefaultFile() {
  std::filesystem::path base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return base / "quindle" / "fonts";
}

FontCache::FontCache(std::optional<std::filesystem::path> file, Setting setting)
    : file_(std::move(file)), setting_(std::move(setting)) {}

void FontCache::Load() {
  configuration_.clear();
  entries_.clear();
  if (!file_) return;
  // The file's size bounds what is read, so an absurd file costs nothing.
  const int fd = open(file_->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  std::string text;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::size_t>(status.st_size) <= kMaxFileBytes) {
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  close(fd);
  if (!Parse(text)) {
    configuration_.clear();
    entries_.clear();
  }
}

bool FontCache::Parse(const std::string& text) {
  std::string_view rest = text;
  bool header = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;  // a truncated last line
    const std::vector<std::string_view> fields = Split(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    if (!header) {
      Setting setting;
      if (fields.size() != 3 || fields[0] != kMagic || !ParseNumber(fields[1], setting.version)) return false;
      setting.environment = std::string(fields[2]);
      if (setting != setting_) return false;
      header = true;
    } else if (fields[0] == "S") {
      FileStamp stamp;
      if (configuration_.size() == kMaxStamps || !ParseStamp(fields, 1, stamp)) return false;
      // The configuration is checked as it is read: one stale stamp spoils the whole file.
      if (!stamp.Current()) return false;
      configuration_.push_back(std::move(stamp));
    } else if (fields[0] == "E") {
      Entry entry;
      if (entries_.size() == kMaxEntries || fields.size() != 16) return false;
      entry.query.face = std::string(fields[1]);
      entry.match.file = std::string(fields[6]);
      entry.match.family = std::string(fields[8]);
      if (!ParseNumber(fields[2], entry.query.points) || !ParseNumber(fields[3], entry.query.weight) ||
          !ParseFlag(fields[4], entry.query.italic) || !ParseNumber(fields[5], entry.query.dpi) ||
          !ParseNumber(fields[7], entry.match.index) || !ParseFlag(fields[9], entry.match.embolden) ||
          !ParseFlag(fields[10], entry.match.oblique) || !ParseNumber(fields[11], entry.average_width) ||
          entry.average_width < 0 || !ParseStamp(fields, 12, entry.font) || entry.match.file.empty() ||
          entry.font.path != entry.match.file) {
        return false;
      }
      entries_.push_back(std::move(entry));
    } else {
      return false;
    }
  }
  return header;
}

const FontCache::Entry* FontCache::Current(const FaceQuery& query) const {
  for (const Entry& entry : entries_) {
    if (entry.query == query) return entry.font.Current() ? &entry : nullptr;
  }
  return nullptr;
}

std::optional<FaceMatch> FontCache::Find(const FaceQuery& query) const {
  const Entry* entry = Current(query);
  if (entry == nullptr) return std::nullopt;
  return entry->match;
}

std::optional<int> FontCache::AverageWidth(const FaceQuery& query) const {
  const Entry* entry = Current(query);
  if (entry == nullptr || entry->average_width <= 0) return std::nullopt;
  return entry->average_width;
}

bool FontCache::Store(const FaceQuery& query, const FaceMatch& match, std::vector<FileStamp> configuration,
                      int average_width) {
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
  entries_.push_back({query, match, FileStamp::Of(match.file), std::max(average_width, 0)});
  return Write(Serialise());
}

std::string FontCache::Serialise() const {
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
    field(entry.average_width);
    out += kSeparator;
    AppendStamp(out, entry.font);
    out += '\n';
  }
  return out;
}

bool FontCache::Write(const std::string& text) const {
  std::error_code error;
  std::filesystem::create_directories(file_->parent_path(), error);
  if (error) return false;
  std::string temporary = file_->string() + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = close(fd) == 0;
  if (written != text.size() || !closed || std::rename(temporary.c_str(), file_->c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace runtime
