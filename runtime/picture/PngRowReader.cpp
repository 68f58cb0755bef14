// libpng's row API over a block of memory, with its longjmp kept inside two C-style functions.
#include "runtime/picture/PngRowReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace runtime {

// Everything libpng's callbacks and the jumping functions touch. Trivially
// destructible, so a longjmp past it leaves nothing undone.
struct PngRowReaderState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const png_byte* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool header_read = false;
  char message[160] = {};
};

namespace {

constexpr png_uint_32 kOpaqueAlpha = 0xFF;
// What libpng may hold of the chunks besides the image data (which it reads
// in pieces): the largest chunk, or decompressed text or profile, and the
// number of ancillary chunks kept. Set here, not left to how libpng was
// built, where 0 means no limit.
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxKeptChunks = 1000;

// libpng's error handler must not return: it records the message and jumps
// back to the setjmp in ReadHeaderOrFail or ReadRowsOrFail.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngRowReaderState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message != nullptr ? message : "error");
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, which is then skipped) are no reason to refuse.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* state = static_cast<PngRowReaderState*>(png_get_io_ptr(png));
  if (length > state->size - state->offset) png_error(png, "read beyond end of data");
  std::memcpy(out, state->data + state->offset, length);
  state->offset += length;
}

// Reads up to the image data. No object with a destructor may live here:
// libpng leaves by longjmp.
bool ReadHeaderOrFail(PngRowReaderState* state) {
  if (setjmp(png_jmpbuf(state->png)) != 0) return false;
  // A damaged ancillary chunk is skipped with a warning, not refused.
  png_set_benign_errors(state->png, 1);
  png_read_info(state->png, state->info);
  state->width = png_get_image_width(state->png, state->info);
  state->height = png_get_image_height(state->png, state->info);
  return true;
}

// Decodes every row into `first_row` onwards, `row_bytes` apart. The same
// rule as above: libpng leaves by longjmp.
bool ReadRowsOrFail(PngRowReaderState* state, png_bytep first_row, std::size_t row_bytes) {
  if (setjmp(png_jmpbuf(state->png)) != 0) return false;
  png_structp png = state->png;
  png_set_expand(png);       // palette to RGB, grey below 8 bits to 8, transparency to alpha
  png_set_scale_16(png);     // 16 bits to 8, rounded
  png_set_gray_to_rgb(png);
  // Colour in the order of the runtime's pixels; the alpha goes after it either way.
  if constexpr (kPixelsAreArgb32) png_set_bgr(png);
  png_set_add_alpha(png, kOpaqueAlpha, PNG_FILLER_AFTER);  // only where the file has no alpha
  // libpng puts the Adam7 passes together in the rows it is handed, once
  // told to; each pass fills in its own pixels of every row.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, state->info);
  if (png_get_rowbytes(png, state->info) != row_bytes) png_error(png, "unexpected decoded row size");
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < state->height; ++y) png_read_row(png, first_row + y * row_bytes, nullptr);
  }
  // The chunks after the image data are not read: nothing in them changes
  // the pixels.
  return true;
}

}  // namespace

PngRowReader::PngRowReader(std::span<const std::byte> data) : state_(std::make_unique<PngRowReaderState>()) {
  state_->data = reinterpret_cast<const png_byte*>(data.data());
  state_->size = data.size();
  state_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state_.get(), OnPngError, OnPngWarning);
  if (state_->png == nullptr) return;
  state_->info = png_create_info_struct(state_->png);
  png_set_read_fn(state_->png, state_.get(), ReadFromMemory);
  png_set_chunk_malloc_max(state_->png, kMaxChunkBytes);
  png_set_chunk_cache_max(state_->png, kMaxKeptChunks);
}

PngRowReader::~PngRowReader() {
  if (state_->png != nullptr) png_destroy_read_struct(&state_->png, &state_->info, nullptr);
}

std::expected<PngHeader, std::string> PngRowReader::ReadHeader() {
  if (state_->png == nullptr || state_->info == nullptr) return std::unexpected("out of memory");
  if (!ReadHeaderOrFail(state_.get())) return std::unexpected(std::string(state_->message));
  state_->header_read = true;
  return PngHeader{state_->width, state_->height};
}

std::expected<void, std::string> PngRowReader::ReadRgba(std::span<Rgba> pixels) {
  static_assert(sizeof(Rgba) == 4 && alignof(Rgba) == 1, "libpng writes the rows as packed bytes");
  if (!state_->header_read) return std::unexpected("the header has not been read");
  state_->header_read = false;  // libpng reads the rows once
  if (pixels.size() != static_cast<std::size_t>(state_->width) * state_->height) {
    return std::unexpected("the pixel buffer does not fit the picture");
  }
  auto* first_row = reinterpret_cast<png_bytep>(pixels.data());
  if (!ReadRowsOrFail(state_.get(), first_row, std::size_t{state_->width} * sizeof(Rgba))) {
    return std::unexpected(std::string(state_->message));
  }
  return {};
}

}  // namespace runtime
