// The 1000-sprite scene of the renderer benchmarks: a 1024 x 768 frame of 1000 blended 64 x 64
// sprites, each tinted and turned, drawn by the engine one picture operation per sprite and
// queued in one draw batch, each figure printed with its ratio to a floor that the renderer's
// benchmark draws in the same run in the plainest form of its own API (no engine code), with its
// clear and present alone for scale. Three rounds, each drawing the four figures in turn in
// short blocks; the summary gives the medians of the rounds. Windows build only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "KFactory.h"
#include "gl_test_support.h"

class KWindow;

namespace spritebench {

constexpr int kWidth = 1024, kHeight = 768, kSide = 64, kSprites = 1000, kRounds = 3;

struct Sprite {
  float x, y, angle, spin, r, g, b, a;
};

/** The sprite picture's pixel (x, y) from the top: a disc with a soft rim. */
gltest::Rgba spritePixel(int x, int y);
/** The scene's sprites, the same in every run. */
std::vector<Sprite> makeSprites();
/** The corners of sprite s in frame n, top-left, bottom-left, bottom-right, top-right, y from
    the top of the frame. */
void spriteCorners(const Sprite& s, int n, float corners[4][2]);

/** The sprite picture's pixel (x, y) as a 32-bit texel, 0xAARRGGBB. */
uint32_t spriteTexel(int x, int y);
/** The tint of sprite s as a vertex colour, 0xAARRGGBB. */
uint32_t spriteTint(const Sprite& s);
/** Sprite s in frame n as two triangles for a list of pre-transformed vertices: each vertex x, y
    from the top of the frame (half a pixel to the upper left, where pixel centres lie), u, v. */
void spriteTriangles(const Sprite& s, int n, float vertices[6][4]);
/** Whether a back-buffer pixel is the cleared colour (the engine's 0.1 may round to 25 where a
    clear given in bytes has 26). */
bool cleared(int r, int g, int b);

/** A game window of the given renderer at the scene's size, for the Direct3D benchmarks: a
    message box the renderer raises is printed instead of waiting for a click. `window` is null
    when it could not be made (the reason printed). */
class ApiWindow {
 public:
  ApiWindow(RendererKind kind, const char* program, const char* caption);
  ~ApiWindow();
  ApiWindow(const ApiWindow&) = delete;
  ApiWindow& operator=(const ApiWindow&) = delete;
  KWindow* window = nullptr;
};

/** What a renderer's benchmark gives the shared run. */
struct Renderer {
  const char* program;     // the prefix of every printed line
  const char* floorName;   // the floor's description in the summary
  KWindow* window;
  std::function<void()> clear;          // clears the back buffer in the API's own way
  std::function<void(int)> floorScene;  // draws frame n of the floor, not presented
  std::function<void()> present;        // puts the back buffer on the screen
  std::function<size_t()> covered;      // pixels of the back buffer other than the cleared colour
  std::function<void()> finish;         // waits until everything drawn so far is done
  std::function<void()> afterBlock;     // after each timed block (the floor changed the device behind the engine)
};

/** Runs the figures for `frames` frames per round and prints them; 0, or 1 when the scene's picture
    or batch could not be made. */
int run(const Renderer& renderer, int frames);

}  // namespace spritebench
