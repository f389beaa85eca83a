// TGA files: colour-mapped, true-colour and grey images, plain or run-length encoded, 8, 15, 16,
// 24 and 32 bits per pixel, any origin corner.
#include <cstring>

#include "KLog.h"
#include "image/KImageCodecs.h"

namespace {

constexpr size_t kHeaderSize = 18;

bool fail(const char* why) {
  logMessage("Image: TGA %s, FAILED", why);
  return false;
}

// A 15/16-bit pixel (5-5-5, attribute bit ignored) as BGRA.
void expand16(uint16_t v, uint8_t* out) {
  // Scales 0..31 to 0..255 with rounding: 31 gives 7920 / 31 = 255 and 16 gives 4095 / 31 = 132.
  // Blue lies in the lowest five bits.
  out[0] = uint8_t(((v & 0x1F) * 255 + 15) / 31);
  out[1] = uint8_t((((v >> 5) & 0x1F) * 255 + 15) / 31);
  out[2] = uint8_t((((v >> 10) & 0x1F) * 255 + 15) / 31);
  out[3] = 255;
}

// One stored pixel (of `bytes` bytes) as BGRA, through the colour map when there is one.
struct PixelReader {
  int bytes = 0;
  bool grey = false;
  bool alpha = false;
  // Points at decodeTga's local table, so a reader with a map must not outlive that call. While
  // null, pixels are taken directly.
  const uint8_t (*map)[4] = nullptr;
  uint32_t mapFirst = 0;
  uint32_t mapCount = 0;

  void operator()(const uint8_t* src, uint8_t* out) const {
    if (map != nullptr) {
      uint32_t index = bytes == 1 ? src[0] : readLe16(src);
      // The first test keeps the subtraction from wrapping. With mapFirst 16 and mapCount 32,
      // index 20 takes entry 4, while 50 lies past the table and becomes opaque black.
      if (index >= mapFirst && index - mapFirst < mapCount) {
        std::memcpy(out, map[index - mapFirst], 4);
      } else {
        out[0] = out[1] = out[2] = 0;
        out[3] = 255;
      }
      return;
    }
    if (grey) {
      out[0] = out[1] = out[2] = src[0];
      out[3] = (bytes == 2 && alpha) ? src[1] : 255;
      return;
    }
    switch (bytes) {
      case 2: expand16(readLe16(src), out); break;
      case 3:
        std::memcpy(out, src, 3);
        out[3] = 255;
        break;
      default:
        std::memcpy(out, src, 4);
        if (!alpha) out[3] = 255;
        break;
    }
  }
};

}  // namespace

bool decodeTga(const uint8_t* data, size_t size, KImage& image) {
  if (size < kHeaderSize) return fail("header truncated");
  uint8_t idLength = data[0];
  uint8_t mapType = data[1];
  uint8_t imageType = data[2];
  uint32_t mapFirst = readLe16(data + 3);
  uint32_t mapLength = readLe16(data + 5);
  uint8_t mapEntryBits = data[7];
  int width = readLe16(data + 12);
  int height = readLe16(data + 14);
  uint8_t depth = data[16];
  uint8_t descriptor = data[17];

  bool rle = imageType >= 9;
  // Types 9 to 11 are the run-length forms of 1 to 3, so 10 becomes 2; 12 becomes 4 and is refused
  // below.
  uint8_t baseType = rle ? uint8_t(imageType - 8) : imageType;
  if (baseType < 1 || baseType > 3 || mapType > 1) return fail("image type is not supported");
  if (!checkImageSize(width, height, "TGA")) return false;

  size_t pos = kHeaderSize + idLength;
  uint8_t map[256][4];
  PixelReader reader;
  reader.bytes = (depth + 7) / 8;
  if (baseType == 1) {
    if (mapType != 1 || (depth != 8 && depth != 16) || mapLength == 0) return fail("colour map is missing or unusable");
    if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32) {
      return fail("colour map depth is not supported");
    }
    size_t entryBytes = (mapEntryBits + 7) / 8;
    if (pos + size_t(mapLength) * entryBytes > size) return fail("colour map truncated");
    // The table has room for 256 entries; the skip at the end of this branch still covers the full
    // stored length.
    uint32_t kept = mapLength < 256 ? mapLength : 256;
    // Map entries are pixels too: a reader without a map expands each one to BGRA, so a lookup is
    // later a plain four-byte copy.
    PixelReader entryReader;
    entryReader.bytes = int(entryBytes);
    entryReader.alpha = mapEntryBits == 32;
    for (uint32_t i = 0; i < kept; ++i) entryReader(data + pos + i * entryBytes, map[i]);
    reader.map = map;
    reader.mapFirst = mapFirst;
    reader.mapCount = kept;
    // Only chooses the image's depth and kind below; lookups copy the entry's own alpha.
    reader.alpha = mapEntryBits == 32;
    pos += size_t(mapLength) * entryBytes;
  } else {
    if (mapType == 1) {  // a colour map that a true-colour or grey image does not use
      size_t entryBytes = (mapEntryBits + 7) / 8;
      pos += size_t(mapLength) * entryBytes;
    }
    if (baseType == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return fail("bit depth is not supported");
    if (baseType == 3 && depth != 8 && depth != 16) return fail("grey depth is not supported");
    reader.grey = baseType == 3;
    reader.alpha = depth == 32 || (reader.grey && depth == 16);
  }
  // Keeps size - pos below from wrapping, after a skipped map whose length was not checked.
  if (pos > size) return fail("file truncated");

  int bpp = reader.alpha ? 32 : (baseType == 2 ? 24 : 8);
  int colorType = reader.alpha ? K_COLOR_ALPHA : (baseType == 2 ? K_COLOR_RGB : K_COLOR_PALETTE);
  if (!KImageAccess::allocate(image, width, height, bpp, colorType, "TGA")) return false;

  // Pixels arrive in file order; the descriptor says where the first one lies.
  bool topOrigin = (descriptor & 0x20) != 0;
  bool rightOrigin = (descriptor & 0x10) != 0;
  size_t total = size_t(width) * size_t(height);
  size_t pixelBytes = size_t(reader.bytes);
  // Image rows run bottom-up, so only a top origin flips y. In a 4x2 top-left file, index 5 is
  // file row 1, column 1, and lands at y 0, x 1.
  auto place = [&](size_t index, const uint8_t* src) {
    int fileRow = int(index / size_t(width));
    int fileCol = int(index % size_t(width));
    int y = topOrigin ? height - 1 - fileRow : fileRow;
    int x = rightOrigin ? width - 1 - fileCol : fileCol;
    reader(src, image.getPixels() + (size_t(y) * size_t(width) + size_t(x)) * 4);
  };

  if (!rle) {
    if (total * pixelBytes > size - pos) {
      KImageAccess::reset(image);
      return fail("pixel data truncated");
    }
    for (size_t i = 0; i < total; ++i) place(i, data + pos + i * pixelBytes);
    return true;
  }

  size_t done = 0;
  while (done < total) {
    if (pos >= size) {
      KImageAccess::reset(image);
      return fail("run-length data truncated");
    }
    uint8_t packet = data[pos++];
    // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is followed
    // by 4 separate pixels.
    size_t count = size_t(packet & 0x7F) + 1;
    if (count > total - done) count = total - done;  // a run may not spill past the image
    bool repeat = (packet & 0x80) != 0;
    // Uses the trimmed count, so a last raw packet needs only the pixels that are used.
    size_t needed = repeat ? pixelBytes : count * pixelBytes;
    if (needed > size - pos) {
      KImageAccess::reset(image);
      return fail("run-length data truncated");
    }
    for (size_t i = 0; i < count; ++i) place(done + i, data + pos + (repeat ? 0 : i * pixelBytes));
    pos += needed;
    done += count;
  }
  return true;
}

bool encodeTga(const KImage& image, std::vector<uint8_t>* out) {
  // Uncompressed true colour, bottom-left origin: the rows go out as the image stores them.
  bool alpha = image.hasAlpha();
  size_t width = size_t(image.getWidth());
  size_t height = size_t(image.getHeight());
  // The header's size fields are 16 bits wide. This refusal comes before anything is appended, so
  // out is unchanged.
  if (width > 0xFFFF || height > 0xFFFF) {
    logMessage("Image: TGA of %dx%d pixels is too large, FAILED", image.getWidth(), image.getHeight());
    return false;
  }
  out->reserve(kHeaderSize + width * height * (alpha ? 4 : 3));
  // Type 2, sizes low byte first, so a width of 300 is stored as 44, 1. The last byte counts 8
  // alpha bits or none, with both origin flags clear.
  const uint8_t header[kHeaderSize] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                                       uint8_t(alpha ? 32 : 24), uint8_t(alpha ? 8 : 0)};
  out->insert(out->end(), header, header + kHeaderSize);
  const uint8_t* p = image.getPixels();
  size_t count = width * height;
  if (alpha) {
    out->insert(out->end(), p, p + count * 4);
  } else {
    // Stored pixels are already in TGA's blue-green-red order; only the fourth byte is left out.
    for (size_t i = 0; i < count; ++i) out->insert(out->end(), p + i * 4, p + i * 4 + 3);
  }
  return true;
}
