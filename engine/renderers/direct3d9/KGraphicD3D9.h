// The Direct3D 9 picture: the portable picture core (KGraphicBase) on managed IDirect3DTexture9
// textures, drawn through the window's device, with the class-wide operations that the window
// calls when it makes, resets and releases its device. Ordinary pictures live in the managed
// pool, which the runtime keeps across a Reset; what lies in the default pool is released before
// a Reset and made again after it. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "KGraphicBase.h"

class KWindowD3D9;

class KGraphicD3D9 : public KGraphicBase {
 public:
  KGraphicD3D9();
  ~KGraphicD3D9() override;

  bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) override;

  /** The texture of `page` (KGraphicBase::kSingleTexture or a page number); null when none. */
  IDirect3DTexture9* textureOf(int page) const;

  // --- Class-wide operations of the window ---------------------------------------------------
  /** After every device creation and every Reset: the device, the view mapping, the device states. */
  static void setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device, bool viewScaled, float viewScale,
                          float viewOffsetX, float viewOffsetY, KWindowD3D9* window);
  /** Before a Reset (all false: what lies in the default pool) or when the device goes (all true). */
  static void releaseAll(bool all);
  /** After a Reset: makes again what releaseAll(false) released. */
  static void restoreAll();
  /** At every flip: no render target stays active. */
  static void resetRenderTargets();
  /** The device is gone: no picture may reach it any more. */
  static void forgetDevice();
  /** Bytes held by the pictures' textures. */
  static uint32_t videoMemoryEstimate();
  /** The live pictures, in creation order. */
  static const std::vector<KGraphicD3D9*>& pictures();

 protected:
  float drawingHeight() override { return 0; }
  void drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) override;
  void drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                      const float rgba[4]) override;
  void fillRect(float left, float top, float right, float bottom, const float rgba[4]) override;
  void fillQuad(const float x[4], const float y[4], const float rgba[4]) override;
  void drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) override;
  void drawPoint(float x, float y, const float rgba[4]) override;
  bool uploadPage(int page, const uint8_t* texels, int side, bool trueColour, bool alpha) override;
  bool uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool reuse) override;
  void releaseDeviceImage() override;

 private:
  /** Before an upload: when the device is lost, lets the window wait for it once. */
  void awaitDevice();
  IDirect3DTexture9* makeTexture(int width, int height, bool trueColour, bool alpha);
  /** The blend and texture states of one draw; false when nothing may be drawn. */
  bool prepareDraw(IDirect3DTexture9* texture, bool blended, bool wrap);
  void drawUntextured(D3DPRIMITIVETYPE type, int primitives, const float* x, const float* y, int count,
                      const float rgba[4]);

  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* pageTextures[kMaxPages] = {};
  /** The picture's own copy of the pixels of createFromPixels, from which it is made again. */
  std::vector<uint32_t> keptCopy;
  int keptCopyWidth = 0, keptCopyHeight = 0;
  int textureW = 0, textureH = 0;
};
