// Direct3D 9 drawing under Wine, read back from the back buffer by GetRenderTargetData: the
// shared drawing cases, each compared with the pixels Direct3D 9 is to draw; spliced pictures
// against unspliced ones; the draw batch against the picture's own operations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KFactory.h"
#include "KWindow.h"
#include "d3d9_test_support.h"
#include "drawing_cases.h"
#include "gl_test_support.h"
#include "renderers/direct3d9/KWindowD3D9.h"

using gltest::Rgba;

namespace {

// Three steps of 255 cover the rounding of a half-alpha blend and of the colour packed into a
// vertex.
constexpr int kTolerance = 3;

Rgba rgbaOf(uint32_t v) { return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)}; }

class D3D9Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset(static_cast<KWindowD3D9*>(createWindow(K_RENDERER_D3D9, false)));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->createGameWindow(1024, 768, 32, true, "Vorle D3D9 drawing", 0, 0), K_WINDOW_OK);
    window->flipBackBuffer(false, true);
  }

  Rgba pixel(int x, int y) {
    d3d9test::BackBuffer back;
    if (!d3d9test::readBackBuffer(window->getDevice(), &back) || x < 0 || y < 0 || x >= back.width ||
        y >= back.height) {
      return {-1, -1, -1, -1};
    }
    return rgbaOf(back.at(x, y));
  }

  std::vector<Rgba> area(int x, int y, int w, int h) {
    d3d9test::BackBuffer back;
    std::vector<Rgba> out(size_t(w) * h, Rgba{-1, -1, -1, -1});
    if (!d3d9test::readBackBuffer(window->getDevice(), &back)) return out;
    for (int row = 0; row < h && y + row < back.height; ++row) {
      for (int col = 0; col < w && x + col < back.width; ++col) out[size_t(row) * w + col] = rgbaOf(back.at(x + col, y + row));
    }
    return out;
  }

  std::unique_ptr<KWindowD3D9> window;
};

TEST_F(D3D9Draw, EveryCaseShowsItsPixels) {
  drawcases::expectAll(window.get(), drawcases::kDirect3D9, drawcases::all(),
                       [this](int x, int y) { return pixel(x, y); }, kTolerance);
}

TEST_F(D3D9Draw, SplicedPicturesDrawnWholePartAndFlippedMatchTheUnsplicedPicture) {
  drawcases::expectSplicedLikeUnspliced(window.get(), [this](int x, int y, int w, int h) { return area(x, y, w, h); });
}

TEST_F(D3D9Draw, ABatchDrawsWhatThePictureOperationsDraw) {
  // The picture moves its arbitrary corners half a pixel up and left; the batch does not.
  drawcases::expectBatchLikePictureOperations(
      window.get(), [this](int x, int y, int w, int h) { return area(x, y, w, h); }, kTolerance, 0.5f);
}

}  // namespace
