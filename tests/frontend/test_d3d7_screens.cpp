// The game on Direct3D 7 under Wine, the renderer chosen by the options file's "renderer:DIRECTX":
// the program runs from its start through the main menu, the options screen and the quick battle
// menu, and each screen is compared with the same screen drawn by OpenGL; the frames are saved
// in the build folder (d3d7-<screen>.png, opengl-<screen>.png) for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KFactory.h"
#include "d3d7_test_support.h"
#include "renderer_shots.h"
#include "renderers/direct3d7/KWindowD3D7.h"

namespace {

shots::Frame readD3D7Frame(shots::TourWindow<KWindowD3D7>*) {
  d3d7test::SurfacePixels back;
  if (!d3d7test::readBackBuffer(&back)) return shots::Frame{};
  return shots::frameFromXrgb(back.width, back.height, back.argb);
}

// The options file of the program folder names the renderer for the run and is put back after.
class OptionsFile {
 public:
  explicit OptionsFile(const char* renderer) {
    std::FILE* in = std::fopen(path().c_str(), "rb");
    if (in) {
      had = true;
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) kept.append(buffer, n);
      std::fclose(in);
    }
    std::FILE* out = std::fopen(path().c_str(), "wb");
    if (out) {
      std::fprintf(out, "renderer:%s\r", renderer);
      std::fclose(out);
    }
  }
  ~OptionsFile() {
    if (!had) {
      std::remove(path().c_str());
      return;
    }
    std::FILE* out = std::fopen(path().c_str(), "wb");
    if (!out) return;
    std::fwrite(kept.data(), 1, kept.size(), out);
    std::fclose(out);
  }

 private:
  static std::string path() { return std::string(GAME_FOLDER) + "/data/options.txt"; }
  bool had = false;
  std::string kept;
};

int chosenKind = -1;

TEST(D3D7Screens, TheMenusOnDirect3D7LookAsOnOpenGL) {
  std::vector<shots::Frame> openGL, d3d7;
  {
    OptionsFile options("OPENGL");
    openGL = shots::runGame([](int kind) -> KWindow* {
      chosenKind = kind;
      return shots::makeOpenGLTourWindow(shots::menuTour());
    });
    EXPECT_EQ(chosenKind, K_RENDERER_OPENGL);
  }
  {
    OptionsFile options("DIRECTX");
    d3d7 = shots::runGame([](int kind) -> KWindow* {
      chosenKind = kind;
      return shots::makeTourWindow<KWindowD3D7>(kind, readD3D7Frame, shots::menuTour());
    });
    EXPECT_EQ(chosenKind, K_RENDERER_D3D7) << "the options file's DIRECTX picks Direct3D 7";
  }
  shots::expectMenuTourLikeOpenGL(d3d7, openGL, "d3d7", "Direct3D 7");
}

}  // namespace
