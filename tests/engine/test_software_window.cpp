// The software renderer under Wine: the window's failures (no library, a library without the
// entry points, a refused fullscreen mode), what is safe to call once the library is gone, and
// the shared drawing cases read back from the frame, each compared with its expected pixels and
// with the same case drawn by the OpenGL renderer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KDrawBatchSoftware.h"
#include "KFactory.h"
#include "KGraphicSoftware.h"
#include "KLog.h"
#include "KSystem.h"
#include "KWindowSoftware.h"
#include "drawing_cases.h"
#include "gl_test_support.h"

using gltest::Rgba;
using namespace gltest::colours;

namespace {

// Global because the log takes a plain function, which cannot hold the text itself. Each
// LoggedWindow empties it when it is created.
std::string logText;
// Lines are joined as they come, so a test searches for a part of the text and does not compare
// the whole.
void keepLine(void*, const char* line) { logText += line; }

// Creates a software window with the log captured; the library may be replaced.
struct LoggedWindow {
  std::unique_ptr<KWindowSoftware> window;
  // Stays -1 when no software window could be made; otherwise it is the answer of
  // createGameWindow.
  int result = -1;
  LoggedWindow(const char* library, short w, short h, bool windowed) {
    logText.clear();
    // The log is captured before the window exists, so the lines written during creation are kept
    // too.
    setLogOutput(std::tmpfile(), keepLine, nullptr);
    KWindow* made = createWindow(K_RENDERER_SOFTWARE, false);
    // The cast gives null for another kind of window; made still points to it then and is deleted
    // by hand.
    window.reset(dynamic_cast<KWindowSoftware*>(made));
    if (!window) {
      delete made;
      ADD_FAILURE() << "kind 2 gives no software window";
      return;
    }
    // The library has to be named before createGameWindow, which loads it. A null name leaves the
    // window's own choice.
    if (library) window->useLibrary(library);
    result = window->createGameWindow(w, h, 32, windowed, "Vorle software test", 0, 0);
  }
  ~LoggedWindow() {
    // The window goes first while the log is still captured, so that its cleaning-up line can be
    // found in logText afterwards.
    window.reset();
    setLogOutput(nullptr);
  }
};

bool logged(const char* text) { return logText.find(text) != std::string::npos; }

// Four bytes per pixel, all 255: opaque white.
std::vector<uint8_t> whitePixels(int w, int h) { return std::vector<uint8_t>(size_t(w) * h * 4, 255); }

// What must hold whenever the library could not be used: nothing calls through the table.
void useEverythingWithoutLibrary(KWindow* window) {
  // With the table not ready, making an image, reserving a target and copying the frame must
  // answer false, and the drawing, view and flip calls must return without using it. Most of these
  // steps have no result to compare; a call through an empty table would crash the test.
  EXPECT_FALSE(softwareState().ready());
  std::vector<uint8_t> pixels = whitePixels(4, 4);
  std::unique_ptr<KGraphic> picture(createGraphic());
  EXPECT_FALSE(picture->createFromPixels(reinterpret_cast<uint32_t*>(pixels.data()), 4, 4, true));
  EXPECT_FALSE(picture->reserveRenderTarget(16, 16, true, true, false));
  EXPECT_EQ(picture->imageWidth(), 0.0f) << "a refused reserve leaves no image size";
  picture->setRenderingTarget();
  picture->renderColorRect(0, 0, 10, 10, 1, 0, 0, 1);
  picture->renderSubAreaBlended(0, 0, 4, 4, 0, 0, false, false);
  picture->stopRenderingTarget();
  EXPECT_FALSE(picture->copyBackBuffer(nullptr));
  window->setWorldView(10, 10, 30, 2, true);
  window->setDefaultView();
  window->flipBackBuffer(false, true);
}

TEST(SoftwareWindow, AMissingLibraryFailsCreationWithItsLogLine) {
  LoggedWindow made("no_such_library_here.dll", 320, 200, true);
  // A window object exists although its creation failed, which is what lets the factories and the
  // later calls be tried.
  ASSERT_TRUE(made.window);
  std::unique_ptr<KGraphic> picture(createGraphic());
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  EXPECT_NE(dynamic_cast<KGraphicSoftware*>(picture.get()), nullptr) << "the factories follow the window's kind";
  EXPECT_NE(dynamic_cast<KDrawBatchSoftware*>(batch.get()), nullptr);
  EXPECT_EQ(made.result, K_WINDOW_NO_DEVICE);
  EXPECT_TRUE(logged("Software: loading skarnel.dll FAILED")) << logText;
  useEverythingWithoutLibrary(made.window.get());
}

TEST(SoftwareWindow, ALibraryWithoutTheEntryPointsFailsAndIsUnloaded) {
  // Loads fine, but exports none of the renderer's names.
  LoggedWindow made("kernel32.dll", 320, 200, true);
  ASSERT_TRUE(made.window);
  EXPECT_EQ(made.result, K_WINDOW_NO_DEVICE);
  // The log names skarnel.dll even though another library was asked for, as the name in the
  // message is fixed.
  EXPECT_TRUE(logged("Software: missing function in skarnel.dll; FAILED")) << logText;
  EXPECT_TRUE(logged("Software: cleaned up")) << logText;
  useEverythingWithoutLibrary(made.window.get());
}

TEST(SoftwareWindow, PicturesOutlivingTheWindowAreReleasedWithoutTheLibrary) {
  // Declared outside the block, so it is destroyed after the window and the library are gone.
  std::unique_ptr<KGraphic> picture;
  {
    LoggedWindow made(SKARNEL_DLL_PATH, 320, 200, true);
    ASSERT_EQ(made.result, K_WINDOW_OK) << logText;
    EXPECT_TRUE(logged("Software: initialized successfully for windowed mode")) << logText;
    std::vector<uint8_t> pixels = whitePixels(8, 8);
    picture.reset(createGraphic());
    ASSERT_TRUE(picture->createFromPixels(reinterpret_cast<uint32_t*>(pixels.data()), 8, 8, true));
    EXPECT_EQ(picture->imageWidth(), 8.0f);
  }
  EXPECT_TRUE(logged("Software: cleaned up")) << logText;
  // The window's destructor has run by now, and drawing with the picture below must do nothing.
  EXPECT_FALSE(softwareState().ready());
  picture->renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  picture.reset();  // would call the freed library's gfxDisposeSprite
}

// The library's own gfxDisposeSprite, counted.
decltype(&gfxDisposeSprite) libraryDispose = nullptr;
// Lists the sprites in the order they are freed; a sprite freed twice would make it longer than
// expected.
std::vector<const SoftwareSprite*> disposed;
// Notes the sprite before passing it on, so the library still frees the planes it made.
void countedDispose(SoftwareSprite* sprite) {
  disposed.push_back(sprite);
  libraryDispose(sprite);
}

TEST(SoftwareWindow, EverySpriteOfThePicturesStillAliveIsFreedThroughTheLibraryBeforeItGoes) {
  std::unique_ptr<KGraphic> picture, target;
  {
    LoggedWindow made(SKARNEL_DLL_PATH, 320, 200, true);
    ASSERT_EQ(made.result, K_WINDOW_OK) << logText;
    std::vector<uint8_t> pixels = whitePixels(8, 8);
    picture.reset(createGraphic());
    target.reset(createGraphic());
    ASSERT_TRUE(picture->createFromPixels(reinterpret_cast<uint32_t*>(pixels.data()), 8, 8, true));
    ASSERT_TRUE(target->reserveRenderTarget(16, 16, true, true, false));
    target->setRenderingTarget();  // still drawn into when the window goes
    // The library's function is saved before the table entry is replaced; the other way round
    // countedDispose would call itself without end. Leaving the block then destroys the window,
    // and the frees made on the way are counted.
    libraryDispose = softwareState().api.gfxDisposeSprite;
    softwareState().api.gfxDisposeSprite = countedDispose;
    disposed.clear();
  }
  // The two pictures' sprites (their planes the library's to free) and its own white one.
  EXPECT_EQ(disposed.size(), 3u);
  EXPECT_EQ(picture->imageWidth(), 0.0f) << "the picture holds no image any more";
  picture.reset();
  target.reset();
  // Destroying the emptied pictures adds nothing to the count.
  EXPECT_EQ(disposed.size(), 3u);
}

TEST(SoftwareWindow, ARefusedFullscreenModeGivesACaptionedWindowAndARefusedSwitchChangesNothing) {
  // No display offers 333 x 222.
  LoggedWindow made(SKARNEL_DLL_PATH, 333, 222, false);
  ASSERT_TRUE(made.window);
  ASSERT_EQ(made.result, K_WINDOW_OK) << logText;
  KWindowSoftware* window = made.window.get();
  EXPECT_TRUE(window->isWindowed());
  EXPECT_TRUE(logged("Software: initialized successfully for windowed mode")) << logText;
  const HWND hwnd = window->getWindowHandle();
  // The window fell back to windowed mode, so its style must be that of a window created windowed.
  const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "a caption and a system menu only";
  EXPECT_NE(style & WS_VISIBLE, 0);
  RECT client;
  GetClientRect(hwnd, &client);
  // A client rectangle starts at 0, 0, so right and bottom are the width and height asked for,
  // without the caption and borders.
  EXPECT_EQ(client.right, 333);
  EXPECT_EQ(client.bottom, 222);

  // The same 333 x 222 mode is refused again. The attempt is logged, but the mode and the caption
  // must stay as they were.
  window->setFullScreen(true);
  EXPECT_TRUE(logged("Software: Switch to fullscreen mode")) << logText;
  EXPECT_TRUE(window->isWindowed()) << "the refused switch keeps the window windowed";
  EXPECT_NE(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CAPTION, 0);
  // Without this the line from the first switch would still be found, and the check below would
  // fail.
  logText.clear();
  window->setFullScreen(false);
  EXPECT_FALSE(logged("Switch")) << "already windowed: nothing to do";

  char name[8];
  // The limit of 4 includes the closing zero, which leaves three letters in a buffer that could
  // hold more.
  window->getRendererName(name, 4);
  EXPECT_STREQ(name, "Sof");
  int maxW = 0, maxH = 0;
  EXPECT_TRUE(window->getMaxTextureSize(&maxW, &maxH));
  EXPECT_EQ(maxW, 32768);
  EXPECT_FALSE(window->saveBackBuffer("x.bmp", 0, 0, 0));
}

// --- The shared drawing cases --------------------------------------------------------------------

TEST(SoftwareDrawing, EveryCaseShowsItsPixels) {
  LoggedWindow made(SKARNEL_DLL_PATH, 1024, 768, true);
  ASSERT_EQ(made.result, K_WINDOW_OK) << logText;
  KGraphicSoftware frame;
  // Copies the frame at each read, so it shows the case drawn last. A failed copy gives -1 in each
  // place, which no real pixel can equal.
  auto read = [&](int x, int y) -> Rgba {
    if (!frame.copyBackBuffer(nullptr)) return {-1, -1, -1, -1};
    const SoftwareSprite* s = frame.spriteRecord();
    // Three bytes per pixel, row after row: at a width of 1024, (2, 1) starts at byte (1024 + 2) *
    // 3 = 3078.
    const uint8_t* p = s->colour + (size_t(y) * s->width + x) * 3;
    // The colour plane has no alpha, so the frame's pixels are reported as opaque.
    return {p[0], p[1], p[2], 255};
  };
  drawcases::expectAll(made.window.get(), drawcases::kSoftware, drawcases::all(), read, 3);
}

}  // namespace
