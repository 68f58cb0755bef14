// Loads arbitrary bytes as a picture resource by its image name; mutations
// keep the chunk CRCs right, so that they reach past libpng's first check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>

#include "runtime/module/ModuleList.h"
#include "runtime/picture/PictureLoader.h"
#include "runtime/picture/PngDecoder.h"
#include "tests/fuzz/PngChunks.h"

// libpng is not instrumented: to the coverage counters, a 16-bit interlaced
// picture and an 8-bit palette one look the same, and the fuzzer would keep
// only one of them. One extra counter per header shape and outcome lets it
// tell them apart (libFuzzer reads this section as coverage).
__attribute__((section("__libfuzzer_extra_counters"), used)) static std::uint8_t g_shape_counters[fuzz::kPngShapes * 2];

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int /*seed*/) {
  size = LLVMFuzzerMutate(data, size, max_size);
  fuzz::FixPngChunkCrcs(std::span(data, size));
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const runtime::Resource resources[] = {
      {"IMAGE", "FUZZ_PNG", runtime::kLanguageEnglishUs, std::as_bytes(std::span(data, size))}};
  runtime::ModuleList modules;
  modules.Add({"fuzz", resources});
  const std::optional<runtime::Bitmap> picture = runtime::LoadPicture("~Fuzz.png", modules);
  // Only for data that libpng gets to see: data refused before it would
  // only fill the counters with noise.
  if (size > runtime::kMaxRefusedPngBytes && std::equal(std::begin(kPngSignature), std::end(kPngSignature), data)) {
    g_shape_counters[fuzz::PngShapeOf(std::span(data, size)) * 2 + (picture ? 1 : 0)] = 1;
  }
  if (picture) {
    // What is accepted is a whole picture within the limits.
    const auto pixels = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height());
    if (picture->IsEmpty() || picture->Pixels().size() != pixels || picture->Width() > runtime::kMaxPictureSide ||
        picture->Height() > runtime::kMaxPictureSide ||
        static_cast<long long>(pixels) > runtime::kMaxPicturePixels) {
      std::abort();
    }
  }
  return 0;
}
