// The runtime's fonts: FreeType and fontconfig started on first use, and every font opened so far.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "runtime/paint/Font.h"

namespace runtime {

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The font for a request at a DPI; equal requests share one font.
  std::expected<std::shared_ptr<const Font>, std::string> Open(const FontRequest& request, int dpi);

 private:
  using Key = std::tuple<std::string, int, int, bool, bool, bool, int>;

  std::shared_ptr<FontLibrary> library_;
  std::map<Key, std::shared_ptr<const Font>> open_;
};

}  // namespace runtime
