// Compiles the text form of a window definition resource: windef_compile IN.txt OUT.
//
// An error names the file, the line and column and what was expected, and
// leaves OUT as it was.
#include <cstdio>
#include <string>
#include <string_view>

#include "resources/TextReader.h"
#include "tools/ResourceFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.txt OUT\n", argv[0]);
    return 2;
  }
  std::expected<std::vector<std::byte>, std::string> text = ReadResourceFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "%s: %s\n", argv[1], text.error().c_str());
    return 1;
  }
  std::string_view source(reinterpret_cast<const char*>(text->data()), text->size());
  std::expected<std::vector<std::byte>, windef::TextError> bytes = windef::TextToResource(source);
  if (!bytes) {
    const windef::TextError& e = bytes.error();
    std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], e.line, e.column, e.message.c_str());
    return 1;
  }
  if (std::expected<void, std::string> written = WriteFileReplacing(argv[2], *bytes); !written) {
    std::fprintf(stderr, "%s: %s\n", argv[2], written.error().c_str());
    return 1;
  }
  return 0;
}
