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
  bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) override;
  void requestTargetClear() override { clearRequested = true; }
  void setRenderingTarget() override;
  void stopRenderingTarget() override;
  bool wasRenderTargetLost() override;

  bool isRenderTarget() const { return renderTarget; }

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
  /** The render targets being drawn into, newest first (at most four; null when free). */
  static KGraphicD3D9* renderTargetAt(int index);

  /**
   * The device states of one draw, shared with the draw batches: blending in `blend` mode (or
   * none), the texture on stage 0 with its filter and address mode, or no texture. False when
   * nothing may be drawn (no device, a lost device, a texture that could not be bound).
   */
  static bool applyDrawStates(IDirect3DTexture9* texture, bool blended, int blend, bool linear, int wrap);
  /** renderColorRect's fill of the rectangle (y upward, whole pixels) in `blend` mode. */
  static void fillColour(float left, float top, float right, float bottom, int blend, const float rgba[4]);

 protected:
  float drawingHeight() override { return 0; }
  void drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) override;
  void drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                      const float rgba[4]) override;
  void fillRect(float left, float top, float right, float bottom, const float rgba[4]) override;
  void fillQuad(const float x[4], const float y[4], const float rgba[4]) override;
  void drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) override;
  void drawPoint(float x, float y, const float rgba[4]) override;
  bool uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) override;
  bool uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool reuse) override;
  void releaseDeviceImage() override;

 private:
  /** Before an upload: when the device is lost, lets the window wait for it once. */
  void awaitDevice();
  IDirect3DTexture9* makeTexture(int width, int height, bool trueColour, bool alpha);
  /** A render-target texture; when video memory is short, managed pictures are flushed to make room. */
  static IDirect3DTexture9* makeTargetTexture(int width, int height, D3DFORMAT format);
  /** Makes this picture a render target of width x height; `testTarget` draws into it once. */
  bool setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool testTarget);
  void makeTargetDepthSurface();
  /** Makes this target the surface drawn into (clearing it when asked) without touching the stack. */
  void beginDrawingInto();
  /** The flush: the textures go, their texels kept in system memory; restoreFlushed makes them again. */
  void flushTextures();
  void restoreFlushed();
  /** The blend and texture states of one draw of this picture; false when nothing may be drawn. */
  bool prepareDraw(IDirect3DTexture9* texture, bool blended, bool wrap);
  static void drawUntextured(D3DPRIMITIVETYPE type, int primitives, const float* x, const float* y, int count,
                             int blend, const float rgba[4]);

  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* pageTextures[kMaxPages] = {};
  /** The picture's own copy of the pixels of createFromPixels, from which it is made again. */
  std::vector<uint32_t> keptCopy;
  int keptCopyWidth = 0, keptCopyHeight = 0;
  int textureW = 0, textureH = 0;

  // Render target: the texture lies in the default pool and its level 0 is drawn into.
  bool renderTarget = false;
  bool targetLost = false;
  bool clearRequested = false;
  bool targetTrueColour = false, targetAlpha = false;
  int targetWidth = 0, targetHeight = 0;
  IDirect3DSurface9* targetSurface = nullptr;
  IDirect3DSurface9* targetZBuffer = nullptr;

  /** One texture's texels while a flush has taken it. */
  struct FlushedTexture {
    int page = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> texels;
  };
  std::vector<FlushedTexture> flushed;
};
