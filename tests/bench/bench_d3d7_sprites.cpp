// The 1000-sprite scene (sprite_scene.h) on the Direct3D 7 renderer, without frame cap. The
// floor: the same scene through the plainest Direct3D 7 (its own managed texture, one array of
// pre-transformed vertices turned on the CPU, one DrawPrimitive, no engine code). Every figure is
// presented through the window's flip, the floor's too, since putting the back buffer on the
// screen is the same Blt for all of them.
//
//   bench_d3d7_sprites [frames]
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KWindow.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"
#include "sprite_scene.h"

namespace {

using namespace spritebench;

// The singleton is looked up anew at each use, so the scene, the clearing and the two back buffer
// readers see the pointers the engine holds at that moment. No reference is taken on them, and
// each one is tested for null before it is used.
KRendererStateD3D7& state() { return KRendererStateD3D7::instance(); }

// Field order and size must match D3DFVF_TLVERTEX, the format `draw` names: four floats of
// position, two colours and one texture pair, 32 bytes in all. The device reads the array by that
// layout, so a changed field would make it misread the vertices.
struct PlainVertex {
  float x, y, z, rhw;
  DWORD colour, specular;
  float u, v;
};

// The vertex array has its full size of six per sprite from the start, so `draw` overwrites it in
// place and allocates nothing per frame. The sprite list is held by reference and must outlive the
// scene; `main` declares it first, so it is destroyed later.
class PlainScene {
 public:
  explicit PlainScene(const std::vector<Sprite>& sprites) : sprites(sprites), vertices(size_t(kSprites) * 6) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = kSide;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Direct3D keeps a managed texture in system memory and uploads it to video memory when
    // needed, so the texels are written just once, here.
    d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    d.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    d.ddpfPixelFormat.dwRGBBitCount = 32;
    d.ddpfPixelFormat.dwRBitMask = 0x00FF0000;
    d.ddpfPixelFormat.dwGBitMask = 0x0000FF00;
    d.ddpfPixelFormat.dwBBitMask = 0x000000FF;
    d.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
    if (!state().directDraw || FAILED(state().directDraw->CreateSurface(&d, &texture, nullptr))) {
      texture = nullptr;
      return;
    }
    // Lock returns the address and pitch in this same descriptor, and DirectDraw rejects one whose
    // dwSize is not set, hence the fresh start after CreateSurface.
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    if (FAILED(texture->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return;
    for (int y = 0; y < kSide; ++y) {
      // Rows lie lPitch bytes apart, which can be more than kSide * 4, so the row address is
      // computed in bytes before the cast. The masks above make a texel 0xAARRGGBB.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch);
      for (int x = 0; x < kSide; ++x) row[x] = spriteTexel(x, y);
    }
    texture->Unlock(nullptr);
  }
  ~PlainScene() {
    if (texture) texture->Release();
  }
  bool ready() const { return texture != nullptr; }

  void draw(int n) {
    IDirect3DDevice7* device = state().device;
    if (!device) return;
    for (int i = 0; i < kSprites; ++i) {
      const Sprite& s = sprites[i];
      float triangles[6][4];
      spriteTriangles(s, n, triangles);
      const DWORD colour = spriteTint(s);
      for (int k = 0; k < 6; ++k) {
        const float* t = triangles[k];
        // Corner 3 of sprite 2 lands at 2 * 6 + 3 = 15. Positions are already in screen space, so
        // z is 0 and rhw 1, which leaves the texture interpolation without perspective.
        vertices[size_t(i) * 6 + k] = {t[0], t[1], 0, 1, colour, 0, t[2], t[3]};
      }
    }
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    // The count is in vertices, not triangles: 1000 sprites give 6000.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, vertices.data(), DWORD(vertices.size()), 0);
  }

 private:
  const std::vector<Sprite>& sprites;
  IDirectDrawSurface7* texture = nullptr;
  std::vector<PlainVertex> vertices;
};

}  // namespace

int main(int argc, char** argv) {
  // Without an argument 300 frames are run. Anything below 10 is raised to 10, and so is text, for
  // which atoi gives 0.
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  ApiWindow api(K_RENDERER_D3D7, "bench_d3d7_sprites", "Vorle Direct3D 7 sprites");
  KWindow* window = api.window;
  if (!window) return 1;
  const std::vector<Sprite> sprites = makeSprites();
  PlainScene plain(sprites);
  if (!plain.ready()) {
    std::fprintf(stderr, "bench_d3d7_sprites: the floor's texture could not be made\n");
    return 1;
  }
  // A lock of the back buffer waits until everything drawn into it is done.
  auto finish = [] {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    IDirectDrawSurface7* back = state().backBuffer;
    if (back && SUCCEEDED(back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) back->Unlock(nullptr);
  };
  // Counts the pixels that no longer hold the clear colour. A back buffer that is absent, cannot
  // be locked or is not 32 bits deep gives 0.
  auto covered = [] {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    IDirectDrawSurface7* back = state().backBuffer;
    size_t count = 0;
    if (!back || FAILED(back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return count;
    if (d.ddpfPixelFormat.dwRGBBitCount == 32) {
      for (int y = 0; y < kHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch);
        for (int x = 0; x < kWidth; ++x) {
          // The negation adds 1 or 0. A pixel still at the clear colour 0xFF1A1A33 is split into
          // 26, 26 and 51.
          count += !cleared((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF);
        }
      }
    }
    back->Unlock(nullptr);
    return count;
  };
  Renderer renderer{"bench_d3d7_sprites",
                    "floor (plain Direct3D 7, one array):",
                    window,
                    [] {
                      if (IDirect3DDevice7* device = state().device) {
                        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1A33, 1.0f, 0);
                      }
                    },
                    [&](int n) { plain.draw(n); },
                    [window] { window->flipBackBuffer(false, false); },
                    covered,
                    finish,
                    // The floor sets the device behind the pictures' back.
                    [] { state().resetDrawingCaches(); }};
  return run(renderer, frames);
}
