// The software renderer under Wine: the window's failures (no library, a library without the
// entry points, a refused fullscreen mode), what is safe to call once the library is gone, and
// a table of drawing cases read back from the frame, each compared with its expected pixels and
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
#include "gl_test_support.h"

using gltest::Rgba;
using namespace gltest::colours;

namespace {

std::string logText;
void keepLine(void*, const char* line) { logText += line; }

// Creates a software window with the log captured; the library may be replaced.
struct LoggedWindow {
  std::unique_ptr<KWindowSoftware> window;
  int result = -1;
  LoggedWindow(const char* library, short w, short h, bool windowed) {
    logText.clear();
    setLogOutput(std::tmpfile(), keepLine, nullptr);
    KWindow* made = createWindow(K_RENDERER_SOFTWARE, false);
    window.reset(dynamic_cast<KWindowSoftware*>(made));
    if (!window) {
      delete made;
      ADD_FAILURE() << "kind 2 gives no software window";
      return;
    }
    if (library) window->useLibrary(library);
    result = window->createGameWindow(w, h, 32, windowed, "Vorle software test", 0, 0);
  }
  ~LoggedWindow() {
    window.reset();
    setLogOutput(nullptr);
  }
};

bool logged(const char* text) { return logText.find(text) != std::string::npos; }

std::vector<uint8_t> whitePixels(int w, int h) { return std::vector<uint8_t>(size_t(w) * h * 4, 255); }

// What must hold whenever the library could not be used: nothing calls through the table.
void useEverythingWithoutLibrary(KWindow* window) {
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
  EXPECT_TRUE(logged("Software: missing function in skarnel.dll; FAILED")) << logText;
  EXPECT_TRUE(logged("Software: cleaned up")) << logText;
  useEverythingWithoutLibrary(made.window.get());
}

TEST(SoftwareWindow, PicturesOutlivingTheWindowAreReleasedWithoutTheLibrary) {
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
  EXPECT_FALSE(softwareState().ready());
  picture->renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  picture.reset();  // would call the freed library's gfxDisposeSprite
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
  EXPECT_NE(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CAPTION, 0);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 333);
  EXPECT_EQ(client.bottom, 222);

  window->setFullScreen(true);
  EXPECT_TRUE(logged("Software: Switch to fullscreen mode")) << logText;
  EXPECT_TRUE(window->isWindowed()) << "the refused switch keeps the window windowed";
  EXPECT_NE(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CAPTION, 0);
  logText.clear();
  window->setFullScreen(false);
  EXPECT_FALSE(logged("Switch")) << "already windowed: nothing to do";

  char name[8];
  window->getRendererName(name, 4);
  EXPECT_STREQ(name, "Sof");
  int maxW = 0, maxH = 0;
  EXPECT_TRUE(window->getMaxTextureSize(&maxW, &maxH));
  EXPECT_EQ(maxW, 32768);
  EXPECT_FALSE(window->saveBackBuffer("x.bmp", 0, 0, 0));
}

// --- The shared drawing cases --------------------------------------------------------------------

struct Probe {
  int x, y;
  Rgba expected;
};

struct DrawCase {
  const char* name;
  std::function<void(KWindow*)> draw;
  std::vector<Probe> probes;
};

std::unique_ptr<KGraphic> picture(int w, int h, const std::function<Rgba(int, int)>& colour) {
  const std::vector<uint8_t> png = gltest::makePng(w, h, colour, true);
  std::unique_ptr<KGraphic> p(createGraphic());
  EXPECT_TRUE(p->loadImageFromMemory("case.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                     false, 0, nullptr));
  return p;
}
std::unique_ptr<KGraphic> quadrants() { return picture(32, 32, gltest::quadrant); }
std::unique_ptr<KGraphic> white() { return picture(16, 16, [](int, int) { return kWhite; }); }

// 0.2 grey, as the OpenGL tests clear; half of it is 25 or 26.
const Rgba kHalfBlueOnGrey{25, 25, 153, 255};
const Rgba kHalfWhiteAddedToGrey{178, 178, 178, 255};

std::vector<DrawCase> drawCases() {
  return {
      {"blended picture in place",
       [](KWindow*) { quadrants()->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false); },
       {{108, 108, kRed}, {124, 108, kGreen}, {108, 124, kBlue}, {124, 124, kWhite}, {140, 108, kGrey}}},
      {"mirrored left to right",
       [](KWindow*) { quadrants()->renderSubAreaBlendedF(0, 0, 32, 32, 200, 100, true, false); },
       {{208, 108, kGreen}, {224, 108, kRed}, {208, 124, kWhite}, {224, 124, kBlue}}},
      {"opaque sub-area",
       [](KWindow*) { quadrants()->renderSubArea(16, 16, 32, 32, 260, 100, false, false); },
       {{268, 108, kWhite}, {280, 108, kGrey}}},
      {"turned a quarter counter-clockwise",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 500, 100, 90, 1, 1, false, false, 0, 0); },
       {{508, 108, kGreen}, {524, 108, kWhite}, {508, 124, kRed}, {524, 124, kBlue}}},
      {"zoomed twice about the centre",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 600, 100, 0, 2, 1, false, false, 0, 0); },
       {{592, 92, kRed}, {640, 92, kGreen}, {592, 140, kBlue}, {640, 140, kWhite}, {578, 116, kGrey}}},
      {"tinted red",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(1, 0, 0, 1);
         p->renderSubAreaBlended(0, 0, 16, 16, 700, 100, false, false);
       },
       {{708, 108, kRed}}},
      {"half alpha",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(0, 0, 1, 0.5f);
         p->renderSubAreaBlended(0, 0, 16, 16, 740, 100, false, false);
       },
       {{748, 108, kHalfBlueOnGrey}}},
      {"additive",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setBlendMode(K_BLEND_ADDITIVE);
         p->renderSubAreaBlendedTransformed(0, 0, 16, 16, 780, 100, 0, 1, 0.5f, false, false, 0, 0);
       },
       {{788, 108, kHalfWhiteAddedToGrey}}},
      {"colour rectangles",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->renderColorRect(100, 300, 140, 340, 1, 0, 0, 1);
         p->renderColorRect(160, 300, 200, 340, 0, 0, 1, 0.5f);
       },
       {{120, 320, kRed}, {180, 320, kHalfBlueOnGrey}, {150, 320, kGrey}}},
      {"colour quad",
       [](KWindow*) { white()->renderColorQuad(300, 300, 360, 300, 360, 360, 300, 360, 0, 1, 0, 1); },
       {{330, 330, kGreen}, {370, 330, kGrey}}},
      {"stretched twice",
       [](KWindow*) { quadrants()->renderStretched(0, 0, 32, 32, 100, 500, 164, 564, 1, 0, false, false, 0, 0); },
       {{116, 516, kRed}, {148, 516, kGreen}, {116, 548, kBlue}, {148, 548, kWhite}}},
      {"render target drawn back",
       [](KWindow*) {
         std::unique_ptr<KGraphic> target(createGraphic());
         ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
         target->requestTargetClear();
         target->setRenderingTarget();
         target->renderColorRect(0, 0, 32, 32, 1, 0, 0, 1);
         target->stopRenderingTarget();
         target->renderSubAreaBlended(0, 0, 64, 64, 300, 500, false, false);
       },
       {{316, 516, kRed}, {348, 548, kGrey}}},
      {"moved view",
       [](KWindow* window) {
         std::unique_ptr<KGraphic> p = quadrants();
         // x to the right, y upward on the screen.
         window->setWorldView(50, 20, 0, 1, false);
         p->renderSubAreaBlended(0, 0, 32, 32, 500, 500, false, false);
         window->setDefaultView();
       },
       {{558, 488, kRed}, {508, 508, kGrey}}},
      {"draw batch",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         std::unique_ptr<KDrawBatch> batch(createDrawBatch());
         ASSERT_TRUE(batch->reserveSprites(4));
         batch->beginBatch(p.get());
         batch->renderSubAreaBlended(0, 0, 16, 16, 700, 500, false, false);
         batch->renderSubAreaScaled(16, 16, 32, 32, 740, 500, 1, 1, 0, 0);
         batch->endBatch();
         batch->renderSubAreaBlended(0, 0, 16, 16, 780, 500, false, false);  // after endBatch: nothing
       },
       {{708, 508, kRed}, {748, 508, kWhite}, {788, 508, kGrey}}},
  };
}

// Draws one case on a grey frame; `read` reads the frame at a point.
std::vector<Rgba> runCase(KWindow* window, const DrawCase& c, const std::function<Rgba(int, int)>& read) {
  window->setDefaultView();
  white()->renderColorRect(0, 0, 1024, 768, 0.2f, 0.2f, 0.2f, 1);
  c.draw(window);
  std::vector<Rgba> seen;
  for (const Probe& p : c.probes) seen.push_back(read(p.x, p.y));
  window->flipBackBuffer(false, true);
  return seen;
}

TEST(SoftwareDrawing, EveryCaseShowsItsPixelsAndMatchesOpenGL) {
  const std::vector<DrawCase> cases = drawCases();
  std::vector<std::vector<Rgba>> openGL;
  KWindow* glWindow = gltest::window();
  for (const DrawCase& c : cases) openGL.push_back(runCase(glWindow, c, gltest::pixel));

  LoggedWindow made(SKARNEL_DLL_PATH, 1024, 768, true);
  ASSERT_EQ(made.result, K_WINDOW_OK) << logText;
  KGraphicSoftware frame;
  auto read = [&](int x, int y) -> Rgba {
    if (!frame.copyBackBuffer(nullptr)) return {-1, -1, -1, -1};
    const SoftwareSprite* s = frame.librarySprite();
    const uint8_t* p = s->colour + (size_t(y) * s->width + x) * 3;
    return {p[0], p[1], p[2], 255};
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<Rgba> seen = runCase(made.window.get(), cases[i], read);
    for (size_t k = 0; k < seen.size(); ++k) {
      const Probe& p = cases[i].probes[k];
      EXPECT_TRUE(gltest::similar(seen[k], p.expected, 3))
          << cases[i].name << " at " << p.x << "," << p.y << ": " << gltest::describe(seen[k]) << ", expected "
          << gltest::describe(p.expected);
      EXPECT_TRUE(gltest::similar(seen[k], openGL[i][k], 3))
          << cases[i].name << " at " << p.x << "," << p.y << ": software " << gltest::describe(seen[k])
          << ", OpenGL " << gltest::describe(openGL[i][k]);
    }
  }
}

}  // namespace
