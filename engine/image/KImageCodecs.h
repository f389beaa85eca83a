// Inside the image module: the format readers and writers and the access they have to KImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KImage.h"

struct KImageAccess {
  /**
   * Gives `image` uninitialised storage for width x height pixels and records the source's bits
   * per pixel and colour type. Checks the size against the limits and logs "Image: <format> ..."
   * on refusal; false leaves the image empty.
   */
  static bool allocate(KImage& image, int width, int height, int bpp, int colorType, const char* format);
  /** Start of pixel row y counted from the image's top row (the storage is bottom-up). */
  static uint8_t* rowFromTop(KImage& image, int y) {
    return image.pixels_.get() + size_t(image.height_ - 1 - y) * size_t(image.width_) * 4;
  }
  static void reset(KImage& image) { image.reset(); }
};

/** True when width x height is a size that the module accepts (logs the refusal). */
bool checkImageSize(int64_t width, int64_t height, const char* format);

// Readers: decode `size` bytes into `image`; false (with a log line, image empty) on failure.
bool decodeBmp(const uint8_t* data, size_t size, KImage& image);
bool decodeTga(const uint8_t* data, size_t size, KImage& image);
bool decodePng(const uint8_t* data, size_t size, KImage& image);
bool decodeJpeg(const uint8_t* data, size_t size, KImage& image);
bool decodeJpeg2000(const uint8_t* data, size_t size, KImage& image);

// Writers: append the encoded file to `out`; false on failure (logged).
bool encodeBmp(const KImage& image, std::vector<uint8_t>* out);
bool encodeTga(const KImage& image, std::vector<uint8_t>* out);
bool encodePng(const KImage& image, std::vector<uint8_t>* out);
bool encodeJpeg(const KImage& image, int quality, std::vector<uint8_t>* out);

// Little-endian helpers of the BMP and TGA code.
inline uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putLe16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
inline void putLe32(std::vector<uint8_t>* out, uint32_t v) {
  putLe16(out, v & 0xFFFF);
  putLe16(out, v >> 16);
}
