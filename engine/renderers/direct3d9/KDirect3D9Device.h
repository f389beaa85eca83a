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
  CreateTexture,         ///< every texture a picture makes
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

  KD3D9CallHook hook = nullptr;
  void* hookUser = nullptr;

  /** The process's one Direct3D 9 state. */
  static KDirect3D9Device& instance();

  /** The device's TestCooperativeLevel, or the seam's answer; D3DERR_INVALIDCALL without a device. */
  HRESULT testCooperativeLevel();
  /** IDirect3DDevice9::CreateTexture, or the seam's answer. */
  HRESULT createTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture);
};
