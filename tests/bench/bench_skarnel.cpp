// Speed of the software rasterizer on one core, each figure beside its floor measured in the
// same run:
// - blended 64 x 64 sprite fill rate (bytes of frame written per second) against the memcpy
//   bandwidth of this core on buffers far larger than the caches, printed as a ratio: for a
//   sprite with opaque, soft and transparent parts, and for one whose every pixel is soft;
// - the 1000-sprite scene (blended, tinted, turned 64 x 64 sprites on 1024 x 768), time per frame.
//
//   bench_skarnel [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The rate of one round of work lasting at least minSeconds.
template <typename Work>
double rateOf(double minSeconds, Work work) {
  const Clock::time_point start = Clock::now();
  double units = 0;
  do {
    units += work();
  } while (seconds(start) < minSeconds);
  return units / seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 100;
  const int width = 1024, height = 768, spriteCount = 1000;
  if (!gfxInitializeRenderer(width, height, nullptr, false, "", 0)) {
    std::fprintf(stderr, "bench: the renderer could not be made\n");
    return 1;
  }
  std::vector<unsigned char> pixels(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = &pixels[(y * 64 + x) * 4];
      const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
      p[0] = static_cast<unsigned char>(200 + x / 2);
      p[1] = static_cast<unsigned char>(120 + y);
      p[2] = static_cast<unsigned char>(255 - x * 3);
      p[3] = static_cast<unsigned char>(d2 < 30 * 30 ? 255 : d2 < 32 * 32 ? 128 : 0);
    }
  }
  SoftwareSprite sprite = {};
  if (!gfxCreateSpriteFromRAW(64, 64, pixels.data(), &sprite)) {
    std::fprintf(stderr, "bench: the sprite could not be made\n");
    return 1;
  }
  // The worst case of the fill: no pixel fully opaque or fully transparent.
  for (int i = 0; i < 64 * 64; ++i) pixels[i * 4 + 3] = static_cast<unsigned char>(64 + (i * 7) % 128);
  SoftwareSprite soft = {};
  if (!gfxCreateSpriteFromRAW(64, 64, pixels.data(), &soft)) {
    std::fprintf(stderr, "bench: the sprite could not be made\n");
    return 1;
  }
  gfxBeginRendering();
  gfxClearScreen(0, 0, 0, 1);

  // Fill rate: the sprite blended with its own alpha at positions spread over the frame. Rounds
  // of copying and of filling alternate, so that both meet the same load of the machine; the best
  // round of each counts.
  const size_t copyBytes = size_t(64) << 20;
  std::vector<unsigned char> from(copyBytes, 1), to(copyBytes, 2);
  auto copy = [&]() {
    std::memcpy(to.data(), from.data(), copyBytes);
    std::swap(from, to);
    return static_cast<double>(copyBytes);
  };
  unsigned seed = 1;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  auto fill = [&](const SoftwareSprite* s) {
    return [&, s]() {
      for (int i = 0; i < 1000; ++i) {
        const float x = static_cast<float>(next() % (width - 64)) / width;
        const float y = static_cast<float>(next() % (height - 64)) / height;
        gfxRenderSprite(x, y, 64.0f / width, 64.0f / height, 1.0f, 0, s);
      }
      return 1000.0 * 64 * 64;
    };
  };
  double copyRate = 0, pixelRate = 0, softRate = 0;
  for (int round = 0; round < 15; ++round) {
    copyRate = std::max(copyRate, rateOf(0.1, copy));
    pixelRate = std::max(pixelRate, rateOf(0.1, fill(&sprite)));
    softRate = std::max(softRate, rateOf(0.1, fill(&soft)));
  }
  const double fillBytes = pixelRate * 3;  // 3 bytes of colour per frame pixel
  std::printf("memcpy bandwidth, one core:      %8.2f GB/s\n", copyRate / 1e9);
  std::printf("blended 64x64 sprite fill:       %8.1f Mpixel/s = %.2f GB/s of frame written\n", pixelRate / 1e6,
              fillBytes / 1e9);
  std::printf("fill rate / memcpy bandwidth:    %8.2f  (goal >= 0.5)\n", fillBytes / copyRate);
  std::printf("same, every pixel half-covered:  %8.1f Mpixel/s, ratio %.2f (no opaque or empty blocks)\n",
              softRate / 1e6, softRate * 3 / copyRate);

  // The scene: 1000 sprites, each blended, tinted and turned, moving a little every frame.
  struct Placed {
    float x, y, angle, spin, alpha;
    int r, g, b;
  };
  std::vector<Placed> scene(spriteCount);
  std::srand(12345);
  auto unit = []() { return static_cast<float>(std::rand()) / RAND_MAX; };
  for (Placed& s : scene) {
    s = Placed{unit() * 960, unit() * 704, unit() * 360, unit() * 6 - 3, 0.6f + unit() * 0.4f,
               static_cast<int>((0.5f + unit() / 2) * 255), static_cast<int>((0.5f + unit() / 2) * 255),
               static_cast<int>((0.5f + unit() / 2) * 255)};
  }
  auto drawScene = [&]() {
    gfxClearScreen(0, 0, 0, 1);
    for (Placed& s : scene) {
      gfxRenderRotatedSpriteArbitrary(0, 0, 1, 1, s.x / width, s.y / height, s.angle * -0.017453292f, 0.5f, 0.5f, 1,
                                      s.alpha, false, false, 0, s.r, s.g, s.b, &sprite);
      s.angle += s.spin;
    }
  };
  drawScene();  // warm
  double best = 1e9, total = 0;
  for (int f = 0; f < frames; ++f) {
    const Clock::time_point start = Clock::now();
    drawScene();
    const double t = seconds(start);
    best = std::min(best, t);
    total += t;
  }
  std::printf("1000-sprite scene, one core:     %8.2f ms per frame (best %.2f ms, %d frames; goal < 38 ms)\n",
              total / frames * 1e3, best * 1e3, frames);

  gfxEndRendering(false);
  gfxDisposeSprite(&sprite);
  gfxDisposeSprite(&soft);
  gfxUnInitializeRenderer();
  return 0;
}
