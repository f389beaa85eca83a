// What the Direct3D 7 tests share: the program's one Direct3D 7 window (opened windowed through
// the factory), the log lines written meanwhile, and readback of surfaces by Lock: a picture's
// texture surfaces and the window's back buffer. Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <string>
#include <vector>

class KWindow;

namespace d3d7test {

/** The Direct3D 7 window of the test program, made on first use; the program ends when it fails. */
KWindow* window(int width = 1024, int height = 768);
/** Opens another Direct3D 7 window with the log captured; the caller deletes it. */
KWindow* openWindow(int width, int height, int* result);

/** Sends the log's lines to log() from now on (openWindow does it too). */
void captureLog();
/** Every log line written since the last clearLog (lines are kept whatever else the test logs). */
const std::string& log();
void clearLog();
bool logHas(const char* text);

/** A locked surface's pixels, rows from the top, as A8R8G8B8 (16-bit formats widened). */
struct SurfacePixels {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
};
/** False when the surface cannot be locked. */
bool readSurface(IDirectDrawSurface7* surface, SurfacePixels* out);
/** The window's back buffer. */
bool readBackBuffer(SurfacePixels* out);
/** Red, green, blue of an A8R8G8B8 value within `tolerance` of (r, g, b). */
bool rgbNear(uint32_t argb, int r, int g, int b, int tolerance = 2);
std::string hex(uint32_t value);

/** Clears the back buffer's game area to the colour with the default view. */
void clear(float r, float g, float b);

}  // namespace d3d7test
