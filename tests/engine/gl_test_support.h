// What the OpenGL tests, the demo and the benchmark share: one real window of the OpenGL
// renderer, pictures generated at run time (encoded as PNG and loaded through the picture's own
// loader), and pixel readback of the back buffer in game coordinates. Windows build only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KGraphic;
class KWindow;

namespace gltest {

struct Rgba {
  int r, g, b, a;
};

/** The colours of the generated test pictures; grey is the tests' cleared background (0.2). */
namespace colours {
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
constexpr Rgba kGrey{51, 51, 51, 255};
}  // namespace colours

/** The 32 x 32 test picture's colours: top-left red, top-right green, bottom-left blue, bottom-right white. */
Rgba quadrant(int x, int y);

/** The OpenGL window of the test program, made on first use (message boxes answered, not shown). */
KWindow* window(int width = 1024, int height = 768);
/** Clears the back buffer to the colour and sets the default view. */
void clear(float r, float g, float b);

/** A PNG (24-bit without alpha) of width x height whose pixel (x, y) from the top is colour(x, y). */
std::vector<uint8_t> makePng(int width, int height, const std::function<Rgba(int, int)>& colour, bool alpha);
/** A new picture loaded from such a PNG; null when the load failed. */
KGraphic* makePicture(int width, int height, const std::function<Rgba(int, int)>& colour, bool alpha = true,
                      bool splice = false);

/** The back buffer's pixel at game position (x, y), y from the top (alpha is the buffer's). */
Rgba pixel(int x, int y);
/** The whole w x h area at (x, y) of the back buffer, rows from the top. */
std::vector<Rgba> area(int x, int y, int w, int h);
/** True when red, green and blue of a and b differ by at most `tolerance` (alpha is not compared). */
bool similar(const Rgba& a, const Rgba& b, int tolerance = 2);
std::string describe(const Rgba& c);
/** describe(pixel(x, y)). */
std::string describeAt(int x, int y);

}  // namespace gltest
