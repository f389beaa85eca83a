// The Direct3D 7 renderer's rules that need no device: surface sizes, the formats a request gets
// from what the device enumerated, pixel packing, the reading of back-buffer pixels, the
// video-memory rules, the fade's colour, the view matrix and the stack of render targets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderers/direct3d7/KD3D7Rules.h"

namespace {

// Each side rounds up to a power of two on its own, so 300x200 becomes 512x256; where the device
// wants squares, both sides take the larger, 512x512. A side that is already a power of two stays,
// one pixel more doubles it (513 gives 1024), and zero gives 1, so no surface is empty.
TEST(D3D7Rules, SurfaceSidesArePowersOfTwoSquareUnlessTheDeviceAcceptsOtherwise) {
  struct Case {
    int w, h;
    bool nonSquare;
    int sw, sh;
  };
  const Case cases[] = {
      {300, 200, true, 512, 256}, {300, 200, false, 512, 512}, {1, 1, true, 1, 1},      {0, 0, false, 1, 1},
      {512, 512, true, 512, 512}, {513, 2, true, 1024, 2},      {1024, 1024, false, 1024, 1024},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output that is left unwritten fails.
    int sw = -1, sh = -1;
    d3d7SurfaceSize(c.w, c.h, c.nonSquare, &sw, &sh);
    EXPECT_EQ(sw, c.sw) << c.w << "x" << c.h;
    EXPECT_EQ(sh, c.sh) << c.w << "x" << c.h;
  }
  // 2^30 is the largest power of two a signed 32-bit int holds. One more would need 2^31, so the
  // answer is 0 instead of an overflow.
  EXPECT_EQ(d3d7SurfaceSide((1 << 30) + 1), 0);
  EXPECT_EQ(d3d7SurfaceSide(1 << 30), 1 << 30);
}

TEST(D3D7Rules, FormatsFollowWhatTheDeviceOffers) {
  KD3D7FormatSupport all;
  all.argb8888 = all.argb1555 = all.argb4444 = all.rgb555 = all.rgb565 = true;
  KD3D7FormatSupport only16;  // no 32-bit textures, no 565
  only16.argb4444 = only16.rgb555 = true;
  struct Case {
    const char* name;
    // Held by reference, so the support sets must outlive the table of cases.
    const KD3D7FormatSupport& formats;
    bool trueColour, alpha, oneBit, target;
    KD3D7Format format;
  };
  // With true colour and 8888 offered, alpha is dropped for a target but not for a texture.
  // Otherwise the 16-bit choice applies: with alpha, 1555 if one bit is asked and offered, else
  // 4444; without alpha, 565 if offered, else X1R5G5B5.
  const Case cases[] = {
      {"true colour", all, true, true, false, false, KD3D7Format::A8R8G8B8},
      {"true colour without alpha keeps alpha for textures", all, true, false, false, false, KD3D7Format::A8R8G8B8},
      {"a target without alpha drops it", all, true, false, false, true, KD3D7Format::X8R8G8B8},
      {"true colour on a 16-bit device", only16, true, true, false, false, KD3D7Format::A4R4G4B4},
      {"one-bit alpha where offered", all, false, true, true, false, KD3D7Format::A1R5G5B5},
      {"one-bit alpha where not offered", only16, false, true, true, false, KD3D7Format::A4R4G4B4},
      {"no alpha, 565 offered", all, false, false, false, false, KD3D7Format::R5G6B5},
      {"no alpha, 565 not offered", only16, false, false, false, false, KD3D7Format::X1R5G5B5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d3d7TextureFormat(c.formats, c.trueColour, c.alpha, c.oneBit, c.target), c.format) << c.name;
  }
}

TEST(D3D7Rules, PixelBuffersAreThirtyTwoBitsOrFourBitsAChannel) {
  KD3D7FormatSupport all;
  all.argb8888 = all.argb1555 = all.argb4444 = all.rgb555 = all.rgb565 = true;
  // Differs from the full set in one flag, so a changed result can come from argb8888 alone.
  KD3D7FormatSupport no8888 = all;
  no8888.argb8888 = false;
  EXPECT_EQ(d3d7PixelBufferFormat(all), KD3D7Format::A8R8G8B8);
  // Not the one-bit alpha a picture may prefer, whatever else the device offers.
  EXPECT_EQ(d3d7PixelBufferFormat(no8888), KD3D7Format::A4R4G4B4);
}

// The alpha is (1 - level) * 255, truncated: 0.5 gives 127.5 and so 127 in the top byte. Levels
// above one give no overlay and negative ones full black. The level must be bounded before it
// becomes an integer, since converting -1e30 * 255 directly is undefined in C++; NaN counts as no
// fade.
TEST(D3D7Rules, TheFadeIsBlackWithTheAlphaOfOneLessTheLevel) {
  const struct {
    float level;
    uint32_t colour;
  } cases[] = {{1.0f, 0u},           {2.0f, 0u},           {0.5f, 127u << 24},
               {0.0f, 255u << 24},   {-3.0f, 255u << 24},  {-1e30f, 255u << 24},
               {std::numeric_limits<float>::quiet_NaN(), 0u}};
  for (const auto& c : cases) EXPECT_EQ(d3d7FadeColour(c.level), c.colour) << c.level;
  EXPECT_EQ(d3d7FadeLevel(-3), 0);
  EXPECT_EQ(d3d7FadeLevel(0.25f), 0.25f);
}

TEST(D3D7Rules, TheViewIsTheProductOfItsSteps) {
  // The first case takes the point (37, -11) to (-475, 373) by the offset alone, and the second
  // adds a quarter turn. The third mixes an oblique angle, a zoom and both shifts, so steps
  // multiplied in the wrong order land elsewhere.
  const struct {
    float ax, ay, angle, zoom, tx, ty, bx, by;
  } cases[] = {{-512, 384, 0, 1, 0, 0, 0, 0}, {-512, 384, 90, 1, 0, 0, 0, 0}, {-400, 300, 33, 1.5f, 12, -7, 112, -84}};
  for (const auto& c : cases) {
    KMatrix view;
    d3d7ViewMatrix(view, c.ax, c.ay, c.angle, c.zoom, c.tx, c.ty, c.bx, c.by);
    // The steps one after the other on a point (row vector): T(a), Rz, S(zoom, zoom, 0), T(t), T(b).
    KMatrix rotation;
    MatrixSetRotationZ(rotation, c.angle);
    // z is not zero, so a third row or column that let it through would show in the sums below.
    const float px = 37, py = -11, pz = 5;
    const float x0 = px + c.ax, y0 = py + c.ay;
    // With row vectors, x is the product with the first column and y with the second; a transposed
    // matrix would turn the other way.
    const float x1 = x0 * rotation._11 + y0 * rotation._21, y1 = x0 * rotation._12 + y0 * rotation._22;
    const float x = x1 * c.zoom + c.tx + c.bx, y = y1 * c.zoom + c.ty + c.by;
    // The tolerance covers float rounding in the sine, the cosine and the products. The z and w
    // columns are compared exactly.
    EXPECT_NEAR(px * view._11 + py * view._21 + pz * view._31 + view._41, x, 1e-3) << c.angle;
    EXPECT_NEAR(px * view._12 + py * view._22 + pz * view._32 + view._42, y, 1e-3) << c.angle;
    EXPECT_EQ(px * view._13 + py * view._23 + pz * view._33 + view._43, 0) << "z is dropped";
    // A fourth column of 0, 0, 0, 1 keeps w at 1, so no perspective division changes the point.
    EXPECT_EQ(view._14, 0);
    EXPECT_EQ(view._24, 0);
    EXPECT_EQ(view._34, 0);
    EXPECT_EQ(view._44, 1);
  }
}

TEST(D3D7Rules, PackingTakesTheTopBitsOfEachChannel) {
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::A8R8G8B8, 0x12, 0x34, 0x56, 0x78), 0x78123456u);
  // The unused byte is filled with 0xFF although the alpha passed is 0.
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::X8R8G8B8, 0x12, 0x34, 0x56, 0x00), 0xFF123456u);
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::R5G6B5, 0xFF, 0xFF, 0xFF, 0), 0xFFFFu);
  // 0xF8 keeps its top five bits, 31, and 31 << 11 is 0xF800.
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::R5G6B5, 0xF8, 0x00, 0x00, 0), 0xF800u);
  // Here the unused top bit stays clear even for full alpha, unlike the filled byte of the 32-bit
  // format.
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::X1R5G5B5, 0xFF, 0xFF, 0xFF, 0xFF), 0x7FFFu);
  // One-bit alpha is the channel's top bit, so the step lies between 0x7F and 0x80.
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::A1R5G5B5, 0, 0, 0, 0x80), 0x8000u);
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::A1R5G5B5, 0, 0, 0, 0x7F), 0x0000u);
  EXPECT_EQ(d3d7PackPixel(KD3D7Format::A4R4G4B4, 0x10, 0x20, 0x30, 0xF0), 0xF123u);
  uint32_t masks[4];
  d3d7FormatMasks(KD3D7Format::R5G6B5, masks);
  // The masks run red, green, blue, alpha: entry 1 is the six green bits, and entry 3 is 0 for a
  // format without alpha.
  EXPECT_EQ(masks[1], 0x07E0u);
  EXPECT_EQ(masks[3], 0u);
}

TEST(D3D7Rules, BackBufferPixelsAreReadByTheirLayout) {
  int r = -1, g = -1, b = -1;
  // Both 16-bit layouts have the same depth, so the green mask tells them apart. The low bits are
  // left at zero and not stretched: white reads as 31 << 3 = 248 for red and blue and 63 << 2 =
  // 252 for green.
  ASSERT_TRUE(d3d7ReadScreenPixel(0xFFFF, 16, 0x07E0, &r, &g, &b));
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 252);
  EXPECT_EQ(b, 248);
  ASSERT_TRUE(d3d7ReadScreenPixel(0x7FFF, 16, 0x03E0, &r, &g, &b));
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 248);
  EXPECT_EQ(b, 248);
  // At 32 bits the channels are read as whole bytes, even with a green mask of 0.
  ASSERT_TRUE(d3d7ReadScreenPixel(0x00123456, 32, 0, &r, &g, &b));
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  // A depth of 24 has no reading here and is reported as failure.
  EXPECT_FALSE(d3d7ReadScreenPixel(0, 24, 0, &r, &g, &b));
}

TEST(D3D7Rules, VideoMemoryRules) {
  // 5242880 is exactly 5 * 1048576; one byte more starts a sixth megabyte.
  EXPECT_EQ(d3d7MegabytesRoundedUp(5242880), 5u);
  EXPECT_EQ(d3d7MegabytesRoundedUp(5242881), 6u);
  // Adding 1048575 before the division would wrap in 32 bits and give 0, so the rounding has to
  // avoid that.
  EXPECT_EQ(d3d7MegabytesRoundedUp(0xFFFFFFFFu), 4096u);
  const uint32_t mb = 1024 * 1024;
  // 6 MB is too little for 32 bits and 8 MB is enough. A depth of 16 is kept as asked.
  EXPECT_EQ(d3d7DepthForVideoMemory(6 * mb, 32), 16);
  EXPECT_EQ(d3d7DepthForVideoMemory(8 * mb, 32), 32);
  EXPECT_EQ(d3d7DepthForVideoMemory(6 * mb, 16), 16);
  EXPECT_EQ(d3d7DepthForVideoMemory(0, 32), 32);  // an amount that is not known keeps the depth
}

TEST(D3D7Rules, TheTargetStackKeepsFourNewestFirst) {
  // The stack handles just the addresses of these, so their values are left unset.
  int pictures[6];
  KD3D7TargetStack<int> stack;
  // Five pushes leave 4, 3, 2, 1. The pop moves the rest up to 3, 2, 1, null, and forgetting 2
  // closes the gap to 3, 1, null.
  for (int i = 0; i < 5; ++i) stack.push(&pictures[i]);
  EXPECT_EQ(stack.top(), &pictures[4]);
  EXPECT_EQ(stack.entries[3], &pictures[1]);  // the first was dropped
  EXPECT_EQ(stack.pop(), &pictures[4]);
  EXPECT_EQ(stack.top(), &pictures[3]);
  EXPECT_EQ(stack.entries[3], nullptr);
  stack.forget(&pictures[2]);
  EXPECT_EQ(stack.entries[0], &pictures[3]);
  EXPECT_EQ(stack.entries[1], &pictures[1]);
  EXPECT_EQ(stack.entries[2], nullptr);
  stack.clear();
  // Popping an empty stack gives null and needs no check beforehand.
  EXPECT_EQ(stack.pop(), nullptr);
}

}  // namespace
