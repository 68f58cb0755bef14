// Writes small valid PNG files of every colour type, bit depth and interlace: the PNG fuzzers' seeds.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Large enough for every Adam7 pass to hold pixels, small enough for a few hundred bytes.
constexpr int kSide = 8;

// channels is the number of samples per pixel; Rows uses it to pack each row. bit_depths lists the
// depths the PNG standard allows for the colour type.
struct Kind {
  const char* name;
  int color_type;
  int channels;
  std::vector<int> bit_depths;
};

const Kind kKinds[] = {
    {"gray", PNG_COLOR_TYPE_GRAY, 1, {1, 2, 4, 8, 16}},
    {"rgb", PNG_COLOR_TYPE_RGB, 3, {8, 16}},
    {"palette", PNG_COLOR_TYPE_PALETTE, 1, {1, 2, 4, 8}},
    {"gray-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2, {8, 16}},
    {"rgba", PNG_COLOR_TYPE_RGBA, 4, {8, 16}},
};

// One output file's choices. kind points into kKinds, which lives for the whole program.
struct Picture {
  const Kind* kind;
  int bit_depth;
  bool interlaced;
  bool transparency;  // a tRNS chunk
};

// Palettes stay short: a full 8-bit one alone would be 768 bytes.
int PaletteEntries(int bit_depth) { return 1 << (bit_depth < 5 ? bit_depth : 5); }

// libpng's error callback must not return. This one ends the process, so Encode never sees a
// failed libpng call.
[[noreturn]] void Fail(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng: %s\n", message);
  std::exit(1);
}

// The write callback appends each chunk of encoded bytes to the vector that Encode registered as
// the I/O pointer.
void Append(png_structp png, png_bytep data, std::size_t size) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// There is nothing to flush: the bytes already sit in memory.
void Flush(png_structp) {}

// Gradients across the picture, different in each channel (palette indices
// over the whole palette), packed as the file stores them.
std::vector<std::vector<unsigned char>> Rows(const Picture& picture) {
  // max is the largest sample value. For palettes it is the last palette index rather than 2^depth
  // - 1, so every index has an entry; for example, palette depth 8 gives max 31, not 255.
  const int depth = picture.bit_depth, channels = picture.kind->channels;
  const bool palette = picture.kind->color_type == PNG_COLOR_TYPE_PALETTE;
  const unsigned max = palette ? static_cast<unsigned>(PaletteEntries(depth)) - 1 : (1u << depth) - 1;
  // Rows hold the whole image even when it is interlaced: png_write_png splits the image into
  // Adam7 passes itself.
  std::vector<std::vector<unsigned char>> rows(kSide);
  for (int y = 0; y < kSide; ++y) {
    int bits = 0;
    for (int x = 0; x < kSide; ++x) {
      for (int c = 0; c < channels; ++c) {
        // For example, gray depth 4 (max 15) at x 7, y 7: (7 + 21) * 15 / 32 = 13.
        const unsigned value = static_cast<unsigned>((x * (c + 1) + y * (3 - c % 3)) * max / (4 * kSide));
        if (depth == 16) {
          rows[y].push_back(static_cast<unsigned char>(value >> 8));
          rows[y].push_back(static_cast<unsigned char>(value));
        } else if (depth == 8) {
          rows[y].push_back(static_cast<unsigned char>(value));
        } else {
          // Sub-byte samples are packed from the most significant bit. A zero byte is started at
          // each byte boundary. With depth 2, the first sample shifts by 6 and the second by 4.
          // Every sub-byte kind has one channel, so eight samples fill whole bytes.
          if (bits % 8 == 0) rows[y].push_back(0);
          rows[y].back() = static_cast<unsigned char>(rows[y].back() | value << (8 - depth - bits % 8));
          bits += depth;
        }
      }
    }
  }
  return rows;
}

std::vector<unsigned char> Encode(const Picture& picture) {
  std::vector<unsigned char> out;
  // Fail never returns, so the structs are used without a setjmp.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, Flush);
  // Maximum compression keeps the seeds small.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, kSide, kSide, picture.bit_depth, picture.kind->color_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  if (picture.kind->color_type == PNG_COLOR_TYPE_PALETTE) {
    const int entries = PaletteEntries(picture.bit_depth);
    for (int i = 0; i < entries; ++i) {
      // Red and alpha rise across the palette while blue falls. For example, 4 entries give red 0,
      // 85, 170, 255 and green 0, 7, 14, 21.
      palette.push_back({static_cast<png_byte>(i * 255 / (entries - 1)), static_cast<png_byte>(i * 7),
                         static_cast<png_byte>(255 - i * 255 / (entries - 1))});
      alpha.push_back(static_cast<png_byte>(i * 255 / (entries - 1)));
    }
    png_set_PLTE(png, info, palette.data(), entries);
    // Only the first half of the entries, plus one, get alpha values; PNG treats the entries after
    // them as opaque. For example, depth 1 gives 2 values and depth 8 gives 17 of its 32.
    if (picture.transparency) png_set_tRNS(png, info, alpha.data(), entries / 2 + 1, nullptr);
  } else if (picture.transparency) {
    // png_color_16 holds index, red, green, blue and gray. All zero names black as the transparent
    // colour for both gray and RGB.
    png_color_16 color{0, 0, 0, 0, 0};  // the gradients' first pixel
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  std::vector<std::vector<unsigned char>> rows = Rows(picture);
  std::vector<png_bytep> row_pointers;
  // The row pointers point into `rows`, which stays alive until png_write_png returns.
  for (std::vector<unsigned char>& row : rows) row_pointers.push_back(row.data());
  png_set_rows(png, info, row_pointers.data());
  // IDENTITY writes the rows exactly as Rows packed them.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// For example: "palette-4-trns.png" or "rgb-16-interlaced.png". main never asks for both -trns and
// -interlaced together.
std::string FileName(const Picture& picture) {
  return std::string(picture.kind->name) + "-" + std::to_string(picture.bit_depth) +
         (picture.transparency ? "-trns" : "") + (picture.interlaced ? "-interlaced" : "") + ".png";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  for (const Kind& kind : kKinds) {
    // A tRNS chunk is only allowed for colour types without an alpha channel: gray, RGB and
    // palette.
    const bool can_have_transparency = (kind.color_type & PNG_COLOR_MASK_ALPHA) == 0;
    for (int bit_depth : kind.bit_depths) {
      for (bool interlaced : {false, true}) {
        for (bool transparency : {false, true}) {
          // Each depth gives three files for gray, RGB and palette, and two for the alpha types:
          // 41 files in all.
          if (transparency && (!can_have_transparency || interlaced)) continue;
          const Picture picture{&kind, bit_depth, interlaced, transparency};
          const std::vector<unsigned char> bytes = Encode(picture);
          // The output directory must already exist; a failed open surfaces as a failed flush.
          std::ofstream file(directory / FileName(picture), std::ios::binary);
          file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
          if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", (directory / FileName(picture)).c_str());
            return 1;
          }
        }
      }
    }
  }
  return 0;
}
