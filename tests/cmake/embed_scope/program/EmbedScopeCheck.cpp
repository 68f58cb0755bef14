// Checks that the embedded resources hold the files' bytes under their types and names.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "runtime/module/Module.h"

std::span<const runtime::Resource> Embedded();

namespace {

// A file that cannot be opened reads as an empty string, which Holds counts as a mismatch, so a
// missing file cannot match an empty resource.
std::string FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Holds(const runtime::Resource& resource, std::string_view type, std::string_view name, const char* path) {
  const std::string expected = FileBytes(path);
  const std::string_view bytes(reinterpret_cast<const char*>(resource.bytes.data()), resource.bytes.size());
  // All four must hold: type, name, non-empty expected bytes, and byte-for-byte equality of the
  // resource with the file.
  if (resource.type == type && resource.name == name && !expected.empty() && bytes == expected) return true;
  // The %.*s form prints the string_views with explicit lengths, since their data need not end in
  // a null.
  std::fprintf(stderr, "resource %.*s/%.*s does not hold the %zu bytes of %s\n", static_cast<int>(type.size()),
               type.data(), static_cast<int>(name.size()), name.data(), expected.size(), path);
  return false;
}

}  // namespace

int main() {
  const std::span<const runtime::Resource> resources = Embedded();
  // The count is checked first so that the two indexed reads below stay in range.
  if (resources.size() != 2) {
    std::fprintf(stderr, "%zu resources embedded, not 2\n", resources.size());
    return 1;
  }
  // Both checks run before being combined, so each mismatched resource prints its own message.
  const bool text = Holds(resources[0], "TEXT", "GREETING", TEXT_FILE);
  const bool picture = Holds(resources[1], "IMAGE", "SLIDER-ON_PNG", PICTURE_FILE);
  return text && picture ? 0 : 1;
}
