// PNG files through libpng: every colour type and depth, interlaced or not, tRNS as alpha;
// writing 24-bit or 32-bit files.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "KLog.h"
#include "image/KImageCodecs.h"

namespace {

// Everything the decoder touches after setjmp lives here, reached through one pointer that does
// not change, so that nothing depends on automatic variables after a longjmp.
struct PngReadContext {
  const uint8_t* data;
  size_t size;
  // Bytes already handed to libpng. It stays at or below size, so size - pos cannot wrap round.
  size_t pos;
  KImage* image;
  // Null until readPng allocates it with png_malloc; decodePng frees it on success and after a
  // longjmp alike, which is why it is kept here and not in a local of readPng.
  png_bytep* rows;
};

// Shared by reading and writing. libpng requires that an error handler does not return, so this
// jumps back to the setjmp in decodePng or encodePng, where ok is still false.
void pngError(png_structp png, png_const_charp message) {
  logMessage("Image: PNG %s, FAILED", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t count) {
  PngReadContext* context = static_cast<PngReadContext*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to pos, which could overflow. With size 100 and
  // pos 90, a request for 20 bytes exceeds the 10 left and ends decoding through pngError.
  if (count > context->size - context->pos) png_error(png, "file truncated");
  std::memcpy(out, context->data + context->pos, count);
  context->pos += count;
}

void pngWrite(png_structp png, png_bytep in, size_t count) {
  std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), in, in + count);
}

void pngFlush(png_structp) {}

// The part after setjmp; returns false through the error handler's longjmp or on refusal.
bool readPng(png_structp png, png_infop info, PngReadContext* context) {
  png_set_read_fn(png, context, pngRead);
  png_set_user_limits(png, K_IMAGE_MAX_SIDE, K_IMAGE_MAX_SIDE);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  bool paletteOrGrey = colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY;

  // Every source becomes 8-bit BGRA.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Must come before png_read_update_info. png_read_image runs every pass of an interlaced file
  // itself, so the count is not needed.
  int passes = png_set_interlace_handling(png);
  (void)passes;
  png_read_update_info(png, info);
  // Rows are decoded straight into the image, so a row longer than width * 4 would overrun it; a
  // width of 100 must give 400 bytes.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

  // Records the source's kind, not the storage, which is four bytes a pixel regardless: a grey
  // file without tRNS gets 8, an RGB one 24, and either with tRNS 32.
  int bpp = alpha ? 32 : (paletteOrGrey ? 8 : 24);
  int kind = alpha ? K_COLOR_ALPHA : (paletteOrGrey ? K_COLOR_PALETTE : K_COLOR_RGB);
  if (!KImageAccess::allocate(*context->image, int(width), int(height), bpp, kind, "PNG")) return false;

  context->rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
  for (png_uint_32 y = 0; y < height; ++y) context->rows[y] = KImageAccess::rowFromTop(*context->image, int(y));
  png_read_image(png, context->rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, KImage& image) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    logMessage("Image: PNG signature missing, FAILED");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngReadContext context = {data, size, 0, &image, nullptr};
  PngReadContext* const contextPointer = &context;
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    ok = readPng(png, info, contextPointer);
  }
  // Freed before the read struct is destroyed, since png_free needs it.
  if (contextPointer->rows != nullptr) png_free(png, contextPointer->rows);
  png_destroy_read_struct(&png, &info, nullptr);
  // A failure midway may leave some rows decoded, so the image is reset instead of being left half
  // filled.
  if (!ok) KImageAccess::reset(image);
  return ok;
}

namespace {

bool writePng(png_structp png, png_infop info, const KImage* image, std::vector<uint8_t>* out, png_bytep* rows) {
  png_set_write_fn(png, out, pngWrite, pngFlush);
  bool alpha = image->hasAlpha();
  png_uint_32 width = png_uint_32(image->getWidth());
  png_uint_32 height = png_uint_32(image->getHeight());
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte
  // The image stores rows bottom-up; PNG wants the top row first.
  const uint8_t* pixels = image->getPixels();
  for (png_uint_32 y = 0; y < height; ++y) {
    // With height 3, PNG row 0 points at stored row 2 and PNG row 2 at stored row 0. The cast only
    // satisfies libpng's signature; the pixels are not modified.
    rows[y] = const_cast<png_bytep>(pixels + size_t(height - 1 - y) * size_t(width) * 4);
  }
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool encodePng(const KImage& image, std::vector<uint8_t>* out) {
  // Owned by this frame, outside writePng, so a longjmp does not skip the vector's destructor.
  std::vector<png_bytep> rows(size_t(image.getHeight()));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_bytep* const rowPointers = rows.data();
  const KImage* const imagePointer = &image;
  std::vector<uint8_t>* const outPointer = out;
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) ok = writePng(png, info, imagePointer, outPointer, rowPointers);
  png_destroy_write_struct(&png, &info);
  // pngWrite appends as it goes, so an error can leave part of a file; clearing also drops
  // anything out held before the call.
  if (!ok) out->clear();
  return ok;
}
