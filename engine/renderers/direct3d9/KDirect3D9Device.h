// What the Direct3D 9 window, pictures and draw batches share for the life of the process, held
// by one object: the device the window made, the window itself, whether the device is lost, the
// view mapping of the game area, the device-state caches (KD3D9Rules.h) with the device they send
// to, and the test seam through which a test answers chosen device calls in the device's place.
// Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "KD3D9Rules.h"

class KWindowD3D9;

/** The device calls a test may answer in the device's place. */
enum class KD3D9Call {
  TestCooperativeLevel,  ///< the flip's and the access wait's test of the device
  CreateTexture,         ///< every managed texture a picture makes
  CreateRenderTarget,    ///< every render-target texture a picture makes
  SetTexture,            ///< every texture a picture or batch binds on stage 0
};

/**
 * Test seam: called before each of those calls; D3D_OK lets the device answer, any other value
 * is taken as the call's result and the device is not asked. Reset is never answered here.
 */
using KD3D9CallHook = HRESULT (*)(void* user, KD3D9Call call);
void setDirect3D9CallHook(KD3D9CallHook hook, void* user);

struct KDirect3D9Device : private KD3D9StateTarget {
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  KWindowD3D9* window = nullptr;
  /** The device reported a loss; nothing is presented or drawn until a Reset succeeds. */
  bool deviceLost = false;
  /** How the transformed vertices reach the game area, and the window's own copy of it. */
  bool viewScaled = false, windowViewScaled = false;
  float viewScale = 1.0f, windowViewScale = 1.0f;
  float viewOffsetX = 0, viewOffsetY = 0, windowViewOffsetX = 0, windowViewOffsetY = 0;

  /** The states the pictures and batches last sent; they send through `states()`. */
  KD3D9StateCaches caches;

  KD3D9CallHook hook = nullptr;
  void* hookUser = nullptr;

  /** The process's one Direct3D 9 state. */
  static KDirect3D9Device& instance();

  /** The device's TestCooperativeLevel, or the seam's answer; D3DERR_INVALIDCALL without a device. */
  HRESULT testCooperativeLevel();
  /** IDirect3DDevice9::CreateTexture, or the seam's answer. */
  HRESULT createTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture);
  /** A render-target texture in the default pool, or the seam's answer. */
  HRESULT createRenderTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture);
  /** Where the caches send the states: the device (SetTexture through the seam). */
  KD3D9StateTarget& states() { return *this; }
  /**
   * The test every draw makes just before it sends its primitives: false, with the device then
   * taken as lost, when it reports anything but success or was lost already.
   */
  bool answersDraws();
  /** Someone drew behind the pictures' back (a benchmark's floor): nothing the device holds is known. */
  void forgetStates() { caches.forgetAll(); }

 private:
  void setAlphaBlending(bool on) override;
  void setBlendFactors(int source, int destination) override;
  void setFilters(int filter) override;
  void setAddressModes(int address) override;
  bool setTexture(const void* texture) override;

  /** The seam's answer for `call`; D3D_OK when there is no seam or it lets the device answer. */
  HRESULT seam(KD3D9Call call) const { return hook ? hook(hookUser, call) : D3D_OK; }
};
