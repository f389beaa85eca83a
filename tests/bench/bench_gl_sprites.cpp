// Frames per second of the OpenGL renderer for a 1024 x 768 scene of 1000 blended 64 x 64
// sprites, each tinted and turned, without frame cap or vertical sync: drawn one picture
// operation per sprite, and the same scene queued in one draw batch. Prints both figures.
//
//   bench_gl_sprites [frames]
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KSystem.h"
#include "KWindow.h"
#include "gl_test_support.h"

namespace {

struct Sprite {
  float x, y, angle, spin, r, g, b, a;
};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const int spriteCount = 1000;
  KWindow* window = gltest::window(1024, 768);
  window->setMaxFrameRate(-1);

  std::unique_ptr<KGraphic> picture(gltest::makePicture(64, 64, [](int x, int y) {
    const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
    const int alpha = d2 < 30 * 30 ? 255 : d2 < 32 * 32 ? 128 : 0;
    return gltest::Rgba{200 + x / 2, 120 + y, 255 - x * 3, alpha};
  }));
  if (!picture) {
    std::fprintf(stderr, "bench: the sprite picture could not be made\n");
    return 1;
  }
  std::vector<Sprite> sprites(spriteCount);
  std::srand(12345);
  auto unit = []() { return static_cast<float>(std::rand()) / RAND_MAX; };
  for (Sprite& s : sprites) {
    s = Sprite{unit() * 960, unit() * 704, unit() * 360, unit() * 6 - 3, 0.5f + unit() / 2, 0.5f + unit() / 2,
               0.5f + unit() / 2, 0.6f + unit() * 0.4f};
  }

  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  if (!batch || !batch->reserveSprites(spriteCount)) {
    std::fprintf(stderr, "bench: the draw batch could not be made\n");
    return 1;
  }

  auto direct = [&](int n) {
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);
      picture->renderSubAreaBlendedTransformedF(0, 0, 64, 64, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false,
                                                false, 0, 0);
    }
  };
  auto batched = [&](int n) {
    batch->beginBatch(picture.get());
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);  // the batch reads the tint as each sprite is queued
      batch->renderSubAreaBlendedTransformed(0, 0, 64, 64, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false, false,
                                             0, 0);
    }
    batch->endBatch();
  };
  // Seconds for `frames` frames of the scene drawn by `draw`, after a warm-up.
  auto measure = [&](const auto& draw) {
    auto frame = [&](int n) {
      window->setClearColor(0.1f, 0.1f, 0.2f, 1);
      window->setWorldView(0, 0, 0, 1, true);
      draw(n);
      window->flipBackBuffer(false, true);
    };
    for (int i = 0; i < 20; ++i) frame(i);
    glFinish();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < frames; ++i) frame(i);
    glFinish();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  };
  const double directSeconds = measure(direct);
  const double batchSeconds = measure(batched);

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  std::printf("bench_gl_sprites: renderer %s\n", renderer);
  std::printf("bench_gl_sprites: %d frames of %d blended, tinted, turned 64x64 sprites at 1024x768\n", frames,
              spriteCount);
  std::printf("bench_gl_sprites: %-24s %8.1f frames per second, %7.2f ms per frame\n", "direct (one call each):",
              frames / directSeconds, 1000.0 * directSeconds / frames);
  std::printf("bench_gl_sprites: %-24s %8.1f frames per second, %7.2f ms per frame\n", "one draw batch:",
              frames / batchSeconds, 1000.0 * batchSeconds / frames);
  batch.reset();
  picture.reset();
  delete window;
  return 0;
}
