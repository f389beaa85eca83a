// Image decoding, encoding and the splicing lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KImage.h"
#include "KLog.h"
#include "image_fixtures.h"

using fixtures::Bytes;
using fixtures::LogLines;
using fixtures::kPicture;
using fixtures::Rgba;

namespace {

// The name alone picks the decoder; the bytes are handed over as they are. The result is null for
// a name without a decoder, so a test asserts that before it uses the image. The returned pointer
// owns the image.
std::unique_ptr<KImage> decode(const char* name, const Bytes& bytes) {
  return std::unique_ptr<KImage>(readImageMemory(name, bytes.data(), (unsigned long)bytes.size()));
}


// The pixel of picture row `row` counted from the top.
KImageColor topPixel(const KImage& image, int x, int row) {
  // getPixelColor counts y from the bottom, so the row is turned round: in a picture 2 high, row 0
  // becomes y 1 and row 1 becomes y 0. The last argument asks for the stored alpha as well.
  return image.getPixelColor(x, image.getHeight() - 1 - row, true);
}

// Compares an image with kPicture, first through getPixelColor and then by a few raw bytes. With
// alpha set, the alpha values are left to the caller. A failed ASSERT leaves only this helper, so
// the calling test still runs on.
void expectPicture(const KImage& image, bool alpha, int tolerance = 0) {
  ASSERT_EQ(image.getWidth(), 3);
  ASSERT_EQ(image.getHeight(), 2);
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x) {
      const Rgba& want = kPicture[row][x];
      KImageColor got = topPixel(image, x, row);
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << row);
      EXPECT_NEAR(got.r, want.r, tolerance);
      EXPECT_NEAR(got.g, want.g, tolerance);
      EXPECT_NEAR(got.b, want.b, tolerance);
      if (!alpha) {
        EXPECT_EQ(got.a, 0);  // no alpha channel: the alpha byte answers 0
      }
    }
  }
  // The raw pixels are bottom row first: the first pixel is the bottom-left one (white).
  const uint8_t* p = image.getPixels();
  // Raw pixels lie in the order blue, green, red. The palette BMP is checked here too, so
  // getPixels has to hold full colours even where getBpp answers 8.
  EXPECT_EQ(p[0], kPicture[1][0].b);
  EXPECT_EQ(p[2], kPicture[1][0].r);
  // Offset 12 begins the second row at both depths: 3 pixels of 3 bytes make 9, padded to 12, and
  // 3 pixels of 4 bytes make 12 exactly.
  EXPECT_EQ(p[12], kPicture[0][0].b);  // the first pixel of the second row in memory: red
  EXPECT_EQ(p[14], kPicture[0][0].r);
}

}  // namespace

// --- Decoder choice and splicing lists ----------------------------------------------------------

TEST(ImageType, ChosenByTheLastFourCharactersOfTheName) {
  // Case does not matter, but a name needs at least one character before the extension, so ".png"
  // alone is unknown. "photo.jpeg" is unknown because its last four characters are "jpeg", without
  // the dot.
  const struct {
    const char* name;
    int type;
  } cases[] = {
      {"a.bmp", K_IMAGE_BMP},      {"pic.JPG", K_IMAGE_JPG},         {"x/y.PNG", K_IMAGE_PNG},
      {"z.tga", K_IMAGE_TGA},      {"w.j2k", K_IMAGE_JPEG2000},      {"w.JP2", K_IMAGE_JPEG2000},
      {"w.jpf", K_IMAGE_JPEG2000}, {"photo.jpeg", K_IMAGE_UNKNOWN}, {"anim.gif", K_IMAGE_UNKNOWN},
      {".png", K_IMAGE_UNKNOWN},   {"", K_IMAGE_UNKNOWN},           {"png", K_IMAGE_UNKNOWN},
      {"apng", K_IMAGE_UNKNOWN},   {"b.png.txt", K_IMAGE_UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(imageTypeForName(c.name), c.type) << c.name;
  EXPECT_EQ(imageTypeForName(nullptr), K_IMAGE_UNKNOWN);

  // Past 259 characters only the first 259 count.
  std::string longName(255, 'a');
  longName += ".png";  // 259 characters: judged by ".png"
  EXPECT_EQ(imageTypeForName(longName.c_str()), K_IMAGE_PNG);
  // This name has 263 characters; the cut after 259 drops exactly ".bmp" and leaves ".png" at the
  // end.
  EXPECT_EQ(imageTypeForName((longName + ".bmp").c_str()), K_IMAGE_PNG);
  EXPECT_EQ(imageTypeForName((std::string(256, 'a') + ".png").c_str()), K_IMAGE_UNKNOWN);  // cut to "a.pn"
}

// The memory calls pass the bytes of a PNG each time, so only the name can cause the null. Bytes
// that fail to decode under a known name give an empty image instead.
TEST(ImageReaders, NamesWithoutADecoderGiveNull) {
  Bytes png = fixtures::pngRgb(false);
  EXPECT_EQ(readImageMemory("x.gif", png.data(), (unsigned long)png.size()), nullptr);
  EXPECT_EQ(readImageMemory("x.jpeg", png.data(), (unsigned long)png.size()), nullptr);
  EXPECT_EQ(readImageMemory(".png", png.data(), (unsigned long)png.size()), nullptr);
  EXPECT_EQ(readImageMemory(nullptr, png.data(), (unsigned long)png.size()), nullptr);
  EXPECT_EQ(readImageFile("missing.gif"), nullptr);
}

TEST(SpliceTable, BuiltInListsByExactSize) {
  const struct {
    int width, height, entries, pages;
  } cases[] = {{800, 600, 7, 2}, {1024, 520, 5, 3}, {1024, 640, 5, 3}, {1024, 768, 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const SpliceRect* list = getSpliceTable(c.width, c.height);
    ASSERT_NE(list, nullptr);
    int count = 0, pages = 0;
    // The list carries no length, so an entry of zero width ends it. Without that entry the loop
    // would read past the table.
    for (; list[count].x2 - list[count].x1 != 0; ++count) {
      const SpliceRect& r = list[count];
      EXPECT_LE(r.x2, c.width);
      EXPECT_LE(r.y2, c.height);
      // dx and dy are the offset inside the page, so offset plus size has to stay within 512. The
      // third entry of 800 x 600 is 423 high with dy 89, which gives exactly 512.
      EXPECT_LE(r.x2 - r.x1 + r.dx, 512) << "entry " << count << " does not fit its page";
      EXPECT_LE(r.y2 - r.y1 + r.dy, 512) << "entry " << count << " does not fit its page";
      // Pages are numbered from 0, so the highest number plus one is the page count.
      if (r.page + 1 > pages) pages = r.page + 1;
    }
    EXPECT_EQ(count, c.entries);
    EXPECT_EQ(pages, c.pages);
    const SpliceRect& end = list[count];
    EXPECT_TRUE(end.x1 == 0 && end.y1 == 0 && end.x2 == 0 && end.y2 == 0 && end.page == 0 && end.dx == 0 &&
                end.dy == 0);
  }
  // A turned size gets no list either: 600 x 800 is refused although 800 x 600 has one. A caller
  // has to allow for null.
  for (auto size : {std::pair<int, int>{1024, 1024}, {640, 480}, {600, 800}, {0, 0}, {-800, -600}}) {
    EXPECT_EQ(getSpliceTable(size.first, size.second), nullptr) << size.first << "x" << size.second;
  }
}

TEST(SpliceTable, ExactEntriesOf800x600) {
  // Neighbouring rectangles share a column or row: the first ends before x 512 and the third
  // starts at 511. On page 1 the second entry takes the top 89 rows, 511 to 600, so the third goes
  // below it at dy 89. The two-pixel-wide entries sit at dx 289, one column left of the larger
  // pieces at 290.
  const SpliceRect want[] = {
      {0, 0, 512, 512, 0, 0, 0},        {0, 511, 512, 600, 1, 0, 0},       {511, 0, 800, 423, 1, 0, 89},
      {511, 422, 733, 600, 1, 290, 89}, {511, 422, 513, 600, 1, 289, 89}, {732, 422, 800, 600, 1, 290, 267},
      {732, 422, 734, 600, 1, 289, 267},
  };
  const SpliceRect* list = getSpliceTable(800, 600);
  ASSERT_NE(list, nullptr);
  for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) {
    // memcmp covers the whole structure, so padding added to SpliceRect would be compared too.
    EXPECT_EQ(std::memcmp(&list[i], &want[i], sizeof(SpliceRect)), 0) << "entry " << i;
  }
  // The last entry of 1024 x 768 covers the two bottom rows of the right half on page 3.
  const SpliceRect* big = getSpliceTable(1024, 768);
  EXPECT_EQ(big[4].y1, 766);
  EXPECT_EQ(big[4].page, 3);
  EXPECT_EQ(big[3].dy, 256);
}

// --- Decoding known pixels ----------------------------------------------------------------------

TEST(ImageDecode, AsymmetricPictureInEveryFormat) {
  // Each entry must yield the same picture, whatever the row order or packing in the file. The
  // tolerance is 0 throughout, so the JPEG 2000 fixtures have to be lossless; plain JPEG has tests
  // of its own below.
  const struct {
    const char* name;
    Bytes bytes;
    int bpp;
    int colorType;
    int tolerance;
  } cases[] = {
      {"rgb.png", fixtures::pngRgb(false), 24, K_COLOR_RGB, 0},
      {"bottom-up.bmp", fixtures::bmp24(false), 24, K_COLOR_RGB, 0},
      {"top-down.bmp", fixtures::bmp24(true), 24, K_COLOR_RGB, 0},
      {"palette.bmp", fixtures::bmp8(), 8, K_COLOR_PALETTE, 0},
      {"rle-bottom.tga", fixtures::tgaRle24(false), 24, K_COLOR_RGB, 0},
      {"rle-top.TGA", fixtures::tgaRle24(true), 24, K_COLOR_RGB, 0},
      {"codestream.j2k", fixtures::jpeg2000(false), 24, K_COLOR_RGB, 0},
      {"boxes.jp2", fixtures::jpeg2000(true), 24, K_COLOR_RGB, 0},
      {"boxes.jpf", fixtures::jpeg2000(true), 24, K_COLOR_RGB, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty fixture stops the test here, before it could pass for a decoder fault.
    ASSERT_FALSE(c.bytes.empty());
    auto image = decode(c.name, c.bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getBpp(), c.bpp);
    EXPECT_EQ(image->getColorType(), c.colorType);
    expectPicture(*image, false, c.tolerance);
  }
}

TEST(ImageDecode, AlphaChannelsOfPngAndTga) {
  for (const auto& c : {std::pair<const char*, Bytes>{"alpha.png", fixtures::pngRgb(true)},
                        {"alpha.tga", fixtures::tga32()}}) {
    SCOPED_TRACE(c.first);
    auto image = decode(c.first, c.second);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorType(), K_COLOR_ALPHA);
    EXPECT_EQ(image->getBpp(), 32);
    expectPicture(*image, true);
    // Row 1 from the top is y 0, so this check and the last one read the same pixel: its stored
    // alpha is 0x80, yet it answers 0 when alpha is not asked for.
    EXPECT_EQ(topPixel(*image, 1, 1).a, 0x80);
    EXPECT_EQ(topPixel(*image, 0, 0).a, 0xFF);
    EXPECT_EQ(image->getPixelColor(1, 0, false).a, 0) << "without withAlpha the alpha byte is 0";
  }
}

TEST(ImageDecode, PalettePngWithTransparency) {
  auto image = decode("palette.png", fixtures::pngPaletteTrns());
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getWidth(), 4);
  ASSERT_EQ(image->getHeight(), 2);
  EXPECT_EQ(image->getColorType(), K_COLOR_ALPHA);  // tRNS makes an alpha channel
  const struct {
    uint8_t r, g, b, a;
  } palette[4] = {{255, 0, 0, 0}, {0, 255, 0, 64}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (int x = 0; x < 4; ++x) {
    for (int row = 0; row < 2; ++row) {
      // The top row runs through indices 0, 1, 2, 3 and the bottom row through 3, 2, 1, 0, so a
      // flip in one direction shows.
      int index = row == 0 ? x : 3 - x;
      KImageColor got = topPixel(*image, x, row);
      // Colours are not multiplied by alpha: index 0 still reads red 255 although its alpha is 0.
      EXPECT_EQ(got.r, palette[index].r) << x << "," << row;
      EXPECT_EQ(got.g, palette[index].g) << x << "," << row;
      EXPECT_EQ(got.b, palette[index].b) << x << "," << row;
      EXPECT_EQ(got.a, palette[index].a) << x << "," << row;
    }
  }
}

TEST(ImageDecode, SixteenBitPngKeepsTheHighBytes) {
  auto image = decode("deep.png", fixtures::pngRgb16());
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getWidth(), 2);
  KImageColor a = image->getPixelColor(0, 0);
  KImageColor b = image->getPixelColor(1, 0);
  EXPECT_EQ(a.r, 0x12);
  EXPECT_EQ(a.g, 0x56);
  EXPECT_EQ(a.b, 0x9A);
  EXPECT_EQ(b.r, 0xFF);
  EXPECT_EQ(b.g, 0x00);
  EXPECT_EQ(b.b, 0x80);
}

TEST(ImageDecode, GreyPngAndGreyJpeg) {
  auto png = decode("grey.png", fixtures::pngGrey(5, 3));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->getBpp(), 8);
  // A grey image counts as a palette image of 8 bits, yet getPixelColor answers with red, green
  // and blue all set to the grey value.
  EXPECT_EQ(png->getColorType(), K_COLOR_PALETTE);
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < 5; ++x) {
      KImageColor c = topPixel(*png, x, row);
      // For example, x 4 in row 2 gives 4 * 7 + 2 * 13 = 54. The factors differ, so exchanged x
      // and y would not match.
      uint8_t want = uint8_t((x * 7 + row * 13) & 255);
      EXPECT_TRUE(c.r == want && c.g == want && c.b == want) << x << "," << row;
    }
  }

  auto jpeg = decode("grey.jpg", fixtures::jpegGrey());
  ASSERT_NE(jpeg, nullptr);
  ASSERT_EQ(jpeg->getWidth(), 16);
  ASSERT_EQ(jpeg->getHeight(), 16);
  EXPECT_EQ(jpeg->getBpp(), 8);
  EXPECT_EQ(jpeg->getColorType(), K_COLOR_PALETTE);
  // Columns 2 and 13 lie in different 8 x 8 JPEG blocks, away from the edge between them. The same
  // greys are expected at each y, so the row order does not matter here.
  for (int y : {0, 7, 15}) {
    KImageColor left = jpeg->getPixelColor(2, y);
    KImageColor right = jpeg->getPixelColor(13, y);
    EXPECT_NEAR(left.g, 40, 2);
    EXPECT_NEAR(right.g, 200, 2);
    EXPECT_TRUE(left.r == left.g && left.b == left.g);
  }
}

TEST(ImageDecode, ColourJpegRowOrder) {
  auto image = decode("quadrants.jpg", fixtures::jpegQuadrants());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getBpp(), 24);
  EXPECT_EQ(image->getColorType(), K_COLOR_RGB);
  auto near = [](KImageColor c, int r, int g, int b) {
    return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
  };
  // The four colours tell faults apart: a vertical flip would exchange red with blue and green
  // with white, while exchanged red and blue channels would leave green and white in place.
  EXPECT_TRUE(near(topPixel(*image, 3, 3), 255, 0, 0));      // top-left red
  EXPECT_TRUE(near(topPixel(*image, 12, 3), 0, 255, 0));     // top-right green
  EXPECT_TRUE(near(topPixel(*image, 3, 12), 0, 0, 255));     // bottom-left blue
  EXPECT_TRUE(near(topPixel(*image, 12, 12), 255, 255, 255));  // bottom-right white
}

TEST(ImageReaders, ReadImageFileDecodesFromDisk) {
  std::string path = fixtures::tempPath("picture.PNG");
  ASSERT_TRUE(fixtures::writeFile(path, fixtures::pngRgb(false)));
  std::unique_ptr<KImage> image(readImageFile(path.c_str()));
  // The file goes before the asserts, so a failed one leaves nothing on disk. The image has to
  // stand without its file from here on.
  std::remove(path.c_str());
  ASSERT_NE(image, nullptr);
  expectPicture(*image, false);
}

// A caller needs two checks: null when the file is missing or empty, and isValid when bytes were
// read but did not decode.
TEST(ImageReaders, FileFailuresGiveNullWithALogLine) {
  LogLines log;
  EXPECT_EQ(readImageFile(fixtures::tempPath("does-not-exist.png").c_str()), nullptr);
  EXPECT_TRUE(log.any("FAILED"));

  std::string empty = fixtures::tempPath("empty.bmp");
  ASSERT_TRUE(fixtures::writeFile(empty, {}));
  // Earlier lines are dropped, so only the next call can satisfy the check that follows.
  log.lines.clear();
  EXPECT_EQ(readImageFile(empty.c_str()), nullptr);
  EXPECT_TRUE(log.any("empty"));
  std::remove(empty.c_str());

  // Bytes that are no image: an empty image (0 x 0), not null.
  std::string junk = fixtures::tempPath("junk.png");
  ASSERT_TRUE(fixtures::writeFile(junk, Bytes(100, 'x')));
  log.lines.clear();
  std::unique_ptr<KImage> image(readImageFile(junk.c_str()));
  std::remove(junk.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->isValid());
  EXPECT_EQ(image->getWidth(), 0);
  EXPECT_EQ(image->getHeight(), 0);
  EXPECT_EQ(image->getPixels(), nullptr);
  EXPECT_TRUE(log.any("does not decode"));
}

// --- Writers ------------------------------------------------------------------------------------

namespace {

// A 7 x 5 image (odd width: BMP row padding) with a distinct value at every pixel.
void fillTestImage(KImage& image) {
  // KImageColor is filled in the order blue, green, red, alpha. For 7 x 5 pixels the largest
  // values are 180, 200, 200 and 220, so nothing wraps in uint8_t.
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      image.setPixelColor(x, y, KImageColor{uint8_t(x * 30), uint8_t(y * 50), uint8_t(200 - x * 10 - y), uint8_t(x * 36 + y)},
                          true);
}

}  // namespace

TEST(ImageEncode, WriteThenReadEveryWriter) {
  const struct {
    int type;
    const char* name;
    // JPEG stores no alpha, so a source with alpha is expected back without it.
    bool keepsAlpha;
    // A negative value switches the pixel check off, while 0 asks for equal colours.
    int tolerance;
  } cases[] = {
      {K_IMAGE_BMP, "round.bmp", true, 0},
      {K_IMAGE_PNG, "round.png", true, 0},
      {K_IMAGE_TGA, "round.tga", true, 0},
      {K_IMAGE_JPG, "round.jpg", false, -1},  // lossy: its pixels are checked below
  };
  for (bool alpha : {false, true}) {
    KImage source;
    ASSERT_TRUE(source.create(7, 5, alpha));
    fillTestImage(source);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (alpha ? " with alpha" : " opaque"));
      std::string path = fixtures::tempPath(c.name);
      // The type argument picks the writer, but reading back goes by the extension, so type and
      // name in a row of the table have to agree.
      ASSERT_TRUE(source.save(path.c_str(), c.type));
      std::unique_ptr<KImage> back(readImageFile(path.c_str()));
      std::remove(path.c_str());
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(back->getWidth(), 7);
      ASSERT_EQ(back->getHeight(), 5);
      EXPECT_EQ(back->hasAlpha(), alpha && c.keepsAlpha);
      int worst = 0;
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
          KImageColor a = source.getPixelColor(x, y, true);
          KImageColor b = back->getPixelColor(x, y, true);
          // Keeps the largest colour difference over all 35 pixels, to be judged once below. Both
          // images are read at the same y, so rows written upside down show up here.
          worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
          if (alpha && c.keepsAlpha) {
            EXPECT_EQ(a.a, b.a) << x << "," << y;
          }
        }
      }
      if (c.tolerance >= 0) {
        EXPECT_LE(worst, c.tolerance);
      }
    }
  }
}

TEST(ImageEncode, JpegKeepsTheLayout) {
  // Large flat blocks survive JPEG well: check that rows are not flipped and channels not swapped.
  KImage source;
  ASSERT_TRUE(source.create(16, 16, false));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      source.setPixelColor(x, y, y < 8 ? KImageColor{255, 0, 0, 0} : KImageColor{0, 0, 255, 0});  // bottom blue, top red
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(source.encode(K_IMAGE_JPG, &bytes));
  auto back = decode("x.jpg", bytes);
  ASSERT_NE(back, nullptr);
  // Rows 3 and 12 are clear of the edge between the halves at y 8. The limits 240 and 15 leave
  // room for JPEG loss but not for the other colour.
  KImageColor bottom = back->getPixelColor(4, 3);
  KImageColor top = back->getPixelColor(4, 12);
  EXPECT_GT(bottom.b, 240);
  EXPECT_LT(bottom.r, 15);
  EXPECT_GT(top.r, 240);
  EXPECT_LT(top.b, 15);
}

TEST(ImageEncode, RefusesWhatItCannotWrite) {
  LogLines log;
  KImage empty;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(empty.encode(K_IMAGE_PNG, &bytes));
  KImage image;
  ASSERT_TRUE(image.create(2, 2, false));
  EXPECT_FALSE(image.encode(K_IMAGE_JPEG2000, &bytes));
  EXPECT_FALSE(image.encode(0, &bytes));
  // The refused calls share one vector, and a failed encode must leave no bytes in it.
  EXPECT_TRUE(bytes.empty());
  std::string folderPath = fixtures::tempPath("no-such-folder/shot.png");
  // save does not create the missing folder; it fails and logs the reason.
  EXPECT_FALSE(image.save(folderPath.c_str(), K_IMAGE_PNG));
  EXPECT_TRUE(log.any("cannot write"));
}

TEST(ImageBuild, CreateFromArrayRowsAndDepths) {
  // 2 x 2 pixels, top row first, 24-bit with a padded pitch of 8 bytes.
  const uint8_t rgb[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  KImage image;
  ASSERT_TRUE(image.createFromArray(rgb, 2, 2, 24, 8, true));
  EXPECT_FALSE(image.hasAlpha());
  KImageColor topLeft = image.getPixelColor(0, 1);
  EXPECT_EQ(topLeft.b, 1);
  EXPECT_EQ(topLeft.r, 3);
  // The bottom-right pixel is 10, 11, 12. If the pitch were ignored, the second row would start in
  // the padding at byte 6 and red would come out as 10.
  EXPECT_EQ(image.getPixelColor(1, 0).r, 12);

  const uint8_t bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // one row of 2: as given, bottom row first
  // The same object is filled again: the new picture replaces the 24-bit one, and 32 bits bring
  // alpha with them.
  ASSERT_TRUE(image.createFromArray(bgra, 2, 1, 32, 8, false));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(image.getPixelColor(1, 0).a, 8);

  LogLines log;
  EXPECT_FALSE(image.createFromArray(bgra, 2, 1, 16, 8, false));
  // A refused createFromArray leaves the image empty even though it held a picture before, whereas
  // a refused resample keeps it.
  EXPECT_FALSE(image.isValid());
  // Three pixels of 4 bytes need 12 bytes, more than the pitch of 8.
  EXPECT_FALSE(image.createFromArray(bgra, 3, 1, 32, 8, false)) << "pitch shorter than a row";
  EXPECT_FALSE(image.createFromArray(nullptr, 2, 1, 32, 8, false));
  EXPECT_FALSE(image.create(0, 10, true));
  EXPECT_FALSE(image.create(K_IMAGE_MAX_SIDE + 1, 1, true));
  EXPECT_FALSE(image.create(-5, 5, false));
  EXPECT_TRUE(log.any("FAILED"));
}

TEST(ImageBuild, ClearSetPixelAndNearestResample) {
  KImage image;
  ASSERT_TRUE(image.create(4, 2, true));
  EXPECT_EQ(image.getPixelColor(3, 1).a, 0);
  image.clear(9);
  EXPECT_EQ(image.getPixelColor(3, 1).g, 9);
  EXPECT_EQ(image.getPixelColor(3, 1).a, 9);
  // Only the bottom row gets its column number in blue. The top row keeps 9 from the clear, so the
  // samples below reveal which row was taken.
  for (int x = 0; x < 4; ++x) image.setPixelColor(x, 0, KImageColor{uint8_t(x), 0, 0, 255}, true);
  image.setPixelColor(-1, 0, KImageColor{1, 1, 1, 1});  // outside: ignored
  image.setPixelColor(4, 0, KImageColor{1, 1, 1, 1});
  // A read outside answers 0, not the nearest edge pixel, which would give 9 here.
  EXPECT_EQ(image.getPixelColor(9, 9).b, 0);

  // Column 1 takes source column 1 * 4 / 2 = 2, whose blue is 2, and row 0 takes the bottom source
  // row.
  ASSERT_TRUE(image.resample(2, 1));
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_EQ(image.getHeight(), 1);
  EXPECT_EQ(image.getPixelColor(0, 0).b, 0);
  EXPECT_EQ(image.getPixelColor(1, 0).b, 2);
  ASSERT_TRUE(image.resample(6, 3));
  // Going from 2 x 1 to 6 x 3, column 5 takes source column 5 * 2 / 6 = 1, rounded down, which
  // holds blue 2.
  EXPECT_EQ(image.getPixelColor(5, 2).b, 2);
  EXPECT_FALSE(image.resample(0, 3));
  EXPECT_EQ(image.getWidth(), 6) << "a refused resample keeps the image";
}
