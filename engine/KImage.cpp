/*
 * Turns encoded bytes into KImage pixels and back, and hands out fixed splicing lists. The two
 * readers map the file name to a type code, then the KImage constructor passes the bytes to the
 * matching decoder and empties the image again if that fails. Code here that needs a fresh pixel
 * buffer gets it from KImageAccess::allocate, which applies the size limits and sets the buffer,
 * dimensions and colour type together. The readers therefore have two kinds of failure: null when
 * no image object was made, and an empty image when the bytes did not decode.
 */
#include "KImage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"
#include "image/KImageCodecs.h"

// --- Splicing lists ----------------------------------------------------------------------------

namespace {

// The second page is packed tightly. The bottom strip takes 600 - 511 = 89 rows, so the next piece
// starts at y 89, and its 423 rows end exactly at 512. The remaining pieces go to the right of
// that 289-pixel-wide piece, from x 289 on. Neighbouring rectangles share a source row or column,
// such as 511.
const SpliceRect kSplice800x600[] = {
    {0, 0, 512, 512, 0, 0, 0},       {0, 511, 512, 600, 1, 0, 0},     {511, 0, 800, 423, 1, 0, 89},
    {511, 422, 733, 600, 1, 290, 89}, {511, 422, 513, 600, 1, 289, 89}, {732, 422, 800, 600, 1, 290, 267},
    {732, 422, 734, 600, 1, 289, 267}, {0, 0, 0, 0, 0, 0, 0},
};

// Page 2 stacks both bottom pieces: 8 rows at y 0 to 7, then the right piece from y 9. The one-row
// entry puts source row 511 at y 8 as well, directly above the copy of that row at y 9.
const SpliceRect kSplice1024x520[] = {
    {0, 0, 512, 512, 0, 0, 0},     {512, 0, 1024, 512, 1, 0, 0},   {0, 512, 512, 520, 2, 0, 0},
    {512, 511, 1024, 520, 2, 0, 9}, {512, 511, 1024, 512, 2, 0, 8}, {0, 0, 0, 0, 0, 0, 0},
};

// Same layout as for 1024 x 520, with a bottom strip of 128 rows, so the repeated row lands at y
// 128 and the right piece at y 129.
const SpliceRect kSplice1024x640[] = {
    {0, 0, 512, 512, 0, 0, 0},       {512, 0, 1024, 512, 1, 0, 0},     {0, 512, 512, 640, 2, 0, 0},
    {512, 511, 1024, 640, 2, 0, 129}, {512, 511, 1024, 512, 2, 0, 128}, {0, 0, 0, 0, 0, 0, 0},
};

// The two 256-row pieces fill page 2 completely (256 + 256 = 512). The right one starts at source
// row 511 and so stops at 767, which is why the last rows, 766 and 767, go to a fourth page.
const SpliceRect kSplice1024x768[] = {
    {0, 0, 512, 512, 0, 0, 0},       {512, 0, 1024, 512, 1, 0, 0}, {0, 512, 512, 768, 2, 0, 0},
    {512, 511, 1024, 767, 2, 0, 256}, {512, 766, 1024, 768, 3, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
};

const char* typeName(int type) {
  switch (type) {
    case K_IMAGE_BMP: return "BMP";
    case K_IMAGE_JPG: return "JPEG";
    case K_IMAGE_PNG: return "PNG";
    case K_IMAGE_TGA: return "TGA";
    case K_IMAGE_JPEG2000: return "JPEG 2000";
    default: return "unknown";
  }
}

}  // namespace

const SpliceRect* getSpliceTable(int width, int height) {
  if (width == 800 && height == 600) return kSplice800x600;
  if (width == 1024 && height == 520) return kSplice1024x520;
  if (width == 1024 && height == 640) return kSplice1024x640;
  if (width == 1024 && height == 768) return kSplice1024x768;
  return nullptr;
}

// --- Decoder choice ----------------------------------------------------------------------------

int imageTypeForName(const char* fileName) {
  if (fileName == nullptr) return K_IMAGE_UNKNOWN;
  char copy[K_MAX_PATH];
  size_t length = 0;
  // Stops one short of K_MAX_PATH to leave room for the terminator. In a longer name the extension
  // is therefore looked for at the cut, not at the real end.
  while (length < K_MAX_PATH - 1 && fileName[length] != '\0') {
    char c = fileName[length];
    copy[length] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    ++length;
  }
  copy[length] = '\0';
  // Guarantees that the step back by four stays inside the copy and that something precedes the
  // extension: ".png" alone is unknown, "a.png" is a PNG.
  if (length < 5) return K_IMAGE_UNKNOWN;
  const char* ext = copy + length - 4;
  static const struct {
    const char* ext;
    int type;
  } kExtensions[] = {
      {".bmp", K_IMAGE_BMP},      {".j2k", K_IMAGE_JPEG2000}, {".jp2", K_IMAGE_JPEG2000},
      {".jpf", K_IMAGE_JPEG2000}, {".jpg", K_IMAGE_JPG},      {".png", K_IMAGE_PNG},
      {".tga", K_IMAGE_TGA},
  };
  for (const auto& entry : kExtensions) {
    if (std::memcmp(ext, entry.ext, 4) == 0) return entry.type;
  }
  return K_IMAGE_UNKNOWN;
}

// --- KImage ------------------------------------------------------------------------------------

bool checkImageSize(int64_t width, int64_t height, const char* format) {
  if (width <= 0 || height <= 0) {
    logMessage("Image: %s of %lldx%lld pixels, FAILED", format, (long long)width, (long long)height);
    return false;
  }
  // The sides are tested before the product is formed, so huge 64-bit values cannot overflow it.
  // Both limits matter: 16384 x 4096 is exactly the 67108864 pixels allowed, while 16384 x 16384
  // passes the side test but not the pixel test.
  if (width > K_IMAGE_MAX_SIDE || height > K_IMAGE_MAX_SIDE || width * height > K_IMAGE_MAX_PIXELS) {
    logMessage("Image: %s of %lldx%lld pixels is above the limit of %d on a side, FAILED", format,
               (long long)width, (long long)height, K_IMAGE_MAX_SIDE);
    return false;
  }
  return true;
}

// Empties the image first and sets its fields only once the memory is there, so a failure always
// leaves 0 x 0. The new pixels are uninitialised, and the caller must write all of them.
bool KImageAccess::allocate(KImage& image, int width, int height, int bpp, int colorType, const char* format) {
  image.reset();
  if (!checkImageSize(width, height, format)) return false;
  uint8_t* pixels = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4];
  if (pixels == nullptr) {
    logMessage("Image: no memory for %s of %dx%d pixels, FAILED", format, width, height);
    return false;
  }
  image.pixels_.reset(pixels);
  image.width_ = width;
  image.height_ = height;
  image.bpp_ = bpp;
  image.colorType_ = colorType;
  return true;
}

KImage::KImage() = default;

KImage::KImage(const unsigned char* data, size_t size, int type) {
  if (data == nullptr || size == 0) {
    logMessage("Image: no %s data, FAILED", typeName(type));
    return;
  }
  bool decoded = false;
  switch (type) {
    case K_IMAGE_BMP: decoded = decodeBmp(data, size, *this); break;
    case K_IMAGE_JPG: decoded = decodeJpeg(data, size, *this); break;
    case K_IMAGE_PNG: decoded = decodePng(data, size, *this); break;
    case K_IMAGE_TGA: decoded = decodeTga(data, size, *this); break;
    case K_IMAGE_JPEG2000: decoded = decodeJpeg2000(data, size, *this); break;
    default: logMessage("Image: no decoder for type %d, FAILED", type); break;
  }
  // Drops whatever a failed decoder may have stored, so isValid alone tells whether decoding
  // worked.
  if (!decoded) reset();
}

KImage::~KImage() = default;

void KImage::reset() {
  pixels_.reset();
  width_ = height_ = bpp_ = 0;
  colorType_ = K_COLOR_NONE;
}

KImageColor KImage::getPixelColor(int x, int y, bool withAlpha) const {
  KImageColor color = {0, 0, 0, 0};
  // Also covers the empty image: with width 0 every x is rejected before the null pixel pointer is
  // used.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return color;
  const uint8_t* p = pixels_.get() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
  color.b = p[0];
  color.g = p[1];
  color.r = p[2];
  color.a = (withAlpha && hasAlpha()) ? p[3] : 0;
  return color;
}

void KImage::setPixelColor(int x, int y, KImageColor color, bool withAlpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = pixels_.get() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
  p[0] = color.b;
  p[1] = color.g;
  p[2] = color.r;
  // An image with an alpha channel keeps its stored alpha byte when withAlpha is false; one
  // without always gets 255.
  p[3] = (withAlpha && hasAlpha()) ? color.a : (hasAlpha() ? p[3] : 255);
}

bool KImage::create(int width, int height, bool withAlpha) {
  if (!KImageAccess::allocate(*this, width, height, withAlpha ? 32 : 24, withAlpha ? K_COLOR_ALPHA : K_COLOR_RGB,
                              "new image")) {
    return false;
  }
  clear(0);
  return true;
}

bool KImage::createFromArray(const uint8_t* pixels, int width, int height, int bpp, int pitch, bool topDown) {
  int bytesPerPixel = bpp / 8;
  // The pitch may exceed the row's bytes but not fall below them: 3 pixels of 24 bits need 9, so a
  // pitch of 12 is accepted and its 3 padding bytes are skipped.
  if (pixels == nullptr || (bpp != 24 && bpp != 32) || int64_t(pitch) < int64_t(width) * bytesPerPixel) {
    logMessage("Image: pixel array of %d bits per pixel, pitch %d, FAILED", bpp, pitch);
    reset();
    return false;
  }
  // This frees the old pixels before the copy, so the source array must not be this image's own
  // buffer.
  if (!KImageAccess::allocate(*this, width, height, bpp, bpp == 32 ? K_COLOR_ALPHA : K_COLOR_RGB, "pixel array")) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // Flips top-down input into bottom-up storage: with height 4, image row 0 is read from source
    // row 3.
    const uint8_t* src = pixels + size_t(topDown ? height - 1 - y : y) * size_t(pitch);
    uint8_t* dst = pixels_.get() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = bpp == 32 ? src[3] : 255;
    }
  }
  return true;
}

void KImage::clear(uint8_t value) {
  if (!isValid()) return;
  size_t count = size_t(width_) * size_t(height_);
  uint8_t* p = pixels_.get();
  for (size_t i = 0; i < count; ++i, p += 4) {
    p[0] = p[1] = p[2] = value;
    p[3] = hasAlpha() ? value : 255;
  }
}

bool KImage::resample(int newWidth, int newHeight) {
  if (!isValid()) return false;
  if (newWidth == width_ && newHeight == height_) return true;
  // Scaling into a separate image leaves the current one untouched if the new size is refused or
  // memory runs out. The refusal of sizes below 1 also protects the divisions below.
  KImage scaled;
  if (!KImageAccess::allocate(scaled, newWidth, newHeight, bpp_, colorType_, "resampled image")) return false;
  for (int y = 0; y < newHeight; ++y) {
    // Rounds down, so the index stays below height_. Going from 4 rows to 2 picks rows 0 and 2;
    // going from 2 to 4 picks 0, 0, 1, 1.
    size_t sy = size_t(int64_t(y) * height_ / newHeight);
    const uint32_t* src = reinterpret_cast<const uint32_t*>(pixels_.get()) + sy * size_t(width_);
    uint32_t* dst = reinterpret_cast<uint32_t*>(scaled.pixels_.get()) + size_t(y) * size_t(newWidth);
    // Copies each pixel as one 32-bit unit, so alpha moves along with the colours and nothing is
    // blended.
    for (int x = 0; x < newWidth; ++x) dst[x] = src[int64_t(x) * width_ / newWidth];
  }
  pixels_ = std::move(scaled.pixels_);
  width_ = newWidth;
  height_ = newHeight;
  return true;
}

bool KImage::encode(int type, std::vector<uint8_t>* out) const {
  if (out == nullptr) return false;
  out->clear();
  if (!isValid()) {
    logMessage("Image: encoding an empty image as %s, FAILED", typeName(type));
    return false;
  }
  switch (type) {
    case K_IMAGE_BMP: return encodeBmp(*this, out);
    case K_IMAGE_JPG: return encodeJpeg(*this, kJpegQuality, out);
    case K_IMAGE_PNG: return encodePng(*this, out);
    case K_IMAGE_TGA: return encodeTga(*this, out);
    default:
      logMessage("Image: no encoder for type %d, FAILED", type);
      return false;
  }
}

bool KImage::save(const char* fileName, int type) const {
  std::vector<uint8_t> bytes;
  // Encoding comes before opening, so an image that cannot be encoded does not truncate an
  // existing file of that name.
  if (fileName == nullptr || !encode(type, &bytes)) return false;
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) {
    logMessage("Image: cannot write '%s', FAILED", fileName);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    logMessage("Image: writing '%s', FAILED", fileName);
    std::remove(fileName);  // no half-written file stays behind
  }
  return written;
}

// --- Readers -----------------------------------------------------------------------------------

KImage* readImageMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize) {
  int type = imageTypeForName(nameForType);
  // A null name also ends here, as its type is unknown.
  if (type == K_IMAGE_UNKNOWN) return nullptr;
  KImage* image = new (std::nothrow) KImage(buffer, bufferSize, type);
  if (image != nullptr && !image->isValid() && nameForType != nullptr) {
    logMessage("Image: '%s' does not decode, FAILED", nameForType);
  }
  return image;
}

KImage* readImageFile(const char* fileName) {
  int type = imageTypeForName(fileName);
  if (type == K_IMAGE_UNKNOWN) return nullptr;

  ResourceFile file;
  if (file.open(fileName, K_RESOURCE_MODE_READ) != K_RESOURCE_OK) {
    logMessage("Image: cannot open '%s', FAILED", fileName);
    return nullptr;
  }
  int size = 0;
  // The size is the position reported after seeking to the end; the later seek(0, 0) goes back to
  // the start before reading.
  if (file.seek(2, 0) != K_RESOURCE_OK || file.tell(&size) != K_RESOURCE_OK || size < 1) {
    logMessage("Image: '%s' is empty or its size is unknown, FAILED", fileName);
    return nullptr;
  }
  if (size > K_IMAGE_MAX_FILE_BYTES) {
    logMessage("Image: '%s' of %d bytes is too large, FAILED", fileName, size);
    return nullptr;
  }
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size_t(size)]);
  if (!bytes) {
    logMessage("Image: no memory for the %d bytes of '%s', FAILED", size, fileName);
    return nullptr;
  }
  if (file.seek(0, 0) != K_RESOURCE_OK || file.read(bytes.get(), size) != K_RESOURCE_OK) {
    logMessage("Image: reading '%s', FAILED", fileName);
    return nullptr;
  }
  file.close();
  // The file bytes are released when this function returns, so the image must hold only its own
  // decoded pixels by then.
  KImage* image = new (std::nothrow) KImage(bytes.get(), size_t(size), type);
  if (image != nullptr && !image->isValid()) logMessage("Image: '%s' does not decode, FAILED", fileName);
  return image;
}
