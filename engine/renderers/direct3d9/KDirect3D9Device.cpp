/*
 * Carries device calls to the one Direct3D device, letting a test hook answer four kinds of them
 * first. The state caches decide whether a state has to go out, and the setters here then send it
 * without comparing. Textures are made and bound through the hook, while render and sampler states
 * go straight to the device. Draws finish their state changes and then ask answersDraws, whose
 * refusal marks the device as lost.
 */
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

// The output is nulled before anything can fail, so callers such as makeTexture may ignore the
// result and test the pointer alone.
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
  // Direct3D accepts render-target usage only in the default pool, so these textures have to be
  // released before a Reset.
  return device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, made, nullptr);
}

bool KDirect3D9Device::answersDraws() {
  if (!device) return false;
  // A device already marked lost is not tested again. Nothing here clears the mark, so a device
  // that answers again still gets no draws until other code resets deviceLost.
  if (deviceLost || testCooperativeLevel() != D3D_OK) {
    deviceLost = true;
    return false;
  }
  return true;
}

void KDirect3D9Device::setAlphaBlending(bool on) {
  if (device) device->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
}

void KDirect3D9Device::setBlendFactors(int source, int destination) {
  if (!device) return;
  device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(source));
  device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(destination));
}

void KDirect3D9Device::setFilters(int filter) {
  if (!device) return;
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, static_cast<DWORD>(filter));
  device->SetSamplerState(0, D3DSAMP_MINFILTER, static_cast<DWORD>(filter));
}

void KDirect3D9Device::setAddressModes(int address) {
  if (!device) return;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, static_cast<DWORD>(address));
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, static_cast<DWORD>(address));
}

bool KDirect3D9Device::setTexture(const void* texture) {
  if (!device) return false;
  // A refusal by the hook skips the device and comes out as false, on which the textured draws
  // stop before sending vertices.
  HRESULT result = seam(KD3D9Call::SetTexture);
  // The caches hold the textures as plain addresses; they are the pictures' own textures.
  if (result == D3D_OK) result = device->SetTexture(0, static_cast<IDirect3DTexture9*>(const_cast<void*>(texture)));
  return SUCCEEDED(result);
}
