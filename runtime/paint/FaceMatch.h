// A font request as fontconfig is asked it, and the face it answers with.
#pragma once

#include <string>

namespace runtime {

// What the runtime asks for a font: the face name, size, weight, slant and the DPI it is shown at.
struct FaceQuery {
  std::string face;
  int points = 0;
  int weight = 400;
  bool italic = false;
  int dpi = 0;
  friend bool operator==(const FaceQuery&, const FaceQuery&) = default;
};

// What fontconfig found for a query: the file and face in it, and what FreeType must synthesise.
struct FaceMatch {
  std::string file;
  int index = 0;
  std::string family;
  bool embolden = false;  // the file has no weight that heavy
  bool oblique = false;   // the file has no italic
  friend bool operator==(const FaceMatch&, const FaceMatch&) = default;
};

}  // namespace runtime
