/*
 * Runs the whole program with a window that photographs its screens, then compares the pictures of
 * two renderers. runGame installs the window maker, the game folder and a message box answer, and
 * the tour's window pushes its frames into the list behind taken(), which runGame returns. Frames
 * of either origin are brought to the same form, RGB bytes from the top row, so that
 * differingPixels can compare them byte by byte. expectMenuTourLikeOpenGL ties saving and
 * comparing together for each stop.
 */
#include "renderer_shots.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "GameMain.h"
#include "GamePaths.h"
#include "KFactory.h"
#include "KImage.h"
#include "opengl/KRendererStateGL.h"
#include "opengl/KWindowGL.h"

namespace shots {

namespace {

// Answers at once with OK, so a message box cannot halt an unattended run; its text goes to stderr
// instead.
int answerBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

// In the order of menuTour(), since both are indexed by the same stop number; a stop added there
// needs a name here.
const char* const kMenuTourNames[] = {"menu", "options", "quickbattle"};

}  // namespace

const std::vector<Stop>& menuTour() {
  static const std::vector<Stop> tour = {
      {ScreenId::MainMenu, 7000}, {ScreenId::Options, 2500}, {ScreenId::QuickBattle, 3000}};
  return tour;
}

std::vector<Frame>& taken() {
  static std::vector<Frame> frames;
  return frames;
}

Frame readOpenGLFrame(int width, int height) {
  Frame f;
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  // What the pictures queued is drawn before the frame is read.
  KRendererStateGL::instance().flushQuads();
  glFinish();
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, as the index arithmetic below expects.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  f.width = width;
  f.height = height;
  f.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With a height of 768, row 0 of the frame comes from raw row 767.
      const uint8_t* p = raw.data() + (size_t(height - 1 - y) * width + x) * 4;  // GL rows bottom-up
      std::copy(p, p + 3, f.rgb.data() + (size_t(y) * width + x) * 3);
    }
  }
  return f;
}

Frame frameFromXrgb(int width, int height, const std::vector<uint32_t>& pixels) {
  Frame f;
  f.width = width;
  f.height = height;
  f.rgb.resize(size_t(width) * height * 3);
  // Stops at the shorter of the two; pixels that were not supplied stay black from the resize.
  for (size_t i = 0; i < pixels.size() && i < size_t(width) * height; ++i) {
    f.rgb[i * 3] = uint8_t(pixels[i] >> 16);
    f.rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
    f.rgb[i * 3 + 2] = uint8_t(pixels[i]);
  }
  return f;
}

KWindow* makeOpenGLTourWindow(const std::vector<Stop>& tour) {
  return makeTourWindow<KWindowGL>(
      K_RENDERER_OPENGL, [](TourWindow<KWindowGL>* w) { return readOpenGLFrame(w->getWidth(), w->getHeight()); },
      tour);
}

std::vector<Frame> openGLMenuTour() {
  return runGame([](int) -> KWindow* { return makeOpenGLTourWindow(menuTour()); });
}

std::vector<Frame> runGame(KWindow* (*make)(int)) {
  // The list is static and outlives a run, so frames of an earlier run are dropped first.
  taken().clear();
  setMessageBoxHook(answerBox, nullptr);
  SetGameFileRoot(GAME_FOLDER);
  SetGameWindowMaker(make);
  EXPECT_EQ(RunGame(), 0);
  SetGameWindowMaker(nullptr);
  SetGameFileRoot(nullptr);
  setMessageBoxHook(nullptr, nullptr);
  return taken();
}

void save(const Frame& f, const char* fileName) {
  // The image is built from blue, green, red triples, so the first and third byte of each pixel
  // change places.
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

size_t differingPixels(const Frame& a, const Frame& b, int tolerance) {
  // Frames of different size count as differing in each pixel of the larger one.
  if (a.rgb.size() != b.rgb.size()) return std::max(a.rgb.size(), b.rgb.size()) / 3;
  size_t differing = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance) {
        ++differing;
        // One channel is enough, so a pixel is counted once even if all three differ.
        break;
      }
    }
  }
  return differing;
}

size_t colourCount(const Frame& f) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < f.rgb.size(); i += 3) {
    colours.insert(uint32_t(f.rgb[i]) << 16 | uint32_t(f.rgb[i + 1]) << 8 | f.rgb[i + 2]);
  }
  return colours.size();
}

void expectLikeOpenGL(const Frame& seen, const Frame& openGL, const char* rendererName, const char* screenName) {
  ASSERT_EQ(seen.width, 1024) << rendererName << ", " << screenName;
  ASSERT_EQ(seen.height, 768) << rendererName << ", " << screenName;
  ASSERT_EQ(openGL.width, 1024) << screenName;
  ASSERT_EQ(openGL.height, 768) << screenName;
  EXPECT_GT(colourCount(seen), 1000u) << rendererName << ", " << screenName;
  const size_t differing = differingPixels(seen, openGL, 8);
  // At 1024 x 768 there are 786432 pixels, so the limit is 7864 and at most 7863 may differ.
  EXPECT_LT(differing, seen.rgb.size() / 3 / 100)
      << rendererName << ", " << screenName << ": " << differing << " pixels differ from OpenGL's";
}

void expectMenuTourLikeOpenGL(const std::vector<Frame>& seen, const std::vector<Frame>& openGL,
                              const char* filePrefix, const char* rendererName) {
  const size_t stops = menuTour().size();
  ASSERT_EQ(openGL.size(), stops);
  ASSERT_EQ(seen.size(), stops) << rendererName;
  for (size_t i = 0; i < stops; ++i) {
    // Saved before the comparison, so the pictures are there to look at when it fails. A fatal
    // failure inside expectLikeOpenGL leaves only that function, and the loop goes on to the next
    // stop.
    save(seen[i], (std::string(SHOT_DIR "/") + filePrefix + "-" + kMenuTourNames[i] + ".png").c_str());
    save(openGL[i], (std::string(SHOT_DIR "/opengl-") + kMenuTourNames[i] + ".png").c_str());
    expectLikeOpenGL(seen[i], openGL[i], rendererName, kMenuTourNames[i]);
  }
}

}  // namespace shots
