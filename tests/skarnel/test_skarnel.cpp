// Blending, sprites and render targets of the rasterizer, against values computed here.
#include <cmath>
#include <cstring>
#include <random>

#include "SkSpan.h"
#include "skarnel_fixture.h"

namespace {

// The blend as arithmetic on real numbers: the library may differ by one step of rounding.
int expectedChannel(int dst, int src, int srcAlpha, float alpha, int tint) {
  // Tints outside 0 to 255 are clamped before they scale the source, so 300 counts as 255 and -20
  // as 0.
  const double s = src * std::min(255, std::max(0, tint)) / 255.0;
  // The pixel's alpha and the size of the draw alpha multiply; the sign just picks the formula
  // below. Red of the tinted case: s = 240 * 128 / 255 = 120.5 and a = 200 / 255 * 0.7 = 0.549, so
  // over 51 the result is 51 + 69.5 * 0.549 = 89.
  const double a = srcAlpha / 255.0 * std::fabs(alpha);
  // A negative draw alpha adds to the destination instead of mixing with it: 100 at -0.5 over 51
  // gives 101. The sum can pass 255, hence the cap in the next step.
  const double out = alpha < 0 ? dst + s * a : dst + (s - dst) * a;
  return static_cast<int>(std::lround(std::min(255.0, out)));
}

// One draw of a single-pixel sprite. A negative alpha asks for additive blending, and tints may
// lie outside the byte range on purpose.
struct BlendCase {
  const char* what;
  Rgba src;
  float alpha;
  int tint[3];
};

// Draws each case as one pixel at (3, 4) over a known background and compares it with
// expectedChannel, then checks that the pixel to its right kept the background.
TEST_F(SkarnelTest, BlendedPixelsHaveTheBlendedValue) {
  const BlendCase cases[] = {
      {"opaque", {200, 100, 50, 255}, 1.0f, {255, 255, 255}},
      {"sprite alpha half", {200, 100, 50, 128}, 1.0f, {255, 255, 255}},
      {"draw alpha half", {200, 100, 50, 255}, 0.5f, {255, 255, 255}},
      {"both, tinted", {240, 130, 20, 200}, 0.7f, {128, 255, 30}},
      {"transparent", {255, 255, 255, 0}, 1.0f, {255, 255, 255}},
      {"additive", {100, 40, 10, 255}, -0.5f, {255, 255, 255}},
      {"additive saturating", {250, 250, 250, 255}, -1.0f, {255, 255, 255}},
      {"tints clamped", {200, 100, 50, 255}, 1.0f, {300, -20, 1000}},
  };
  // The same colour as the clear in the loop: 0.2 * 255 = 51 and 0.4 * 255 = 102. Change both
  // together.
  const Rgb background = {51, 102, 230};
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, since otherwise a case would blend over the result of the one before.
    gfxClearScreen(0.2f, 0.4f, 230 / 255.0f, 1);
    SoftwareSprite* s = plain(1, 1, c.src);
    gfxRenderSpriteSubArea(fx(3), fy(4), fx(1), fy(1), 0, 0, 1, 1, c.alpha, false, false, 0, c.tint[0], c.tint[1],
                           c.tint[2], s);
    const auto f = frame();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(at(f, 3, 4)[k], expectedChannel(background[k], c.src[k], c.src[3], c.alpha, c.tint[k]), 1)
          << "channel " << k;
      EXPECT_EQ(at(f, 4, 4)[k], background[k]) << "a neighbour changed";
    }
  }
}

// Over a background of 204 the sums are 404, 304 and 459. Bytes that wrapped instead of saturating
// would show 148, 48 and 203.
TEST_F(SkarnelTest, AdditiveBlendingSaturatesAtWhite) {
  gfxClearScreen(0.8f, 0.8f, 0.8f, 1);
  SoftwareSprite* s = plain(16, 16, {200, 100, 255, 255});
  gfxRenderSprite(0, 0, 1, 1, -1.0f, 0, s);
  const auto f = frame();
  for (const Rgb& p : f) {
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);  // 204 + 100
    EXPECT_EQ(p[2], 255);
  }
}

// The 16-pixel SIMD loop and the scalar loop give the same bytes for every paint and length.
TEST(SkarnelSpan, SimdAndScalarAgree) {
  // A fixed seed, so a failing combination of length and flags comes up again on the next run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  // Lengths around the block of 16: shorter than one block, whole blocks, and blocks with a
  // remainder, such as 70 = 4 * 16 + 6.
  for (int n : {1, 15, 16, 17, 31, 48, 64, 70}) {
    // Each bit switches one feature: 1 additive, 2 tinted, 4 a destination alpha plane, 8 full
    // weight. Flags 13 is thus an additive, untinted span with alpha at weight 256.
    for (int flags = 0; flags < 16; ++flags) {
      skarnel::SpanPaint paint;
      paint.additive = flags & 1;
      paint.tinted = flags & 2;
      paint.weight = (flags & 8) ? 256 : byte(random);
      for (auto& t : paint.tint) t = static_cast<uint16_t>(skarnel::toUnitScale(byte(random)));
      // Colour is three bytes a pixel and alpha a separate plane of one byte, for source and
      // destination alike.
      std::vector<uint8_t> src(n * 3), srcA(n), dst(n * 3), dstA(n);
      for (auto* v : {&src, &srcA, &dst, &dstA}) {
        for (auto& b : *v) b = static_cast<uint8_t>(byte(random));
      }
      // Copied before the first call, because the blend writes its result into the destination and
      // both versions must start from the same bytes.
      auto dst2 = dst, dstA2 = dstA;
      const bool withAlpha = flags & 4;
      skarnel::blendSpan(dst.data(), withAlpha ? dstA.data() : nullptr, src.data(), srcA.data(), n, paint);
      skarnel::blendSpanScalar(dst2.data(), withAlpha ? dstA2.data() : nullptr, src.data(), srcA.data(), n, paint);
      EXPECT_EQ(dst, dst2) << "n " << n << " flags " << flags;
      EXPECT_EQ(dstA, dstA2) << "n " << n << " flags " << flags;
    }
  }
}

// Unusable sizes must fail and leave an empty record, and draws with an empty or reversed extent
// must leave the frame as it was.
TEST_F(SkarnelTest, ZeroAndNegativeSizesAreRefused) {
  std::vector<uint8_t> pixels(64, 255);
  const int sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {4, -3}, {SK_MAX_SIZE + 1, 1}};
  for (const auto& size : sizes) {
    SoftwareSprite s;
    // Filled with junk so that the null pointer and zero width checked below must have been
    // written by the failing call.
    std::memset(&s, 0x5A, sizeof(s));
    EXPECT_FALSE(gfxCreateSpriteFromRAW(size[0], size[1], pixels.data(), &s));
    EXPECT_EQ(s.colour, nullptr);
    EXPECT_EQ(s.width, 0);
    std::memset(&s, 0x5A, sizeof(s));
    EXPECT_FALSE(gfxReserveSprite(size[0], size[1], &s));
    EXPECT_EQ(s.colour, nullptr);
    EXPECT_EQ(s.alpha, nullptr);
  }
  SoftwareSprite none = {};
  EXPECT_FALSE(gfxCreateSpriteFromRAW(2, 2, nullptr, &none));
  EXPECT_FALSE(gfxCreateSpriteFromRAW(2, 2, pixels.data(), nullptr));
  EXPECT_FALSE(gfxInitializeRenderer(0, 10, nullptr, false, "", 0));
  // These arguments are usable; the refusal comes from the renderer that SetUp has already
  // started.
  EXPECT_FALSE(gfxInitializeRenderer(10, 10, nullptr, false, "", 0)) << "already initialised";

  SoftwareSprite* s = plain(4, 4, {255, 255, 255, 255});
  const auto before = frame();
  gfxRenderSprite(0, 0, 0, 0.5f, 1, 0, s);
  gfxRenderSprite(0, 0, 0.5f, -0.5f, 1, 0, s);
  gfxRenderSprite(0.9f, 0.9f, -0.5f, -0.5f, 1, 0, s);
  // An empty source width, then a negative one, with a destination that would otherwise fill the
  // frame.
  gfxRenderSpriteSubArea(0, 0, 1, 1, 0, 0, 0, 1, 1, false, false, 0, 255, 255, 255, s);
  gfxRenderSpriteSubArea(0, 0, 1, 1, 0.5f, 0, -0.5f, 1, 1, false, false, 0, 255, 255, 255, s);
  // The first four arguments are source corners, not a position and size: 0.5 to 0.5 is empty and
  // 1 to 0 is reversed. The third call has a good source but zoom 0.
  gfxRenderRotatedSpriteArbitrary(0.5f, 0, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1, false, false, 0, 255, 255, 255, s);
  gfxRenderRotatedSpriteArbitrary(1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, false, false, 0, 255, 255, 255, s);
  gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, false, false, 0, 255, 255, 255, s);
  SoftwareSprite empty = {};
  gfxRenderSprite(0, 0, 1, 1, 1, 0, &empty);
  gfxRenderSprite(0, 0, 1, 1, 1, 0, nullptr);
  EXPECT_EQ(frame(), before);
}

// A reserved sprite starts transparent black, 6 alpha bytes and 18 colour bytes for 3 x 2, which
// later tests rely on when they use one as a target.
TEST_F(SkarnelTest, ReservedSpritesAreEmptyAndDisposeClearsTheRecord) {
  SoftwareSprite s = {};
  ASSERT_TRUE(gfxReserveSprite(3, 2, &s));
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  ASSERT_NE(s.alpha, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.alpha[i], 0);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(s.colour[i], 0);
  gfxDisposeSprite(&s);
  EXPECT_EQ(s.colour, nullptr);
  EXPECT_EQ(s.width, 0);
  gfxDisposeSprite(&s);  // twice is harmless
  EXPECT_FALSE(gfxLoadSprite("anything.png", &s));
}

TEST_F(SkarnelTest, RenderTargetWithAlphaBuildsItsAlpha) {
  SoftwareSprite target = {};
  // Starts with zero alpha and colour, so the first draw's values follow from the sprite alone.
  ASSERT_TRUE(gfxReserveSprite(4, 4, &target));
  gfxSetRenderingTarget(true, &target);
  SoftwareSprite* s = plain(2, 2, {200, 100, 40, 128});
  gfxRenderSprite(0, 0, 0.5f, 0.5f, 1.0f, 0, s);  // fractions of the target now
  gfxRenderSprite(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, s);
  gfxStopRenderingTarget();
  // The sprite's own alpha, and that alpha halved by the second draw: about 128 and 64 as bytes.
  // Colour has been blended over black, so it is expected scaled by the same factor, 200 becoming
  // about 100.
  const double a1 = 128 / 255.0, a2 = 128 / 255.0 * 0.5;
  EXPECT_NEAR(target.alpha[0], a1 * 255, 1);
  EXPECT_NEAR(target.colour[0], 200 * a1, 1);
  EXPECT_NEAR(target.colour[1], 100 * a1, 1);
  EXPECT_NEAR(target.alpha[3 * 4 + 3], a2 * 255, 1);
  EXPECT_NEAR(target.colour[(3 * 4 + 3) * 3], 200 * a2, 1);
  EXPECT_EQ(target.alpha[3], 0) << "outside both draws";
  // The frame was not drawn on while the target was active.
  for (const Rgb& p : frame()) EXPECT_EQ(p, (Rgb{0, 0, 0}));

  // Drawn into again with alpha over what it holds: a over b = a + b (1 - a).
  gfxSetRenderingTarget(true, &target);
  // With a1 = 0.502 the alpha becomes 0.502 + 0.502 * 0.498 = 0.752, or about 192.
  gfxRenderSprite(0, 0, 0.5f, 0.5f, 1.0f, 0, s);
  gfxStopRenderingTarget();
  EXPECT_NEAR(target.alpha[0], (a1 + a1 * (1 - a1)) * 255, 1);

  // Without alpha the alpha plane is left alone.
  gfxSetRenderingTarget(false, &target);
  // Clears colour to 0 but must not touch alpha, as the target was set with false.
  gfxClearScreen(0, 0, 0, 0);
  gfxStopRenderingTarget();
  EXPECT_NEAR(target.alpha[0], (a1 + a1 * (1 - a1)) * 255, 1);
  EXPECT_EQ(target.colour[0], 0);

  // A target freed while active: drawing goes back to the frame.
  gfxSetRenderingTarget(true, &target);
  gfxDisposeSprite(&target);
  gfxRenderSprite(0, 0, 1, 1, 1.0f, 0, plain(1, 1, {10, 20, 30, 255}));
  EXPECT_EQ(at(frame(), 5, 5), (Rgb{10, 20, 30}));
}

// Copies the frame into a smaller and a larger sprite. Rows must be addressed with each sprite's
// own width, and the part beyond the frame keeps its reserved zeros.
TEST_F(SkarnelTest, CopyingTheBackBufferTakesTheOverlap) {
  gfxClearScreen(1, 0, 0, 1);
  gfxRenderSprite(fx(2), fy(1), fx(1), fy(1), 1, 0, plain(1, 1, {0, 255, 0, 255}));
  SoftwareSprite small = {}, big = {};
  ASSERT_TRUE(gfxReserveSprite(4, 3, &small));
  ASSERT_TRUE(gfxReserveSprite(kWidth + 5, kHeight + 2, &big));
  EXPECT_TRUE(gfxCopyBackBufferToSprite(&small));
  EXPECT_TRUE(gfxCopyBackBufferToSprite(&big));
  // The green pixel at (2, 1), found with the small sprite's row length of 4.
  EXPECT_EQ(small.colour[(1 * 4 + 2) * 3 + 1], 255);
  EXPECT_EQ(small.colour[0], 255);
  EXPECT_EQ(small.alpha[11], 255);
  EXPECT_EQ(big.colour[((kHeight - 1) * (kWidth + 5) + kWidth - 1) * 3], 255);
  EXPECT_EQ(big.colour[((kHeight - 1) * (kWidth + 5) + kWidth) * 3], 0) << "beyond the frame";
  EXPECT_EQ(big.alpha[(kHeight - 1) * (kWidth + 5) + kWidth], 0);
  SoftwareSprite empty = {};
  EXPECT_FALSE(gfxCopyBackBufferToSprite(&empty));
  gfxDisposeSprite(&small);
  gfxDisposeSprite(&big);
}

// Uses TEST rather than the fixture, so no renderer has been started when these calls are made.
TEST(SkarnelLifecycle, CallsWithoutARendererDoNothing) {
  SoftwareSprite s = {};
  std::vector<uint8_t> pixels(16, 255);
  ASSERT_TRUE(gfxCreateSpriteFromRAW(2, 2, pixels.data(), &s));  // sprites need no renderer
  gfxBeginRendering();
  gfxClearScreen(1, 1, 1, 1);
  gfxRenderSprite(0, 0, 1, 1, 1, 0, &s);
  gfxRenderLine(0, 0, 1, 1, 1, 255, 255, 255);
  EXPECT_FALSE(gfxCopyBackBufferToSprite(&s));
  gfxEndRendering(true);
  gfxUnInitializeRenderer();
  gfxDisposeSprite(&s);
  float m[9];
  gfxGetRotationAndTranslationMatrix(0, 2, 0.25f, -0.5f, m);
  // Rows of three: scale 2 on the diagonal, the translation in the last column unscaled, and y
  // with its sign turned, -0.5 becoming 0.5.
  const float expected[9] = {2, 0, 0.25f, 0, 2, 0.5f, 0, 0, 1};
  // Tiny leftovers of the sine and cosine count as zero, since EXPECT_FLOAT_EQ would tell 1e-8
  // from 0.
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(std::fabs(m[i]) < 1e-7f ? 0 : m[i], expected[i]) << i;
}

}  // namespace
