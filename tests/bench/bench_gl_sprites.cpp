// Milliseconds per frame of the OpenGL renderer (or, with `d3d9`, the Direct3D 9 renderer) for a
// 1024 x 768 scene of 1000 blended 64 x 64 sprites, each tinted and turned, without frame cap or
// vertical sync, measured against a floor drawn in the same run: the same scene through the
// plainest use of the same API (one vertex array, one draw call, no engine code; on Direct3D 9
// presented through the window's flip). The engine draws it one picture operation per sprite,
// and queued in one draw batch; each figure is printed with its ratio to the floor, with the
// clear and present alone for scale. Three rounds, each drawing the four figures in turn in short
// blocks; the summary gives the medians of the rounds.
//
//   bench_gl_sprites [frames] [d3d9]
#include <windows.h>
#include <GL/gl.h>
#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KSystem.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KRendererStateGL.h"
#include "renderers/direct3d9/KDirect3D9Device.h"
#include "renderers/direct3d9/KWindowD3D9.h"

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

// The four corners of sprite s in frame n, turned on the CPU, in an upward-y frame.
void spriteCorners(const Sprite& s, int n, float out[4][2]) {
  const float radians = (s.angle + s.spin * n) * 0.017453292f, c = std::cos(radians), sn = std::sin(radians);
  const float mx = s.x + kSide / 2, my = kHeight - (s.y + kSide / 2);
  const float corners[4][2] = {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}};
  for (int k = 0; k < 4; ++k) {
    out[k][0] = mx + corners[k][0] * c - corners[k][1] * sn;
    out[k][1] = my + corners[k][0] * sn + corners[k][1] * c;
  }
}

// The sprite picture's texels, bytes red, green, blue, alpha, top row first.
std::vector<uint8_t> spriteTexels() {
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
  return texels;
}

// The floor: the scene in plain OpenGL 1.1 from client arrays, its corners turned on the CPU.
class PlainScene {
 public:
  explicit PlainScene(const std::vector<Sprite>& sprites)
      : sprites(sprites), positions(kSprites * 8), colours(kSprites * 16), texCoords(kSprites * 8) {
    const std::vector<uint8_t> texels = spriteTexels();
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
      float corners[4][2];
      spriteCorners(s, n, corners);
      float* p = &positions[size_t(i) * 8];
      float* col = &colours[size_t(i) * 16];
      for (int k = 0; k < 4; ++k) {
        p[k * 2] = corners[k][0];
        p[k * 2 + 1] = corners[k][1];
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

// The floor on Direct3D 9: screen-space vertices, two triangles per sprite, one DrawPrimitiveUP.
class PlainSceneD3D9 {
 public:
  PlainSceneD3D9(const std::vector<Sprite>& sprites, IDirect3DDevice9* device)
      : sprites(sprites), device(device), vertices(size_t(kSprites) * 6) {
    if (FAILED(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
      texture = nullptr;
      return;
    }
    const std::vector<uint8_t> texels = spriteTexels();
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < kSide; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
        for (int x = 0; x < kSide; ++x) {
          const uint8_t* t = &texels[(size_t(y) * kSide + x) * 4];
          row[x * 4] = t[2];
          row[x * 4 + 1] = t[1];
          row[x * 4 + 2] = t[0];
          row[x * 4 + 3] = t[3];
        }
      }
      texture->UnlockRect(0);
    }
  }
  ~PlainSceneD3D9() {
    if (texture) texture->Release();
  }
  bool ready() const { return texture != nullptr; }

  void draw(int n) {
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    static const float kUV[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < kSprites; ++i) {
      const Sprite& s = sprites[i];
      float corners[4][2];
      spriteCorners(s, n, corners);
      const D3DCOLOR colour = D3DCOLOR_COLORVALUE(s.r, s.g, s.b, s.a);
      for (int k = 0; k < 6; ++k) {
        const int c = kOrder[k];
        vertices[size_t(i) * 6 + k] = {corners[c][0] - 0.5f, kHeight - corners[c][1] - 0.5f, 0, 1, colour, kUV[c][0],
                                       kUV[c][1]};
      }
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kSprites * 2, vertices.data(), sizeof(Vertex));
    // The floor set the texture behind the pictures' back.
    KDirect3D9Device::instance().forgetBoundTexture();
  }

 private:
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  const std::vector<Sprite>& sprites;
  IDirect3DDevice9* device;
  IDirect3DTexture9* texture = nullptr;
  std::vector<Vertex> vertices;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const bool onD3D9 = argc > 2 && std::strcmp(argv[2], "d3d9") == 0;
  const char* name = onD3D9 ? "bench_d3d9_sprites" : "bench_gl_sprites";
  KWindow* window = nullptr;
  std::unique_ptr<KGraphic> picture;
  if (onD3D9) {
    window = createWindow(K_RENDERER_D3D9, false);
    if (!window || window->createGameWindow(kWidth, kHeight, 32, true, "Direct3D 9 sprites", 0, 0) != K_WINDOW_OK) {
      std::fprintf(stderr, "bench: the Direct3D 9 window could not be made\n");
      return 1;
    }
    const std::vector<uint8_t> png = gltest::makePng(kSide, kSide, spritePixel, true);
    picture.reset(createGraphic());
    if (picture && !picture->loadImageFromMemory("sprite.png", png.data(), static_cast<unsigned long>(png.size()), true,
                                                 true, false, 0, nullptr)) {
      picture.reset();
    }
  } else {
    window = gltest::window(kWidth, kHeight);
    picture.reset(gltest::makePicture(kSide, kSide, spritePixel));
  }
  window->setMaxFrameRate(-1);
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
  IDirect3DDevice9* device = onD3D9 ? static_cast<KWindowD3D9*>(window)->getDevice() : nullptr;
  std::unique_ptr<PlainScene> plain(onD3D9 ? nullptr : new PlainScene(sprites));
  std::unique_ptr<PlainSceneD3D9> plainD3D9(onD3D9 ? new PlainSceneD3D9(sprites, device) : nullptr);
  if (plainD3D9 && !plainD3D9->ready()) {
    std::fprintf(stderr, "bench: the floor's texture could not be made\n");
    return 1;
  }
  const HDC dc = onD3D9 ? nullptr : wglGetCurrentDC();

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
      if (onD3D9) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_COLORVALUE(0.1f, 0.1f, 0.2f, 1), 1.0f, 0);
        if (withScene) plainD3D9->draw(n);
        window->flipBackBuffer(false, false);
        return;
      }
      glClearColor(0.1f, 0.1f, 0.2f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      if (withScene) plain->draw(n);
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
  // Everything drawn is finished: glFinish, or on Direct3D 9 an event query the device has passed.
  auto finish = [&]() {
    if (!onD3D9) {
      glFinish();
      return;
    }
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query) return;
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    query->Release();
  };
  auto timed = [&](const auto& frame, int first, int count) {
    finish();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = first; i < first + count; ++i) frame(i);
    finish();
    QueryPerformanceCounter(&end);
    // The floor binds its own texture behind the pictures' back.
    if (!onD3D9) KRendererStateGL::instance().forgetBoundTexture();
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  };

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  std::printf("%s: renderer %s\n", name, renderer);
  std::printf("%s: %d frames of %d blended, tinted, turned %dx%d sprites at %dx%d, %d rounds\n", name, frames,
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
    std::printf("%s: round %d: floor %.2f ms, one call per sprite %.2f ms (%.2fx), one draw batch "
                "%.2f ms (%.2fx), clear and swap %.2f ms\n",
                name, round, floorMs.back(), directMs.back(), directMs.back() / floorMs.back(), batchMs.back(),
                batchMs.back() / floorMs.back(), swapMs.back());
  }
  std::vector<double> directRatio, batchRatio;
  for (int i = 0; i < kRounds; ++i) {
    directRatio.push_back(directMs[i] / floorMs[i]);
    batchRatio.push_back(batchMs[i] / floorMs[i]);
  }
  std::printf("%s: medians of the rounds:\n", name);
  std::printf("%s: %-34s %7.2f ms per frame\n", name, onD3D9 ? "floor (plain Direct3D 9, one call):" : "floor (plain OpenGL, one array):",
              median(floorMs));
  std::printf("%s: %-34s %7.2f ms per frame, %5.2fx the floor (goal 1.5x)\n", name, "one call per sprite:",
              median(directMs), median(directRatio));
  std::printf("%s: %-34s %7.2f ms per frame, %5.2fx the floor (goal 1.1x)\n", name, "one draw batch:",
              median(batchMs), median(batchRatio));
  std::printf("%s: %-34s %7.2f ms per frame\n", name, "clear and swap alone:", median(swapMs));
  batch.reset();
  picture.reset();
  delete window;
  return 0;
}
