/*
 * Creates one OpenGL window on first use and shares it between the functions that draw and read
 * back. Pictures are built from a colour function, encoded to PNG in memory and decoded again by
 * the picture's loader, so they pass through the codec as well as the renderer. Readback flushes
 * the queued quads, waits for GL and flips the rows, because GL counts them from the bottom and
 * callers from the top. The window pointer and its log text are plain globals without a lock.
 */
#include "gl_test_support.h"

#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KLog.h"
#include "KSystem.h"
#include "KWindow.h"
#include "opengl/KRendererStateGL.h"

namespace gltest {

namespace {

KWindow* theWindow = nullptr;
std::string windowLog;
void keepLine(void*, const char* line) { windowLog += line; }
// Prints the box to stderr and answers OK, so that a run with nobody at the screen does not wait.
int answerBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

}  // namespace

KWindow* window(int width, int height) {
  // Later calls get the existing window, so their width and height have no effect.
  if (theWindow) return theWindow;
  setMessageBoxHook(answerBox, nullptr);
  // The log of the window's creation is shown when it fails.
  std::FILE* sink = std::tmpfile();
  setLogOutput(sink, keepLine, nullptr);
  theWindow = createWindow(K_RENDERER_OPENGL, false);
  const int result = theWindow ? theWindow->createGameWindow(static_cast<short>(width), static_cast<short>(height), 32,
                                                             true, "Vorle GL test", 0, 0)
                               : K_WINDOW_NO_DEVICE;
  // The log lets go of the sink before the file is closed.
  setLogOutput(nullptr);
  if (sink) std::fclose(sink);
  if (result != K_WINDOW_OK) {
    std::fprintf(stderr, "the OpenGL window could not be made (result %d):\n%s", result, windowLog.c_str());
    std::exit(2);
  }
  return theWindow;
}

void clear(float r, float g, float b) {
  KWindow* w = window();
  w->setClearColor(r, g, b, 1);
  w->setWorldView(0, 0, 0, 1, true);
}

std::vector<uint8_t> makePng(int width, int height, const std::function<Rgba(int, int)>& colour, bool alpha) {
  std::vector<uint8_t> bgra(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = colour(x, y);
      uint8_t* p = bgra.data() + (size_t(height - 1 - y) * width + x) * 4;  // rows bottom-up
      p[0] = uint8_t(c.b);
      p[1] = uint8_t(c.g);
      p[2] = uint8_t(c.r);
      p[3] = uint8_t(c.a);
    }
  }
  std::vector<uint8_t> out;
  if (alpha) {
    KImage image;
    if (!image.createFromArray(bgra.data(), width, height, 32, width * 4, false)) return {};
    image.encode(K_IMAGE_PNG, &out);
  } else {
    // Copies blue, green and red and drops alpha; rows are packed at width * 3 without padding, as
    // the pitch below states.
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      for (int c = 0; c < 3; ++c) bgr[i * 3 + c] = bgra[i * 4 + c];
    }
    KImage image;
    if (!image.createFromArray(bgr.data(), width, height, 24, width * 3, false)) return {};
    image.encode(K_IMAGE_PNG, &out);
  }
  return out;
}

KGraphic* makePicture(int width, int height, const std::function<Rgba(int, int)>& colour, bool alpha, bool splice) {
  window();
  const std::vector<uint8_t> png = makePng(width, height, colour, alpha);
  // The unique_ptr deletes the picture when loading fails; on success release() hands it to the
  // caller, who then owns it.
  std::unique_ptr<KGraphic> picture(createGraphic());
  if (!picture || png.empty()) return nullptr;
  if (!picture->loadImageFromMemory("generated.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                    splice, 0, nullptr)) {
    return nullptr;
  }
  return picture.release();
}

Rgba quadrant(int x, int y) {
  using namespace colours;
  if (y < 16) return x < 16 ? kRed : kGreen;
  return x < 16 ? kBlue : kWhite;
}

// Each call flushes and waits for GL, so many pixels are cheaper to read through one area() call.
Rgba pixel(int x, int y) { return area(x, y, 1, 1)[0]; }

std::vector<Rgba> area(int x, int y, int w, int h) {
  const int height = window()->getHeight();
  std::vector<uint8_t> raw(size_t(w) * h * 4);
  // What the pictures queued is drawn before the frame is read.
  KRendererStateGL::instance().flushQuads();
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL wants the lower left corner: in a window 768 high, y = 10 and h = 5 start at GL row 753.
  glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  std::vector<Rgba> out(size_t(w) * h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const uint8_t* p = raw.data() + (size_t(h - 1 - row) * w + col) * 4;  // GL rows bottom-up
      out[size_t(row) * w + col] = {p[0], p[1], p[2], p[3]};
    }
  }
  return out;
}

bool similar(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(const Rgba& c) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
  return text;
}

std::string describeAt(int x, int y) { return describe(pixel(x, y)); }

}  // namespace gltest
