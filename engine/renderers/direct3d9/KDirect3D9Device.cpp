#include "KDirect3D9Device.h"

KDirect3D9Device& KDirect3D9Device::instance() {
  static KDirect3D9Device state;
  return state;
}

void setDirect3D9CallHook(KD3D9CallHook hook, void* user) {
  KDirect3D9Device& state = KDirect3D9Device::instance();
  state.hook = hook;
  state.hookUser = user;
}

HRESULT KDirect3D9Device::testCooperativeLevel() {
  // The seam sees every test, also one made without a device, so that a test can tell.
  if (hook) {
    const HRESULT answer = hook(hookUser, KD3D9Call::TestCooperativeLevel);
    if (answer != D3D_OK) return answer;
  }
  if (!device) return D3DERR_INVALIDCALL;
  return device->TestCooperativeLevel();
}

HRESULT KDirect3D9Device::createTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DTexture9** made) {
  *made = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const HRESULT answer = seam(KD3D9Call::CreateTexture);
  if (answer != D3D_OK) return answer;
  return device->CreateTexture(width, height, 1, usage, format, pool, made, nullptr);
}

HRESULT KDirect3D9Device::createRenderTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** made) {
  *made = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const HRESULT answer = seam(KD3D9Call::CreateRenderTarget);
  if (answer != D3D_OK) return answer;
  return device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, made, nullptr);
}

bool KDirect3D9Device::bindTexture(IDirect3DTexture9* texture) {
  if (!device) return false;
  if (texture && texture == boundTexture) return true;
  HRESULT result = seam(KD3D9Call::SetTexture);
  if (result == D3D_OK) result = device->SetTexture(0, texture);
  boundTexture = SUCCEEDED(result) ? texture : nullptr;
  return SUCCEEDED(result);
}

D3DCOLOR KDirect3D9Device::packColour(const float rgba[4]) {
  auto channel = [](float value) {
    const float clamped = value < 0 ? 0 : (value > 1 ? 1 : value);
    return static_cast<DWORD>(clamped * 255.0f + 0.5f);
  };
  return D3DCOLOR_ARGB(channel(rgba[3]), channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}
