// Direct3D 9 drawing under Wine, read back from the back buffer by GetRenderTargetData: the
// shared drawing cases, each compared with the pixels Direct3D 9 is to draw.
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

TEST(D3D9Drawing, EveryCaseShowsItsPixels) {
  std::unique_ptr<KWindowD3D9> window(static_cast<KWindowD3D9*>(createWindow(K_RENDERER_D3D9, false)));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->createGameWindow(1024, 768, 32, true, "Vorle D3D9 drawing", 0, 0), K_WINDOW_OK);
  IDirect3DDevice9* device = window->getDevice();
  drawcases::expectAll(window.get(), drawcases::kDirect3D9, drawcases::all(),
                       [device](int x, int y) -> Rgba {
                         d3d9test::BackBuffer back;
                         if (!d3d9test::readBackBuffer(device, &back) || x < 0 || y < 0 || x >= back.width ||
                             y >= back.height) {
                           return {-1, -1, -1, -1};
                         }
                         const uint32_t v = back.at(x, y);
                         return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)};
                       },
                       kTolerance);
}

}  // namespace
