/*
 * Holds the one state object that the Direct3D 7 window, its pictures and its draw batches share,
 * and carries the DirectDraw calls whose answers a test may replace. Such a call reaches the real
 * interface only when the installed seam has no answer waiting for it. The remaining methods bring
 * the shared copies, caches and view values back to a known state when the device, the target or
 * the drawer changes.
 */
#include "KRendererStateD3D7.h"

#include <cstring>

KRendererStateD3D7& KRendererStateD3D7::instance() {
  static KRendererStateD3D7 state;
  return state;
}

HRESULT KRendererStateD3D7::testCooperativeLevel() {
  // The seam is asked before the null test, so its answer comes even without a DirectDraw object.
  // A wrong mode wins over noAccess and leaves that count untouched.
  if (faults && faults->wrongMode) return DDERR_WRONGMODE;
  if (faults && faults->noAccess > 0) {
    --faults->noAccess;
    return DDERR_NOEXCLUSIVEMODE;
  }
  if (!directDraw) return DDERR_NOTINITIALIZED;
  return directDraw->TestCooperativeLevel();
}

HRESULT KRendererStateD3D7::primaryLost(IDirectDrawSurface7* primary) {
  if (faults && faults->surfaceLost > 0) {
    --faults->surfaceLost;
    return DDERR_SURFACELOST;
  }
  return primary ? primary->IsLost() : DD_OK;
}

HRESULT KRendererStateD3D7::createSurface(DDSURFACEDESC2* description, IDirectDrawSurface7** surface,
                                          bool renderTarget) {
  *surface = nullptr;
  if (!directDraw) return DDERR_NOTINITIALIZED;
  if (renderTarget && faults && faults->outOfVideoMemory > 0) {
    --faults->outOfVideoMemory;
    return DDERR_OUTOFVIDEOMEMORY;
  }
  return directDraw->CreateSurface(description, surface, nullptr);
}

HRESULT KRendererStateD3D7::lockBackBuffer(DDSURFACEDESC2* description) {
  if (!backBuffer) return DDERR_NOTINITIALIZED;
  if (faults && faults->backBufferLockFailures > 0) {
    --faults->backBufferLockFailures;
    return DDERR_SURFACEBUSY;
  }
  return backBuffer->Lock(nullptr, description, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
}

HRESULT KRendererStateD3D7::availableVideoMemory(DWORD* total, DWORD* free) {
  if (!directDraw) return DDERR_NOTINITIALIZED;
  if (faults && faults->videoMemoryQueryFailures > 0) {
    --faults->videoMemoryQueryFailures;
    return DDERR_GENERIC;
  }
  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  return directDraw->GetAvailableVidMem(&caps, total, free);
}

void KRendererStateD3D7::interfacesRemade() {
  if (faults) faults->wrongMode = false;
}

void KRendererStateD3D7::forgetDevice() {
  // The copies are only cleared, never released, because the window holds the references. The
  // lists of pictures and batches stay, so that their members can be rebuilt later.
  directDraw = nullptr;
  direct3D = nullptr;
  device = nullptr;
  backBuffer = nullptr;
  batchDirect3D = nullptr;
  batchDevice = nullptr;
  boundTexture = nullptr;
  targets.clear();
}

void KRendererStateD3D7::resetDrawingCaches() {
  boundTexture = nullptr;
  filterCache = addressModeCache = srcBlendCache = destBlendCache = -1;
  blendingEnabled = false;
  worldMatrixDirty = true;
}

void KRendererStateD3D7::useWindowView() {
  viewScaled = windowViewScaled;
  viewScale = windowViewScale;
  viewOffsetX = windowViewOffsetX;
  viewOffsetY = windowViewOffsetY;
}
