// A small back buffer and sprites made from functions of the pixel position, with the frame read
// back through the library's own copy of the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <vector>

#include "skarnel.h"

using Rgba = std::array<uint8_t, 4>;
using Rgb = std::array<uint8_t, 3>;

class SkarnelTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 12;

 protected:
  void SetUp() override {
    ASSERT_TRUE(gfxInitializeRenderer(kWidth, kHeight, nullptr, false, "", 0));
    gfxBeginRendering();
    gfxClearScreen(0, 0, 0, 1);
  }
  void TearDown() override {
    for (SoftwareSprite& s : sprites) gfxDisposeSprite(&s);
    gfxEndRendering(true);
    gfxUnInitializeRenderer();
  }

  /** A sprite whose pixel (x, y) is colour(x, y); kept until the test ends. */
  SoftwareSprite* sprite(int w, int h, const std::function<Rgba(int, int)>& colour) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgba c = colour(x, y);
        for (int k = 0; k < 4; ++k) pixels[(static_cast<size_t>(y) * w + x) * 4 + k] = c[k];
      }
    }
    sprites.emplace_back();
    SoftwareSprite* s = &sprites.back();
    EXPECT_TRUE(gfxCreateSpriteFromRAW(w, h, pixels.data(), s));
    return s;
  }
  SoftwareSprite* plain(int w, int h, Rgba c) {
    return sprite(w, h, [c](int, int) { return c; });
  }

  /** The back buffer as it is now. */
  std::vector<Rgb> frame() {
    SoftwareSprite copy = {};
    EXPECT_TRUE(gfxReserveSprite(kWidth, kHeight, &copy));
    EXPECT_TRUE(gfxCopyBackBufferToSprite(&copy));
    std::vector<Rgb> out(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      out[i] = {copy.colour[3 * i], copy.colour[3 * i + 1], copy.colour[3 * i + 2]};
    }
    gfxDisposeSprite(&copy);
    return out;
  }
  static Rgb at(const std::vector<Rgb>& f, int x, int y) { return f[y * kWidth + x]; }

  /** Fractions of the back buffer for pixel positions. */
  static float fx(double px) { return static_cast<float>(px / kWidth); }
  static float fy(double py) { return static_cast<float>(py / kHeight); }

  std::deque<SoftwareSprite> sprites;  // a deque: the pointers handed out stay valid
};
