// Direct3D 7 drawing under Wine, read back from the back buffer by Lock: the shared drawing
// cases, each compared with its expected pixels and with the same case drawn by OpenGL.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KWindow.h"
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

// Both renderers run here on the same software rasterizer, so the expected pixels are what
// proves the drawing; OpenGL's pixels catch a case where the two drift apart. Three steps of 255
// cover the rounding of half-alpha blends.
constexpr int kTolerance = 3;

TEST(D3D7Drawing, EveryCaseShowsItsPixelsAndMatchesOpenGL) {
  const std::vector<drawcases::DrawCase> cases = drawcases::all();
  // OpenGL first: the factories follow the window made last.
  const std::vector<std::vector<Rgba>> openGL = drawcases::onOpenGL(cases);
  // Its own window, closed before the program ends: a Direct3D 7 device left open beside the
  // OpenGL window is not taken down cleanly at exit.
  int result = K_WINDOW_NO_DEVICE;
  std::unique_ptr<KWindow> window(d3d7test::openWindow(1024, 768, &result));
  ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
  drawcases::expectAll(window.get(), "Direct3D 7", cases, openGL, backBufferPixel, kTolerance);
}

}  // namespace
