// Image files of the engine: decoding BMP, JPEG, PNG, TGA and JPEG 2000 files into 32-bit
// pixels, encoding the screenshot formats (BMP, JPEG, PNG, TGA), and the built-in splicing lists
// that cut a screen-sized picture into 512 x 512 texture pages. Main thread only; nothing here
// keeps state between calls.
//
// Pixel contract: a KImage holds width x height pixels of four bytes each, in blue, green, red,
// alpha order, rows bottom row first (row 0 is the image's lowest row; picture row r counted from
// the top is image row height - 1 - r). The pitch is always width * 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** One entry of a splicing list: a rectangle of the image and where it goes on which page. */
struct SpliceRect {
  float x1;      ///< left edge, pixels
  float y1;      ///< top edge, pixels from the image's top row
  float x2;      ///< right edge, exclusive
  float y2;      ///< bottom edge, exclusive
  int32_t page;  ///< texture page, 0-based; pages are 512 x 512
  float dx;      ///< x of the rectangle's top-left corner on the page
  float dy;      ///< y of that corner on the page
};
static_assert(sizeof(SpliceRect) == 28, "SpliceRect is seven 4-byte fields");

/**
 * The built-in splicing list for a picture of exactly 800 x 600, 1024 x 520, 1024 x 640 or
 * 1024 x 768; null for every other size. A list ends at its first entry whose x2 - x1 is 0 (the
 * built-in end entries are all zeros).
 */
const SpliceRect* getSpliceTable(int width, int height);

/** Image type codes; the decoder is chosen by the file name's extension (see imageTypeForName). */
enum KImageType : int {
  K_IMAGE_UNKNOWN = 0,
  K_IMAGE_BMP = 1,       ///< ".bmp"
  K_IMAGE_JPG = 2,       ///< ".jpg"
  K_IMAGE_PNG = 3,       ///< ".png"
  K_IMAGE_TGA = 4,       ///< ".tga"
  K_IMAGE_JPEG2000 = 5,  ///< ".j2k" (codestream), ".jp2", ".jpf" (boxes); decoding only
};

/** Colour types answered by KImage::getColorType. */
enum KImageColorType : int {
  K_COLOR_NONE = 0,     ///< empty image
  K_COLOR_PALETTE = 1,  ///< palette or grey source (8 bits per pixel or fewer)
  K_COLOR_RGB = 2,      ///< true colour without alpha (24 bits per pixel)
  K_COLOR_ALPHA = 4,    ///< the image carries an alpha channel (32 bits per pixel)
};

/** Largest side, in pixels, of an image that is decoded or created. */
constexpr int K_IMAGE_MAX_SIDE = 16384;
/** Largest pixel count of one image (256 MiB of pixels). */
constexpr int64_t K_IMAGE_MAX_PIXELS = int64_t(64) * 1024 * 1024;
/** Largest image file that readImageFile loads into memory. */
constexpr int64_t K_IMAGE_MAX_FILE_BYTES = int64_t(256) * 1024 * 1024;

/** One pixel as KImage answers it: blue, green, red, alpha bytes in that order. */
struct KImageColor {
  uint8_t b;
  uint8_t g;
  uint8_t r;
  uint8_t a;
};

class KImage {
 public:
  /** An empty image (0 x 0). */
  KImage();
  /**
   * Decodes `size` bytes at `data` as an image of `type` (a KImageType). Data that do not
   * decode give an empty image (0 x 0, isValid false) and a log line; `data` may be freed after
   * the call.
   */
  KImage(const unsigned char* data, size_t size, int type);
  virtual ~KImage();
  KImage(const KImage&) = delete;
  KImage& operator=(const KImage&) = delete;

  bool isValid() const { return width_ > 0 && height_ > 0; }
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  /** Bits per pixel of the source: 8 (palette or grey), 24 (true colour) or 32 (with alpha). */
  int getBpp() const { return bpp_; }
  /** A KImageColorType: 4 when the image has an alpha channel, else 1 (palette, grey) or 2. */
  int getColorType() const { return colorType_; }
  bool hasAlpha() const { return colorType_ == K_COLOR_ALPHA; }

  /**
   * The pixel at (x, y), y counted from the bottom row. The alpha byte is 0 unless `withAlpha`
   * is set and the image has an alpha channel. A position outside the image gives all zeros.
   */
  KImageColor getPixelColor(int x, int y, bool withAlpha = true) const;
  /**
   * Sets the pixel at (x, y), y from the bottom; the alpha byte is stored only with `withAlpha`
   * (else the pixel becomes opaque, 255). Positions outside the image are ignored.
   */
  void setPixelColor(int x, int y, KImageColor color, bool withAlpha = false);

  /**
   * All pixels, BGRA, bottom row first, pitch width * 4; null when empty. Images without an
   * alpha channel hold 255 in every alpha byte (getPixelColor still answers 0 for them).
   */
  const uint8_t* getPixels() const { return pixels_.get(); }
  uint8_t* getPixels() { return pixels_.get(); }

  // --- Building images (screenshots) ---------------------------------------------------------

  /**
   * Makes an image of width x height, all bytes 0 (alpha 255 without `withAlpha`). False, and
   * the image left empty, for a size of 0, a negative size, a size above the limits, or when the
   * memory cannot be had.
   */
  bool create(int width, int height, bool withAlpha);
  /**
   * Makes an image from an array of pixels in blue, green, red (, alpha) byte order: `bpp` 24 or
   * 32 (32 keeps the alpha channel), `pitch` bytes from one row to the next, rows bottom row
   * first unless `topDown`. False on a bad argument (the image is then empty).
   */
  bool createFromArray(const uint8_t* pixels, int width, int height, int bpp, int pitch, bool topDown);
  /** Sets every byte of every pixel to `value` (alpha stays 255 without an alpha channel). */
  void clear(uint8_t value = 0);
  /** Scales the image to newWidth x newHeight with nearest-neighbour sampling. */
  bool resample(int newWidth, int newHeight);

  /** Encodes as K_IMAGE_BMP, K_IMAGE_JPG, K_IMAGE_PNG or K_IMAGE_TGA; false for any other type. */
  bool encode(int type, std::vector<uint8_t>* out) const;
  /** Encodes and writes the file; false when the image is empty, the type has no encoder or the
      file cannot be written (each logged). */
  bool save(const char* fileName, int type) const;

  /** JPEG quality of `encode` and `save`, 1 to 100. */
  static constexpr int kJpegQuality = 90;

 private:
  friend struct KImageAccess;  // the format readers fill images through it
  void reset();

  int width_ = 0;
  int height_ = 0;
  int bpp_ = 0;
  int colorType_ = K_COLOR_NONE;
  std::unique_ptr<uint8_t[]> pixels_;
};

/**
 * The image type for a file name: the name (its first 259 characters) is lower-cased and its
 * last four characters compared with ".bmp", ".j2k", ".jp2", ".jpf", ".jpg", ".png", ".tga".
 * Names shorter than 5 characters and every other extension give K_IMAGE_UNKNOWN.
 */
int imageTypeForName(const char* fileName);

/**
 * Reads and decodes an image file (through ResourceFile). Null, with a log line, when the name
 * has no decoder or the file cannot be opened, is empty, is larger than K_IMAGE_MAX_FILE_BYTES,
 * or cannot be read whole. A file whose bytes do not decode gives an empty image (0 x 0).
 * The caller owns and deletes the result.
 */
KImage* readImageFile(const char* fileName);

/**
 * Decodes the bufferSize bytes at buffer; nameForType only selects the decoder by its
 * extension. Null when the name has no decoder; undecodable bytes (a null buffer or a size
 * of 0 included) give an empty image (0 x 0). The buffer stays the caller's. The caller owns and deletes the result.
 */
KImage* readImageMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize);
