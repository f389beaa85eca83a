// The 1000-sprite scene of the renderer benchmarks: a 1024 x 768 frame of 1000 blended 64 x 64
// sprites, each tinted and turned, drawn by the engine one picture operation per sprite and
// queued in one draw batch, each figure printed with its ratio to a floor that the renderer's
// benchmark draws in the same run in the plainest form of its own API (no engine code), with its
// clear and present alone for scale. Three rounds, each drawing the four figures in turn in
// short blocks; the summary gives the medians of the rounds. Windows build only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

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
