// The Direct3D 7 window under Wine, read back by surface Lock: opened windowed at both game
// sizes, cleared and presented; the views; the fade; the video-memory and texture-size
// requirements through the prefix's pinned video memory; a device loss and a desktop mode change
// answered through the fault seam; the screenshot.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KRendererState.h"
#include "KWindow.h"
#include "d3d7_test_support.h"
#include "renderers/direct3d7/KDrawBatchD3D7.h"
#include "renderers/direct3d7/KGraphicD3D7.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"
#include "renderers/direct3d7/KWindowD3D7.h"

using d3d7test::SurfacePixels;

namespace {

// The test prefix pins Wine's video memory to 256 MB, of which the desktop keeps a few.
constexpr int kPinnedVideoMemoryKB = 256 * 1024;
// Leaves 16 MB for what the desktop keeps, so the tests check a range and not an exact total.
constexpr int kLeastReportedKB = 240 * 1024;

// Filled by keepEvent, a plain function with no state of its own, and emptied by the fixture's
// SetUp so that a test sees its own events.
std::vector<KWindowEvent> events;
bool keepEvent(KWindowEvent* event) {
  // The event is copied, so the record does not depend on the pointer once the call returns.
  events.push_back(*event);
  return true;
}

// Runs first, before any window exists.
TEST(D3D7Window, TheFactoriesGiveTheDirect3D7ObjectsForItsKind) {
  // The picture and batch factories below take no renderer kind, so the window of the wanted kind
  // is created first. It is not opened, which leaves no device for the last two checks.
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_D3D7, false));
  EXPECT_NE(dynamic_cast<KWindowD3D7*>(window.get()), nullptr);
  std::unique_ptr<KGraphic> picture(createGraphic());
  EXPECT_NE(dynamic_cast<KGraphicD3D7*>(picture.get()), nullptr);
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  EXPECT_NE(dynamic_cast<KDrawBatchD3D7*>(batch.get()), nullptr);
  // Before any device, a picture loads nothing and a batch makes no buffer.
  std::vector<uint32_t> pixels(4, 0xFFFFFFFFu);
  EXPECT_FALSE(picture->createFromPixels(pixels.data(), 2, 2, true));
  EXPECT_FALSE(batch->reserveSprites(4));
}

// Each size has a window of its own, destroyed before the next opens, so the second pass also
// shows that set-up works again after a full release.
TEST(D3D7Window, OpensWindowedAtBothGameSizesClearsAndPresents) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{800, 600}, Size{1024, 768}}) {
    SCOPED_TRACE(size.w);
    d3d7test::clearLog();
    int result = -1;
    std::unique_ptr<KWindow> window(d3d7test::openWindow(size.w, size.h, &result));
    ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
    EXPECT_TRUE(d3d7test::logHas("D3D7: Windowed context initialized successfully"));
    EXPECT_TRUE(d3d7test::logHas("D3D7: ARGB8888 textures are supported"));
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height without the
    // frame or title bar.
    GetClientRect(window->getWindowHandle(), &client);
    EXPECT_EQ(client.right, size.w);
    EXPECT_EQ(client.bottom, size.h);
    EXPECT_EQ(window->getDisplayWidth(), size.w);

    window->setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    // The last argument makes this call clear to the colour just set. The tests that pass false
    // keep what is already in the back buffer.
    window->setWorldView(0, 0, 0, 1.0f, true);
    SurfacePixels back;
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_EQ(back.width, size.w);
    EXPECT_EQ(back.height, size.h);
    EXPECT_TRUE(d3d7test::rgbNear(back.at(0, 0), 255, 0, 0)) << d3d7test::hex(back.at(0, 0));
    // With the first corner, this shows that the clear reaches the whole surface.
    EXPECT_TRUE(d3d7test::rgbNear(back.at(size.w - 1, size.h - 1), 255, 0, 0));
    window->flipBackBuffer(false, true);
    // The presented frame stays in the windowed back buffer; the next clear replaces it.
    window->setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    window->setWorldView(0, 0, 0, 1.0f, true);
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(size.w / 2, size.h / 2), 0, 0, 255));
    window->flipBackBuffer(false, true);
    // Closed by hand, ahead of the end of the scope, because the release line and the null device
    // are results of the destruction.
    window.reset();
    EXPECT_TRUE(d3d7test::logHas("D3D7: Context released"));
    EXPECT_EQ(KRendererStateD3D7::instance().device, nullptr);
  }
}

TEST(D3D7Window, AScaledDisplayDrawsTheGameIntoASmallerBackBuffer) {
  d3d7test::captureLog();
  d3d7test::clearLog();
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_D3D7, false));
  // The first pair is the game's coordinate space and the last the display size. getWidth keeps
  // answering 1024 while the client area and the back buffer are 800 wide, a factor of 800 / 1024
  // = 0.78125.
  ASSERT_EQ(window->createGameWindow(1024, 768, 32, true, "scaled", 800, 600), K_WINDOW_OK) << d3d7test::log();
  EXPECT_TRUE(d3d7test::logHas("D3D7: Adjusting 800x600 display for coordinates of 1024x768"));
  EXPECT_FALSE(d3d7test::logHas("D3D7: Desktop is"));
  EXPECT_EQ(window->getWidth(), 1024);
  EXPECT_EQ(window->getDisplayWidth(), 800);
  EXPECT_EQ(window->getDisplayHeight(), 600);
  RECT client;
  GetClientRect(window->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  std::unique_ptr<KGraphic> shapes(createGraphic());
  window->setClearColor(0, 0, 0, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  // Game pixels 512..639 by 384..511 become back-buffer pixels 400..499 by 300..399.
  shapes->renderColorRect(512, 384, 640, 512, 1, 1, 1, 1);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);
  // The samples lie one pixel inside the edges and three outside, so rounding at a scaled edge
  // does not decide the result.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(401, 301), 255, 255, 255));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(498, 398), 255, 255, 255));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(397, 301), 0, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(502, 398), 0, 0, 0));
  window->flipBackBuffer(false, true);
}

// A 10 x 10 white square drawn at (x, y) under the current view.
void square(KGraphic* shapes, float x, float y) { shapes->renderColorRect(x, y, x + 10, y + 10, 1, 1, 1, 1); }

// The square's middle is (617, 384), 105 pixels right of the centre. A quarter turn
// counter-clockwise puts it 105 above, at (512, 279), so its corner lands at (507, 274). A
// positive ty moves up: 379 - 20 = 359.
TEST(D3D7Window, ViewsMoveAndTurnTheGameAreaAboutItsCentre) {
  KWindow* window = d3d7test::window();
  std::unique_ptr<KGraphic> shapes(createGraphic());
  struct Case {
    const char* name;
    float tx, ty, angle;
    int expectX, expectY;  // where the square at (612, 379) lands
  };
  // The square lies 100 pixels right of the centre (512, 384) of the 1024 x 768 game area.
  const Case cases[] = {
      {"default view", 0, 0, 0, 612, 379},
      {"moved right and up", 50, 20, 0, 662, 359},
      {"quarter turn counter-clockwise", 0, 0, 90, 507, 274},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clear comes before the view is set, and the view is set without clearing, so the square
    // is the one thing on black.
    d3d7test::clear(0, 0, 0);
    window->setWorldView(c.tx, c.ty, c.angle, 1.0f, false);
    square(shapes.get(), 612, 379);
    // The view is state of the window, so it is put back before the next case or the checks after
    // the loop draw anything.
    window->setDefaultView();
    SurfacePixels back;
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    // Samples the middle of the 10-pixel square, then 20 pixels above and to the left, where a
    // square turned or moved wrongly could lie.
    EXPECT_TRUE(d3d7test::rgbNear(back.at(c.expectX + 5, c.expectY + 5), 255, 255, 255))
        << d3d7test::hex(back.at(c.expectX + 5, c.expectY + 5));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(c.expectX + 5, c.expectY - 20), 0, 0, 0));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(c.expectX - 20, c.expectY + 5), 0, 0, 0));
  }
  // Default view: exactly the rectangle's pixels, no half-pixel spill.
  d3d7test::clear(0, 0, 0);
  square(shapes.get(), 100, 50);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  // The right and bottom edges are exclusive: 10 pixels from 100 cover 100 to 109, so 99 and 110
  // stay black.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(100, 50), 255, 255, 255));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(109, 59), 255, 255, 255));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(99, 50), 0, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(110, 59), 0, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(100, 60), 0, 0, 0));
  window->flipBackBuffer(false, true);
}

// The overlay is drawn during the flip and sets no blend factors of its own. At level 0.5 its
// alpha is 127, so alpha blending leaves 255 * (1 - 127 / 255) = 128 of white, whereas additive
// blending adds black and changes nothing.
TEST(D3D7Window, TheFadeBlendsBlackWithTheFactorsTheLastDrawLeft) {
  KWindow* window = d3d7test::window();
  std::unique_ptr<KGraphic> shapes(createGraphic());
  SurfacePixels back;
  struct Case {
    const char* name;
    int blendMode;
    float level;
    int expected;  // grey level of a white frame after the fade
  };
  const Case cases[] = {
      // Black at half alpha over white, with ordinary alpha blending.
      {"half, after an alpha draw", K_BLEND_ALPHA, 0.5f, 128},
      // The overlay adds its black after an additive draw: the frame stays as it is.
      {"half, after an additive draw", K_BLEND_ADDITIVE, 0.5f, 255},
      // Negative levels are kept as 0, a fully black overlay.
      {"negative", K_BLEND_ALPHA, -3.0f, 0},
      {"very negative", K_BLEND_ALPHA, -1e30f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d7test::clear(1, 1, 1);
    shapes->setBlendMode(c.blendMode);
    // White on white, so the square itself does not show. It is drawn to make the blend mode reach
    // the device, where the overlay then finds it.
    square(shapes.get(), 0, 0);
    window->setFadeLevel(c.level);
    window->flipBackBuffer(false, true);
    // Read after the flip, since the fade is not in the frame before it; the windowed back buffer
    // still holds the presented picture.
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(500, 500), c.expected, c.expected, c.expected, 2))
        << d3d7test::hex(back.at(500, 500));
  }
  // Puts the shared window back to no fade for later tests, and checks that a flip at level one
  // leaves white untouched.
  window->setFadeLevel(1.0f);
  d3d7test::clear(1, 1, 1);
  window->flipBackBuffer(false, true);
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(500, 500), 255, 255, 255));
}

TEST(D3D7Window, VideoMemoryAndTextureSizeRequirements) {
  KWindow* window = d3d7test::window();
  const int total = window->getTotalVideoMemoryKB();
  EXPECT_GE(total, kLeastReportedKB);
  EXPECT_LE(total, kPinnedVideoMemoryKB);
  EXPECT_GT(window->getFreeTextureMemoryKB(), 0);
  EXPECT_LE(window->getFreeTextureMemoryKB(), kPinnedVideoMemoryKB);
  int maxW = 0, maxH = 0;
  ASSERT_TRUE(window->getMaxTextureSize(&maxW, &maxH));
  EXPECT_GE(maxW, 512);

  struct Case {
    const char* name;
    int minTexture, minMemory, flags;
    int result;
    // Searched for as part of the log. The texture case stops before any size, because the
    // device's limit is not known in advance.
    const char* line;
  };
  // The limits are in bytes: 300 * 1024 * 1024 + 1 is one byte over 300 MB and is named as 301.
  // The texture limit is doubled from what the device reported, so it fails on any device.
  const Case cases[] = {
      {"more memory than the device has", 512, 512 * 1024 * 1024, 0, K_WINDOW_REQUIREMENTS,
       "D3D7: Minimum VRAM requirements (512 MB) FAILED"},
      {"a memory minimum named in whole megabytes rounded up", 512, 300 * 1024 * 1024 + 1, 0, K_WINDOW_REQUIREMENTS,
       "D3D7: Minimum VRAM requirements (301 MB) FAILED"},
      {"larger textures than the device makes", maxW * 2, 0x500000, 0, K_WINDOW_REQUIREMENTS,
       "D3D7: Minimum texture size requirements"},
      {"the pinned memory suffices and render targets work", 512, 200 * 1024 * 1024, K_REQUIRE_RENDER_TARGET,
       K_WINDOW_OK, "D3D7: Render targets are supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The requirements live in the shared renderer state, not in this window, so they must be set
    // before the next window opens and apply to it.
    window->setRequirements(c.minTexture, c.minMemory, c.flags);
    d3d7test::clearLog();
    int result = -1;
    std::unique_ptr<KWindow> other(d3d7test::openWindow(640, 480, &result));
    EXPECT_EQ(result, c.result) << d3d7test::log();
    EXPECT_TRUE(d3d7test::logHas(c.line)) << d3d7test::log();
    char detected[64];
    // The log names bytes and the getter kilobytes; the total read at the start times 1024 must
    // give the very figure logged.
    std::snprintf(detected, sizeof(detected), "D3D7: %u bytes of VRAM detected", unsigned(total) * 1024u);
    EXPECT_TRUE(d3d7test::logHas(detected)) << d3d7test::log();
  }
  // Without this, the last case's minimums would apply to every window opened later in the same
  // run.
  rendererState().direct3D7.requirements = KRendererRequirements{};
}

// The shared window was closed by the windows above: the rest use a window of their own.
class D3D7WindowLoss : public ::testing::Test {
 protected:
  // The fault seam goes in after the window has opened and presented once, so set-up runs without
  // faults. Events and log are emptied last, so the tests see what their own flips cause.
  void SetUp() override {
    int result = -1;
    window.reset(d3d7test::openWindow(1024, 768, &result));
    ASSERT_EQ(result, K_WINDOW_OK) << d3d7test::log();
    SetForegroundWindow(window->getWindowHandle());
    SetFocus(window->getWindowHandle());
    window->flipBackBuffer(false, true);
    KRendererStateD3D7::instance().setFaultSeam(&seam);
    events.clear();
    d3d7test::clearLog();
  }
  void TearDown() override {
    // The renderer state outlives the fixture, so its pointer to the seam member must go before
    // that member is destroyed. Doing it first also lets the window close without faults.
    KRendererStateD3D7::instance().setFaultSeam(nullptr);
    window.reset();
  }
  KD3D7FaultSeam seam;
  std::unique_ptr<KWindow> window;
};

TEST_F(D3D7WindowLoss, ALostPrimarySurfaceRecreatesTheDeviceAndTellsTheGame) {
  ASSERT_EQ(GetFocus(), window->getWindowHandle());
  // Kept for comparison alone; the device it points to is gone after the flip and must not be
  // used.
  IDirect3DDevice7* before = KRendererStateD3D7::instance().device;
  window->setEventCallback(keepEvent);
  seam.surfaceLost = 1;
  window->flipBackBuffer(false, true);
  EXPECT_TRUE(d3d7test::logHas("D3D7: Re-create device")) << d3d7test::log();
  // A lost surface costs the device but not the interfaces; a changed desktop mode costs both, as
  // the next test shows.
  EXPECT_FALSE(d3d7test::logHas("D3D7: Re-create interfaces"));
  ASSERT_NE(KRendererStateD3D7::instance().device, nullptr);
  EXPECT_NE(KRendererStateD3D7::instance().device, before);
  std::vector<int32_t> activation;
  for (const KWindowEvent& e : events) {
    // Other window messages may arrive through the same callback, so the activation ones are
    // picked out. Their order counts: the game hears of the loss before the return.
    if (e.message == WM_ACTIVATE) activation.push_back(e.type);
  }
  EXPECT_EQ(activation, (std::vector<int32_t>{KEVENT_DEACTIVATED, KEVENT_ACTIVATED}));
  EXPECT_FALSE(KRendererStateD3D7::instance().deviceLost);
  // The new device draws.
  window->setClearColor(0, 1, 0, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(10, 10), 0, 255, 0));
  window->setEventCallback(nullptr);
}

TEST_F(D3D7WindowLoss, ADesktopModeChangeMakesEveryInterfaceAnew) {
  seam.wrongMode = true;
  window->flipBackBuffer(false, true);
  EXPECT_TRUE(d3d7test::logHas("D3D7: Re-create device"));
  EXPECT_TRUE(d3d7test::logHas("D3D7: Re-create interfaces")) << d3d7test::log();
  // The test does not reset the flag, so it was cleared during the flip. Left set, it would report
  // the wrong mode again at the next one.
  EXPECT_FALSE(seam.wrongMode);
  ASSERT_NE(KRendererStateD3D7::instance().directDraw, nullptr);
  window->setClearColor(0, 0, 1, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  // A point near the far corner shows that the new back buffer has the full size and is cleared
  // throughout.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(1000, 700), 0, 0, 255));
}

TEST_F(D3D7WindowLoss, DrawBatchesGetAVertexBufferWithEveryDeviceAndNoneAfterTheWindow) {
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  // The unchecked cast relies on the fixture's Direct3D 7 window being open, as that makes the
  // factory give this type.
  KDrawBatchD3D7* d3d = static_cast<KDrawBatchD3D7*>(batch.get());
  ASSERT_TRUE(batch->reserveSprites(1024));
  // Six vertices, two triangles, for each sprite: 1024 * 6 = 6144.
  EXPECT_EQ(d3d->capacityForTest(), 6144);
  // Asks the batch for its buffer at each call, because recovery replaces the buffer and a kept
  // pointer would be stale. It returns -1 for no buffer or a failed query, which no capacity
  // equals.
  auto vertices = [d3d]() -> int {
    D3DVERTEXBUFFERDESC description = {};
    // Direct3D checks the structure's size field, so it must be set before the query.
    description.dwSize = sizeof(description);
    if (!d3d->vertexBufferForTest() || FAILED(d3d->vertexBufferForTest()->GetVertexBufferDesc(&description))) return -1;
    return static_cast<int>(description.dwNumVertices);
  };
  EXPECT_EQ(vertices(), 6144);
  seam.wrongMode = true;
  window->flipBackBuffer(false, true);
  ASSERT_TRUE(d3d7test::logHas("D3D7: Re-create interfaces"));
  EXPECT_EQ(vertices(), 6144) << "a new buffer on the new interfaces";
  // The window goes while the batch is still alive. The batch's buffer must be released with the
  // interfaces, or it would hold on to a device that no longer exists.
  window.reset();
  EXPECT_EQ(d3d->vertexBufferForTest(), nullptr);
  EXPECT_EQ(KRendererStateD3D7::instance().batchDirect3D, nullptr);
  EXPECT_EQ(KRendererStateD3D7::instance().directDraw, nullptr);
  EXPECT_FALSE(batch->reserveSprites(8)) << "nothing is made on interfaces that are gone";
}

TEST_F(D3D7WindowLoss, TheWaitForCooperativeAccessEndsOnABoundOrOnQuit) {
  // The fixture's window is closed first, so that the next one goes through the whole set-up with
  // the seam already in place.
  window.reset();
  // Access does not come: the set-up waits a bounded time, then lets the cooperative level decide.
  seam.noAccess = 1000;
  int result = -1;
  const DWORD start = GetTickCount();
  window.reset(d3d7test::openWindow(640, 480, &result));
  const DWORD waited = GetTickCount() - start;
  seam.noAccess = 0;
  EXPECT_EQ(result, K_WINDOW_OK) << d3d7test::log();
  EXPECT_TRUE(d3d7test::logHas("D3D7: No cooperative access yet (windowed), going on"));
  // The lower bound proves that the set-up really waited and the upper one that it gave up by
  // itself; the wide gap allows for slow machines. The unsigned difference stays right if the tick
  // count wraps.
  EXPECT_GE(waited, 2000u);
  EXPECT_LT(waited, 20000u);
  window.reset();

  // The program quits while it waits: the set-up ends at once.
  static KWindow* quitting = nullptr;
  seam.noAccess = 1000;
  quitting = createWindow(K_RENDERER_D3D7, false);
  window.reset(quitting);
  window->setEventCallback([](KWindowEvent*) {
    // Runs on whatever event arrives first during the wait, so the quit comes from inside
    // createGameWindow.
    quitting->terminate();
    return true;
  });
  const DWORD quitStart = GetTickCount();
  EXPECT_EQ(window->createGameWindow(640, 480, 32, true, "quitting", 0, 0), K_WINDOW_NO_DEVICE);
  // Shorter than the full wait measured above, which took at least 2000 ms, so the set-up cannot
  // have waited to its bound.
  EXPECT_LT(GetTickCount() - quitStart, 2000u);
  seam.noAccess = 0;
  // Removed before the window is destroyed, so events sent while it closes do not call terminate
  // through the static pointer.
  window->setEventCallback(nullptr);
}

TEST_F(D3D7WindowLoss, ScreenshotsReadTheFrameWithoutDrawingIntoItAndReportFailure) {
  std::unique_ptr<KGraphic> shapes(createGraphic());
  window->setClearColor(0, 0, 0, 1);
  window->setWorldView(0, 0, 0, 1.0f, true);
  // The left half is red. The colour edge at 512 of 1024 falls at 128 in the 256-wide copy, which
  // puts x = 10 in red and x = 200 in black.
  shapes->renderColorRect(0, 0, 512, 768, 1, 0, 0, 1);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string whole = std::string(folder) + "vorle_d3d7_shot.png";
  const std::string reduced = std::string(folder) + "vorle_d3d7_small.png";
  // A width and height of 0 ask for the frame's own size, 1024 x 768.
  ASSERT_TRUE(window->saveBackBuffer(whole.c_str(), 3, 0, 0));
  ASSERT_TRUE(window->saveBackBuffer(reduced.c_str(), 3, 256, 192));
  std::unique_ptr<KImage> image(readImageFile(whole.c_str()));
  ASSERT_TRUE(image && image->isValid());
  EXPECT_EQ(image->getWidth(), 1024);
  EXPECT_EQ(image->getHeight(), 768);
  image.reset(readImageFile(reduced.c_str()));
  ASSERT_TRUE(image && image->isValid());
  EXPECT_EQ(image->getWidth(), 256);
  EXPECT_EQ(image->getHeight(), 192);
  const KImageColor left = image->getPixelColor(10, 100, false), right = image->getPixelColor(200, 100, false);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.g, 0);
  EXPECT_EQ(right.r, 0);
  // The reduced copy did not draw into the frame.
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(100, 700), 255, 0, 0));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(900, 100), 0, 0, 0));
  // One failure, used up by the next save: the last save below succeeds although the seam is not
  // reset. The second refusal comes from the file format, 7, instead.
  seam.backBufferLockFailures = 1;
  EXPECT_FALSE(window->saveBackBuffer(whole.c_str(), 3, 0, 0));
  EXPECT_FALSE(window->saveBackBuffer(whole.c_str(), 7, 0, 0));
  // A reduced copy no memory can hold fails as a whole one would, and the program goes on.
  EXPECT_FALSE(window->saveBackBuffer(reduced.c_str(), 3, 1 << 20, 1 << 20));
  // Shows that the refused saves left nothing locked or half made that would stop a later one.
  ASSERT_TRUE(window->saveBackBuffer(reduced.c_str(), 3, 256, 192));
  DeleteFileA(whole.c_str());
  DeleteFileA(reduced.c_str());
}

}  // namespace
