// The game on the software renderer under Wine: the program runs from its start to the main
// menu with its window drawn by skarnel.dll, and the menu, once it has slid in, is compared with
// the same frame drawn by OpenGL; both are saved in the build folder (software-menu.png,
// opengl-menu.png) for a look.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "GameMain.h"
#include "GamePaths.h"
#include "KFactory.h"
#include "KGraphicSoftware.h"
#include "KImage.h"
#include "KSystem.h"
#include "KWindowSoftware.h"
#include "opengl/KWindowGL.h"

namespace {

constexpr uint32_t kShotAfterMs = 7000;

// One frame as a player sees it: red, green, blue, rows from the top.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Frame readSoftwareFrame() {
  Frame f;
  KGraphicSoftware copy;
  if (!copy.copyBackBuffer(nullptr) || !copy.librarySprite()) return f;
  const SoftwareSprite* s = copy.librarySprite();
  f.width = s->width;
  f.height = s->height;
  f.rgb.assign(s->colour, s->colour + size_t(f.width) * f.height * 3);
  return f;
}

Frame readOpenGLFrame(int width, int height) {
  Frame f;
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  f.width = width;
  f.height = height;
  f.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = raw.data() + (size_t(height - 1 - y) * width + x) * 4;  // GL rows bottom-up
      std::copy(p, p + 3, f.rgb.data() + (size_t(y) * width + x) * 3);
    }
  }
  return f;
}

Frame shot;

// A renderer's window that, once the menu has had time to slide in, keeps a copy of the frame
// and ends the program.
template <typename Base>
class ShotWindow : public Base {
 public:
  explicit ShotWindow(Frame (*read)(ShotWindow*)) : Base(false), read(read) {}
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override {
    if (start == 0) start = getMilliseconds();
    if (!taken && getMilliseconds() - start > kShotAfterMs) {
      shot = read(this);
      taken = true;
      this->terminate();
    }
    Base::flipBackBuffer(waitWhileInactive, resetView);
  }

 private:
  Frame (*read)(ShotWindow*);
  bool taken = false;
  uint32_t start = 0;
};

int answerBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

// Runs the whole program with the window `make` gives and answers its last menu frame.
Frame runToMenu(KWindow* (*make)(int)) {
  shot = Frame{};
  setMessageBoxHook(answerBox, nullptr);
  SetGameFileRoot(GAME_FOLDER);
  SetGameWindowMaker(make);
  EXPECT_EQ(RunGame(), 0);
  SetGameWindowMaker(nullptr);
  SetGameFileRoot(nullptr);
  setMessageBoxHook(nullptr, nullptr);
  return shot;
}

void save(const Frame& f, const char* fileName) {
  std::vector<uint8_t> bgr(f.rgb.size());
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    bgr[i] = f.rgb[i + 2];
    bgr[i + 1] = f.rgb[i + 1];
    bgr[i + 2] = f.rgb[i];
  }
  KImage image;
  ASSERT_TRUE(image.createFromArray(bgr.data(), f.width, f.height, 24, f.width * 3, true));
  EXPECT_TRUE(image.save(fileName, K_IMAGE_PNG));
}

TEST(SoftwareMenu, TheMainMenuThroughSkarnelLooksAsThroughOpenGL) {
  const Frame openGL = runToMenu([](int) -> KWindow* {
    createWindow(K_RENDERER_OPENGL, false);  // records the kind for the pictures; this one is not used
    return new ShotWindow<KWindowGL>([](ShotWindow<KWindowGL>* w) { return readOpenGLFrame(w->getWidth(), w->getHeight()); });
  });
  const Frame software = runToMenu([](int) -> KWindow* {
    createWindow(K_RENDERER_SOFTWARE, false);
    auto* window = new ShotWindow<KWindowSoftware>([](ShotWindow<KWindowSoftware>*) { return readSoftwareFrame(); });
    window->useLibrary(SKARNEL_DLL_PATH);
    return window;
  });
  ASSERT_EQ(software.width, 1024);
  ASSERT_EQ(software.height, 768);
  ASSERT_EQ(openGL.width, 1024);
  ASSERT_EQ(openGL.height, 768);
  save(software, SHOT_DIR "/software-menu.png");
  save(openGL, SHOT_DIR "/opengl-menu.png");

  // The menu's picture with its title and buttons, not a cleared frame.
  std::set<uint32_t> colours;
  size_t differing = 0;
  for (size_t i = 0; i + 2 < software.rgb.size(); i += 3) {
    colours.insert(uint32_t(software.rgb[i]) << 16 | uint32_t(software.rgb[i + 1]) << 8 | software.rgb[i + 2]);
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(software.rgb[i + c]) - int(openGL.rgb[i + c])) > 8) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_GT(colours.size(), 1000u);
  // Edges of turned or scaled pieces may fall a pixel apart; the picture as a whole is the same.
  EXPECT_LT(differing, software.rgb.size() / 3 / 100) << differing << " pixels differ";
}

}  // namespace
