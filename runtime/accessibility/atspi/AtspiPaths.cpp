// Object paths to objects and back.
#include "runtime/accessibility/atspi/AtspiPaths.h"

#include <charconv>

namespace runtime::atspi {
namespace {

// Reads an unsigned decimal number that makes up the whole of `text`.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string PathOf(const ObjectRef& object) {
  switch (object.kind) {
    case ObjectRef::Kind::Application:
      return kRootPath;
    case ObjectRef::Kind::Window:
      return std::string(kAccessiblePrefix) + "/w" + std::to_string(object.surface);
    case ObjectRef::Kind::Control: {
      std::string path = std::string(kAccessiblePrefix) + "/w" + std::to_string(object.surface) + "c";
      if (object.id < 0) path += 'n';
      // The magnitude as unsigned, so that the smallest int has one too.
      const unsigned magnitude = object.id < 0 ? 0u - static_cast<unsigned>(object.id) : static_cast<unsigned>(object.id);
      return path + std::to_string(magnitude);
    }
  }
  return kNullPath;
}

std::optional<ObjectRef> ParsePath(std::string_view path) {
  if (path == kRootPath) return ObjectRef{};
  const std::string_view prefix = kAccessiblePrefix;
  if (!path.starts_with(prefix) || !path.substr(prefix.size()).starts_with("/w")) return std::nullopt;
  std::string_view rest = path.substr(prefix.size() + 2);
  const std::size_t c = rest.find('c');
  auto surface = WholeNumber<SurfaceId>(rest.substr(0, c));
  if (!surface || *surface == 0) return std::nullopt;
  if (c == std::string_view::npos) return ObjectRef{ObjectRef::Kind::Window, *surface, 0};
  std::string_view id_text = rest.substr(c + 1);
  const bool negative = id_text.starts_with('n');
  if (negative) id_text.remove_prefix(1);
  auto magnitude = WholeNumber<unsigned>(id_text);
  if (!magnitude) return std::nullopt;
  // Every int has exactly one path: "cn0" and magnitudes past int's range name nothing.
  constexpr unsigned kMaxPositive = 2147483647u;
  if (negative ? (*magnitude == 0 || *magnitude > kMaxPositive + 1u) : *magnitude > kMaxPositive) return std::nullopt;
  const int id = negative ? static_cast<int>(0u - *magnitude) : static_cast<int>(*magnitude);
  return ObjectRef{ObjectRef::Kind::Control, *surface, id};
}

}  // namespace runtime::atspi
