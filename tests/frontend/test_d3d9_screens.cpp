// The game on Direct3D 9 under Wine: the program runs from its start through the main menu, the
// options screen and the quick battle menu with a Direct3D 9 window, and each screen is compared
// with the same screen drawn by OpenGL; the frames are saved in the build folder
// (d3d9-<screen>.png, opengl-<screen>.png) for a look.
#include <gtest/gtest.h>

#include <string>

#include "KFactory.h"
#include "d3d9_test_support.h"
#include "renderer_shots.h"
#include "renderers/direct3d9/KWindowD3D9.h"

namespace {

shots::Frame readD3D9Frame(shots::TourWindow<KWindowD3D9>* window) {
  d3d9test::BackBuffer back;
  if (!d3d9test::readBackBuffer(window->getDevice(), &back)) return shots::Frame{};
  return shots::frameFromXrgb(back.width, back.height, back.pixels);
}

TEST(D3D9Screens, TheMenusOnDirect3D9LookAsOnOpenGL) {
  // The options file names no Direct3D 9; the window is made for it whatever the file asks, and
  // the factories follow the window made last.
  const std::vector<shots::Frame> openGL = shots::openGLMenuTour();
  const std::vector<shots::Frame> d3d9 = shots::runGame([](int) -> KWindow* {
    return shots::makeTourWindow<KWindowD3D9>(K_RENDERER_D3D9, readD3D9Frame, shots::menuTour());
  });
  shots::expectMenuTourLikeOpenGL(d3d9, openGL, "d3d9", "Direct3D 9");
}

}  // namespace
