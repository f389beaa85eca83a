// The Direct3D 7 window in exclusive fullscreen under Wine, on the test display (1280 x 1024):
// a 1024 x 768 game with aspect correction keeps the desktop's mode and is drawn scaled into a
// centred full-width area, never at a negative offset; the switch back to a window restores the
// pictures. Read back by surface Lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "d3d7_test_support.h"
#include "renderers/direct3d7/KGraphicD3D7.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"

using d3d7test::SurfacePixels;

namespace {

TEST(D3D7Fullscreen, AspectCorrectionOnAFiveByFourDesktopAndBackToAWindow) {
  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  if (desktopW != 1280 || desktopH != 1024) GTEST_SKIP() << "the test display is " << desktopW << "x" << desktopH;
  d3d7test::clearLog();
  int result = -1;
  // Opened windowed, with aspect correction allowed, then switched.
  std::unique_ptr<KWindow> window(d3d7test::openWindow(1024, 768, &result));
  ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
  std::unique_ptr<KGraphic> picture(createGraphic());
  std::vector<uint32_t> pixels(8 * 8, 0xFF00FFFFu);  // yellow
  ASSERT_TRUE(picture->createFromPixels(pixels.data(), 8, 8, true));
  window->setAspectCorrection(true);
  window->setFullScreen(true);
  EXPECT_TRUE(d3d7test::logHas("D3D7: Fullscreen context initialized successfully")) << d3d7test::log();
  EXPECT_TRUE(d3d7test::logHas("D3D7: Enabling aspect correction, game window resized to 1280x960"));
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  EXPECT_EQ(state.screenOffsetX, 0);
  EXPECT_EQ(state.screenOffsetY, 32);
  EXPECT_EQ(state.screenWidth, 1280);
  EXPECT_EQ(state.screenHeight, 960);

  window->setClearColor(1, 0, 0, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  picture->renderSubArea(0, 0, 8, 8, 0, 0, false, false);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_EQ(back.width, 1280);
  EXPECT_EQ(back.height, 1024);
  EXPECT_TRUE(d3d7test::rgbNear(back.at(640, 31), 0, 0, 0)) << "above the game area";
  EXPECT_TRUE(d3d7test::rgbNear(back.at(640, 32 + 480), 255, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(1279, 32 + 959), 255, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(640, 32 + 960), 0, 0, 0)) << "below the game area";
  // Game pixels are scaled by 1.25 into the area: the 8 x 8 picture covers 10 x 10 pixels.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(9, 32 + 9), 255, 255, 0)) << d3d7test::hex(back.at(9, 41));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(11, 32 + 5), 255, 0, 0));
  window->flipBackBuffer(false, true);

  window->setFullScreen(false);
  EXPECT_TRUE(d3d7test::logHas("D3D7: Switch to windowed mode"));
  RECT client;
  GetClientRect(window->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_EQ(state.screenOffsetY, 0);
  SurfacePixels restored;
  ASSERT_TRUE(d3d7test::readSurface(static_cast<KGraphicD3D7*>(picture.get())->surfaceOf(KGraphicBase::kSingleTexture),
                                    &restored));
  EXPECT_EQ(restored.at(7, 7), 0xFFFFFF00u) << d3d7test::hex(restored.at(7, 7));
  window->setClearColor(0, 0, 1, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_EQ(back.width, 1024);
  EXPECT_TRUE(d3d7test::rgbNear(back.at(0, 0), 0, 0, 255));
  picture.reset();
  window.reset();
}

}  // namespace
