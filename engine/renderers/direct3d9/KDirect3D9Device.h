// What the Direct3D 9 window, pictures and draw batches share for the life of the process, held
// by one object: the device the window made, the window itself, whether the device is lost, the
// view mapping of the game area, and the test seam through which a test answers chosen device
// calls in the device's place. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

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

struct KDirect3D9Device {
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  KWindowD3D9* window = nullptr;
  /** The device reported a loss; nothing is presented or drawn until a Reset succeeds. */
  bool deviceLost = false;
  /** How the transformed vertices reach the game area, and the window's own copy of it. */
  bool viewScaled = false, windowViewScaled = false;
  float viewScale = 1.0f, windowViewScale = 1.0f;
  float viewOffsetX = 0, viewOffsetY = 0, windowViewOffsetX = 0, windowViewOffsetY = 0;

  /** The texture last bound on stage 0 by a picture or batch; null when unknown or none. */
  IDirect3DTexture9* boundTexture = nullptr;

  KD3D9CallHook hook = nullptr;
  void* hookUser = nullptr;

  /** ARGB from red, green, blue and alpha between 0 and 1 (clamped), as every vertex carries its colour. */
  static D3DCOLOR packColour(const float rgba[4]);

  /** The process's one Direct3D 9 state. */
  static KDirect3D9Device& instance();

  /** The device's TestCooperativeLevel, or the seam's answer; D3DERR_INVALIDCALL without a device. */
  HRESULT testCooperativeLevel();
  /** IDirect3DDevice9::CreateTexture, or the seam's answer. */
  HRESULT createTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture);
  /** A render-target texture in the default pool, or the seam's answer. */
  HRESULT createRenderTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture);
  /**
   * Binds `texture` on stage 0 unless it is bound already. Only a bind that succeeded is
   * remembered: after a failure the next draw asks the device again.
   */
  bool bindTexture(IDirect3DTexture9* texture);
  /** Stage 0's texture is no longer known (set-up, render-target switch, untextured draw). */
  void forgetBoundTexture() { boundTexture = nullptr; }

 private:
  /** The seam's answer for `call`; D3D_OK when there is no seam or it lets the device answer. */
  HRESULT seam(KD3D9Call call) const { return hook ? hook(hookUser, call) : D3D_OK; }
};
