// The Direct3D 9 picture: the portable picture core (KGraphicBase) on managed IDirect3DTexture9
// textures, drawn through the window's device with the device-state caches every picture and
// draw batch shares, with the class-wide operations that the window calls when it makes, resets
// and releases its device. Ordinary pictures live in the managed pool, which the runtime keeps
// across a Reset; what lies in the default pool is released before a Reset and made again after
// it. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "KD3D9Rules.h"
#include "KGraphicBase.h"

class KWindowD3D9;

class KGraphicD3D9 : public KGraphicBase {
 public:
  KGraphicD3D9();
  ~KGraphicD3D9() override;

  bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) override;
  /** Nothing: the picture keeps its own copy of the pixels, and the caller's buffer, which it may
      have freed since, is not read again. */
  void reuploadPixels() override {}
  void bindTexture() override;
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4, float sy4,
                           float dx1, float dy1, float dx2, float dy2, float dx3, float dy3, float dx4,
                           float dy4) override;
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
  /** Bytes held by the pictures' decoded images and textures. */
  static uint32_t videoMemoryEstimate();
  /** The live pictures, in creation order. */
  static const std::vector<KGraphicD3D9*>& pictures();
  /** The render targets being drawn into, newest first (at most four; null when free). */
  static KGraphicD3D9* renderTargetAt(int index);

  /** The device states this picture's settings give its draws. */
  KD3D9PictureStates deviceStates() const;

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
  KTextureLimits textureLimits() override;

 private:
  /** Which draw a textured quad belongs to: they set their states differently (KD3D9StateCaches). */
  enum class Form { Piece, DirectTransform, SplicedWalk, ArbitraryRect };
  /** The form of the drawing operation under way, for as long as it runs. */
  class FormScope {
   public:
    FormScope(KGraphicD3D9* picture, Form form) : picture(picture), outer(picture->form) { picture->form = form; }
    ~FormScope() { picture->form = outer; }

   private:
    KGraphicD3D9* picture;
    Form outer;
  };

  /** Before an upload: when the device is lost, lets the window wait for it once. */
  void awaitDevice();
  IDirect3DTexture9* makeTexture(int width, int height, KD3D9Format format);
  /** A render-target texture; when video memory is short, managed pictures are flushed to make room. */
  static IDirect3DTexture9* makeTargetTexture(int width, int height, D3DFORMAT format);
  /** Makes this picture a render target of width x height; with `test`, testTarget first. */
  bool setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool test);
  void makeTargetDepthSurface();
  /** Draws once into the new target, as the device's test of it; false (logged) when it fails. */
  bool testTarget();
  /** Makes this target the surface drawn into (clearing it when asked) without touching the stack. */
  void beginDrawingInto();
  /** Drawing goes to the back buffer again. */
  static void drawOnBackBuffer();
  /** This picture leaves the stack of targets wherever it stands; when it was drawn into, drawing
      returns to the enclosing target or to the back buffer. */
  void leaveTargetStack();
  /** The flush: the textures go, their texels kept in system memory; restoreFlushed makes them again. */
  void flushTextures();
  void restoreFlushed();
  /** The colour shapes: blending on, their states, no texture; false when nothing may be drawn. */
  bool prepareShape(KD3D9StateCaches::Shape shape);
  void drawShape(D3DPRIMITIVETYPE type, int primitives, const float* x, const float* y, int count,
                 const float rgba[4]);

  Form form = Form::Piece;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* pageTextures[kMaxPages] = {};
  /** The picture's own copy of the pixels of createFromPixels, from which it is made again. */
  std::vector<uint32_t> keptCopy;
  int keptCopyWidth = 0, keptCopyHeight = 0;
  /** The texture holds the pixels of createFromPixels (of keptCopy's size), made for this
      true-colour choice. */
  bool textureFromPixels = false;
  bool pixelsTrueColour = false;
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
