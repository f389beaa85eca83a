// Direct3D 7 drawing under Wine, read back from the back buffer by Lock: the shared drawing
// cases, each compared with the pixels Direct3D 7 is to draw; spliced pictures against
// unspliced ones; the draw batch against the picture's own operations, its ring of vertices
// through the frame, its transformed kind, depth kept through a depth buffer and a device made
// anew under a queue.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "renderers/direct3d7/KDrawBatchD3D7.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"
#include "d3d7_test_support.h"
#include "drawing_cases.h"
#include "gl_test_support.h"

using gltest::Rgba;

namespace {

Rgba backBufferPixel(int x, int y) {
  d3d7test::SurfacePixels back;
  if (!d3d7test::readBackBuffer(&back) || x < 0 || y < 0 || x >= back.width || y >= back.height) return {-1, -1, -1, -1};
  const uint32_t v = back.at(x, y);
  return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)};
}

// Three steps of 255 cover the rounding of half-alpha blends.
constexpr int kTolerance = 3;

std::vector<Rgba> backBufferArea(int x, int y, int w, int h) {
  d3d7test::SurfacePixels back;
  std::vector<Rgba> out(size_t(w) * h, Rgba{-1, -1, -1, -1});
  if (!d3d7test::readBackBuffer(&back)) return out;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      if (x + col >= back.width || y + row >= back.height) continue;
      const uint32_t v = back.at(x + col, y + row);
      out[size_t(row) * w + col] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)};
    }
  }
  return out;
}

TEST(D3D7Drawing, EveryCaseShowsItsPixels) {
  // Its own window, closed before the program ends.
  int result = K_WINDOW_NO_DEVICE;
  std::unique_ptr<KWindow> window(d3d7test::openWindow(1024, 768, &result));
  ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
  drawcases::expectAll(window.get(), drawcases::kDirect3D7, drawcases::all(), backBufferPixel, kTolerance);
}

// A Direct3D 7 window of the test's own, closed at its end.
class D3D7Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    int result = K_WINDOW_NO_DEVICE;
    window.reset(d3d7test::openWindow(1024, 768, &result));
    ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
    window->flipBackBuffer(false, true);
  }
  void TearDown() override {
    KRendererStateD3D7::instance().setFaultSeam(nullptr);
    window.reset();
  }
  void clearGrey() {
    window->setClearColor(0.2f, 0.2f, 0.2f, 1);
    window->setWorldView(0, 0, 0, 1, true);
  }
  std::unique_ptr<KWindow> window;
};

TEST_F(D3D7Draw, SplicedPicturesDrawnWholePartAndFlippedMatchTheUnsplicedPicture) {
  drawcases::expectSplicedLikeUnspliced(window.get(), backBufferArea);
}

TEST_F(D3D7Draw, ABatchDrawsWhatThePictureOperationsDraw) {
  // The picture moves its arbitrary corners half a pixel up and left; the batch does not.
  drawcases::expectBatchLikePictureOperations(window.get(), backBufferArea, kTolerance, 0.5f);
}

std::unique_ptr<KGraphic> whitePicture() {
  return drawcases::picture(16, 16, [](int, int) { return gltest::colours::kWhite; });
}

TEST_F(D3D7Draw, BatchesOfAFrameFollowOneAnotherInTheRingWhichEachFlipRewinds) {
  std::unique_ptr<KGraphic> p = whitePicture();
  std::unique_ptr<KDrawBatch> first(createDrawBatch()), second(createDrawBatch()), small(createDrawBatch());
  auto* a = dynamic_cast<KDrawBatchD3D7*>(first.get());
  auto* b = dynamic_cast<KDrawBatchD3D7*>(second.get());
  auto* c = dynamic_cast<KDrawBatchD3D7*>(small.get());
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(first->reserveSprites(40));
  ASSERT_TRUE(second->reserveSprites(40));
  ASSERT_TRUE(small->reserveVertices(12, K_BATCH_LIT));
  auto queue = [&](KDrawBatch* batch, int sprites, float y) {
    batch->beginBatch(p.get());
    for (int i = 0; i < sprites; ++i) batch->renderSubAreaBlended(0, 0, 16, 16, 20.0f * i, y, false, false);
    batch->endBatch();
  };
  clearGrey();
  queue(first.get(), 10, 100);
  EXPECT_EQ(a->ringPositionForTest(), 60);
  queue(first.get(), 5, 140);
  EXPECT_EQ(a->ringPositionForTest(), 90) << "the second batch of the frame goes behind the first";
  queue(second.get(), 3, 180);
  EXPECT_EQ(b->ringPositionForTest(), 18) << "each batch has its own ring";
  queue(small.get(), 2, 220);
  EXPECT_EQ(c->ringPositionForTest(), 0) << "a full ring wraps to its front";
  queue(small.get(), 3, 260);
  EXPECT_EQ(c->ringPositionForTest(), 6) << "three sprites in a ring of two: two, then one from the front";
  d3d7test::SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  for (const auto& at : std::vector<std::pair<int, int>>{{188, 108}, {88, 148}, {48, 188}, {28, 228}, {48, 268}}) {
    EXPECT_TRUE(d3d7test::rgbNear(back.at(at.first, at.second), 255, 255, 255))
        << at.first << "," << at.second << ": " << d3d7test::hex(back.at(at.first, at.second));
  }
  EXPECT_TRUE(d3d7test::rgbNear(back.at(208, 108), 51, 51, 51)) << "ten sprites, not eleven";
  window->flipBackBuffer(false, true);
  EXPECT_EQ(a->ringPositionForTest(), 0);
  EXPECT_EQ(b->ringPositionForTest(), 0);
}

TEST_F(D3D7Draw, ATransformedBatchDrawsInBackBufferPixelsAsTheLitOneDoes) {
  std::unique_ptr<KGraphic> p = drawcases::picture(32, 32, gltest::quadrant);
  for (const int kind : {K_BATCH_LIT, K_BATCH_TRANSFORMED}) {
    SCOPED_TRACE(kind == K_BATCH_LIT ? "lit" : "transformed");
    std::unique_ptr<KDrawBatch> batch(createDrawBatch());
    ASSERT_TRUE(batch->reserveVertices(60, kind));
    clearGrey();
    batch->beginBatch(p.get());
    batch->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false);
    batch->renderSubAreaBlendedTransformed(0, 0, 32, 32, 200, 100, 90, 1, 1, false, false, 0, 0);
    batch->renderColorTriangle(300, 100, 340, 100, 300, 140);
    batch->endBatch();
    d3d7test::SurfacePixels back;
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(108, 108), 255, 0, 0)) << d3d7test::hex(back.at(108, 108));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(124, 124), 255, 255, 255)) << d3d7test::hex(back.at(124, 124));
    // A quarter turn counter-clockwise: the top-right green goes to the top left.
    EXPECT_TRUE(d3d7test::rgbNear(back.at(208, 108), 0, 255, 0)) << d3d7test::hex(back.at(208, 108));
    // The colour triangle takes the texel at the picture's origin: red.
    EXPECT_TRUE(d3d7test::rgbNear(back.at(305, 105), 255, 0, 0)) << d3d7test::hex(back.at(305, 105));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(335, 135), 51, 51, 51)) << d3d7test::hex(back.at(335, 135));
    window->flipBackBuffer(false, true);
  }
}

TEST_F(D3D7Draw, AQueueLeftWhenTheDeviceIsMadeAnewIsDroppedAndTheNextOneDraws) {
  std::unique_ptr<KGraphic> p = whitePicture();
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  ASSERT_TRUE(batch->reserveSprites(8));
  batch->beginBatch(p.get());
  batch->renderSubAreaBlended(0, 0, 16, 16, 100, 100, false, false);
  KD3D7FaultSeam seam;
  seam.wrongMode = true;
  KRendererStateD3D7::instance().setFaultSeam(&seam);
  window->flipBackBuffer(false, true);  // every interface made anew, the pictures rebuilt
  ASSERT_TRUE(d3d7test::logHas("D3D7: Re-create interfaces")) << d3d7test::log();
  KRendererStateD3D7::instance().setFaultSeam(nullptr);
  clearGrey();
  batch->endBatch();
  d3d7test::SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(108, 108), 51, 51, 51)) << "queued for the old device";
  batch->beginBatch(p.get());
  batch->renderSubAreaBlended(0, 0, 16, 16, 200, 100, false, false);
  batch->endBatch();
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(208, 108), 255, 255, 255)) << d3d7test::hex(back.at(208, 108));
}

// A window made with a depth buffer clears it with each cleared view; triangles of a batch of
// transformed vertices keep their depth, so in depth mode the nearer of two stays in front
// whichever is drawn last.
TEST(D3D7Depth, AWindowWithADepthBufferKeepsTheNearerOfTwoTriangles) {
  d3d7test::captureLog();
  d3d7test::clearLog();
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_D3D7, true));
  ASSERT_EQ(window->createGameWindow(1024, 768, 32, true, "Vorle D3D7 depth", 0, 0), K_WINDOW_OK) << d3d7test::log();
  ASSERT_TRUE(d3d7test::logHas("bits Z-buffer")) << d3d7test::log();
  std::unique_ptr<KGraphic> red = drawcases::picture(16, 16, [](int, int) { return gltest::colours::kRed; });
  std::unique_ptr<KGraphic> green = drawcases::picture(16, 16, [](int, int) { return gltest::colours::kGreen; });
  auto triangle = [](KGraphic* p, float z) {
    std::unique_ptr<KDrawBatch> batch(createDrawBatch());
    ASSERT_TRUE(batch->reserveVertices(3, K_BATCH_TRANSFORMED));
    batch->beginBatch(p);
    batch->renderTriangle(0, 0, 16, 0, 0, 16, 100, 100, z, 1, 300, 100, z, 1, 100, 300, z, 1);
    batch->endBatch();
  };
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "the nearer drawn first" : "the nearer drawn last");
    window->setClearColor(0.2f, 0.2f, 0.2f, 1);
    window->setWorldView(0, 0, 0, 1, true);
    window->beginDepthMode(true, true);
    triangle(nearFirst ? red.get() : green.get(), nearFirst ? 0.2f : 0.8f);
    triangle(nearFirst ? green.get() : red.get(), nearFirst ? 0.8f : 0.2f);
    window->endDepthMode();
    d3d7test::SurfacePixels back;
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(130, 130), 255, 0, 0)) << d3d7test::hex(back.at(130, 130));
    window->flipBackBuffer(false, true);
  }
}

}  // namespace
