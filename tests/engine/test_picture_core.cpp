// The portable picture core over a back end that records its primitives: load phases and
// splicing into page buffers, colour key, neighbour colour and masked alpha, the splice walk,
// the screen-copy filter, the fan-out of the drawing forms onto quads and fills, pictures made
// from pixels, a picture reused across every kind of load, and each renderer's own rules (its
// row of the renderer table) against what that renderer is to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatchQueue.h"
#include "KLog.h"
#include "KNullRenderer.h"
#include "KRendererTable.h"
#include "image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Rgba;

// An uncompressed TGA (24 or 32 bits, top row first) whose pixel (x, y) is colour(x, y).
Bytes tga(int w, int h, const std::function<Rgba(int, int)>& colour, bool alpha) {
  // The 18-byte TGA header. Sizes are little-endian, so a width of 300 is written as 44, 1. The
  // last byte puts the first row at the top and, for 32 bits, also declares 8 bits of alpha.
  Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w & 255), uint8_t(w >> 8), uint8_t(h & 255),
               uint8_t(h >> 8), uint8_t(alpha ? 32 : 24), uint8_t(alpha ? 0x28 : 0x20)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba c = colour(x, y);
      // TGA stores blue first, while the core hands over red first, so tests that read texel byte
      // 0 as red also check the swap.
      out.insert(out.end(), {c.b, c.g, c.r});
      if (alpha) out.push_back(c.a);
    }
  }
  return out;
}

Rgba opaque(uint8_t r, uint8_t g, uint8_t b) { return Rgba{r, g, b, 255}; }

// Records every primitive the core asks for.
class RecordingPicture : public KGraphicNull {
 public:
  // One textured quad as the core passed it on. Corners run top-left, bottom-left, bottom-right,
  // top-right, with y growing upward; page is KGraphicBase::kSingleTexture for a picture that is
  // not spliced.
  struct Quad {
    int page;
    KQuadCorner corners[4];
    float rgba[4];
    KQuadMode mode;
  };
  // One page handed over for upload. The texels are copied, four bytes each with rows of width
  // texels, so tests can read them after the call has returned.
  struct Upload {
    int page, width, height;
    std::vector<uint8_t> texels;
    KUploadFormat format;
  };
  struct Fill {
    float left, top, right, bottom;
    float rgba[4];
  };
  std::vector<Quad> quads;
  std::vector<Upload> uploads;
  std::vector<Fill> fills;
  // Pixel buffers are counted apart from page uploads, and first uploads apart from refills, so a
  // test can tell a refreshed texture from a new one.
  int masked = 0, lines = 0, points = 0, pixelUploads = 0, refills = 0, deviceReleases = 0;
  // The height that y is turned against: a draw at y 50 has its top edge at 550. Tests of the
  // Direct3D rules set it to 0, which leaves y merely negated.
  float height = 600;
  // When set, both upload methods fail and record nothing, which stands for a device that cannot
  // take the image.
  bool refuseUploads = false;
  // What textureLimits reports. The core asks while loading, so a test has to change it before the
  // load that is to see it.
  KTextureLimits limits;

  RecordingPicture() = default;
  /** The core with the rules of `kind`'s row of the renderer table. */
  explicit RecordingPicture(RendererKind kind)
      : KGraphicNull(*rendererRow(kind).loadRules, rendererRow(kind).drawRules) {}

  // Forgets the recorded drawing and page uploads between steps of a test. pixelUploads, refills
  // and deviceReleases keep running, so tests compare those with an earlier value or count them
  // over the picture's whole life.
  void clearLog() {
    quads.clear();
    uploads.clear();
    fills.clear();
    masked = lines = points = 0;
  }
  // Steps by the width of the upload, not by textureWidth(): a partly staged image has rows of 301
  // texels for a texture 512 wide. The caller keeps x and y inside the upload.
  const uint8_t* texel(const Upload& u, int x, int y) const { return &u.texels[(size_t(y) * u.width + x) * 4]; }

 protected:
  float drawingHeight() override { return height; }
  void drawQuad(const KQuadCorner* c, int page, const float* rgba, KQuadMode mode) override {
    // Corners and colour arrive as pointers, so their values are copied into the record instead of
    // keeping the pointers.
    Quad q{page, {c[0], c[1], c[2], c[3]}, {rgba[0], rgba[1], rgba[2], rgba[3]}, mode};
    quads.push_back(q);
  }
  void drawMaskedQuad(const KQuadCorner*, KGraphicBase*, const float*, const float*) override { ++masked; }
  void fillRect(float left, float top, float right, float bottom, const float* rgba) override {
    fills.push_back(Fill{left, top, right, bottom, {rgba[0], rgba[1], rgba[2], rgba[3]}});
  }
  void drawLine(float, float, float, float, const float*) override { ++lines; }
  void drawPoint(float, float, const float*) override { ++points; }
  bool uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) override {
    // Refusal comes before recording, so uploads lists only pages that were accepted.
    if (refuseUploads) return false;
    uploads.push_back(Upload{page, width, height, std::vector<uint8_t>(texels, texels + size_t(width) * height * 4),
                             format});
    return true;
  }
  bool uploadPixels(const uint32_t*, int, int, bool, bool refill) override {
    if (refuseUploads) return false;
    ++(refill ? refills : pixelUploads);
    return true;
  }
  void releaseDeviceImage() override { ++deviceReleases; }
  KTextureLimits textureLimits() override { return limits; }
};

// Loads bytes through the memory path. The name given here also turns up in the log lines that the
// rules tests look for. Without a list, a spliced load depends on a built-in one for the size of
// the image.
bool loadTga(KGraphic& p, const Bytes& bytes, bool splice = false, int phase = 0, const SpliceRect* list = nullptr) {
  return p.loadImageFromMemory("picture.tga", bytes.data(), static_cast<unsigned long>(bytes.size()), true, true,
                               splice, phase, list);
}

// Red is the column and green the row, both modulo 256, so a texel tells which source pixel it
// came from: column 299 gives red 43. Blue mixes the two.
Rgba stripes(int x, int y) { return opaque(uint8_t(x), uint8_t(y), uint8_t(x ^ y)); }

// --- Loading ---------------------------------------------------------------------------------

TEST(PictureCore, LoadPhasesDecodeThenUploadOneTexture) {
  // 300 x 200 fits neither a power of two nor a square, so the 512 x 512 texture leaves a margin
  // to the right and below whose transparency can be checked.
  const Bytes file = tga(300, 200, stripes, false);
  RecordingPicture p;
  ASSERT_TRUE(loadTga(p, file, false, 1));
  EXPECT_EQ(p.imageWidth(), 300);
  EXPECT_EQ(p.textureWidth(), 512);
  EXPECT_TRUE(p.uploads.empty()) << "phase 1 only decodes";
  EXPECT_FALSE(p.drawable());
  // Phase 2 uploads what phase 1 left in the picture, so the two calls must be made on the same
  // object and in this order; the fresh picture at the end shows the failure otherwise.
  ASSERT_TRUE(loadTga(p, file, false, 2));
  ASSERT_EQ(p.uploads.size(), 1u);
  const auto& up = p.uploads[0];
  EXPECT_EQ(up.page, KGraphicBase::kSingleTexture);
  EXPECT_EQ(up.width, 512);
  EXPECT_EQ(up.height, 512);
  EXPECT_EQ(p.texel(up, 299, 199)[0], 299 & 255);
  EXPECT_EQ(p.texel(up, 299, 199)[1], 199);
  EXPECT_EQ(p.texel(up, 300, 10)[3], 0) << "right of the image: transparent";
  EXPECT_EQ(p.texel(up, 10, 200)[3], 0) << "below the image: transparent";

  // The same file loaded in one call gives the reference. Comparing all texels covers the margins
  // as well as the image.
  RecordingPicture whole;
  ASSERT_TRUE(loadTga(whole, file));
  ASSERT_EQ(whole.uploads.size(), 1u);
  EXPECT_EQ(whole.uploads[0].texels, up.texels) << "phase 1 then 2 gives what phase 0 gives";

  EXPECT_TRUE(loadTga(p, file, false, 3)) << "phase 3 does nothing and succeeds";
  EXPECT_EQ(p.imageWidth(), 300);
  RecordingPicture fresh;
  EXPECT_FALSE(loadTga(fresh, file, false, 2)) << "phase 2 with nothing decoded";
}

// Follows the splice flag through its outcomes: a size with a built-in list becomes 512-wide
// pages, 1024 x 1024 stays one texture although splicing was asked for, and a size without a list
// fails the load and empties the picture.
TEST(PictureCore, SplicingCutsIntoPagesOrFails) {
  RecordingPicture p;
  ASSERT_TRUE(loadTga(p, tga(800, 600, stripes, false), true));
  EXPECT_TRUE(p.isSpliced());
  EXPECT_EQ(p.pages(), 2);
  EXPECT_EQ(p.textureWidth(), 512);
  ASSERT_EQ(p.uploads.size(), 2u);
  EXPECT_EQ(p.uploads[0].page, 0);
  EXPECT_EQ(p.uploads[1].page, 1);
  // Every entry's rectangle is on its page where the list says (its last column: the narrow
  // entries of the list overwrite the first column of some others).
  for (int i = 0; i < p.spliceEntries(); ++i) {
    const SpliceRect& e = p.spliceEntry(i);
    // Samples the last column of the entry's first row. Its place on the page is the entry's own
    // offset plus the distance from the entry's left edge, dx + (x - x1).
    const int x = int(e.x2) - 1, y = int(e.y1);
    const uint8_t* t = p.texel(p.uploads[e.page], int(e.dx) + x - int(e.x1), int(e.dy));
    EXPECT_EQ(t[0], x & 255) << "entry " << i;
    EXPECT_EQ(t[1], y & 255) << "entry " << i;
  }

  RecordingPicture square;
  ASSERT_TRUE(loadTga(square, tga(1024, 1024, stripes, false), true));
  EXPECT_FALSE(square.isSpliced()) << "1024 x 1024 is never spliced";
  EXPECT_EQ(square.textureWidth(), 1024);

  RecordingPicture odd;
  // A successful load comes first so that the failed one has an image and a texture size to clear;
  // on a new picture the zeros below would prove nothing.
  ASSERT_TRUE(loadTga(odd, tga(16, 16, stripes, false)));
  EXPECT_FALSE(loadTga(odd, tga(700, 500, stripes, false), true)) << "no built-in list for 700 x 500";
  EXPECT_EQ(odd.imageWidth(), 0);
  EXPECT_EQ(odd.textureWidth(), 0) << "a failed reload leaves no texture size";
  EXPECT_FALSE(odd.drawable());

  // A caller's list: entries beyond 16 are dropped, a page of 8 or more is neither made nor drawn,
  // and a rectangle reaching past its page writes nothing outside it.
  std::vector<SpliceRect> list;
  // Each entry is 10 wide and lands at column 505 of its page, so it would end at 515, beyond the
  // 512 of a page. Entry 1 names page 9, which must not raise the page count.
  for (int i = 0; i < 20; ++i) list.push_back(SpliceRect{float(i * 10), 0, float(i * 10 + 10), 10, i == 1 ? 9 : 0, 505, 0});
  // An entry of zero width ends a list; without it the core would read on past the vector.
  list.push_back(SpliceRect{0, 0, 0, 0, 0, 0, 0});
  RecordingPicture custom;
  ASSERT_TRUE(loadTga(custom, tga(200, 10, stripes, false), true, 0, list.data()));
  // Sixteen of the twenty entries are kept, and the one on page 9 is still among them. Only page 0
  // is counted.
  EXPECT_EQ(custom.spliceEntries(), 16);
  EXPECT_EQ(custom.pages(), 1);
}

TEST(PictureCore, ColourKeyNeighbourColourAndMaskedAlpha) {
  // 24 bits: the keyed pixel becomes transparent and keeps its own colour, since a 24-bit image
  // reports no alpha for its neighbours.
  RecordingPicture keyed;
  // The key is set before the load because it is applied to the texels while they are prepared;
  // the uploaded page already shows the result.
  keyed.setColorKey(true, 255, 0, 255);
  ASSERT_TRUE(loadTga(keyed, tga(4, 4, [](int x, int y) { return x == 1 && y == 1 ? opaque(255, 0, 255) : opaque(9, 9, 9); }, false)));
  const uint8_t* k = keyed.texel(keyed.uploads[0], 1, 1);
  EXPECT_EQ(k[3], 0);
  EXPECT_EQ(k[0], 255);
  EXPECT_EQ(keyed.texel(keyed.uploads[0], 2, 1)[3], 255);

  // 32 bits: a transparent pixel over an opaque one takes the colour of the one below.
  RecordingPicture edge;
  // The whole top row is transparent with colour (1, 2, 3). Only the pixel below column 2 is (200,
  // 100, 50), so taking the colour from any other neighbour would give 7, 7, 7 or 1, 2, 3.
  ASSERT_TRUE(loadTga(edge, tga(4, 4, [](int x, int y) {
                        if (y == 0) return Rgba{1, 2, 3, 0};
                        return y == 1 && x == 2 ? opaque(200, 100, 50) : opaque(7, 7, 7);
                      }, true)));
  const uint8_t* t = edge.texel(edge.uploads[0], 2, 0);
  EXPECT_EQ(t[3], 0);
  EXPECT_EQ(t[0], 200);
  EXPECT_EQ(t[1], 100);
  EXPECT_EQ(t[2], 50);

  // The mask's green channel is the alpha.
  const std::string colour = fixtures::tempPath("core_colour.tga"), mask = fixtures::tempPath("core_mask.tga");
  ASSERT_TRUE(fixtures::writeFile(colour, tga(8, 8, stripes, false)));
  ASSERT_TRUE(fixtures::writeFile(mask, tga(8, 8, [](int, int) { return opaque(0, 128, 0); }, false)));
  RecordingPicture masked;
  // Colour and alpha come from different files: texel (5, 3) keeps red 5 from the stripes and gets
  // alpha 128 from the mask's green, whose red and blue are 0.
  ASSERT_TRUE(masked.loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, false, 0, nullptr));
  EXPECT_EQ(masked.texel(masked.uploads[0], 5, 3)[3], 128);
  EXPECT_EQ(masked.texel(masked.uploads[0], 5, 3)[0], 5);
  // A mask that cannot be read fails the whole load, and the picture gives up the image it held
  // instead of falling back to the colour file alone.
  EXPECT_FALSE(masked.loadImageWithAlphaMask(colour.c_str(), "/no/such/mask.tga", true, true, false, 0, nullptr));
  EXPECT_EQ(masked.textureWidth(), 0);
  std::remove(colour.c_str());
  std::remove(mask.c_str());
}

TEST(PictureCore, APictureKnowsWhetherEveryPixelOfItsImageIsOpaque) {
  // Makes a colour function that is opaque everywhere but at (3, 2), where the alpha is a. The
  // inner lambda copies a, since the outer call has returned by the time tga runs it.
  auto withAlpha = [](uint8_t a) {
    return [a](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 9, x == 3 && y == 2 ? a : uint8_t(255)}; };
  };
  // One picture per renderer goes through every state in turn, so each check also shows that the
  // answer of the previous load was not kept.
  for (const RendererKind kind : {K_RENDERER_OPENGL, K_RENDERER_D3D7, K_RENDERER_D3D9, K_RENDERER_SOFTWARE}) {
    SCOPED_TRACE(rendererRow(kind).name);
    const KLoadRules& rules = *rendererRow(kind).loadRules;
    RecordingPicture p(kind);
    EXPECT_FALSE(p.opaque()) << "nothing loaded";
    ASSERT_TRUE(loadTga(p, tga(30, 20, stripes, false)));
    EXPECT_TRUE(p.opaque()) << "24 bits";
    ASSERT_TRUE(loadTga(p, tga(30, 20, withAlpha(255), true)));
    EXPECT_TRUE(p.opaque()) << "32 bits, all at full alpha";
    // Alpha 254 in one pixel out of 600 is enough to lose opacity, so the test is for exactly 255
    // everywhere and not for the image having an alpha channel.
    ASSERT_TRUE(loadTga(p, tga(30, 20, withAlpha(254), true)));
    EXPECT_FALSE(p.opaque()) << "one pixel short of full alpha";
    // stripes(3, 2) has blue 3 ^ 2 = 1, so the key matches that pixel. In a 30 x 20 image no other
    // pixel has the same red and green.
    p.setColorKey(true, 3, 2, 1);  // the colour of stripes (3, 2)
    ASSERT_TRUE(loadTga(p, tga(30, 20, stripes, false)));
    // A renderer that ignores the key draws the keyed pixel as it is.
    EXPECT_EQ(p.opaque(), !rules.keysLoadedImages) << "a keyed pixel";
    // The key stays set across loads, so it must be switched off or it would key the images that
    // follow.
    p.setColorKey(false, 0, 0, 0);
    ASSERT_TRUE(loadTga(p, tga(30, 20, stripes, false), false, 1));
    // Where phase 1 loads whole, the picture is drawn from it.
    EXPECT_EQ(p.opaque(), rules.phases == KLoadPhases::OneStep) << "phase 1: decoded, uploaded only in one step";
    ASSERT_TRUE(loadTga(p, tga(30, 20, stripes, false), false, 2));
    EXPECT_TRUE(p.opaque());
    p.releaseImage();
    EXPECT_FALSE(p.opaque()) << "released";
    ASSERT_TRUE(loadTga(p, tga(800, 600, stripes, false), true));
    EXPECT_FALSE(p.opaque()) << "spliced: its pages hold only what the list covers";
    std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    // All sixteen pixels are fully opaque, yet the picture does not claim to be: the answer rests
    // on who owns the buffer, not on its present contents.
    ASSERT_TRUE(p.createFromPixels(pixels.data(), 4, 4, true));
    EXPECT_FALSE(p.opaque()) << "a buffer the caller may change";
    p.refuseUploads = true;
    EXPECT_FALSE(loadTga(p, tga(30, 20, stripes, false)));
    EXPECT_FALSE(p.opaque()) << "a failed upload";
  }
}

TEST(PictureCore, FailedUploadLeavesNothingToDraw) {
  RecordingPicture p;
  p.refuseUploads = true;
  EXPECT_FALSE(loadTga(p, tga(8, 8, stripes, false)));
  EXPECT_FALSE(p.drawable());
  EXPECT_EQ(p.textureWidth(), 0);
  // Drawing after the failure must be harmless: the core checks that there is an image before it
  // builds a quad.
  p.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  EXPECT_TRUE(p.quads.empty());
}

// --- The splice walk ---------------------------------------------------------------------------

TEST(PictureCore, SpliceWalkCoversEverySourcePixelOnce) {
  // Sizes with a built-in list. Each is walked whole, over an inner part with edges off the page
  // borders, and over its lower right quarter, with both flips off and then both on.
  const struct {
    int w, h;
  } sizes[] = {{800, 600}, {1024, 520}, {1024, 640}, {1024, 768}};
  const struct {
    float x1, y1, x2, y2;
  } parts[] = {{0, 0, 1, 1}, {0.1f, 0.25f, 0.9f, 0.8f}, {0.5f, 0.5f, 1, 1}};
  for (const auto& size : sizes) {
    const SpliceRect* list = getSpliceTable(size.w, size.h);
    ASSERT_NE(list, nullptr) << size.w << "x" << size.h;
    // Counts entries up to the one of zero width that ends the list, since the table carries no
    // length of its own.
    int count = 0;
    while (list[count].x2 - list[count].x1 != 0) ++count;
    for (const auto& part : parts) {
      for (bool flip : {false, true}) {
        const int sx1 = int(part.x1 * size.w), sy1 = int(part.y1 * size.h);
        const int sx2 = int(part.x2 * size.w), sy2 = int(part.y2 * size.h);
        const int w = sx2 - sx1, h = sy2 - sy1;
        // Room for more pieces than any of these walks may give. The count is asserted against it
        // before the pieces are read, as a larger count would index past the vector.
        std::vector<KSplicePiece> pieces(256);
        const int n = KGraphicBase::splicedPieces(list, count, 8, float(sx1), float(sy1), float(sx2), float(sy2), flip,
                                                  flip, pieces.data(), 256);
        ASSERT_LE(n, 256);
        // One counter for each pixel of the part. Piece positions are relative to the part's
        // top-left corner, so a piece at (0, 0) starts at counter 0 whatever sx1 and sy1 are.
        std::vector<int> covered(size_t(w) * h, 0);
        bool inPage = true;
        for (int i = 0; i < n; ++i) {
          const KSplicePiece& p = pieces[i];
          // Gathered into one flag and checked after the loop, so a bad walk reports once and not
          // for each piece. Source coordinates are texels of a 512 x 512 page.
          inPage = inPage && p.u1 >= 0 && p.v1 >= 0 && p.u2 <= 512 && p.v2 <= 512;
          for (int y = int(p.y); y < int(p.y + p.height); ++y)
            for (int x = int(p.x); x < int(p.x + p.width); ++x)
              if (x >= 0 && y >= 0 && x < w && y < h) ++covered[size_t(y) * w + x];
        }
        int wrong = 0;
        // A counter of 0 is a gap and one of 2 or more an overlap; both count as wrong, so one
        // comparison with zero covers the two.
        for (int c : covered) wrong += c != 1;
        EXPECT_EQ(wrong, 0) << size.w << "x" << size.h << " part " << sx1 << "," << sy1 << " flip " << flip;
        EXPECT_TRUE(inPage) << size.w << "x" << size.h;
      }
    }
  }
}

TEST(PictureCore, ScreenCopyFilterTurnsRowsKeysAndFilters) {
  // 2 x 2 screen, bottom row first: (10, 20, 30) (40, 50, 60) / (70, 80, 90) (1, 2, 3).
  const uint8_t screen[] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
  // A 4 x 4 texture for a 2 x 2 screen, filled with 0xEE so that texels outside the screen only
  // pass the check for alpha 0 if the filter writes them.
  std::vector<uint8_t> texels(4 * 4 * 4, 0xEE);
  const uint8_t key[3] = {1, 2, 3};
  // First run: no filter function, only a key. The key equals the last screen pixel, which lies at
  // the right of the upper screen row and so ends up at texture (1, 0).
  KGraphicBase::filterScreenCopy(screen, 2, 2, texels.data(), 4, nullptr, key);
  auto at = [&](int x, int y) { return &texels[(size_t(y) * 4 + x) * 4]; };
  EXPECT_EQ(at(0, 1)[0], 10) << "the bottom screen row is the texture's second row";
  EXPECT_EQ(at(1, 1)[2], 60);
  EXPECT_EQ(at(0, 0)[0], 70);
  EXPECT_EQ(at(1, 0)[3], 0) << "keyed: transparent black";
  EXPECT_EQ(at(3, 3)[3], 0) << "outside the screen: transparent black";
  EXPECT_EQ(at(0, 0)[3], 255);
  // Second run: a filter function and no key. It gets screen coordinates with the bottom row as y
  // 0, so texture (1, 1) sees x 1, y 0 and gets green 100, while texture (1, 0) sees y 1 and asks
  // for 1100, stored as 255.
  KGraphicBase::filterScreenCopy(screen, 2, 2, texels.data(), 4,
                                 [](int x, int y, int* r, int* g, int*) {
                                   *r = 0;
                                   *g = x * 100 + y * 1000;  // clamped to 255 past the first pixel
                                 },
                                 nullptr);
  EXPECT_EQ(at(0, 1)[0], 0);
  EXPECT_EQ(at(0, 1)[1], 0);
  EXPECT_EQ(at(1, 1)[1], 100);
  EXPECT_EQ(at(1, 0)[1], 255);
}

// --- The drawing fan-out -----------------------------------------------------------------------

class PictureCoreDraw : public ::testing::Test {
 protected:
  // Every test of the fixture starts with a 64 x 32 image on a 64 x 64 texture. Coordinates are
  // divided by the texture size, so a source height of 16 is v 0.25, not 0.5.
  void SetUp() override { ASSERT_TRUE(loadTga(p, tga(64, 32, stripes, true))); }
  RecordingPicture p;
};

// Three blended forms draw the same source rectangle, so the records can be told apart by one
// property each: whole coordinates, fractions with a flip, and an extra alpha.
TEST_F(PictureCoreDraw, BlendedFormsPlaceTheQuadUprightWithTheTint) {
  p.setColor(1, 0.5f, 0.25f, 0.5f);
  p.renderSubAreaBlended(0, 0, 32, 16, 100, 50, false, false);
  p.renderSubAreaBlendedF(0, 0, 32, 16, 100.5f, 50.5f, true, false);
  p.renderSubAreaBlendedTransformedF(0, 0, 32, 16, 100, 50, 0, 1, 0.5f, false, false, 0, 0);
  ASSERT_EQ(p.quads.size(), 3u);
  const auto& q = p.quads[0];
  EXPECT_EQ(q.mode, KQuadMode::Blended);
  // With height 600, the top edge is 600 - 50 = 550 and the bottom edge 550 - 16 = 534. The right
  // edge of the source is 32 / 64 = 0.5.
  EXPECT_EQ(q.page, KGraphicBase::kSingleTexture);
  // top-left, bottom-left, bottom-right, top-right; y upward against the height 600.
  const float expected[4][4] = {{100, 550, 0, 0}, {100, 534, 0, 0.25f}, {132, 534, 0.5f, 0.25f}, {132, 550, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.corners[i].x, expected[i][0]) << i;
    EXPECT_EQ(q.corners[i].y, expected[i][1]) << i;
    EXPECT_EQ(q.corners[i].u, expected[i][2]) << i;
    EXPECT_EQ(q.corners[i].v, expected[i][3]) << i;
  }
  EXPECT_EQ(q.rgba[1], 0.5f);
  EXPECT_EQ(q.rgba[3], 0.5f);
  EXPECT_EQ(p.quads[1].corners[0].x, 100.5f) << "the float form keeps fractions";
  EXPECT_EQ(p.quads[1].corners[0].u, 0.5f) << "flipX swaps u";
  // The tint alpha 0.5 and the alpha argument 0.5 are multiplied, giving 0.25, so neither replaces
  // the other.
  EXPECT_EQ(p.quads[2].rgba[3], 0.25f) << "tint alpha times alpha";
  EXPECT_EQ(p.quads[2].corners[2].x, 132);
}

TEST_F(PictureCoreDraw, TransformedFormsTurnAndScaleTheCornersAboutThePivot) {
  // 90 degrees about the centre (116, 58) of a 32 x 16 rectangle at (100, 50).
  p.renderSubAreaBlendedTransformedF(0, 0, 32, 16, 100, 50, 90, 1, 1, false, false, 0, 0);
  // Zoom 2 about a pivot moved by (-16, -8): the rectangle's top-left corner stays in place.
  p.renderSubAreaTransformedF(0, 0, 32, 16, 100, 50, 0, 2, false, false, -16, -8);
  ASSERT_EQ(p.quads.size(), 2u);
  const auto& turned = p.quads[0];
  const float pivotY = 600 - 58;
  // From the centre, the top-left corner is (-16, 8) with y upward. A quarter turn maps (x, y) to
  // (-y, x), which gives (-8, -16). The tolerance allows for the rounding of sine and cosine.
  EXPECT_NEAR(turned.corners[0].x, 116 - 8, 1e-3) << "the top-left corner turns to the bottom-left";
  EXPECT_NEAR(turned.corners[0].y, pivotY - 16, 1e-3);
  EXPECT_NEAR(turned.corners[2].x, 116 + 8, 1e-3);
  EXPECT_NEAR(turned.corners[2].y, pivotY + 16, 1e-3);
  const auto& zoomed = p.quads[1];
  EXPECT_EQ(zoomed.mode, KQuadMode::Opaque);
  // The pivot offset moves the pivot from (116, 58) to (100, 50), the corner itself. Zoom 2
  // therefore leaves that corner alone and puts the opposite one at 100 + 64 and 550 - 32.
  EXPECT_EQ(zoomed.corners[0].x, 100);
  EXPECT_EQ(zoomed.corners[0].y, 550);
  EXPECT_EQ(zoomed.corners[2].x, 164);
  EXPECT_EQ(zoomed.corners[2].y, 518);
  for (float c : zoomed.rgba) EXPECT_EQ(c, 1) << "opaque forms are not tinted";
}

TEST_F(PictureCoreDraw, GuardsDrawNothing) {
  // Calls that must end before any primitive is asked for, each with a single argument or
  // condition out of range, so that a failure names the guard that let it through.
  const struct {
    const char* name;
    std::function<void(KGraphic&)> draw;
  } cases[] = {
      {"blended zoom 0", [](KGraphic& g) { g.renderSubAreaBlendedTransformedF(0, 0, 8, 8, 0, 0, 0, 0, 1, false, false, 0, 0); }},
      {"blended alpha 0", [](KGraphic& g) { g.renderSubAreaBlendedTransformed(0, 0, 8, 8, 0, 0, 0, 1, 0, false, false, 0, 0); }},
      {"opaque zoom -1", [](KGraphic& g) { g.renderSubAreaTransformedF(0, 0, 8, 8, 0, 0, 0, -1, false, false, 0, 0); }},
      {"masked without mask", [](KGraphic& g) { g.renderMasked(0, 0, 8, 8, nullptr, 0, 0, 8, 8, 0, 0, 8, 8, false, false); }},
      {"spliced form, not spliced", [](KGraphic& g) { g.renderSplicedTransformedF(0, 0, 8, 8, 0, 0, 0, 1, false, false, 0, 0); }},
  };
  for (const auto& c : cases) {
    // Cleared for each case, or a quad drawn by one case would make every later one fail as well.
    p.clearLog();
    c.draw(p);
    EXPECT_TRUE(p.quads.empty() && p.masked == 0) << c.name;
  }
  p.clearLog();
  // The opaque form refuses the same zoom under these rules, so the two families need separate
  // guards: blended draws stop at zoom 0 only, opaque ones also below it.
  p.renderSubAreaBlendedTransformedF(0, 0, 8, 8, 0, 0, 0, -1, 1, false, false, 0, 0);
  EXPECT_EQ(p.quads.size(), 1u) << "a blended draw with zoom -1 is drawn mirrored";

  // This picture was never loaded. Each drawing form reaches its quad by its own path, so each
  // needs the check for an image.
  RecordingPicture empty;
  empty.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  empty.renderStretched(0, 0, 8, 8, 0, 0, 8, 8, 1, 0, false, false, 0, 0);
  empty.renderTiled(0, 0, 8, 8, 2, 0);
  empty.renderArbitraryRect(0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 8, 0, 8, 8, 0, 8);
  EXPECT_TRUE(empty.quads.empty()) << "a picture without an image draws nothing";
}

TEST_F(PictureCoreDraw, ShapesTilesAndMaskedDraws) {
  // Position and edges are cut to whole pixels after y is turned: 600 - 20.2 = 579.8 becomes 579,
  // whereas truncating 20.2 first would give 580.
  p.renderColorRect(10.7f, 20.2f, 30.9f, 40.5f, 1, 0, 0, 0.5f);
  ASSERT_EQ(p.fills.size(), 1u);
  EXPECT_EQ(p.fills[0].left, 10);
  EXPECT_EQ(p.fills[0].top, 579) << "600 - 20.2, whole pixels";
  EXPECT_EQ(p.fills[0].right, 30);
  EXPECT_EQ(p.fills[0].rgba[3], 0.5f);
  p.renderLine(0, 0, 10, 10, 1, 1, 1, 1);
  p.renderPoint(3, 4, 1, 1, 1, 1);
  EXPECT_EQ(p.lines, 1);
  EXPECT_EQ(p.points, 1);

  p.renderTiled(0, 0, 64, 32, 3, 0);
  ASSERT_EQ(p.quads.size(), 1u);
  EXPECT_EQ(p.quads[0].mode, KQuadMode::Tiled);
  // Three repeats run from 3 at the left down to 0 at the right, because the texture is laid on
  // the tiled quad turned by half a circle.
  EXPECT_EQ(p.quads[0].corners[0].u, 3);
  EXPECT_EQ(p.quads[0].corners[0].x, 0);
  EXPECT_EQ(p.quads[0].corners[0].y, 600);

  // A masked draw needs an image in both pictures. The count rises with the loaded mask and must
  // stay at 1 with the unloaded one.
  RecordingPicture mask;
  ASSERT_TRUE(loadTga(mask, tga(8, 8, stripes, true)));
  p.renderMasked(0, 0, 8, 8, &mask, 0, 0, 8, 8, 0, 0, 8, 8, false, false);
  EXPECT_EQ(p.masked, 1);
  RecordingPicture unloaded;
  p.renderMasked(0, 0, 8, 8, &unloaded, 0, 0, 8, 8, 0, 0, 8, 8, false, false);
  EXPECT_EQ(p.masked, 1) << "a mask without an image draws nothing";
}

TEST(PictureCore, SplicedDrawsGoPageByPiece) {
  RecordingPicture p;
  ASSERT_TRUE(loadTga(p, tga(800, 600, stripes, false), true));
  p.renderSubAreaBlended(0, 0, 800, 600, 0, 0, false, false);
  ASSERT_FALSE(p.quads.empty());
  float area = 0;
  bool pages[2] = {false, false};
  for (const auto& q : p.quads) {
    // Width times height of each piece. Together with the pixel walk above, a total of 480000
    // shows that no part is lost on the way to the quads. Whole numbers this small add up exactly
    // in float, so plain equality works.
    area += (q.corners[2].x - q.corners[0].x) * (q.corners[0].y - q.corners[1].y);
    ASSERT_TRUE(q.page == 0 || q.page == 1);
    pages[q.page] = true;
  }
  EXPECT_EQ(area, 800.0f * 600.0f);
  EXPECT_TRUE(pages[0] && pages[1]);
  // The arbitrary quad uses the one page whose entry holds all four corners.
  p.clearLog();
  // A free quad is not cut into pieces, so it has to lie within one entry. The 10 x 10 corner of
  // the image falls in entry 0, whose page it must name.
  p.renderArbitraryRect(0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 10);
  ASSERT_EQ(p.quads.size(), 1u);
  EXPECT_EQ(p.quads[0].page, p.spliceEntry(0).page);
}

TEST(PictureCore, SettingsTintAndBlendMode) {
  RecordingPicture p;
  // Components are limited to 0 to 1 when set: 2 is read back as 1 and -1 as 0. A colour of all
  // ones counts as no tint.
  p.setColor(2, -1, 0.5f, 1);
  float rgba[4];
  p.tint(rgba);
  EXPECT_TRUE(p.isTinted());
  EXPECT_EQ(rgba[0], 1);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 0.5f);
  p.setColor(1, 1, 1, 1);
  EXPECT_FALSE(p.isTinted());
  p.setBlendMode(K_BLEND_ERASE);
  // An unknown mode is ignored, not stored, so the earlier K_BLEND_ERASE must still be in force.
  p.setBlendMode(7);
  EXPECT_EQ(p.blendMode(), K_BLEND_ERASE);
}

// --- Pictures from pixels, releases and reuse ---------------------------------------------------

// A batch that only counts what it would draw.
class CountingBatch : public KDrawBatchQueue {
 public:
  CountingBatch() : KDrawBatchQueue(kOpenGLBatchRules) {}
  int drawn = 0;

 protected:
  // Each sprite takes four vertices of the queue. drawn accumulates over flushes, so the user of
  // the batch resets it before each round.
  void drawQueue() override { drawn += spriteVertexCount / 4; }
  void pictureTint(float rgba[4]) override { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1; }
  float drawingHeight() override { return 600; }
};

TEST(PictureCore, AReleasedPictureHasNoTextureSizeSoABatchDrawsNothing) {
  RecordingPicture p;
  ASSERT_TRUE(loadTga(p, tga(40, 40, stripes, true)));
  CountingBatch batch;
  // Room for the sprites is reserved before the first batch begins; the test cannot go on if that
  // fails.
  ASSERT_TRUE(batch.reserveSprites(4));
  // Runs a whole batch around one sprite and returns how many were drawn. The count is read after
  // endBatch, by which time the queue has been handed to drawQueue.
  auto drawOne = [&]() {
    batch.drawn = 0;
    batch.beginBatch(&p);
    batch.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
    batch.endBatch();
    return batch.drawn;
  };
  EXPECT_EQ(drawOne(), 1);
  p.releaseImage();
  // The texture size is what tells a batch that there is something to draw, so release and failed
  // loads must set it to zero and not merely drop the texture.
  EXPECT_EQ(p.textureWidth(), 0);
  EXPECT_EQ(p.textureHeight(), 0);
  EXPECT_EQ(drawOne(), 0) << "released: nothing to draw";
  ASSERT_TRUE(loadTga(p, tga(40, 40, stripes, true)));
  EXPECT_EQ(drawOne(), 1);
  const Bytes garbage = {1, 2, 3};
  EXPECT_FALSE(p.loadImageFromMemory("picture.xyz", garbage.data(), 3, true, true, false, 0, nullptr));
  EXPECT_EQ(drawOne(), 0) << "after a failed reload: nothing to draw";
}

TEST(PictureCore, CreateFromPixelsReleasesWhatThePictureHeld) {
  RecordingPicture p;
  // Starts from a spliced picture because it holds the most to give back: two pages and a splice
  // list, both of which would misdirect later draws if they stayed.
  ASSERT_TRUE(loadTga(p, tga(800, 600, stripes, false), true));
  ASSERT_TRUE(p.isSpliced());
  std::vector<uint32_t> pixels(16 * 8, 0xFF00FF00u);
  // Loading may already have released something, so only the growth from here on counts.
  const int releases = p.deviceReleases;
  ASSERT_TRUE(p.createFromPixels(pixels.data(), 16, 8, true));
  EXPECT_GT(p.deviceReleases, releases) << "the pages are given back";
  EXPECT_FALSE(p.isSpliced());
  EXPECT_EQ(p.imageWidth(), 16);
  EXPECT_EQ(p.textureWidth(), 16);
  p.clearLog();
  p.renderSubAreaBlended(0, 0, 16, 8, 0, 0, false, false);
  ASSERT_EQ(p.quads.size(), 1u);
  EXPECT_EQ(p.quads[0].page, KGraphicBase::kSingleTexture) << "the new pixels are drawn, not the old pages";

  // Refreshing a picture made from pixels keeps its texture; refused input keeps the picture.
  const int before = p.deviceReleases;
  // The same size again needs no new texture, so deviceReleases must not move.
  ASSERT_TRUE(p.createFromPixels(pixels.data(), 16, 8, true));
  EXPECT_EQ(p.deviceReleases, before);
  // Zero width and a null buffer are refused before anything is released, which is why the picture
  // keeps its width of 16. A failed file load behaves differently and empties the picture.
  EXPECT_FALSE(p.createFromPixels(pixels.data(), 0, 8, true));
  EXPECT_FALSE(p.createFromPixels(nullptr, 16, 8, true));
  EXPECT_EQ(p.imageWidth(), 16);
  p.reuploadPixels();
  // Only reuploadPixels counts as a refill; the second createFromPixels above went through as an
  // ordinary upload.
  EXPECT_EQ(p.refills, 1);

  // The colour key changes the caller's buffer.
  RecordingPicture keyed;
  // The buffer's pixels are 0xFF00FF00, on a little-endian machine the bytes 0, 255, 0, 255, so
  // all of them match this key and are set to 0 in the caller's own memory.
  keyed.setColorKey(true, 0x00, 0xFF, 0x00);
  ASSERT_TRUE(keyed.createFromPixels(pixels.data(), 16, 8, true));
  EXPECT_EQ(pixels[5], 0u);
}

TEST(PictureCore, OnePictureReusedAcrossEveryKindOfLoad) {
  const std::string colour = fixtures::tempPath("reuse_colour.tga"), mask = fixtures::tempPath("reuse_mask.tga");
  ASSERT_TRUE(fixtures::writeFile(colour, tga(800, 600, stripes, false)));
  ASSERT_TRUE(fixtures::writeFile(mask, tga(800, 600, [](int, int) { return opaque(0, 77, 0); }, false)));
  std::vector<uint32_t> pixels(10 * 10, 0xFF336699u);
  // The same object goes through all the loads below, so state left over from one kind, such as
  // pages, a splice list or a mask's alpha, would show up in the next.
  RecordingPicture p;
  // What a draw of the whole picture reaches: the pages it uses, or the single texture.
  auto drawnPages = [&]() {
    p.clearLog();
    p.renderSubAreaBlended(0, 0, p.imageWidth(), p.imageHeight(), 0, 0, false, false);
    // Lists each page once, in the order of first use, so the result can be compared with the
    // expected list whatever the number of pieces.
    std::vector<int> pages;
    for (const auto& q : p.quads)
      if (std::find(pages.begin(), pages.end(), q.page) == pages.end()) pages.push_back(q.page);
    return pages;
  };
  const std::vector<int> single = {KGraphicBase::kSingleTexture}, twoPages = {0, 1};

  ASSERT_TRUE(p.loadImageFile(colour.c_str(), true, true, false, 0, nullptr));
  // 800 x 600 needs a 1024 texture when whole and 512 pages when spliced, so the texture size
  // tells which way the file was loaded.
  EXPECT_EQ(p.textureWidth(), 1024);
  EXPECT_EQ(drawnPages(), single) << "whole";

  ASSERT_TRUE(p.loadImageFile(colour.c_str(), true, true, true, 0, nullptr));
  EXPECT_EQ(p.textureWidth(), 512);
  EXPECT_EQ(drawnPages(), twoPages) << "spliced";

  ASSERT_TRUE(p.loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, false, 0, nullptr));
  EXPECT_FALSE(p.isSpliced());
  // This has to be read before drawnPages runs, since that clears the recorded uploads.
  EXPECT_EQ(p.uploads.back().texels[3], 77);
  EXPECT_EQ(drawnPages(), single) << "masked";

  EXPECT_FALSE(loadTga(p, tga(30, 20, stripes, false), true)) << "no splicing list for 30 x 20";
  EXPECT_TRUE(drawnPages().empty()) << "failed load in between";

  ASSERT_TRUE(loadTga(p, tga(30, 20, stripes, false)));
  EXPECT_EQ(p.textureWidth(), 32);
  EXPECT_EQ(drawnPages(), single) << "from memory";

  ASSERT_TRUE(p.loadImageFile(colour.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(p.createFromPixels(pixels.data(), 10, 10, true));
  // Pixel buffers keep their exact size; the 10 is not raised to a power of two as the 30 x 20
  // file was raised to 32.
  EXPECT_EQ(p.textureWidth(), 10);
  EXPECT_EQ(drawnPages(), single) << "from pixels after spliced";

  ASSERT_TRUE(p.loadImageFile(colour.c_str(), true, true, true, 0, nullptr));
  EXPECT_EQ(drawnPages(), twoPages) << "spliced again";
  std::remove(colour.c_str());
  std::remove(mask.c_str());
}

// The live figures a long run is checked by: each kind of image counts its texels while the
// picture holds it, a new load replaces the old figure, and release and destruction give every
// figure back to where it started.
TEST(PictureCore, LiveFiguresCountHeldImagesAndComeBackToTheStart) {
  // The figures are shared by every picture in the process, so each check compares with a snapshot
  // and never with an absolute value.
  const Bytes whole = tga(300, 200, stripes, false), spliced = tga(800, 600, stripes, false);
  std::vector<uint32_t> pixels(16 * 8, 0xFF336699u);
  // The figures now less those of `from`: pictures, images and image bytes.
  auto grown = [](const KGraphicBase::LiveFigures& from, int pictures, int images, uint64_t bytes) {
    const KGraphicBase::LiveFigures now = KGraphicBase::liveFigures();
    return now.pictures - from.pictures == pictures && now.images - from.images == images &&
           now.imageBytes - from.imageBytes == bytes;
  };
  const KGraphicBase::LiveFigures start = KGraphicBase::liveFigures();
  // One kind of load with its expected result and the texel bytes held afterwards. Zero bytes
  // stands for no image held, and the checks derive the image count from it.
  struct Case {
    const char* what;
    std::function<bool(RecordingPicture&)> load;
    bool loaded;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"whole", [&](RecordingPicture& p) { return loadTga(p, whole); }, true, 512u * 512 * 4},
      {"spliced", [&](RecordingPicture& p) { return loadTga(p, spliced, true); }, true, 2u * 512 * 512 * 4},
      {"from pixels", [&](RecordingPicture& p) { return p.createFromPixels(pixels.data(), 16, 8, true); }, true,
       16u * 8 * 4},
      {"phase 1 only", [&](RecordingPicture& p) { return loadTga(p, whole, false, 1); }, true, 0},
      {"undecodable", [&](RecordingPicture& p) { return loadTga(p, Bytes(40, 7)); }, true, 0},
      {"no splicing list", [&](RecordingPicture& p) { return loadTga(p, tga(30, 20, stripes, false), true); }, false,
       0},
      {"refused upload",
       [&](RecordingPicture& p) {
         p.refuseUploads = true;
         return loadTga(p, whole);
       },
       false, 0},
  };
  {
    RecordingPicture reused;
    for (const Case& c : cases) {
      const KGraphicBase::LiveFigures before = KGraphicBase::liveFigures();
      {
        // The inner block ends the life of this picture, so the check after it sees the effect of
        // destruction alone.
        RecordingPicture fresh;
        EXPECT_EQ(c.load(fresh), c.loaded) << c.what;
        EXPECT_TRUE(grown(before, 1, c.bytes ? 1 : 0, c.bytes)) << c.what << " in a new picture";
      }
      EXPECT_TRUE(grown(before, 0, 0, 0)) << c.what << ": the new picture deleted";
      // The refusing case sets this flag on the picture it is given. The reused picture outlives
      // the case, so the flag is cleared before each load.
      reused.refuseUploads = false;
      c.load(reused);
      // Measured from the start and not from the previous case: the reused picture is the only one
      // left, so any old figure that was not replaced shows up as a surplus.
      EXPECT_TRUE(grown(start, 1, c.bytes ? 1 : 0, c.bytes)) << c.what << " over what the reused picture held";
    }
    // The last case left the picture refusing uploads, and the load below would fail without this.
    reused.refuseUploads = false;
    ASSERT_TRUE(loadTga(reused, spliced, true));
    reused.releaseImage();
    EXPECT_TRUE(grown(start, 1, 0, 0)) << "released";
    // Leaves an image held when the block ends, so the final check covers destruction without a
    // release before it.
    ASSERT_TRUE(loadTga(reused, whole));
  }
  EXPECT_TRUE(grown(start, 0, 0, 0)) << "a picture deleted with its image";
}

// --- Each renderer's rules ------------------------------------------------------------------------
//
// The core run with each renderer's row of the renderer table, against what each renderer is to
// do. The Direct3D rows draw against a height of 0 (y' = -y), as their pictures do.

// The log lines written meanwhile.
class LogLines {
 public:
  // Takes over the process-wide log output for the life of the object and passes itself as the
  // callback's user pointer. It must stay at one address, and a second one alive at the same time
  // would replace the first.
  LogLines() {
    file = std::tmpfile();
    setLogOutput(file, [](void* self, const char* line) { static_cast<LogLines*>(self)->lines.push_back(line); },
                 this);
  }
  // The output is switched off before the file is closed, so no later message can reach a closed
  // stream or a destroyed object.
  ~LogLines() {
    setLogOutput(nullptr);
    std::fclose(file);
  }
  // Counts lines that contain the text, not occurrences, so a time stamp in front of the message
  // does no harm.
  int count(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::vector<std::string> lines;

 private:
  std::FILE* file;
};

TEST(PictureRules, EachRendererSizesItsTexturesAndStagesNoMoreThanThem) {
  // Each row gives an image size and the texture it must get. OpenGL stays square with a least
  // side of 4 even where other shapes are allowed; Direct3D squares 300 x 200 only when they are
  // not; the software renderer takes the image as it is.
  const struct {
    RendererKind kind;
    bool nonSquare;
    int w, h, textureW, textureH;
  } cases[] = {
      {K_RENDERER_OPENGL, true, 300, 200, 512, 512},
      {K_RENDERER_OPENGL, true, 1, 1, 4, 4},
      {K_RENDERER_OPENGL, true, 1025, 10, 2048, 2048},
      {K_RENDERER_D3D7, true, 300, 200, 512, 256},
      {K_RENDERER_D3D7, false, 300, 200, 512, 512},
      {K_RENDERER_D3D7, true, 1, 1, 1, 1},
      // Staged at the surface's size, 512 KB, not the 256 MB of a square texture.
      {K_RENDERER_D3D7, true, 8192, 16, 8192, 16},
      {K_RENDERER_D3D9, true, 300, 200, 512, 256},
      {K_RENDERER_D3D9, false, 300, 200, 512, 512},
      {K_RENDERER_D3D9, true, 1, 1, 1, 1},
      {K_RENDERER_SOFTWARE, true, 300, 200, 300, 200},
      {K_RENDERER_SOFTWARE, true, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rendererRow(c.kind).name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    RecordingPicture p(c.kind);
    // The limits are part of what decides the size, so they are set between construction and load.
    p.limits.nonSquare = c.nonSquare;
    ASSERT_TRUE(loadTga(p, tga(c.w, c.h, stripes, false)));
    ASSERT_EQ(p.uploads.size(), 1u);
    EXPECT_EQ(p.uploads[0].width, c.textureW);
    EXPECT_EQ(p.uploads[0].height, c.textureH);
    EXPECT_EQ(p.uploads[0].texels.size(), size_t(c.textureW) * c.textureH * 4);
    EXPECT_EQ(p.textureWidth(), c.textureW);
    EXPECT_EQ(p.textureHeight(), c.textureH);
    EXPECT_EQ(p.imageWidth(), c.w);
    // The last pixel of the image sits at its own coordinates in the staged texels, which would
    // fail if rows were stepped by the wrong width.
    EXPECT_EQ(p.texel(p.uploads[0], c.w - 1, c.h - 1)[0], uint8_t(c.w - 1));
  }
}

TEST(PictureRules, ARendererThatFillsTheRestOfItsTexturesStagesOnlyTheImageAndItsBorder) {
  // OpenGL's texture stays square, 8192 x 8192 (256 MB) for 8192 x 16; what is staged is the
  // image with the transparent row and column beside it that a filtering draw reads, 557 KB.
  const struct {
    // The staged size is the image plus one row and one column, but no more than the texture: 300
    // x 200 gives 301 x 201, while 512 x 512 fills its texture and gets no border.
    RendererKind kind;
    int w, h, stagedW, stagedH, textureW, textureH;
  } cases[] = {
      {K_RENDERER_OPENGL, 8192, 16, 8192, 17, 8192, 8192},
      {K_RENDERER_OPENGL, 300, 200, 301, 201, 512, 512},
      {K_RENDERER_OPENGL, 512, 512, 512, 512, 512, 512},
      {K_RENDERER_OPENGL, 1, 1, 2, 2, 4, 4},
      // The cut at upload stages the same way.
      {K_RENDERER_D3D7, 300, 200, 301, 201, 512, 256},
  };
  for (const auto& c : cases) {
    // Both ways of loading must stage alike, since one of them decides the size while decoding and
    // the other may do it only at the upload.
    for (const bool phased : {false, true}) {
      SCOPED_TRACE(std::string(rendererRow(c.kind).name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                   (phased ? " in two phases" : ""));
      RecordingPicture p(c.kind);
      p.limits.partialUploads = true;
      p.limits.nonSquare = true;
      const Bytes file = tga(c.w, c.h, stripes, false);
      if (phased) {
        ASSERT_TRUE(loadTga(p, file, false, 1));
        ASSERT_TRUE(loadTga(p, file, false, 2));
      } else {
        ASSERT_TRUE(loadTga(p, file));
      }
      ASSERT_EQ(p.uploads.size(), 1u);
      const RecordingPicture::Upload& u = p.uploads[0];
      EXPECT_EQ(u.width, c.stagedW);
      EXPECT_EQ(u.height, c.stagedH);
      // The picture still reports the size of the whole texture, because draws divide by it; the
      // staged size matters to the upload only.
      EXPECT_EQ(p.textureWidth(), c.textureW);
      EXPECT_EQ(p.textureHeight(), c.textureH);
      EXPECT_EQ(p.texel(u, c.w - 1, c.h - 1)[0], uint8_t(c.w - 1));
      EXPECT_EQ(p.texel(u, c.w - 1, c.h - 1)[3], 255);
      // An image as wide as its texture has no column beside it, and reading one would run into
      // the next row.
      if (c.stagedW > c.w) {
        EXPECT_EQ(p.texel(u, c.w, c.h - 1)[3], 0) << "the column beside the image";
      }
      if (c.stagedH > c.h) {
        EXPECT_EQ(p.texel(u, c.w - 1, c.h)[3], 0) << "the row below the image";
      }
    }
  }
}

TEST(PictureCore, TheRestOfATextureIsCoveredOnceInBoundedBands) {
  // The staged part, the whole texture, and the most texels a single band may hold. The last rows
  // use small bounds to force many bands.
  const struct {
    int stagedW, stagedH, textureW, textureH, most;
  } cases[] = {
      {301, 201, 512, 512, 64 * 1024}, {8192, 17, 8192, 8192, 64 * 1024}, {2, 2, 4, 4, 64 * 1024},
      {512, 512, 512, 512, 64 * 1024}, {5, 300, 512, 512, 1000},           {7, 3, 16, 9, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stagedW) + "x" + std::to_string(c.stagedH) + " of " + std::to_string(c.textureW) +
                 "x" + std::to_string(c.textureH));
    std::vector<uint8_t> covered(size_t(c.textureW) * c.textureH, 0);
    // The staged part is marked first, so the bands must fill exactly what is left: a band that
    // overlaps it gives 2 and a missed texel gives 0.
    for (int y = 0; y < c.stagedH; ++y) {
      for (int x = 0; x < c.stagedW; ++x) ++covered[size_t(y) * c.textureW + x];
    }
    for (const KTexelRect& r : KGraphicBase::restOfTexture(c.stagedW, c.stagedH, c.textureW, c.textureH, c.most)) {
      // The bounds are asserted and not merely expected, since a rectangle beyond the texture
      // would write outside the vector in the loop below.
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.width, c.textureW);
      ASSERT_LE(r.y + r.height, c.textureH);
      // A band is never thinner than one row, so a row wider than the bound is allowed on its own.
      // With a bound of 5, anything wider than 5 texels must be exactly one row high.
      EXPECT_TRUE(r.width * r.height <= c.most || r.height == 1) << r.width << "x" << r.height;
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) ++covered[size_t(y) * c.textureW + x];
      }
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(covered.size()))
        << "every texel once: the staged part or a band";
  }
}

TEST(PictureRules, TheUploadingPhaseCutsWhereTheRendererWaitsWithTheWholeImage) {
  const Bytes file = tga(800, 600, stripes, false);
  // OpenGL cuts as it decodes, so the decoding call's splice flag counts; the Direct3D renderers
  // keep the image whole and the uploading call's flag cuts it.
  const struct {
    // The two calls get opposite flags, so the outcome shows which of them the renderer obeyed.
    RendererKind kind;
    bool decodeSplices, uploadSplices, spliced;
  } cases[] = {
      {K_RENDERER_OPENGL, false, true, false}, {K_RENDERER_OPENGL, true, false, true},
      {K_RENDERER_D3D7, false, true, true},    {K_RENDERER_D3D7, true, false, false},
      {K_RENDERER_D3D9, false, true, true},    {K_RENDERER_D3D9, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rendererRow(c.kind).name) + (c.decodeSplices ? " decode splices" : " upload splices"));
    RecordingPicture p(c.kind);
    ASSERT_TRUE(loadTga(p, file, c.decodeSplices, 1));
    EXPECT_TRUE(p.uploads.empty());
    ASSERT_TRUE(loadTga(p, file, c.uploadSplices, 2));
    EXPECT_EQ(p.isSpliced(), c.spliced);
    // Spliced, 800 x 600 is two uploads of 512-wide pages; whole, it is one upload in a texture
    // 1024 wide.
    EXPECT_EQ(p.uploads.size(), c.spliced ? 2u : 1u);
    EXPECT_EQ(p.textureWidth(), c.spliced ? 512 : 1024);
  }
  // A phase above 2 does nothing on every renderer; a negative one only decodes (but on the
  // software renderer, below).
  for (const RendererKind kind : {K_RENDERER_OPENGL, K_RENDERER_D3D7, K_RENDERER_D3D9}) {
    SCOPED_TRACE(rendererRow(kind).name);
    RecordingPicture p(kind);
    // Success here does not mean that anything was loaded: the width stays 0 after phase 3, while
    // phase -1 on the same picture then decodes and sets it to 800.
    EXPECT_TRUE(loadTga(p, file, false, 3));
    EXPECT_EQ(p.imageWidth(), 0);
    EXPECT_TRUE(loadTga(p, file, false, -1));
    EXPECT_EQ(p.imageWidth(), 800);
    EXPECT_TRUE(p.uploads.empty());
  }
  // Phase 2 with a list of its own cuts by it.
  const SpliceRect list[3] = {{0, 0, 400, 300, 0, 0, 0}, {400, 0, 800, 300, 1, 0, 0}, {}};
  RecordingPicture own(K_RENDERER_D3D7);
  ASSERT_TRUE(loadTga(own, file, false, 1));
  ASSERT_TRUE(loadTga(own, file, true, 2, list));
  EXPECT_EQ(own.spliceEntries(), 2);
  // The second entry starts at source column 400 and lies at the left edge of page 1, so column 5
  // of the page is source column 405, stored modulo 256.
  EXPECT_EQ(own.texel(own.uploads[1], 5, 7)[0], uint8_t(405));
}

TEST(PictureRules, TheDirect3DRenderersCountPagesOverTheWholeListAndKeepSixteenEntries) {
  // Twenty entries: the first sixteen on page 0, the eighteenth on page 2; then one on page 9.
  SpliceRect list[22] = {};
  for (int i = 0; i < 20; ++i) list[i] = {0, 0, 4, 4, 0, float(4 * i), 0};
  // Index 17 is beyond the sixteen entries that are kept, so it adds nothing to draw, yet its page
  // number raises the count to 3.
  list[17].page = 2;
  for (const RendererKind kind : {K_RENDERER_D3D7, K_RENDERER_D3D9}) {
    SCOPED_TRACE(rendererRow(kind).name);
    RecordingPicture p(kind);
    ASSERT_TRUE(loadTga(p, tga(64, 64, stripes, false), true, 0, list));
    EXPECT_EQ(p.spliceEntries(), 16);
    EXPECT_EQ(p.pages(), 3) << "pages 1 and 2 are made, though no kept entry lies on them";
    EXPECT_EQ(p.uploads.size(), 3u);
    // Page 9 would call for ten pages, and the count stops at 8. The list is shared by both
    // renderers, so the entry is put back at the end of each round.
    list[19].page = 9;
    RecordingPicture many(kind);
    ASSERT_TRUE(loadTga(many, tga(64, 64, stripes, false), true, 0, list));
    EXPECT_EQ(many.pages(), 8) << "at most 8";
    list[19].page = 0;
  }
}

TEST(PictureRules, TheSoftwareRendererLoadsInOneStepAndAPhaseAboveOneDoesNothing) {
  const Bytes file = tga(40, 30, stripes, false);
  for (const int phase : {0, 1, -1}) {
    SCOPED_TRACE(phase);
    RecordingPicture p(K_RENDERER_SOFTWARE);
    ASSERT_TRUE(loadTga(p, file, false, phase));
    // Phase 1 and even -1 upload at once here, where the other renderers only decode. Code that
    // loads in two phases still works, because the second call succeeds without touching the
    // picture.
    ASSERT_EQ(p.uploads.size(), 1u) << "decoded and handed to the library at once";
    EXPECT_EQ(p.imageWidth(), 40);
    EXPECT_TRUE(p.drawable());
  }
  for (const int phase : {2, 3}) {
    SCOPED_TRACE(phase);
    RecordingPicture p(K_RENDERER_SOFTWARE);
    // A small image is loaded first so that doing nothing can be told from loading: width 8 must
    // remain and not become 40.
    ASSERT_TRUE(loadTga(p, tga(8, 8, stripes, false)));
    EXPECT_TRUE(loadTga(p, file, false, phase));
    EXPECT_EQ(p.uploads.size(), 1u) << "nothing loaded";
    EXPECT_EQ(p.imageWidth(), 8) << "the picture as it was";
    EXPECT_TRUE(p.drawable());
  }
}

TEST(PictureRules, BytesThatDoNotDecodeAreRefusedOrAnEmptyPicture) {
  const struct {
    RendererKind kind;
    bool loads;
  } cases[] = {{K_RENDERER_OPENGL, true}, {K_RENDERER_D3D7, false}, {K_RENDERER_D3D9, false}, {K_RENDERER_SOFTWARE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    RecordingPicture p(c.kind);
    // The valid image before the bad bytes gives the picture something to lose. Whether the
    // renderer reports success or failure, the old image must be gone.
    ASSERT_TRUE(loadTga(p, tga(8, 8, stripes, false)));
    // Under the OpenGL rules the call succeeds with nothing to draw, so a true result alone does
    // not prove that there is an image.
    EXPECT_EQ(loadTga(p, Bytes(40, 7)), c.loads);
    EXPECT_EQ(p.imageWidth(), 0);
    EXPECT_FALSE(p.drawable());
  }
}

TEST(PictureRules, TheColourKeyReachesWhatEachRendererKeys) {
  // OpenGL keys loaded images and pixel buffers, Direct3D 7 loaded images only; Direct3D 9 and
  // the software renderer ignore the key.
  const struct {
    RendererKind kind;
    bool keysLoadedImages, keysPixelBuffers;
  } cases[] = {{K_RENDERER_OPENGL, true, true},
               {K_RENDERER_D3D7, true, false},
               {K_RENDERER_D3D9, false, false},
               {K_RENDERER_SOFTWARE, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    RecordingPicture p(c.kind);
    p.setColorKey(true, 255, 0, 255);
    ASSERT_TRUE(loadTga(p, tga(4, 4, [](int x, int) { return x == 1 ? opaque(255, 0, 255) : opaque(9, 9, 9); }, false)));
    // Column 1 has the key's colour. On renderers that ignore the key it must keep full alpha, and
    // column 2 stays opaque everywhere.
    EXPECT_EQ(p.texel(p.uploads[0], 1, 2)[3], c.keysLoadedImages ? 0 : 255);
    EXPECT_EQ(p.texel(p.uploads[0], 2, 2)[3], 255);
    std::vector<uint32_t> pixels(4, 0xFFFF00FFu);  // bytes 255, 0, 255, 255
    ASSERT_TRUE(p.createFromPixels(pixels.data(), 2, 2, true));
    // A renderer that keys pixel buffers does so in the caller's memory; on the others the buffer
    // must come back unchanged.
    EXPECT_EQ(pixels[3], c.keysPixelBuffers ? 0u : 0xFFFF00FFu);
  }
}

TEST(PictureRules, TheDirect3DRenderersLogTheirSplicingAndLargeTextureLines) {
  const Bytes odd = tga(700, 500, stripes, false);
  {
    LogLines log;
    RecordingPicture gl(K_RENDERER_OPENGL);
    EXPECT_FALSE(loadTga(gl, odd, true));
    EXPECT_TRUE(log.lines.empty()) << "OpenGL refuses the size without a log line";
  }
  // The second entry starts at the corner; the third reaches past its page. Both are told for
  // each of the two pages, for loads from a file or memory, and with an alpha mask on Direct3D 9.
  const SpliceRect list[4] = {
      {0, 0, 100, 100, 0, 0, 0}, {0, 0, 50, 50, 1, 0, 0}, {100, 0, 200, 100, 1, 450, 0}, {}};
  const struct {
    RendererKind kind;
    const char* prefix;
    bool checksMaskedLoads;
  } cases[] = {{K_RENDERER_D3D7, "D3D7: ", false}, {K_RENDERER_D3D9, "D3D9: ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    const std::string prefix = c.prefix;
    {
      LogLines log;
      RecordingPicture p(c.kind);
      // These renderers cut in phase 2, but a size without a list is already refused and logged in
      // phase 1.
      EXPECT_FALSE(loadTga(p, odd, true, 1));
      EXPECT_EQ(log.count(prefix + "No splicing found for \"picture.tga\" (700x500)"), 1);
    }
    {
      LogLines log;
      RecordingPicture p(c.kind);
      ASSERT_TRUE(loadTga(p, tga(200, 100, stripes, false), true, 0, list));
      // The text appears once for each of the two pages, which makes 2. In the third entry 450 +
      // 100 = 550 goes past the 512 of a page, and lines in the message are numbered from 1.
      EXPECT_EQ(log.count(prefix + "Dubious splicing list for 200x100 texture, WARNING."), 2);
      EXPECT_EQ(log.count(prefix + "Out of bounds on line 3 in splicing list for 200x100 texture, WARNING."), 2);
      EXPECT_EQ(log.count("Out of bounds on line 1"), 0);
    }
    {
      const std::string colour = fixtures::tempPath("rules_colour.tga"), mask = fixtures::tempPath("rules_mask.tga");
      ASSERT_TRUE(fixtures::writeFile(colour, tga(200, 100, stripes, false)));
      ASSERT_TRUE(fixtures::writeFile(mask, tga(200, 100, stripes, false)));
      LogLines log;
      RecordingPicture p(c.kind);
      ASSERT_TRUE(p.loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, true, 0, list));
      // On Direct3D 9 the two kinds of warning for two pages make 4 lines, all containing this
      // text. The load itself succeeds on both renderers.
      EXPECT_EQ(log.count("splicing list"), c.checksMaskedLoads ? 4 : 0);
      std::remove(colour.c_str());
      std::remove(mask.c_str());
    }
    {
      LogLines log;
      RecordingPicture p(c.kind);
      // Going beyond 512 draws a warning but does not stop the load: the 1024 x 1024 image is
      // still accepted.
      p.limits = {true, 512};
      ASSERT_TRUE(loadTga(p, tga(1024, 1024, stripes, false), true));
      ASSERT_TRUE(loadTga(p, tga(512, 8, stripes, false)));
      EXPECT_EQ(log.count(prefix + "Loading picture.tga as 1024x1024 texture, WARNING."), 1) << "never spliced";
      // Counts both loads together, so the single line must belong to the first.
      EXPECT_EQ(log.count("WARNING"), 1) << "512 x 8 is within the limit";
    }
  }
}

TEST(PictureRules, UploadsSayWhetherTheImageHasAlphaOfItsOwn) {
  RecordingPicture p(K_RENDERER_D3D7);
  ASSERT_TRUE(loadTga(p, tga(8, 8, stripes, false)));
  EXPECT_FALSE(p.uploads.back().format.imageAlpha) << "24 bits";
  // The texture needs alpha even for a 24-bit file, so alpha is true either way, and imageAlpha
  // alone tells where the alpha came from.
  EXPECT_TRUE(p.uploads.back().format.alpha);
  ASSERT_TRUE(loadTga(p, tga(8, 8, stripes, true)));
  EXPECT_TRUE(p.uploads.back().format.imageAlpha) << "32 bits";
  const std::string colour = fixtures::tempPath("alpha_colour.tga"), mask = fixtures::tempPath("alpha_mask.tga");
  ASSERT_TRUE(fixtures::writeFile(colour, tga(8, 8, stripes, false)));
  ASSERT_TRUE(fixtures::writeFile(mask, tga(8, 8, stripes, false)));
  ASSERT_TRUE(p.loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, false, 0, nullptr));
  EXPECT_TRUE(p.uploads.back().format.imageAlpha) << "the mask gives the alpha";
  std::remove(colour.c_str());
  std::remove(mask.c_str());
}

// A 64 x 32 picture with alpha, drawn with the rules of `kind`.
std::unique_ptr<RecordingPicture> withRules(RendererKind kind) {
  std::unique_ptr<RecordingPicture> p(new RecordingPicture(kind));
  p->height = kind == K_RENDERER_OPENGL ? 600.0f : 0.0f;
  // An expectation and not an assertion, because the asserting macros of GoogleTest return without
  // a value and cannot be used in a function that returns one.
  EXPECT_TRUE(loadTga(*p, tga(64, 32, stripes, true)));
  return p;
}

TEST(PictureRules, OpaqueFormsAreWhiteOrTheTint) {
  const struct {
    RendererKind kind;
    bool tinted;
  } cases[] = {{K_RENDERER_OPENGL, false}, {K_RENDERER_D3D7, true}, {K_RENDERER_D3D9, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    std::unique_ptr<RecordingPicture> p = withRules(c.kind);
    // The components differ, so a quad that carries the tint cannot be mistaken for a white one.
    // The plain and the transformed opaque forms are both drawn, since they reach the quad by
    // different paths.
    p->setColor(1, 0.5f, 0.25f, 0.75f);
    p->renderSubArea(0, 0, 8, 8, 10, 10, false, false);
    p->renderSubAreaTransformedF(0, 0, 8, 8, 10, 10, 30, 2, false, false, 0, 0);
    ASSERT_EQ(p->quads.size(), 2u);
    for (const auto& q : p->quads) {
      EXPECT_EQ(q.mode, KQuadMode::Opaque);
      EXPECT_EQ(q.rgba[1], c.tinted ? 0.5f : 1.0f);
      EXPECT_EQ(q.rgba[2], c.tinted ? 0.25f : 1.0f);
    }
  }
}

TEST(PictureRules, TexturedQuadsMoveHalfAPixelOnDirect3DButNotTheShapesOrDirect3D7Tiles) {
  const struct {
    RendererKind kind;
    float shift;
  } cases[] = {{K_RENDERER_OPENGL, 0}, {K_RENDERER_D3D7, 0.5f}, {K_RENDERER_D3D9, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    std::unique_ptr<RecordingPicture> p = withRules(c.kind);
    RecordingPicture mask(c.kind);
    ASSERT_TRUE(loadTga(mask, tga(8, 8, stripes, true)));
    const float h = p->height;
    // All three forms put their top-left corner at (100, 50), so one loop can check them: on
    // Direct3D it comes to x 99.5 and y -49.5.
    p->renderSubAreaBlended(0, 0, 32, 16, 100, 50, false, false);
    p->renderArbitraryRect(0, 0, 32, 0, 32, 16, 0, 16, 100, 50, 132, 50, 132, 66, 100, 66);
    p->renderStretched(0, 0, 32, 16, 100, 50, 132, 66, 1, 0, false, false, 0, 0);
    p->renderColorRect(100, 50, 132, 66, 1, 1, 1, 1);
    ASSERT_EQ(p->quads.size(), 3u);
    for (const auto& q : p->quads) {
      EXPECT_EQ(q.corners[0].x, 100 - c.shift);
      EXPECT_EQ(q.corners[0].y, h - 50 + c.shift);
    }
    ASSERT_EQ(p->fills.size(), 1u);
    // The shape covers the same rectangle but carries no texture to line up with the pixels, so it
    // stays at exactly 100 on every renderer.
    EXPECT_EQ(p->fills[0].left, 100);
    EXPECT_EQ(p->fills[0].top, h - 50);
  }
}

// The draws of WherePositionsAreRounded.
void drawAtFractions(RecordingPicture* p) {
  // The order of these draws matters: the checks address the four textured ones by index, and the
  // two coloured shapes do not appear among the quads.
  p->renderColorRect(10.7f, 20.2f, 30.9f, 40.5f, 1, 0, 0, 1);
  p->renderColorQuad(10.7f, 20.2f, 30.9f, 20.2f, 30.9f, 40.5f, 10.7f, 40.5f, 1, 0, 0, 1);
  // Pivot 0.75 right of the centre of 32 x 16, neither turned nor zoomed.
  p->renderSubAreaTransformed(0, 0, 32, 16, 100, 50, 0, 1, false, false, 0.75f, 0);
  // 33 wide: A = 17.25 before truncation.
  p->renderSubAreaBlendedTransformed(0, 0, 33, 16, 100, 50, 90, 1, 1, false, false, 0.75f, 0.25f);
  p->renderArbitraryRect(0, 0, 32, 0, 32, 16, 0, 16, 100.6f, 50.6f, 132.6f, 50.6f, 132.6f, 66.6f, 100.6f, 66.6f);
  p->renderStretched(0, 0, 32, 32, 10, 20, 43, 55, 1, 0, true, false, 0.5f, 0);
}

TEST(PictureRules, WherePositionsAreRounded) {
  std::unique_ptr<RecordingPicture> gl = withRules(K_RENDERER_OPENGL);
  drawAtFractions(gl.get());
  // OpenGL: whole pixels after y is turned against 600.
  EXPECT_EQ(gl->fills[0].left, 10);
  EXPECT_EQ(gl->fills[0].top, 579);
  ASSERT_EQ(gl->quads.size(), 4u);
  EXPECT_EQ(gl->quads[0].corners[0].x, 100.75f) << "pivot 116.75, whole half width 16";
  EXPECT_EQ(gl->quads[2].corners[0].x, 100);
  // The turn comes first and the truncation second: 600 - 50.6 = 549.4 becomes 549. Truncating
  // 50.6 to 50 beforehand would give 550.
  EXPECT_EQ(gl->quads[2].corners[0].y, 549);
  EXPECT_EQ(gl->quads[3].corners[0].x, 10);
  EXPECT_EQ(gl->quads[3].corners[0].u, 0) << "OpenGL ignores the flip";

  // The Direct3D renderers: as given (y is -y), the pivot and destination rounded as their forms say.
  for (const RendererKind kind : {K_RENDERER_D3D7, K_RENDERER_D3D9}) {
    SCOPED_TRACE(rendererRow(kind).name);
    std::unique_ptr<RecordingPicture> d3d = withRules(kind);
    drawAtFractions(d3d.get());
    // With a height of 0, the shape's edges pass through unrounded: left stays 10.7 and top is
    // simply -20.2.
    EXPECT_EQ(d3d->fills[0].left, 10.7f);
    EXPECT_EQ(d3d->fills[0].top, -20.2f);
    ASSERT_EQ(d3d->quads.size(), 4u);
    EXPECT_FLOAT_EQ(d3d->quads[0].corners[0].x, 98.75f) << "D = trunc(100 + 16.75) = 116, less 16.75 and a half";
    EXPECT_FLOAT_EQ(d3d->quads[0].corners[0].y, -49.5f);
    // A = 17, B = 8 (truncated), D = (117, 58); turned a quarter, the top-left corner (-17, 8)
    // from the pivot in the upward frame goes to (-8, -17).
    EXPECT_NEAR(d3d->quads[1].corners[0].x, 117 - 8 - 0.5f, 1e-3);
    EXPECT_NEAR(d3d->quads[1].corners[0].y, -58 - 17 + 0.5f, 1e-3);
    // The free quad keeps its fraction and takes only the half-pixel move: 100.6 - 0.5 and -50.6 +
    // 0.5.
    EXPECT_FLOAT_EQ(d3d->quads[2].corners[0].x, 100.1f);
    EXPECT_FLOAT_EQ(d3d->quads[2].corners[0].y, -50.1f);
    // A = floor(16.5 + 0.5) = 17, B = floor(17.5) = 17: the corner stays at the destination.
    EXPECT_FLOAT_EQ(d3d->quads[3].corners[0].x, 9.5f);
    // The destination is 43 - 10 = 33 wide, so the right edge lies at 43 less the half pixel.
    EXPECT_FLOAT_EQ(d3d->quads[3].corners[2].x, 42.5f);
    EXPECT_FLOAT_EQ(d3d->quads[3].corners[0].y, -19.5f);
    EXPECT_EQ(d3d->quads[3].corners[0].u, 0.5f) << "flipX: the right edge (32 of 64) on the left";
  }
}

TEST(PictureRules, Direct3D7BlitsReadWholeTexels) {
  for (const RendererKind kind : {K_RENDERER_OPENGL, K_RENDERER_D3D7}) {
    SCOPED_TRACE(rendererRow(kind).name);
    std::unique_ptr<RecordingPicture> p = withRules(kind);
    // A source edge at 0.9 shows who truncates: read as 0 the piece is 32 wide, read as given it
    // is 32 - 0.9 = 31.1.
    p->renderSubAreaBlendedF(0.9f, 0, 32, 16, 100, 50, false, false);
    p->renderSubAreaF(0.9f, 0, 32, 16, 100, 50, false, false);
    p->renderSubAreaBlendedTransformedF(0.9f, 0, 32, 16, 100, 50, 10, 1, 1, false, false, 0, 0);
    ASSERT_EQ(p->quads.size(), 3u);
    const bool whole = kind == K_RENDERER_D3D7;
    // Only the first two draws are blits; the third is a transformed form and is checked apart.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(p->quads[i].corners[0].u, whole ? 0.0f : 0.9f / 64) << i;
      EXPECT_FLOAT_EQ(p->quads[i].corners[2].x - p->quads[i].corners[0].x, whole ? 32 : 31.1f) << i;
    }
    EXPECT_EQ(p->quads[2].corners[0].u, 0.9f / 64) << "the blended transformed forms read as given";
  }
}

TEST(PictureRules, GuardsThatDifferByRenderer) {
  const struct {
    RendererKind kind;
    bool negativeZoomDraws, integerSplicedDraws;
  } cases[] = {{K_RENDERER_OPENGL, false, true}, {K_RENDERER_D3D7, true, false}, {K_RENDERER_D3D9, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    std::unique_ptr<RecordingPicture> p = withRules(c.kind);
    // The same call gives a mirrored picture on Direct3D and nothing on OpenGL, so callers cannot
    // rely on a negative zoom in the opaque forms.
    p->renderSubAreaTransformedF(0, 0, 8, 8, 10, 10, 0, -1, false, false, 0, 0);
    EXPECT_EQ(p->quads.size(), c.negativeZoomDraws ? 1u : 0u) << "opaque, zoom -1";
    p->clearLog();
    p->renderSubAreaTransformedF(0, 0, 8, 8, 10, 10, 0, 0, false, false, 0, 0);
    EXPECT_TRUE(p->quads.empty()) << "zoom 0 draws nothing anywhere";
    // This picture is not spliced. The integer form then falls through to a single quad under the
    // OpenGL rules, while the Direct3D rules draw nothing.
    p->renderSplicedBlendedTransformed(0, 0, 8, 8, 10, 10, 0, 1, 1, false, false, 0, 0);
    EXPECT_EQ(p->quads.size(), c.integerSplicedDraws ? 1u : 0u) << "integer spliced form, not spliced";
  }
}

TEST(PictureRules, TiledDrawsMapTheirTextureAsEachRendererSays) {
  // OpenGL and Direct3D 9: turned by 180 degrees, whole half sizes (65 wide draws 64).
  std::unique_ptr<RecordingPicture> gl = withRules(K_RENDERER_OPENGL);
  gl->renderTiled(10, 20, 65, 64, 3, 0);
  ASSERT_EQ(gl->quads.size(), 1u);
  const auto& g = gl->quads[0];
  EXPECT_EQ(g.mode, KQuadMode::Tiled);
  // Half of 65 is cut to 32 and used on both sides, so the quad runs from 10 to 74. The 3 at its
  // top-left corner and the 0 opposite come from the half turn.
  EXPECT_EQ(g.corners[0].x, 10);
  EXPECT_EQ(g.corners[0].y, 580);
  EXPECT_EQ(g.corners[0].u, 3);
  EXPECT_EQ(g.corners[0].v, 3);
  EXPECT_EQ(g.corners[2].x, 74);
  EXPECT_EQ(g.corners[2].u, 0);
  // Direct3D 7: upright from x to x + width, no half-pixel move.
  std::unique_ptr<RecordingPicture> d3d7 = withRules(K_RENDERER_D3D7);
  d3d7->renderTiled(10, 20, 65, 64, 3, 0);
  ASSERT_EQ(d3d7->quads.size(), 1u);
  const auto& d = d3d7->quads[0];
  EXPECT_EQ(d.mode, KQuadMode::Tiled);
  EXPECT_EQ(d.corners[0].x, 10);
  EXPECT_EQ(d.corners[0].y, -20);
  EXPECT_EQ(d.corners[0].u, 0);
  EXPECT_EQ(d.corners[0].v, 0);
  // Here the full width counts: 10 + 65 = 75, with the texture running from 0 to 3 in the usual
  // direction.
  EXPECT_EQ(d.corners[2].x, 75);
  EXPECT_EQ(d.corners[2].y, -84);
  EXPECT_EQ(d.corners[2].u, 3);
  EXPECT_EQ(d.corners[2].v, 3);
  for (float c : d.rgba) EXPECT_EQ(c, 1) << "the tint is not applied";
  // Turned, about (x + 32, y + 32): the whole halves.
  d3d7->clearLog();
  d3d7->renderTiled(10, 20, 65, 64, 1, 90);
  // The pivot is (10 + 32, 20 + 32) = (42, 52). Seen from it, the corner (-32, 32) turns to (-32,
  // -32), which gives x 10 and y -84.
  EXPECT_NEAR(d3d7->quads[0].corners[0].x, 42 - 32, 1e-3);
  EXPECT_NEAR(d3d7->quads[0].corners[0].y, -52 - 32, 1e-3);
}

TEST(PictureRules, Direct3D9DrawsNoTiles) {
  std::unique_ptr<RecordingPicture> p = withRules(K_RENDERER_D3D9);
  // Neither a texture wrap setting nor an angle brings the tiles back, so both an upright and a
  // turned draw are tried.
  p->setTextureWrap(1);
  p->renderTiled(10, 20, 65, 64, 3, 0);
  p->renderTiled(10, 20, 64, 64, 1, 30);
  EXPECT_TRUE(p->quads.empty());
}

TEST(PictureRules, WithoutDrawingRulesTheCoreDrawsNothing) {
  RecordingPicture p(K_RENDERER_SOFTWARE);
  // An image is loaded, so the empty records below come from the lack of drawing rules and not
  // from the check for an image.
  ASSERT_TRUE(loadTga(p, tga(8, 8, stripes, true)));
  p.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  // Rectangles and lines need no image, so they have to be held back by the rules as well.
  p.renderColorRect(0, 0, 8, 8, 1, 1, 1, 1);
  p.renderTiled(0, 0, 8, 8, 1, 0);
  p.renderLine(0, 0, 8, 8, 1, 1, 1, 1);
  EXPECT_TRUE(p.quads.empty());
  EXPECT_TRUE(p.fills.empty());
  EXPECT_EQ(p.lines, 0);
}

}  // namespace
