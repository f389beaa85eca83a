/*
 * Measures how long the engine takes to draw a fixed scene of turning sprites, one call per sprite
 * and through a draw batch, against a floor and a bare clear and present that the caller hands in
 * as functions. The helpers turn a sprite and a frame number into corners, texels, tints and
 * triangles, so a floor can draw the same scene from the same numbers. run() needs a finished
 * window; it makes picture, sprites and batch, warms up, compares the pixels covered in frame 0,
 * then times the four figures in interleaved blocks.
 */
#include "sprite_scene.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KSystem.h"
#include "KWindow.h"

namespace spritebench {

namespace {

// Sorts its own copy, so the caller's values stay in the order of the rounds. The list must not be
// empty; three values give v[1], and an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int printBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

}  // namespace

// Compares squared distances from (32, 32), so no root is needed: (32, 2) has d2 = 900 and falls
// in the rim with alpha 128. Across the 64 x 64 picture the channels stay within a byte; the
// smallest blue is 255 - 63 * 3 = 66.
gltest::Rgba spritePixel(int x, int y) {
  const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
  const int alpha = d2 < 30 * 30 ? 255 : d2 < 32 * 32 ? 128 : 0;
  return gltest::Rgba{200 + x / 2, 120 + y, 255 - x * 3, alpha};
}

std::vector<Sprite> makeSprites() {
  std::vector<Sprite> sprites(kSprites);
  std::srand(12345);
  auto unit = []() { return static_cast<float>(std::rand()) / RAND_MAX; };
  for (Sprite& s : sprites) {
    // A braced list is evaluated left to right, so each field takes its number in a fixed order
    // from the fixed seed. Positions stop at 1024 - 64 and 768 - 64, which keeps an unturned
    // sprite inside the frame; spin is -3 to 3 degrees per frame.
    s = Sprite{unit() * 960, unit() * 704, unit() * 360, unit() * 6 - 3, 0.5f + unit() / 2, 0.5f + unit() / 2,
               0.5f + unit() / 2, 0.6f + unit() * 0.4f};
  }
  return sprites;
}

void spriteCorners(const Sprite& s, int n, float corners[4][2]) {
  // Turned counter-clockwise on the screen, as the engine turns, in the upward-y frame.
  const float radians = (s.angle + s.spin * n) * 0.017453292f, c = std::cos(radians), sn = std::sin(radians);
  // The centre, with y counted from the bottom. A sprite at (100, 50) has it at (132, 686), and
  // unturned its top-left corner comes back at y = 768 - (686 + 32) = 50.
  const float mx = s.x + kSide / 2, my = kHeight - (s.y + kSide / 2);
  const float offsets[4][2] = {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}};
  for (int k = 0; k < 4; ++k) {
    corners[k][0] = mx + offsets[k][0] * c - offsets[k][1] * sn;
    corners[k][1] = kHeight - (my + offsets[k][0] * sn + offsets[k][1] * c);
  }
}

uint32_t spriteTexel(int x, int y) {
  const gltest::Rgba c = spritePixel(x, y);
  return uint32_t(c.a) << 24 | uint32_t(std::clamp(c.r, 0, 255)) << 16 | uint32_t(std::clamp(c.g, 0, 255)) << 8 |
         uint32_t(std::clamp(c.b, 0, 255));
}

uint32_t spriteTint(const Sprite& s) {
  return uint32_t(s.a * 255) << 24 | uint32_t(s.r * 255) << 16 | uint32_t(s.g * 255) << 8 | uint32_t(s.b * 255);
}

void spriteTriangles(const Sprite& s, int n, float vertices[6][4]) {
  // Both triangles share the diagonal from corner 0 to corner 2. One index picks position and
  // texture coordinate alike, so uv must keep the corner order of spriteCorners().
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  static const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  float corners[4][2];
  spriteCorners(s, n, corners);
  for (int k = 0; k < 6; ++k) {
    const int c = order[k];
    vertices[k][0] = corners[c][0] - 0.5f;
    vertices[k][1] = corners[c][1] - 0.5f;
    vertices[k][2] = uv[c][0];
    vertices[k][3] = uv[c][1];
  }
}

bool cleared(int r, int g, int b) { return std::abs(r - 26) <= 1 && std::abs(g - 26) <= 1 && std::abs(b - 51) <= 1; }

ApiWindow::ApiWindow(RendererKind kind, const char* program, const char* caption) {
  // Set before the window is made, so that a box raised by a failed start is already caught.
  setMessageBoxHook(printBox, nullptr);
  window = createWindow(kind, false);
  if (!window || window->createGameWindow(kWidth, kHeight, 32, true, caption, 0, 0) != K_WINDOW_OK) {
    std::fprintf(stderr, "%s: the window could not be made\n", program);
    delete window;
    // The destructor deletes this pointer again, which does nothing only when it is null.
    window = nullptr;
  }
}

ApiWindow::~ApiWindow() {
  delete window;
  setMessageBoxHook(nullptr, nullptr);
}

int run(const Renderer& r, int frames) {
  KWindow* window = r.window;
  window->setMaxFrameRate(-1);
  // A picture of the window's renderer (gltest::makePicture would make an OpenGL window first).
  const std::vector<uint8_t> png = gltest::makePng(kSide, kSide, spritePixel, true);
  std::unique_ptr<KGraphic> picture(createGraphic());
  if (!picture || !picture->loadImageFromMemory("sprite.png", png.data(), static_cast<unsigned long>(png.size()),
                                                true, true, false, 0, nullptr)) {
    std::fprintf(stderr, "%s: the sprite picture could not be made\n", r.program);
    return 1;
  }
  const std::vector<Sprite> sprites = makeSprites();
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  if (!batch || !batch->reserveSprites(kSprites)) {
    std::fprintf(stderr, "%s: the draw batch could not be made\n", r.program);
    return 1;
  }
  auto engineFrame = [&](const auto& draw) {
    return [&, draw](int n) {
      window->setClearColor(0.1f, 0.1f, 0.2f, 1);
      window->setWorldView(0, 0, 0, 1, true);
      draw(n);
      window->flipBackBuffer(false, true);
    };
  };
  auto directScene = [&](int n) {
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);
      picture->renderSubAreaBlendedTransformedF(0, 0, kSide, kSide, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false,
                                                false, 0, 0);
    }
  };
  auto batchScene = [&](int n) {
    batch->beginBatch(picture.get());
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);  // the batch reads the tint as each sprite is queued
      batch->renderSubAreaBlendedTransformed(0, 0, kSide, kSide, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false,
                                             false, 0, 0);
    }
    batch->endBatch();
  };
  auto direct = engineFrame(directScene);
  auto batched = engineFrame(batchScene);
  auto floorFrame = [&](int n) {
    r.clear();
    r.floorScene(n);
    r.present();
  };
  auto clearSwap = [&](int) {
    r.clear();
    r.present();
  };

  // Seconds for `count` frames of `frame`, from the first to the last pixel drawn.
  auto timed = [&](const auto& frame, int first, int count) {
    // Work left over from earlier draws is finished before the clock starts, and the second wait
    // charges this block for all that it queued. afterBlock() runs once the end time is taken, so
    // its cost is left out.
    r.finish();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = first; i < first + count; ++i) frame(i);
    r.finish();
    QueryPerformanceCounter(&end);
    r.afterBlock();
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  };

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  const char* name = r.program;
  std::printf("%s: renderer %s\n", name, renderer);
  std::printf("%s: %d frames of %d blended, tinted, turned %dx%d sprites at %dx%d, %d rounds\n", name, frames,
              kSprites, kSide, kSide, kWidth, kHeight, kRounds);
  for (int i = 0; i < 20; ++i) {  // warm-up: the driver compiles what each figure needs
    floorFrame(i);
    direct(i);
    batched(i);
    clearSwap(i);
  }
  r.afterBlock();
  // The same scene in every figure: as many pixels covered in its first frame.
  r.clear();
  r.floorScene(0);
  const size_t floorCovered = r.covered();
  r.present();
  r.afterBlock();
  size_t engineCovered[2];
  // The engine's frame is spelled out here because the count has to fall between the drawing and
  // the flip, after which the back buffer need not hold the picture.
  for (int k = 0; k < 2; ++k) {
    window->setClearColor(0.1f, 0.1f, 0.2f, 1);
    window->setWorldView(0, 0, 0, 1, true);
    if (k == 0) {
      directScene(0);
    } else {
      batchScene(0);
    }
    engineCovered[k] = r.covered();
    window->flipBackBuffer(false, true);
  }
  std::printf("%s: pixels covered in frame 0: floor %zu, one call per sprite %zu, one draw batch %zu\n", name,
              floorCovered, engineCovered[0], engineCovered[1]);
  // Each round draws the four figures in turn, in short blocks, so that a change in the load of
  // the machine falls on all of them alike.
  constexpr int kBlocks = 10;
  // The remainder is dropped: 305 frames give blocks of 30 and so 300 frames a round, while fewer
  // than 10 still give blocks of one.
  const int blockFrames = std::max(1, frames / kBlocks);
  std::vector<double> floorMs, swapMs, directMs, batchMs;
  for (int round = 1; round <= kRounds; ++round) {
    double seconds[4] = {};
    for (int block = 0; block < kBlocks; ++block) {
      // The three scenes get the same frame numbers, so their sprites stand at the same angles.
      const int first = block * blockFrames;
      seconds[0] += timed(floorFrame, first, blockFrames);
      seconds[1] += timed(direct, first, blockFrames);
      seconds[2] += timed(batched, first, blockFrames);
      seconds[3] += timed(clearSwap, first, blockFrames);
    }
    // Divides by the frames drawn, not by those asked for: 1.5 seconds over 300 frames are 5 ms.
    const double perFrame = 1000.0 / (kBlocks * blockFrames);
    floorMs.push_back(seconds[0] * perFrame);
    directMs.push_back(seconds[1] * perFrame);
    batchMs.push_back(seconds[2] * perFrame);
    swapMs.push_back(seconds[3] * perFrame);
    std::printf("%s: round %d: floor %.2f ms, one call per sprite %.2f ms (%.2fx), one draw batch "
                "%.2f ms (%.2fx), clear and present %.2f ms\n",
                name, round, floorMs.back(), directMs.back(), directMs.back() / floorMs.back(), batchMs.back(),
                batchMs.back() / floorMs.back(), swapMs.back());
  }
  // Each ratio pairs two figures of one round, and the median is taken of the ratios. With floors
  // 2, 4, 3 and direct times 3, 5, 6 the ratios are 1.5, 1.25 and 2, so 1.5 is printed, where
  // dividing the medians would give 5 / 3.
  std::vector<double> directRatio, batchRatio;
  for (int i = 0; i < kRounds; ++i) {
    directRatio.push_back(directMs[i] / floorMs[i]);
    batchRatio.push_back(batchMs[i] / floorMs[i]);
  }
  std::printf("%s: medians of the rounds:\n", name);
  std::printf("%s: %-38s %7.2f ms per frame\n", name, r.floorName, median(floorMs));
  std::printf("%s: %-38s %7.2f ms per frame, %5.2fx the floor (goal 1.5x)\n", name, "one call per sprite:",
              median(directMs), median(directRatio));
  std::printf("%s: %-38s %7.2f ms per frame, %5.2fx the floor (goal 1.1x)\n", name, "one draw batch:",
              median(batchMs), median(batchRatio));
  std::printf("%s: %-38s %7.2f ms per frame\n", name, "clear and present alone:", median(swapMs));
  return 0;
}

}  // namespace spritebench
