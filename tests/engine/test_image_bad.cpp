// Truncated, corrupt and oversized image files: each decodes to an empty image with a log line
// that names the format, and none reads outside its buffer (run under the sanitizers).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KImage.h"
#include "KLog.h"
#include "fuzz_regression.h"
#include "image_fixtures.h"

using fixtures::Bytes;
using fixtures::LogLines;

namespace {


// Decodes a copy of exactly `size` bytes on the heap, so that any read past them is caught.
std::unique_ptr<KImage> decodeExact(const char* name, const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  return std::unique_ptr<KImage>(readImageMemory(name, size == 0 ? nullptr : copy.get(), (unsigned long)size));
}

struct Fixture {
  const char* name;
  const char* format;  // as the decoder's log lines name it
  Bytes bytes;
  size_t optionalTail;  // trailing bytes whose loss the format tolerates (end markers)
};

std::vector<Fixture> allFixtures() {
  return {
      {"a.png", "PNG", fixtures::pngRgb(true), 0},
      {"p.png", "PNG", fixtures::pngPaletteTrns(), 0},
      {"d.png", "PNG", fixtures::pngRgb16(), 0},
      {"g.jpg", "JPEG", fixtures::jpegGrey(), 2},
      {"c.jpg", "JPEG", fixtures::jpegQuadrants(), 2},
      {"a.bmp", "BMP", fixtures::bmp24(false), 0},
      {"p.bmp", "BMP", fixtures::bmp8(), 0},
      {"r.tga", "TGA", fixtures::tgaRle24(false), 0},
      {"a.tga", "TGA", fixtures::tga32(), 0},
      {"c.j2k", "JPEG 2000", fixtures::jpeg2000(false), 2},
      {"b.jp2", "JPEG 2000", fixtures::jpeg2000(true), 2},
  };
}

void putBe32(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}
void putBe16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// A PNG whose IHDR says width x height, with a correct CRC, so that the size itself is judged.
Bytes pngWithSize(uint32_t width, uint32_t height) {
  Bytes b = fixtures::pngRgb(false);
  putBe32(b, 16, width);
  putBe32(b, 20, height);
  putBe32(b, 29, uint32_t(crc32(0, b.data() + 12, 17)));  // over "IHDR" and its 13 bytes
  return b;
}

// A JPEG whose frame header says width x height.
Bytes jpegWithSize(uint32_t width, uint32_t height) {
  Bytes b = fixtures::jpegGrey();
  for (size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC1)) {
      putBe16(b, i + 5, height);
      putBe16(b, i + 7, width);
      break;
    }
  }
  return b;
}

Bytes withPatch(Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t v : bytes) b[at++] = v;
  return b;
}

// A JPEG cut a third of the way into its scan data and closed with an end marker, as a copy
// stopped short and finished by a tool would be.
Bytes jpegCutAndClosed(const Bytes& jpeg) {
  for (size_t i = 2; i + 4 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      const size_t data = i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
      Bytes b(jpeg.begin(), jpeg.begin() + data + (jpeg.size() - data) / 3);
      b.insert(b.end(), {0xFF, 0xD9});
      return b;
    }
  }
  ADD_FAILURE() << "no scan in the fixture";
  return jpeg;
}

Bytes withTail(const Bytes& head, size_t keep, size_t junk) {
  Bytes b(head.begin(), head.begin() + keep);
  for (size_t i = 0; i < junk; ++i) b.push_back(uint8_t(i * 37 + 11));
  return b;
}

}  // namespace

TEST(ImageBadInput, EveryTruncationFailsCleanly) {
  for (const Fixture& f : allFixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_GT(f.bytes.size(), 8u);
    for (size_t length = 0; length + f.optionalTail < f.bytes.size(); ++length) {
      LogLines log;
      auto image = decodeExact(f.name, f.bytes.data(), length);
      ASSERT_NE(image, nullptr);
      EXPECT_FALSE(image->isValid()) << "prefix of " << length << " of " << f.bytes.size() << " bytes";
      EXPECT_EQ(image->getPixels(), nullptr);
      EXPECT_TRUE(log.any("FAILED")) << "prefix of " << length;
      if (length > 0) {
        EXPECT_TRUE(log.any("Image: " + std::string(f.format))) << "prefix of " << length;
      }
    }
    auto whole = decodeExact(f.name, f.bytes.data(), f.bytes.size());
    EXPECT_TRUE(whole->isValid());
  }
}

TEST(ImageBadInput, EveryFlippedByteIsSurvived) {
  // Corruption anywhere: the decoder may or may not produce a picture, but reads and writes stay
  // inside their buffers and a picture it gives has a sane size.
  for (const Fixture& f : allFixtures()) {
    SCOPED_TRACE(f.name);
    for (size_t at = 0; at < f.bytes.size(); ++at) {
      for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x80)}) {
        Bytes corrupt = f.bytes;
        corrupt[at] ^= mask;
        auto image = decodeExact(f.name, corrupt.data(), corrupt.size());
        ASSERT_NE(image, nullptr);
        if (image->isValid()) {
          EXPECT_LE(image->getWidth(), K_IMAGE_MAX_SIDE);
          EXPECT_LE(image->getHeight(), K_IMAGE_MAX_SIDE);
        } else {
          EXPECT_EQ(image->getWidth(), 0);
        }
      }
    }
  }
}

TEST(ImageBadInput, CorruptHeadersAndAbsurdSizes) {
  Bytes bmp = fixtures::bmp24(false);
  Bytes bmp8 = fixtures::bmp8();
  Bytes tga = fixtures::tgaRle24(false);
  Bytes j2k = fixtures::jpeg2000(false);
  Bytes png = fixtures::pngRgb(false);
  Bytes jpg = fixtures::jpegGrey();
  const struct {
    const char* what;
    const char* name;
    const char* format;
    Bytes bytes;
  } cases[] = {
      {"PNG width 0", "x.png", "PNG", pngWithSize(0, 2)},
      {"PNG above the side limit", "x.png", "PNG", pngWithSize(K_IMAGE_MAX_SIDE + 1, 2)},
      {"PNG of 2^31 - 1 rows", "x.png", "PNG", pngWithSize(3, 0x7FFFFFFF)},
      {"PNG above the pixel limit", "x.png", "PNG", pngWithSize(K_IMAGE_MAX_SIDE, K_IMAGE_MAX_SIDE)},
      {"PNG header CRC wrong", "x.png", "PNG", withPatch(png, 16, {0, 0, 0, 9})},
      {"PNG junk after the signature", "x.png", "PNG", withTail(png, 8, 200)},
      {"JPEG width 0", "x.jpg", "JPEG", jpegWithSize(0, 16)},
      {"JPEG of 60000 x 60000", "x.jpg", "JPEG", jpegWithSize(60000, 60000)},
      {"JPEG junk after the start marker", "x.jpg", "JPEG", withTail(jpg, 2, 300)},
      {"JPEG without its start marker", "x.jpg", "JPEG", withPatch(jpg, 0, {0x00})},
      {"JPEG cut in its scan and closed with an end marker", "x.jpg", "JPEG", jpegCutAndClosed(fixtures::jpegQuadrants())},
      // A fuzz finding: 4864 x 11782 CMYK pixels in 248 bytes, seconds of decoding padding.
      {"JPEG of 57 million pixels in 248 bytes", "x.jpg", "JPEG",
       fixtures::fuzzRegression("image_jpeg", "cmyk-57-megapixels-in-248-bytes.jpg")},
      {"BMP width 0", "x.bmp", "BMP", withPatch(bmp, 18, {0, 0, 0, 0})},
      {"BMP width 100000", "x.bmp", "BMP", withPatch(bmp, 18, {0xA0, 0x86, 0x01, 0x00})},
      {"BMP height -2^31", "x.bmp", "BMP", withPatch(bmp, 22, {0, 0, 0, 0x80})},
      {"BMP 16384 x 16384 in 78 bytes", "x.bmp", "BMP", withPatch(bmp, 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0})},
      {"BMP 7 bits per pixel", "x.bmp", "BMP", withPatch(bmp, 28, {7, 0})},
      {"BMP run-length compressed", "x.bmp", "BMP", withPatch(bmp, 30, {1, 0, 0, 0})},
      {"BMP pixels beyond the file", "x.bmp", "BMP", withPatch(bmp, 10, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"BMP header size beyond the file", "x.bmp", "BMP", withPatch(bmp, 14, {0xFF, 0xFF, 0, 0})},
      {"BMP palette of 2^32 - 1 colours", "x.bmp", "BMP", withPatch(bmp8, 46, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"BMP junk after the signature", "x.bmp", "BMP", withTail(bmp, 2, 60)},
      {"TGA width 0", "x.tga", "TGA", withPatch(tga, 12, {0, 0})},
      {"TGA of 65535 x 65535", "x.tga", "TGA", withPatch(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"TGA 12 bits per pixel", "x.tga", "TGA", withPatch(tga, 16, {12})},
      {"TGA colour map missing", "x.tga", "TGA", withPatch(tga, 2, {9})},
      {"TGA unknown type", "x.tga", "TGA", withPatch(tga, 2, {32})},
      {"TGA identifier beyond the file", "x.tga", "TGA", withPatch(tga, 0, {0xFF})},
      {"JPEG 2000 of 20000 x 2", "x.j2k", "JPEG 2000", withPatch(j2k, 8, {0, 0, 0x4E, 0x20})},
      {"JPEG 2000 of 2^31 x 2^31", "x.j2k", "JPEG 2000", withPatch(j2k, 8, {0x80, 0, 0, 0, 0x80, 0, 0, 0})},
      {"JPEG 2000 junk after the size marker", "x.j2k", "JPEG 2000", withTail(j2k, 4, 120)},
      {"JPEG 2000 without a signature", "x.jp2", "JPEG 2000", withPatch(j2k, 0, {0x12})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogLines log;
    auto image = decodeExact(c.name, c.bytes.data(), c.bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isValid());
    EXPECT_EQ(image->getPixels(), nullptr);
    EXPECT_TRUE(log.any("Image: " + std::string(c.format))) << (log.lines.empty() ? "no log line" : log.lines[0]);
  }
}

TEST(ImageBadInput, JpegTwoThousandOfTooManyTilesOrPacketsIsRefusedBeforeDecoding) {
  // 8192 x 8192 in tiles of 33 x 33: 62001 empty tiles in a file of a few hundred bytes, which the
  // decoder would set up one by one for seconds. The refusal names the tiles; one tile is read.
  auto manyTiles = [](Bytes b) {
    static const uint8_t start[] = {0xFF, 0x4F, 0xFF, 0x51};
    const auto at = std::search(b.begin(), b.end(), std::begin(start), std::end(start)) - b.begin();
    Bytes sized = withPatch(b, size_t(at) + 8, {0, 0, 0x20, 0, 0, 0, 0x20, 0});
    return withPatch(sized, size_t(at) + 24, {0, 0, 0, 33, 0, 0, 0, 33});
  };
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"tiles.j2k", manyTiles(fixtures::jpeg2000(false))}, {"tiles.jp2", manyTiles(fixtures::jpeg2000(true))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log;
    auto image = decodeExact(c.name, c.bytes.data(), c.bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isValid());
    EXPECT_TRUE(log.any("Image: JPEG 2000 of 62001 tiles")) << (log.lines.empty() ? "no log line" : log.lines[0]);
  }
  // One tile of 62720 quality layers and 30 resolutions: millions of packets to walk.
  auto manyLayers = [](Bytes b) {
    static const uint8_t cod[] = {0xFF, 0x52};
    const auto at = std::search(b.begin(), b.end(), std::begin(cod), std::end(cod)) - b.begin();
    Bytes layered = withPatch(b, size_t(at) + 6, {0xF5, 0x00});
    return withPatch(layered, size_t(at) + 9, {29});
  };
  for (bool jp2 : {false, true}) {
    SCOPED_TRACE(jp2 ? "layers.jp2" : "layers.j2k");
    Bytes layered = manyLayers(fixtures::jpeg2000(jp2));
    LogLines log;
    auto image = decodeExact(jp2 ? "layers.jp2" : "layers.j2k", layered.data(), layered.size());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isValid());
    EXPECT_TRUE(log.any("Image: JPEG 2000 of 62720 layers, 30 resolutions and 3 components in 1 tiles, too many packets"))
        << (log.lines.empty() ? "no log line" : log.lines[0]);
  }
  for (bool jp2 : {false, true}) {
    Bytes one = fixtures::jpeg2000(jp2);
    auto image = decodeExact(jp2 ? "one.jp2" : "one.j2k", one.data(), one.size());
    EXPECT_TRUE(image->isValid());
  }
}

TEST(ImageBadInput, SizeAtTheSideLimitIsAccepted) {
  // 16384 x 1 is within the limits: the limit is on the size, not a fault of large pictures.
  Bytes b = fixtures::pngGrey(K_IMAGE_MAX_SIDE, 1);
  auto image = decodeExact("wide.png", b.data(), b.size());
  ASSERT_TRUE(image->isValid());
  EXPECT_EQ(image->getWidth(), K_IMAGE_MAX_SIDE);
  EXPECT_EQ(image->getPixelColor(K_IMAGE_MAX_SIDE - 1, 0).g, uint8_t(((K_IMAGE_MAX_SIDE - 1) * 7) & 255));
}
