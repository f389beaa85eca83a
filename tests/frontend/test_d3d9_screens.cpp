// The game on Direct3D 9 under Wine: the program runs from its start through the main menu, the
// options screen and the quick battle menu with a Direct3D 9 window, and each screen is compared
// with the same screen drawn by OpenGL; the frames are saved in the build folder
// (d3d9-<screen>.png, opengl-<screen>.png) for a look.
#include <gtest/gtest.h>

#include <string>

#include "KFactory.h"
#include "d3d9_test_support.h"
#include "opengl/KWindowGL.h"
#include "renderer_shots.h"
#include "renderers/direct3d9/KWindowD3D9.h"

namespace {

using shots::Frame;

const std::vector<shots::Stop> kTour = {
    {ScreenId::MainMenu, 7000}, {ScreenId::Options, 2500}, {ScreenId::QuickBattle, 3000}};
const char* const kScreenNames[] = {"menu", "options", "quickbattle"};

Frame readD3D9Frame(shots::TourWindow<KWindowD3D9>* window) {
  Frame f;
  d3d9test::BackBuffer back;
  if (!d3d9test::readBackBuffer(window->getDevice(), &back)) return f;
  f.width = back.width;
  f.height = back.height;
  f.rgb.resize(size_t(f.width) * f.height * 3);
  for (size_t i = 0; i < back.pixels.size(); ++i) {
    f.rgb[i * 3] = uint8_t(back.pixels[i] >> 16);
    f.rgb[i * 3 + 1] = uint8_t(back.pixels[i] >> 8);
    f.rgb[i * 3 + 2] = uint8_t(back.pixels[i]);
  }
  return f;
}

TEST(D3D9Screens, TheMenusOnDirect3D9LookAsOnOpenGL) {
  // The options file names no Direct3D 9; the window is made for it whatever the file asks, and
  // the factories follow the window made last.
  const std::vector<Frame> openGL = shots::runGame([](int) -> KWindow* {
    createWindow(K_RENDERER_OPENGL, false);  // records the kind for the pictures; this one is not used
    return new shots::TourWindow<KWindowGL>(
        [](shots::TourWindow<KWindowGL>* w) { return shots::readOpenGLFrame(w->getWidth(), w->getHeight()); }, kTour);
  });
  const std::vector<Frame> d3d9 = shots::runGame([](int) -> KWindow* {
    delete createWindow(K_RENDERER_D3D9, false);
    return new shots::TourWindow<KWindowD3D9>(readD3D9Frame, kTour);
  });
  ASSERT_EQ(openGL.size(), kTour.size());
  ASSERT_EQ(d3d9.size(), kTour.size());
  for (size_t i = 0; i < kTour.size(); ++i) {
    shots::save(d3d9[i], (std::string(SHOT_DIR "/d3d9-") + kScreenNames[i] + ".png").c_str());
    shots::save(openGL[i], (std::string(SHOT_DIR "/opengl-") + kScreenNames[i] + ".png").c_str());
    shots::expectLikeOpenGL(d3d9[i], openGL[i], "Direct3D 9", kScreenNames[i]);
  }
}

}  // namespace
