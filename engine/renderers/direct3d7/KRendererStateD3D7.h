// The per-process state of the Direct3D 7 renderer, owned by one object: the window's DirectDraw
// and Direct3D interfaces and back buffer (copies; the window owns them), the display area and
// the view scale and offset that drawing positions take, the device-state caches, the loss flags,
// the stack of render targets, the live pictures and draw batches, and the fault seam through
// which a test makes the device answer as a lost, mode-changed or full device would. The window
// drives it; the pictures and draw batches read and keep it. Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <vector>

#include "KD3D7Rules.h"

class KGraphicD3D7;
class KDrawBatchD3D7;
class KWindowD3D7;

/**
 * Answers the device gives in place of its own, for tests. Counters count the calls still to be
 * answered so; everything at 0 (the default) leaves the device's own answers.
 */
struct KD3D7FaultSeam {
  /** The next loss tests of the primary surface answer DDERR_SURFACELOST. */
  int surfaceLost = 0;
  /** The next cooperative-level tests answer DDERR_NOEXCLUSIVEMODE (another program has the screen). */
  int noAccess = 0;
  /** TestCooperativeLevel answers DDERR_WRONGMODE until the window has made its interfaces anew. */
  bool wrongMode = false;
  /** The next render-target surface creations answer DDERR_OUTOFVIDEOMEMORY. */
  int outOfVideoMemory = 0;
  /** The next locks of the back buffer fail (a screen copy or screenshot that cannot read). */
  int backBufferLockFailures = 0;
  /** The next video-memory queries of the set-up fail (a device that cannot be made again). */
  int videoMemoryQueryFailures = 0;
};

class KRendererStateD3D7 {
 public:
  static KRendererStateD3D7& instance();

  KRendererStateD3D7(const KRendererStateD3D7&) = delete;
  KRendererStateD3D7& operator=(const KRendererStateD3D7&) = delete;

  /** Installs (or, with null, removes) the test's fault seam; not owned. */
  void setFaultSeam(KD3D7FaultSeam* seam) { faults = seam; }

  // --- The device calls the seam can answer -------------------------------------------------
  HRESULT testCooperativeLevel();
  /** IsLost of the window's primary surface. */
  HRESULT primaryLost(IDirectDrawSurface7* primary);
  HRESULT createSurface(DDSURFACEDESC2* description, IDirectDrawSurface7** surface, bool renderTarget);
  HRESULT lockBackBuffer(DDSURFACEDESC2* description);
  /** GetAvailableVidMem of the DirectDraw object for video memory. */
  HRESULT availableVideoMemory(DWORD* total, DWORD* free);
  /** The seam has had its mode change answered: the window made its interfaces anew. */
  void interfacesRemade();

  /** Forgets the device objects (the window released them); drawing then does nothing. */
  void forgetDevice();
  /** Bound texture, state caches and blending unknown again (a new target or another drawer). */
  void resetDrawingCaches();
  /** The view values back to the window's own (drawing returns to the back buffer). */
  void useWindowView();

  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirect3DDevice7* device = nullptr;
  IDirectDrawSurface7* backBuffer = nullptr;
  KWindowD3D7* window = nullptr;
  /** The display area of the back buffer that the game is drawn into. */
  int screenWidth = 0, screenHeight = 0;
  int screenOffsetX = 0, screenOffsetY = 0;

  /** Scale and offset of drawing positions now, and the window's own. */
  bool viewScaled = false, windowViewScaled = false;
  float viewScale = 1.0f, windowViewScale = 1.0f;
  float viewOffsetX = 0, viewOffsetY = 0, windowViewOffsetX = 0, windowViewOffsetY = 0;

  IDirectDrawSurface7* boundTexture = nullptr;
  bool blendingEnabled = false;
  bool worldMatrixDirty = false;
  int filterCache = -1, addressModeCache = -1, srcBlendCache = -1, destBlendCache = -1;

  /** The device reported loss; cleared when the device is made again. */
  bool deviceLost = false;
  /** The next restore rebuilds every picture (the window made all its interfaces anew). */
  bool restoreEverything = false;

  /** The interfaces the draw batches were given (the window gives them after the pictures'). */
  IDirect3D7* batchDirect3D = nullptr;
  IDirect3DDevice7* batchDevice = nullptr;

  KD3D7TargetStack<KGraphicD3D7> targets;
  std::vector<KGraphicD3D7*> pictures;
  std::vector<KDrawBatchD3D7*> batches;

 private:
  KRendererStateD3D7() = default;
  KD3D7FaultSeam* faults = nullptr;
};
