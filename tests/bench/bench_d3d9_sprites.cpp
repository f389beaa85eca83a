// The 1000-sprite scene (sprite_scene.h) on the Direct3D 9 renderer, without frame cap. The
// floor: the same scene through the plainest Direct3D 9 (its own managed texture, screen-space
// vertices turned on the CPU, one DrawPrimitiveUP, no engine code). Every figure is presented
// through the window's flip, the floor's too, so that all of them pay the same present.
//
//   bench_d3d9_sprites [frames]
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KWindow.h"
#include "d3d9_test_support.h"
#include "renderers/direct3d9/KDirect3D9Device.h"
#include "renderers/direct3d9/KWindowD3D9.h"
#include "sprite_scene.h"

namespace {

using namespace spritebench;

// The device is borrowed without a reference of its own, so the scene has to go before the window
// that supplies it; `main` declares it after `api`, and locals are destroyed in reverse order.
class PlainScene {
 public:
  PlainScene(const std::vector<Sprite>& sprites, IDirect3DDevice9* device)
      : sprites(sprites), device(device), vertices(size_t(kSprites) * 6) {
    // A null device leaves the texture null as well, so `ready` is false and `main` stops before
    // `draw`, which uses the device unchecked.
    if (!device ||
        FAILED(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
      texture = nullptr;
      return;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
      // A texture that cannot be filled is given up at once and its pointer cleared, so that
      // `ready` reports the failure and the destructor does not release it a second time.
      texture->Release();
      texture = nullptr;
      return;
    }
    for (int y = 0; y < kSide; ++y) {
      // Pitch is in bytes and can exceed kSide * 4, so the row is found through a byte pointer.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
      for (int x = 0; x < kSide; ++x) row[x] = spriteTexel(x, y);
    }
    texture->UnlockRect(0);
  }
  ~PlainScene() {
    if (texture) texture->Release();
  }
  bool ready() const { return texture != nullptr; }

  void draw(int n) {
    for (int i = 0; i < kSprites; ++i) {
      const Sprite& s = sprites[i];
      float triangles[6][4];
      spriteTriangles(s, n, triangles);
      const D3DCOLOR colour = spriteTint(s);
      for (int k = 0; k < 6; ++k) {
        const float* t = triangles[k];
        vertices[size_t(i) * 6 + k] = {t[0], t[1], 0, 1, colour, t[2], t[3]};
      }
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Stage states persist on the device, so the arguments are set as well as the operation;
    // otherwise the product would depend on whatever was drawn last.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // This count is in triangles, two per sprite, so 1000 sprites give 2000. The vertices are read
    // from the array during the call, which lets the next `draw` overwrite it.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kSprites * 2, vertices.data(), sizeof(Vertex));
  }

 private:
  // Must follow the FVF set in `draw`: position with rhw, diffuse colour, one texture pair, 28
  // bytes. There is no specular field because the FVF names none.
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

}  // namespace

int main(int argc, char** argv) {
  // The argument is raised to at least 10, so `5` runs 10 frames.
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  ApiWindow api(K_RENDERER_D3D9, "bench_d3d9_sprites", "Vorle Direct3D 9 sprites");
  KWindow* window = api.window;
  if (!window) return 1;
  // The cast is unchecked and holds only because the Direct3D 9 renderer was asked for above.
  IDirect3DDevice9* device = static_cast<KWindowD3D9*>(window)->getDevice();
  const std::vector<Sprite> sprites = makeSprites();
  PlainScene plain(sprites, device);
  if (!plain.ready()) {
    std::fprintf(stderr, "bench_d3d9_sprites: the floor's texture could not be made\n");
    return 1;
  }
  // An event query the device has passed: everything drawn before it is done.
  auto finish = [device] {
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query) return;
    query->Issue(D3DISSUE_END);
    // S_FALSE means the query is still pending. The flush flag sends the queued commands to the
    // device; without it the loop could wait for work that was never submitted. Any error code
    // also ends the loop.
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    query->Release();
  };
  auto covered = [device] {
    d3d9test::BackBuffer back;
    // Both returns are spelled as size_t because a lambda's deduced return types must agree, and
    // count_if yields a signed type. An unreadable back buffer counts as 0.
    if (!d3d9test::readBackBuffer(device, &back)) return size_t(0);
    return size_t(std::count_if(back.pixels.begin(), back.pixels.end(), [](uint32_t v) {
      return !cleared((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }));
  };
  Renderer renderer{"bench_d3d9_sprites",
                    "floor (plain Direct3D 9, one call):",
                    window,
                    [device] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1A33, 1.0f, 0); },
                    [&](int n) { plain.draw(n); },
                    [window] { window->flipBackBuffer(false, false); },
                    covered,
                    finish,
                    // The floor binds its own texture and sets its states behind the pictures' back.
                    [] { KDirect3D9Device::instance().forgetStates(); }};
  return run(renderer, frames);
}
