// Shapes of the rasterizer: coverage of turned quads, lines and triangles, clipping at every
// edge of the drawing area, and what unusable coordinates do.
#include <cmath>
#include <functional>
#include <limits>

#include "skarnel_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgba kWhite = {255, 255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhiteRgb = {255, 255, 255};

// Draws a 4 x 4 opaque white square with its top-left at pixel (px, py) through one entry point.
using SquareDraw = std::function<void(double px, double py, const SoftwareSprite* s)>;

// One way of drawing the square. The position is in pixels and may be negative or beyond the
// frame; the name labels failures.
struct SquareForm {
  const char* name;
  SquareDraw draw;
};

// Gives the clipping test one draw per entry point, all meant to fill the same 4 x 4 pixels. The
// fixture's fx and fy are protected, so this free function builds its own from the public sizes,
// and the draws capture them by value to outlive the call.
std::vector<SquareForm> squareForms() {
  const auto fx = [](double px) { return static_cast<float>(px / SkarnelTest::kWidth); };
  const auto fy = [](double py) { return static_cast<float>(py / SkarnelTest::kHeight); };
  return {
      {"sprite",
       [=](double x, double y, const SoftwareSprite* s) { gfxRenderSprite(fx(x), fy(y), fx(4), fy(4), 1, 0, s); }},
      {"sub-area",
       [=](double x, double y, const SoftwareSprite* s) {
         // Mirrored across: on a uniform sprite this changes no pixel, but the flipped path gets
         // clipped too.
         gfxRenderSpriteSubArea(fx(x), fy(y), fx(4), fy(4), 0, 0, 1, 1, 1, true, false, 0, 255, 255, 255, s);
       }},
      {"turned",
       [=](double x, double y, const SoftwareSprite* s) {
         // No destination size is passed; it comes from the sprite's own size times zoom 1, so the
         // sprite must be 4 x 4. Angle 0 with a central pivot leaves the square in place.
         gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, fx(x), fy(y), 0, 0.5f, 0.5f, 1, 1, false, true, 0, 255, 255,
                                         255, s);
       }},
      {"arbitrary",
       [=](double x, double y, const SoftwareSprite* s) {
         // Four source corners and then four destination corners, both in the order top-left,
         // top-right, bottom-right, bottom-left.
         gfxRenderArbitraryRect(0, 0, 1, 0, 1, 1, 0, 1, fx(x), fy(y), fx(x + 4), fy(y), fx(x + 4), fy(y + 4), fx(x),
                                fy(y + 4), 1, 0, 255, 255, 255, s);
       }},
      {"colour quad",
       [=](double x, double y, const SoftwareSprite*) {
         gfxRenderColorQuad(fx(x), fy(y), 1, fx(x + 4), fy(y), 1, fx(x + 4), fy(y + 4), 1, fx(x), fy(y + 4), 1, 255,
                            255, 255);
       }},
      {"triangles",
       [=](double x, double y, const SoftwareSprite* s) {
         // The square is split along the diagonal from top-left to bottom-right. Both calls use
         // the same two end points for it, so no pixel along it may be missed.
         gfxRenderTriangle(fx(x), fy(y), 0, 0, 0, 1, 1, fx(x + 4), fy(y), 0, 1, 0, 1, 1, fx(x + 4), fy(y + 4), 0, 1,
                           1, 1, 1, 0, 1, 255, 255, 255, s);
         gfxRenderTriangle(fx(x), fy(y), 0, 0, 0, 1, 1, fx(x + 4), fy(y + 4), 0, 1, 1, 1, 1, fx(x), fy(y + 4), 0, 0,
                           1, 1, 1, 0, 1, 255, 255, 255, s);
       }},
  };
}

// Compares every pixel, for each form and position, first on the frame and then on a target of the
// same size.
TEST_F(SkarnelTest, SquaresClipAtEveryEdgeOfTheFrameAndOfATarget) {
  const SoftwareSprite* s = plain(4, 4, kWhite);
  // Overlaps with each corner and edge, then squares that just touch the outside: x = -4 covers
  // columns -4 to -1 and x = 16 starts past the last column. The last two lie wholly inside and
  // far away.
  const double positions[][2] = {{-2, -2}, {14, -2}, {-2, 10}, {14, 10}, {-3, 4},  {14, 4},
                                 {6, -3},  {6, 10},  {-4, 0},  {16, 0},  {6, 4},   {-100, -100}};
  // A target of the frame's size: the same fractions give the same pixels.
  SoftwareSprite* target = plain(kWidth, kHeight, {0, 0, 0, 255});
  // Draws one square on a cleared surface and returns that surface's pixels. The target is set
  // before the clear, so the clear applies to the target and not to the frame.
  auto draw = [&](const SquareForm& form, const double* p, bool onTarget) {
    if (onTarget) gfxSetRenderingTarget(true, target);
    gfxClearScreen(0, 0, 0, 1);
    form.draw(p[0], p[1], s);
    gfxStopRenderingTarget();
    std::vector<Rgb> f = frame();
    if (onTarget) {
      // Replaces the frame's pixels one for one, which works because the target has exactly the
      // frame's size.
      for (int i = 0; i < kWidth * kHeight; ++i) {
        f[i] = {target->colour[3 * i], target->colour[3 * i + 1], target->colour[3 * i + 2]};
      }
    }
    return f;
  };
  for (int onTarget = 0; onTarget < 2; ++onTarget) {
    for (const SquareForm& form : squareForms()) {
      for (const auto& p : positions) {
        SCOPED_TRACE(::testing::Message() << form.name << " at " << p[0] << ", " << p[1]
                                          << (onTarget ? " on a target" : ""));
        const std::vector<Rgb> f = draw(form, p, onTarget);
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            // Half-open on both axes: a square at x = 14 would fill columns 14 to 17, of which 14
            // and 15 are on the frame.
            const bool inside = x >= p[0] && x < p[0] + 4 && y >= p[1] && y < p[1] + 4;
            ASSERT_EQ(at(f, x, y), inside ? kWhiteRgb : kBlack) << "pixel " << x << ", " << y;
          }
        }
      }
    }
  }
}

// Sub-areas scaled and mirrored: each pixel shows the source pixel under its centre.
TEST_F(SkarnelTest, SubAreasSampleTheSourcePixelUnderEachCentre) {
  // Red tells the source column and green the row, at most 7 * 30 = 210. The constant blue keeps
  // source pixel (0, 0) apart from the black background.
  const SoftwareSprite* s = sprite(8, 8, [](int x, int y) { return Rgba{uint8_t(x * 30), uint8_t(y * 30), 99, 255}; });
  // Destination in frame pixels, source in sprite pixels; the call below turns them into fractions
  // of 16 x 12 and of 8 x 8.
  struct Case {
    double dx, dy, dw, dh, sx, sy, sw, sh;
    bool flipX, flipY;
  };
  const Case cases[] = {
      {2, 1, 4, 4, 2, 3, 4, 4, false, false},  // 1:1 from the middle
      {0, 0, 8, 6, 1, 1, 4, 3, false, false},  // doubled
      {3, 2, 6, 4, 0, 0, 6, 4, true, false},   // mirrored across
      {3, 2, 4, 8, 2, 2, 4, 4, false, true},   // mirrored upright, stretched
      {1, 1, 4, 4, 0, 0, 6, 6, true, true},    // shrunk by 2 / 3, both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.dx << ", " << c.dy << " from " << c.sx << ", " << c.sy);
    gfxClearScreen(0, 0, 0, 1);
    gfxRenderSpriteSubArea(fx(c.dx), fy(c.dy), fx(c.dw), fy(c.dh), c.sx / 8, c.sy / 8, c.sw / 8, c.sh / 8, 1,
                           c.flipX, c.flipY, 0, 255, 255, 255, s);
    const auto f = frame();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= c.dx && x < c.dx + c.dw && y >= c.dy && y < c.dy + c.dh;
        Rgb expected = kBlack;
        if (inside) {
          // Position of the pixel's centre within the destination, 0 to 1. In the doubled case x =
          // 0 gives 0.5 / 8 = 0.0625, hence source 1 + 0.0625 * 4 = 1.25, column 1.
          double tx = (x + 0.5 - c.dx) / c.dw, ty = (y + 0.5 - c.dy) / c.dh;
          // Mirroring happens within the source area, not the whole sprite: for the case mirrored
          // across, x = 3 gives 1 - 1 / 12, hence source 5.5, column 5.
          if (c.flipX) tx = 1 - tx;
          if (c.flipY) ty = 1 - ty;
          // In the shrunk case columns 1 to 4 read source 5, 3, 2 and 0. The cases keep each
          // sampled point a quarter of a source pixel or more from a boundary, so rounding can't
          // tip the floor.
          const int u = static_cast<int>(std::floor(c.sx + tx * c.sw));
          const int v = static_cast<int>(std::floor(c.sy + ty * c.sh));
          expected = {uint8_t(u * 30), uint8_t(v * 30), 99};
        }
        ASSERT_EQ(at(f, x, y), expected) << "pixel " << x << ", " << y;
      }
    }
  }
}

TEST_F(SkarnelTest, ASpritePartlyOffTheFrameShowsItsVisiblePart) {
  const SoftwareSprite* s = sprite(4, 4, [](int x, int y) { return Rgba{uint8_t(x * 60), uint8_t(y * 60), 7, 255}; });
  // Starts at (-2, -1), so frame columns 0 and 1 show source columns 2 and 3, and rows 0 to 2 show
  // source rows 1 to 3.
  gfxRenderSprite(fx(-2), fy(-1), fx(4), fy(4), 1, 0, s);
  // Starts at (15, 9), leaving just source column 0 and rows 0 to 2 on the frame.
  gfxRenderSprite(fx(kWidth - 1), fy(kHeight - 3), fx(4), fy(4), 1, 0, s);
  const auto f = frame();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(at(f, x, y), (Rgb{uint8_t((x + 2) * 60), uint8_t((y + 1) * 60), 7}));
    EXPECT_EQ(at(f, kWidth - 1, kHeight - 3 + y), (Rgb{{0, uint8_t(y * 60), 7}}));
  }
  EXPECT_EQ(at(f, 2, 0), kBlack);
  EXPECT_EQ(at(f, 0, 3), kBlack);
}

// Pixels whose centre is inside the square of side 6 turned by 30 degrees about its centre.
TEST_F(SkarnelTest, TurnedQuadCoversThePixelsWhoseCentresItHolds) {
  const SoftwareSprite* s = plain(6, 6, kWhite);
  const double angle = 0.5235987755982988, px = 8, py = 6;  // pivot: the square's centre
  // The position is the unturned square's top-left corner. The pivot is a fraction of the square,
  // so 0.5, 0.5 puts it at (8, 6).
  gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, fx(px - 3), fy(py - 3), static_cast<float>(angle), 0.5f, 0.5f, 1, 1,
                                  false, false, 0, 255, 255, 255, s);
  const auto f = frame();
  int covered = 0, checked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Turn the pixel centre back into the square's own frame.
      const double dx = x + 0.5 - px, dy = y + 0.5 - py;
      // The inverse rotation: where the pixel's centre would lie had the square not been turned.
      // Inside then simply means within 3 of the pivot on both axes.
      const double qx = std::cos(angle) * dx + std::sin(angle) * dy;
      const double qy = -std::sin(angle) * dx + std::cos(angle) * dy;
      // Distance to the nearest of the four edge lines, used to leave out centres where rounding
      // decides.
      const double margin = std::min(std::fabs(std::fabs(qx) - 3), std::fabs(std::fabs(qy) - 3));
      if (margin < 1e-3) continue;  // on an edge: either answer is right
      const bool inside = std::fabs(qx) < 3 && std::fabs(qy) < 3;
      ++checked;
      covered += inside;
      EXPECT_EQ(at(f, x, y), inside ? kWhiteRgb : kBlack) << "pixel " << x << ", " << y;
    }
  }
  // The area is 36, so about that many pixels must be covered; this keeps the loop from passing
  // with hardly any inside.
  EXPECT_GT(covered, 30);
  EXPECT_GT(checked, kWidth * kHeight - 8);
}

TEST_F(SkarnelTest, QuarterTurnMapsEachSourcePixel) {
  // The offset of 10 keeps every source pixel different from the black background, even (0, 0).
  const SoftwareSprite* s =
      sprite(4, 4, [](int x, int y) { return Rgba{uint8_t(x * 60 + 10), uint8_t(y * 60 + 10), 0, 255}; });
  // Turned a quarter clockwise (y downward) about the centre (6, 6): source (u, v) lands at
  // column 4 + 3 - v, row 4 + u.
  gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, fx(4), fy(4), static_cast<float>(kPi / 2), 0.5f, 0.5f, 1, 1, false,
                                  false, 0, 255, 255, 255, s);
  const auto f = frame();
  for (int v = 0; v < 4; ++v) {
    for (int u = 0; u < 4; ++u) {
      // For example the top-right source pixel (3, 0) lands at column 7, row 7, the bottom-right
      // of the turned square.
      EXPECT_EQ(at(f, 7 - v, 4 + u), (Rgb{uint8_t(u * 60 + 10), uint8_t(v * 60 + 10), 0})) << u << ", " << v;
    }
  }
  // Zoom 2 doubles it about the same pivot: 8 x 8 from (2, 2).
  gfxClearScreen(0, 0, 0, 1);
  gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, fx(4), fy(4), 0, 0.5f, 0.5f, 2, 1, false, false, 0, 255, 255, 255, s);
  const auto g = frame();
  EXPECT_EQ(at(g, 2, 2), (Rgb{10, 10, 0}));
  // Column 9 is the last of the doubled square, so it shows source column 3: 3 * 60 + 10 = 190.
  EXPECT_EQ(at(g, 9, 9), (Rgb{190, 190, 0}));
  EXPECT_EQ(at(g, 1, 2), kBlack);
  EXPECT_EQ(at(g, 10, 9), kBlack);
}

TEST_F(SkarnelTest, ShapesSharingAnEdgeCoverEachPixelOnce) {
  // A skewed quad drawn as two triangles, additively at a quarter: a pixel covered twice would
  // show 128 instead of 64.
  gfxRenderColorQuad(fx(1.3), fy(0.7), -0.25f, fx(14.6), fy(2.2), -0.25f, fx(12.1), fy(11.4), -0.25f, fx(0.2),
                     fy(9.9), -0.25f, 255, 255, 255);
  int covered = 0;
  for (const Rgb& p : frame()) {
    // One layer adds 255 * 0.25 = 63.75, rounded to 64.
    EXPECT_TRUE(p[0] == 0 || p[0] == 64) << int(p[0]);
    covered += p[0] == 64;
  }
  // The quad's area is about 118.6 pixels, so a count far below that means part of it was not
  // drawn.
  EXPECT_GT(covered, 100);
}

TEST_F(SkarnelTest, LinesCoverTheirPixelsEndsIncluded) {
  // The ends are given at pixel centres: 2.5 is the middle of column 2. Both end pixels belong to
  // the line, here columns 2 to 8.
  gfxRenderLine(fx(2.5), fy(3.5), fx(8.5), fy(3.5), 1, 255, 0, 0);
  gfxRenderLine(fx(12.5), fy(1.5), fx(12.5), fy(9.5), 1, 0, 255, 0);
  gfxRenderLine(fx(0.5), fy(11.5), fx(4.5), fy(7.5), 1, 0, 0, 255);
  const auto f = frame();
  const Rgb red = {255, 0, 0}, green = {0, 255, 0};
  // Row 3 also crosses the green line at column 12.
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(at(f, x, 3), (x >= 2 && x <= 8) ? red : (x == 12 ? green : kBlack)) << x;
  for (int y = 0; y < kHeight; ++y) EXPECT_EQ(at(f, 12, y)[1], (y >= 1 && y <= 9) ? 255 : 0) << y;
  // The diagonal rises by one row per column, so each step has exactly one pixel.
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(at(f, k, 11 - k), (Rgb{0, 0, 255})) << k;
  EXPECT_EQ(at(f, 2, 2), kBlack);
  EXPECT_EQ(at(f, 9, 3), kBlack);
  // A line off the frame, or of zero length off it, draws nothing and writes nowhere.
  gfxClearScreen(0, 0, 0, 1);
  gfxRenderLine(fx(-5), fy(-5), fx(-1), fy(-5), 1, 255, 255, 255);
  gfxRenderLine(fx(30), fy(30), fx(30), fy(30), 1, 255, 255, 255);
  for (const Rgb& p : frame()) EXPECT_EQ(p, kBlack);
}

TEST_F(SkarnelTest, TriangleShadeAndColourQuadAlphaFollowTheCorners) {
  const SoftwareSprite* s = plain(1, 1, {200, 200, 200, 255});
  // Shade 1 at the top-left and bottom-left corners, 0 at the top-right: shade = 1 - x / 16.
  gfxRenderTriangle(0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 255, 255, 255, s);
  auto f = frame();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // Skips centres on or beyond the slanted edge from top-right to bottom-left.
      if (cx / kWidth + cy / kHeight >= 1) continue;
      // Column 0 has its centre at 0.5 and expects 200 * (1 - 0.5 / 16) = 193.75.
      EXPECT_NEAR(at(f, x, y)[0], 200 * (1 - cx / kWidth), 2) << x << ", " << y;
    }
  }
  // Alpha 0 on the left edge, 1 on the right; red.
  gfxClearScreen(0, 0, 0, 1);
  // Each corner is x, y and alpha, clockwise from the top-left. Alpha changes evenly with x, so
  // the expected values don't depend on which diagonal splits the quad.
  gfxRenderColorQuad(0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 255, 0, 0);
  f = frame();
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_NEAR(at(f, x, 5)[0], 255 * (x + 0.5) / kWidth, 2) << x;
    EXPECT_EQ(at(f, x, 5)[1], 0);
  }
}

// Sets a view matrix and draws at unchanged coordinates, so any movement comes from the view.
// Clearing the screen does not reset it.
TEST_F(SkarnelTest, TheViewMovesTurnsAndScalesEveryDraw) {
  const SoftwareSprite* s = plain(2, 2, kWhite);
  float m[9];
  gfxGetRotationAndTranslationMatrix(0, 1, 0.25f, -0.5f, m);  // right 4, down 6
  gfxSetTransformationMatrix(m);
  // Drawn at (1, 1), so with the view it covers columns 5 and 6 and rows 7 and 8.
  gfxRenderSprite(fx(1), fy(1), fx(2), fy(2), 1, 0, s);
  auto f = frame();
  EXPECT_EQ(at(f, 5, 7), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(f, 6, 8), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(f, 1, 1), kBlack);
  // Half a turn about the centre sends the top-left corner to the bottom-right.
  gfxClearScreen(0, 0, 0, 1);
  gfxGetRotationAndTranslationMatrix(static_cast<float>(kPi), 1, 0, 0, m);
  // Replaces the earlier view rather than adding to it; the old translation would keep the square
  // out of the corner.
  gfxSetTransformationMatrix(m);
  gfxRenderSprite(0, 0, fx(2), fy(2), 1, 0, s);
  f = frame();
  EXPECT_EQ(at(f, kWidth - 1, kHeight - 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(f, kWidth - 2, kHeight - 2), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(f, 0, 0), kBlack);
  // A matrix with a NaN keeps the view as it was.
  const float broken[9] = {NAN, 0, 0, 0, 1, 0, 0, 0, 1};
  gfxSetTransformationMatrix(broken);
  gfxClearScreen(0, 0, 0, 1);
  gfxRenderSprite(0, 0, fx(2), fy(2), 1, 0, s);
  // Still in the half-turned place; with the view reset the square would be at the top-left.
  EXPECT_EQ(at(frame(), kWidth - 1, kHeight - 1), (Rgb{255, 255, 255}));
}

// Every drawing entry point, with each coordinate argument in turn made unusable. Natively the
// frame and the target are exact-size heap blocks, so a write outside them stops the run.
TEST_F(SkarnelTest, EveryEntryPointSurvivesUnusableCoordinates) {
  const SoftwareSprite* s = plain(4, 4, kWhite);
  using Call = std::function<void(const float*)>;
  // How many leading arguments the test varies, and arguments that draw something visible. The
  // line carries a fifth default that is passed on but not varied.
  struct Entry {
    const char* name;
    int coordinates;
    std::vector<float> defaults;
    Call call;
  };
  const Entry entries[] = {
      {"sprite", 4, {0.1f, 0.1f, 0.3f, 0.3f},
       [&](const float* a) { gfxRenderSprite(a[0], a[1], a[2], a[3], 1, 0, s); }},
      {"sub-area", 8, {0.1f, 0.1f, 0.3f, 0.3f, 0, 0, 1, 1},
       [&](const float* a) {
         gfxRenderSpriteSubArea(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], 1, false, false, 0, 255, 255, 255, s);
       }},
      {"turned", 10, {0, 0, 1, 1, 0.2f, 0.2f, 0.3f, 0.5f, 0.5f, 1.5f},
       [&](const float* a) {
         gfxRenderRotatedSpriteArbitrary(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], 1, false, false,
                                         0, 255, 255, 255, s);
       }},
      {"arbitrary", 16, {0, 0, 1, 0, 1, 1, 0, 1, 0.1f, 0.1f, 0.6f, 0.2f, 0.7f, 0.8f, 0.1f, 0.6f},
       [&](const float* a) {
         gfxRenderArbitraryRect(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                a[13], a[14], a[15], 1, 0, 255, 255, 255, s);
       }},
      {"colour quad", 12, {0.1f, 0.1f, 1, 0.6f, 0.2f, 1, 0.7f, 0.8f, 1, 0.1f, 0.6f, 1},
       [&](const float* a) {
         gfxRenderColorQuad(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], 255, 255, 255);
       }},
      {"line", 4, {0.1f, 0.1f, 0.9f, 0.8f, 1},
       [&](const float* a) { gfxRenderLine(a[0], a[1], a[2], a[3], a[4], 255, 255, 255); }},
      {"triangle", 21, {0.1f, 0.1f, 0, 0, 0, 1, 1, 0.9f, 0.2f, 0, 1, 0, 1, 1, 0.4f, 0.9f, 0, 1, 1, 1, 1},
       [&](const float* a) {
         gfxRenderTriangle(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                           a[14], a[15], a[16], a[17], a[18], a[19], a[20], 0, 1, 255, 255, 255, s);
       }},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Non-finite values, values near the float limit that overflow when scaled or added, a tiny one,
  // and finite ones far outside the frame.
  const float bad[] = {nan, inf, -inf, 1e30f, -1e30f, 3e38f, -3e38f, 1e-30f, 65536.0f, -65536.0f};
  sprites.emplace_back();
  // Kept in the fixture's deque, so TearDown disposes of it and the reference stays valid.
  SoftwareSprite& target = sprites.back();
  ASSERT_TRUE(gfxReserveSprite(5, 3, &target));
  for (const Entry& e : entries) {
    // The defaults draw something: otherwise the table would prove nothing.
    gfxClearScreen(0, 0, 0, 1);
    e.call(e.defaults.data());
    int lit = 0;
    for (const Rgb& p : frame()) lit += p[0] != 0;
    EXPECT_GT(lit, 0) << e.name;
    for (int onTarget = 0; onTarget < 2; ++onTarget) {
      if (onTarget) gfxSetRenderingTarget(true, &target);
      for (int i = 0; i < e.coordinates; ++i) {
        for (float value : bad) {
          // A fresh copy each time, so exactly one argument is bad in any call.
          std::vector<float> args = e.defaults;
          args[i] = value;
          gfxClearScreen(0, 0, 0, 1);
          e.call(args.data());
          // Finite values may rightly draw something, so for them the test just requires that the
          // call returns.
          if (std::isnan(value) || std::isinf(value)) {
            // z is not a drawing coordinate; every other non-finite value draws nothing.
            if (e.coordinates == 21 && i % 7 == 2) continue;
            if (onTarget) {
              // The target has 5 * 3 = 15 pixels. Everything here is drawn in white, so the red
              // byte alone shows whether one was touched.
              for (int k = 0; k < 15; ++k) ASSERT_EQ(target.colour[3 * k], 0) << e.name << " arg " << i;
            } else {
              for (const Rgb& p : frame()) ASSERT_EQ(p, kBlack) << e.name << " arg " << i << " = " << value;
            }
          }
        }
      }
      if (onTarget) gfxStopRenderingTarget();
    }
  }
}

}  // namespace
