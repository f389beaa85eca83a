// BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks, OS/2 and
// Windows headers, bottom-up and top-down rows. Run-length compressed BMP files are refused.
#include <cstring>

#include "KLog.h"
#include "image/KImageCodecs.h"

namespace {

// Converts between BMP bytes in memory and KImage's four-byte blue, green, red, alpha pixels,
// stored bottom row first. Decoding runs as a chain of checks: header, masks or palette, then the
// extent of the pixel data, and the image is allocated only once these have passed, so the pixel
// loop reads the source without further bounds tests. Channel turns bit-field masks into 8-bit
// values for that loop. Encoding appends headers and rows to a byte vector, choosing its layout by
// whether the image has alpha.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// One colour channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // An empty mask must return early, since the first loop would find no set bit to stop at. Mask
  // 0x07E0 gives shift 5 and bits 6; the limit of 32 ends the count for a mask that reaches the
  // top bit.
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
  }
  uint8_t extract(uint32_t pixel) const {
    if (bits == 0) return 0;
    uint32_t v = (pixel & mask) >> shift;
    // Wide channels keep their top eight bits: 1023 in 10 bits becomes 1023 >> 2 = 255.
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    uint32_t max = (1u << bits) - 1;
    // Scales with rounding so that full intensity reaches 255: in 5 bits, 31 gives 255 and 16
    // gives (4080 + 15) / 31 = 132.
    return uint8_t((v * 255 + max / 2) / max);
  }
};

bool fail(const char* why) {
  logMessage("Image: BMP %s, FAILED", why);
  return false;
}

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, KImage& image) {
  // The 12 is the smallest info header, so the fixed offsets read next, and the subtraction in the
  // header check, stay in range.
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return fail("signature missing or file truncated");
  uint32_t pixelOffset = readLe32(data + 10);
  uint32_t infoSize = readLe32(data + 14);
  if (infoSize < 12 || infoSize > size - kFileHeaderSize) return fail("header truncated");
  const uint8_t* info = data + kFileHeaderSize;

  // 64 bits wide, so that negating the lowest 32-bit height cannot overflow.
  int64_t width, height;
  uint32_t bpp, compression = kBiRgb, colorsUsed = 0;
  uint32_t paletteEntrySize = 4;
  if (infoSize == 12) {  // OS/2 core header
    width = readLe16(info + 4);
    height = int16_t(readLe16(info + 6));
    bpp = readLe16(info + 10);
    paletteEntrySize = 3;
  } else {
    if (infoSize < 40) return fail("header of unknown size");
    width = int32_t(readLe32(info + 4));
    height = int32_t(readLe32(info + 8));
    bpp = readLe16(info + 14);
    compression = readLe32(info + 16);
    colorsUsed = readLe32(info + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (!checkImageSize(width, height, "BMP")) return false;

  uint32_t masks[4] = {0, 0, 0, 0};
  bool haveMasks = false;
  size_t paletteStart = kFileHeaderSize + infoSize;
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bpp != 16 && bpp != 32) return fail("bit fields on a depth other than 16 or 32");
    int maskCount = compression == kBiAlphaBitfields ? 4 : 3;
    // Offset 54 serves both layouts: masks placed after a 40-byte header and masks held inside a
    // longer one.
    size_t maskStart = kFileHeaderSize + 40;
    if (infoSize == 40) paletteStart += size_t(maskCount) * 4;  // masks follow the header
    if (maskStart + size_t(maskCount) * 4 > size) return fail("masks truncated");
    for (int i = 0; i < maskCount; ++i) masks[i] = readLe32(data + maskStart + 4 * i);
    // A header of 56 bytes or more has room for the alpha mask, so it is read even when the
    // compression value counts only three masks.
    if (infoSize >= 56) masks[3] = readLe32(data + maskStart + 12);
    haveMasks = true;
  } else if (compression != kBiRgb) {
    return fail("compression is not supported");
  }
  if (bpp == 16 && !haveMasks) {  // 5-5-5
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }

  // Palette of 1, 4 and 8-bit files; indices beyond it give black.
  uint8_t palette[256][4];
  std::memset(palette, 0, sizeof palette);
  bool paletted = bpp == 1 || bpp == 4 || bpp == 8;
  if (paletted) {
    uint32_t entries = colorsUsed != 0 ? colorsUsed : (1u << bpp);
    // The clamp keeps the copy loop inside the 256-entry table, whatever count the file declares.
    if (entries > (1u << bpp)) entries = 1u << bpp;
    if (paletteStart + size_t(entries) * paletteEntrySize > size) return fail("palette truncated");
    for (uint32_t i = 0; i < entries; ++i) {
      std::memcpy(palette[i], data + paletteStart + size_t(i) * paletteEntrySize, 3);
      palette[i][3] = 255;
    }
  } else if (bpp != 16 && bpp != 24 && bpp != 32) {
    return fail("bit depth is not supported");
  }

  // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, 32 bytes.
  uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap.
  if (pixelOffset > size || stride * uint64_t(height) > size - pixelOffset) return fail("pixel data truncated");

  bool alpha = false;
  if (bpp == 32) {
    if (haveMasks) {
      alpha = masks[3] != 0;
    } else {  // plain 32-bit files carry alpha only when some alpha byte is set
      for (int64_t y = 0; y < height && !alpha; ++y) {
        const uint8_t* row = data + pixelOffset + size_t(y) * stride;
        for (int64_t x = 0; x < width; ++x) {
          if (row[x * 4 + 3] != 0) {
            alpha = true;
            break;
          }
        }
      }
    }
  }
  int outBpp = paletted ? 8 : (alpha ? 32 : 24);
  int colorType = paletted ? K_COLOR_PALETTE : (alpha ? K_COLOR_ALPHA : K_COLOR_RGB);
  // The storage comes uninitialised, so each branch of the loop below must write all four bytes of
  // a pixel.
  if (!KImageAccess::allocate(image, int(width), int(height), outBpp, colorType, "BMP")) return false;

  Channel red(masks[0]), green(masks[1]), blue(masks[2]), alphaChannel(masks[3]);
  for (int y = 0; y < int(height); ++y) {
    // Row 0 of the image is the bottom one, so a top-down file is read from its last row: with
    // height 3, y = 0 takes file row 2.
    const uint8_t* src = data + pixelOffset + size_t(topDown ? height - 1 - y : y) * stride;
    uint8_t* dst = image.getPixels() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < int(width); ++x, dst += 4) {
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          int perByte = 8 / int(bpp);
          uint8_t byte = src[x / perByte];
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 shifts byte 1 by 4 and x
          // = 3 shifts it by 0.
          int shift = 8 - int(bpp) * (x % perByte + 1);
          std::memcpy(dst, palette[(byte >> shift) & ((1u << bpp) - 1)], 4);
          break;
        }
        case 16:
        case 32: {
          if (bpp == 32 && !haveMasks) {
            std::memcpy(dst, src + x * 4, 4);
            if (!alpha) dst[3] = 255;
            break;
          }
          uint32_t px = bpp == 16 ? readLe16(src + x * 2) : readLe32(src + x * 4);
          dst[0] = blue.extract(px);
          dst[1] = green.extract(px);
          dst[2] = red.extract(px);
          dst[3] = alpha ? alphaChannel.extract(px) : 255;
          break;
        }
        default:  // 24
          dst[0] = src[x * 3];
          dst[1] = src[x * 3 + 1];
          dst[2] = src[x * 3 + 2];
          dst[3] = 255;
          break;
      }
    }
  }
  return true;
}

bool encodeBmp(const KImage& image, std::vector<uint8_t>* out) {
  // 24 bits per pixel; images with alpha as 32 bits with a V4 header naming the alpha mask.
  bool alpha = image.hasAlpha();
  uint32_t width = uint32_t(image.getWidth());
  uint32_t height = uint32_t(image.getHeight());
  uint32_t infoSize = alpha ? 108 : 40;
  // Rounds 24-bit rows up to a multiple of four: width 5 needs 15 bytes and takes 16.
  uint32_t stride = alpha ? width * 4 : (width * 3 + 3) & ~3u;
  uint32_t pixelOffset = kFileHeaderSize + infoSize;
  uint64_t fileSize = uint64_t(pixelOffset) + uint64_t(stride) * height;
  // The size fields written below hold 32 bits, hence the 64-bit sum and this limit.
  if (fileSize > UINT32_MAX) {
    logMessage("Image: BMP of %ux%u pixels is too large, FAILED", width, height);
    return false;
  }
  out->reserve(size_t(fileSize));
  out->push_back('B');
  out->push_back('M');
  putLe32(out, uint32_t(fileSize));
  putLe32(out, 0);
  putLe32(out, pixelOffset);
  putLe32(out, infoSize);
  putLe32(out, width);
  putLe32(out, height);  // positive: bottom row first, as the image stores it
  putLe16(out, 1);
  putLe16(out, alpha ? 32 : 24);
  putLe32(out, alpha ? kBiBitfields : kBiRgb);
  putLe32(out, uint32_t(uint64_t(stride) * height));
  putLe32(out, 2835);  // 72 dpi
  putLe32(out, 2835);
  putLe32(out, 0);
  putLe32(out, 0);
  if (alpha) {
    putLe32(out, 0x00FF0000);  // red, green, blue, alpha masks
    putLe32(out, 0x0000FF00);
    putLe32(out, 0x000000FF);
    putLe32(out, 0xFF000000);
    putLe32(out, 0x73524742);  // "sRGB"
    // These 48 bytes complete the declared header: 40 + 16 of masks + 4 + 48 = 108, which
    // pixelOffset relies on.
    out->insert(out->end(), 48, 0);  // end points and gamma
  }
  const uint8_t* pixels = image.getPixels();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = pixels + size_t(y) * width * 4;
    if (alpha) {
      out->insert(out->end(), src, src + size_t(width) * 4);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) out->insert(out->end(), src + x * 4, src + x * 4 + 3);
    // Pads with zero to three bytes, so each row fills the stride counted in the file size.
    out->insert(out->end(), stride - width * 3, 0);
  }
  return true;
}
