// Milliseconds per frame of the OpenGL renderer for a 1024 x 768 scene of 1000 blended 64 x 64
// sprites, each tinted and turned, without frame cap or vertical sync, measured against a floor
// drawn in the same run: the same scene through the plainest OpenGL (one vertex array, one draw
// call, no engine code). The engine draws it one picture operation per sprite, and queued in one
// draw batch; each figure is printed with its ratio to the floor, with the clear and swap alone
// for scale. Three rounds, each drawing the four figures in turn in short blocks; the summary
// gives the medians of the rounds.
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
#include "opengl/KRendererStateGL.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSide = 64, kSprites = 1000, kRounds = 3;

struct Sprite {
  float x, y, angle, spin, r, g, b, a;
};

gltest::Rgba spritePixel(int x, int y) {
  const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
  const int alpha = d2 < 30 * 30 ? 255 : d2 < 32 * 32 ? 128 : 0;
  return gltest::Rgba{200 + x / 2, 120 + y, 255 - x * 3, alpha};
}

// The floor: the scene in plain OpenGL 1.1 from client arrays, its corners turned on the CPU.
class PlainScene {
 public:
  explicit PlainScene(const std::vector<Sprite>& sprites)
      : sprites(sprites), positions(kSprites * 8), colours(kSprites * 16), texCoords(kSprites * 8) {
    std::vector<uint8_t> texels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const gltest::Rgba c = spritePixel(x, y);
        uint8_t* t = &texels[(size_t(y) * kSide + x) * 4];
        t[0] = uint8_t(std::clamp(c.r, 0, 255));
        t[1] = uint8_t(std::clamp(c.g, 0, 255));
        t[2] = uint8_t(std::clamp(c.b, 0, 255));
        t[3] = uint8_t(c.a);
      }
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < kSprites; ++i) std::copy(uv, uv + 8, &texCoords[size_t(i) * 8]);
  }
  ~PlainScene() { glDeleteTextures(1, &texture); }

  void draw(int n) {
    for (int i = 0; i < kSprites; ++i) {
      const Sprite& s = sprites[i];
      const float radians = (s.angle + s.spin * n) * 0.017453292f, c = std::cos(radians), sn = std::sin(radians);
      const float mx = s.x + kSide / 2, my = kHeight - (s.y + kSide / 2);
      const float corners[4][2] = {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}};
      float* p = &positions[size_t(i) * 8];
      float* col = &colours[size_t(i) * 16];
      for (int k = 0; k < 4; ++k) {
        p[k * 2] = mx + corners[k][0] * c - corners[k][1] * sn;
        p[k * 2 + 1] = my + corners[k][0] * sn + corners[k][1] * c;
        col[k * 4] = s.r;
        col[k * 4 + 1] = s.g;
        col[k * 4 + 2] = s.b;
        col[k * 4 + 3] = s.a;
      }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glDrawArrays(GL_QUADS, 0, kSprites * 4);
  }

 private:
  const std::vector<Sprite>& sprites;
  GLuint texture = 0;
  std::vector<float> positions, colours, texCoords;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  KWindow* window = gltest::window(kWidth, kHeight);
  window->setMaxFrameRate(-1);

  std::unique_ptr<KGraphic> picture(gltest::makePicture(kSide, kSide, spritePixel));
  if (!picture) {
    std::fprintf(stderr, "bench: the sprite picture could not be made\n");
    return 1;
  }
  std::vector<Sprite> sprites(kSprites);
  std::srand(12345);
  auto unit = []() { return static_cast<float>(std::rand()) / RAND_MAX; };
  for (Sprite& s : sprites) {
    s = Sprite{unit() * 960, unit() * 704, unit() * 360, unit() * 6 - 3, 0.5f + unit() / 2, 0.5f + unit() / 2,
               0.5f + unit() / 2, 0.6f + unit() * 0.4f};
  }
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  if (!batch || !batch->reserveSprites(kSprites)) {
    std::fprintf(stderr, "bench: the draw batch could not be made\n");
    return 1;
  }
  PlainScene plain(sprites);
  const HDC dc = wglGetCurrentDC();

  // The frames of each figure: the engine's through its window, the floor's in plain OpenGL.
  auto engineFrame = [&](const auto& draw) {
    return [&, draw](int n) {
      window->setClearColor(0.1f, 0.1f, 0.2f, 1);
      window->setWorldView(0, 0, 0, 1, true);
      draw(n);
      window->flipBackBuffer(false, true);
    };
  };
  auto plainFrame = [&](bool withScene) {
    return [&, withScene](int n) {
      glClearColor(0.1f, 0.1f, 0.2f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      if (withScene) plain.draw(n);
      SwapBuffers(dc);
    };
  };
  auto direct = engineFrame([&](int n) {
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);
      picture->renderSubAreaBlendedTransformedF(0, 0, kSide, kSide, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false,
                                                false, 0, 0);
    }
  });
  auto batched = engineFrame([&](int n) {
    batch->beginBatch(picture.get());
    for (const Sprite& s : sprites) {
      picture->setColor(s.r, s.g, s.b, s.a);  // the batch reads the tint as each sprite is queued
      batch->renderSubAreaBlendedTransformed(0, 0, kSide, kSide, s.x, s.y, s.angle + s.spin * n, 1.0f, 1.0f, false,
                                             false, 0, 0);
    }
    batch->endBatch();
  });
  auto floorFrame = plainFrame(true);
  auto clearSwap = plainFrame(false);

  // Seconds for `count` frames of `frame`, from the first to the last pixel drawn.
  auto timed = [&](const auto& frame, int first, int count) {
    glFinish();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = first; i < first + count; ++i) frame(i);
    glFinish();
    QueryPerformanceCounter(&end);
    // The floor binds its own texture behind the pictures' back.
    KRendererStateGL::instance().forgetBoundTexture();
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  };

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  std::printf("bench_gl_sprites: renderer %s\n", renderer);
  std::printf("bench_gl_sprites: %d frames of %d blended, tinted, turned %dx%d sprites at %dx%d, %d rounds\n", frames,
              kSprites, kSide, kSide, kWidth, kHeight, kRounds);
  for (int i = 0; i < 20; ++i) {  // warm-up: the driver compiles what each figure needs
    floorFrame(i);
    direct(i);
    batched(i);
    clearSwap(i);
  }
  // Each round draws the four figures in turn, in short blocks, so that a change in the load of
  // the machine falls on all of them alike.
  constexpr int kBlocks = 10;
  const int blockFrames = std::max(1, frames / kBlocks);
  std::vector<double> floorMs, swapMs, directMs, batchMs;
  for (int round = 1; round <= kRounds; ++round) {
    double seconds[4] = {};
    for (int block = 0; block < kBlocks; ++block) {
      const int first = block * blockFrames;
      seconds[0] += timed(floorFrame, first, blockFrames);
      seconds[1] += timed(direct, first, blockFrames);
      seconds[2] += timed(batched, first, blockFrames);
      seconds[3] += timed(clearSwap, first, blockFrames);
    }
    const double perFrame = 1000.0 / (kBlocks * blockFrames);
    floorMs.push_back(seconds[0] * perFrame);
    directMs.push_back(seconds[1] * perFrame);
    batchMs.push_back(seconds[2] * perFrame);
    swapMs.push_back(seconds[3] * perFrame);
    std::printf("bench_gl_sprites: round %d: floor %.2f ms, one call per sprite %.2f ms (%.2fx), one draw batch "
                "%.2f ms (%.2fx), clear and swap %.2f ms\n",
                round, floorMs.back(), directMs.back(), directMs.back() / floorMs.back(), batchMs.back(),
                batchMs.back() / floorMs.back(), swapMs.back());
  }
  std::vector<double> directRatio, batchRatio;
  for (int i = 0; i < kRounds; ++i) {
    directRatio.push_back(directMs[i] / floorMs[i]);
    batchRatio.push_back(batchMs[i] / floorMs[i]);
  }
  std::printf("bench_gl_sprites: medians of the rounds:\n");
  std::printf("bench_gl_sprites: %-34s %7.2f ms per frame\n", "floor (plain OpenGL, one array):", median(floorMs));
  std::printf("bench_gl_sprites: %-34s %7.2f ms per frame, %5.2fx the floor (goal 1.5x)\n", "one call per sprite:",
              median(directMs), median(directRatio));
  std::printf("bench_gl_sprites: %-34s %7.2f ms per frame, %5.2fx the floor (goal 1.1x)\n", "one draw batch:",
              median(batchMs), median(batchRatio));
  std::printf("bench_gl_sprites: %-34s %7.2f ms per frame\n", "clear and swap alone:", median(swapMs));
  batch.reset();
  picture.reset();
  delete window;
  return 0;
}
