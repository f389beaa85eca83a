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
  if (hook) {
    const HRESULT answer = hook(hookUser, KD3D9Call::CreateTexture);
    if (answer != D3D_OK) return answer;
  }
  return device->CreateTexture(width, height, 1, usage, format, pool, made, nullptr);
}
