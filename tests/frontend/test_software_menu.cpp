// The game on the software renderer under Wine: the program runs from its start to the main
// menu with its window drawn by skarnel.dll, and the menu, once it has slid in, is compared with
// the same frame drawn by OpenGL; both are saved in the build folder (software-menu.png,
// opengl-menu.png) for a look.
#include <gtest/gtest.h>

#include "KFactory.h"
#include "KGraphicSoftware.h"
#include "KWindowSoftware.h"
#include "renderer_shots.h"

namespace {

using shots::Frame;

// The splash pictures come first: the menu has slid in well before then.
const std::vector<shots::Stop> kMenuOnly = {{ScreenId::MainMenu, 7000}};

Frame readSoftwareFrame() {
  Frame f;
  KGraphicSoftware copy;
  if (!copy.copyBackBuffer(nullptr) || !copy.spriteRecord()) return f;
  const SoftwareSprite* s = copy.spriteRecord();
  f.width = s->width;
  f.height = s->height;
  f.rgb.assign(s->colour, s->colour + size_t(f.width) * f.height * 3);
  return f;
}

TEST(SoftwareMenu, TheMainMenuThroughSkarnelLooksAsThroughOpenGL) {
  const std::vector<Frame> openGL = shots::runGame([](int) -> KWindow* { return shots::makeOpenGLTourWindow(kMenuOnly); });
  const std::vector<Frame> software = shots::runGame([](int) -> KWindow* {
    createWindow(K_RENDERER_SOFTWARE, false);
    auto* window = new shots::TourWindow<KWindowSoftware>(
        [](shots::TourWindow<KWindowSoftware>*) { return readSoftwareFrame(); }, kMenuOnly);
    window->useLibrary(SKARNEL_DLL_PATH);
    return window;
  });
  ASSERT_EQ(openGL.size(), 1u);
  ASSERT_EQ(software.size(), 1u);
  shots::save(software[0], SHOT_DIR "/software-menu.png");
  shots::save(openGL[0], SHOT_DIR "/opengl-menu.png");
  shots::expectLikeOpenGL(software[0], openGL[0], "software", "main menu");
}

}  // namespace
