/*
 * Keeps one shared Direct3D 7 window for a test program, gathers the engine's log lines in one
 * string and copies surfaces into plain 32-bit pixel arrays for comparison. window() opens through
 * openWindow(), which sets the message box hook and the log capture before the window is made, so
 * the lines of a failed opening can be printed. The window and the log are state shared by every
 * caller, so a test that looks for its own lines clears the log first.
 */
#include "d3d7_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KFactory.h"
#include "KLog.h"
#include "KSystem.h"
#include "KWindow.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"

namespace d3d7test {

namespace {

KWindow* theWindow = nullptr;
std::string lines;
void keepLine(void*, const char* line) { lines += line; }
int answerBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

}  // namespace

const std::string& log() { return lines; }
void clearLog() { lines.clear(); }
bool logHas(const char* text) { return lines.find(text) != std::string::npos; }

// The file is made once, on the first call, and later calls reuse it.
void captureLog() {
  // The log writes only while it has a file; its lines reach the callback as well.
  static std::FILE* sink = std::tmpfile();
  setLogOutput(sink, keepLine, nullptr);
}

// May return a window together with a failed *result, so the caller tests the result and still has
// a window to delete.
KWindow* openWindow(int width, int height, int* result) {
  setMessageBoxHook(answerBox, nullptr);
  captureLog();
  KWindow* made = createWindow(K_RENDERER_D3D7, false);
  *result = made ? made->createGameWindow(static_cast<short>(width), static_cast<short>(height), 32, true,
                                          "Vorle D3D7 test", 0, 0)
                 : K_WINDOW_NO_DEVICE;
  return made;
}

// The size counts in the call that opens the window; later calls return the existing one whatever
// they ask for.
KWindow* window(int width, int height) {
  if (theWindow) return theWindow;
  int result = K_WINDOW_NO_DEVICE;
  theWindow = openWindow(width, height, &result);
  if (result != K_WINDOW_OK) {
    std::fprintf(stderr, "the Direct3D 7 window could not be made (result %d):\n%s", result, lines.c_str());
    std::exit(2);
  }
  SetForegroundWindow(theWindow->getWindowHandle());
  SetFocus(theWindow->getWindowHandle());
  return theWindow;
}

bool readSurface(IDirectDrawSurface7* surface, SurfacePixels* out) {
  if (!surface) return false;
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  if (FAILED(surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
  out->width = static_cast<int>(description.dwWidth);
  out->height = static_cast<int>(description.dwHeight);
  out->argb.assign(size_t(out->width) * out->height, 0);
  const DDPIXELFORMAT& format = description.ddpfPixelFormat;
  for (int y = 0; y < out->height; ++y) {
    // Rows are lPitch bytes apart, which can be more than their pixels fill.
    const uint8_t* row = static_cast<const uint8_t*>(description.lpSurface) + size_t(y) * description.lPitch;
    for (int x = 0; x < out->width; ++x) {
      uint32_t v = 0;
      if (format.dwRGBBitCount == 32) {
        std::memcpy(&v, row + x * 4, 4);
        // Without an alpha channel the top byte has no meaning, so the pixel is made opaque.
        if (!(format.dwFlags & DDPF_ALPHAPIXELS)) v |= 0xFF000000u;
      } else {
        uint16_t h;
        std::memcpy(&h, row + x * 2, 2);
        // Each channel widened from its mask to 8 bits by its top bits.
        auto widen = [h](uint32_t mask) -> uint32_t {
          // A format without alpha has an empty mask and reads as opaque; the search for the
          // mask's lowest set bit would never end on it.
          if (!mask) return 255;
          int shift = 0, bits = 0;
          while (!((mask >> shift) & 1)) ++shift;
          while ((mask >> (shift + bits)) & 1) ++bits;
          // The low bits stay zero: for the mask 0xF800 shift is 11 and bits is 5, so a full 31
          // becomes 248, not 255.
          return ((h & mask) >> shift) << (8 - bits);
        };
        v = widen(format.dwRGBAlphaBitMask) << 24 | widen(format.dwRBitMask) << 16 | widen(format.dwGBitMask) << 8 |
            widen(format.dwBBitMask);
      }
      out->argb[size_t(y) * out->width + x] = v;
    }
  }
  surface->Unlock(nullptr);
  return true;
}

bool readBackBuffer(SurfacePixels* out) { return readSurface(KRendererStateD3D7::instance().backBuffer, out); }

bool rgbNear(uint32_t argb, int r, int g, int b, int tolerance) {
  const int ar = (argb >> 16) & 0xFF, ag = (argb >> 8) & 0xFF, ab = argb & 0xFF;
  return std::abs(ar - r) <= tolerance && std::abs(ag - g) <= tolerance && std::abs(ab - b) <= tolerance;
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(value));
  return text;
}

void clear(float r, float g, float b) {
  KWindow* w = window();
  w->setClearColor(r, g, b, 1.0f);
  w->setWorldView(0, 0, 0, 1.0f, true);
}

}  // namespace d3d7test
