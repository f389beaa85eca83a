// The Direct3D 7 picture: the portable picture core on DirectDraw 7 surfaces drawn through the
// window's Direct3D 7 device: managed texture surfaces for loaded pictures and their 512 x 512
// pages, surfaces filled from pixel buffers and screen copies, render targets with their stack,
// and the restore that rebuilds every picture after the device was made anew. Each picture keeps
// what it was made from (its file, memory, mask and splicing, its pixels, its target size), so
// that the rebuild gives it back its pixels. Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <string>
#include <vector>

#include "KD3D7Rules.h"
#include "KGraphicBase.h"

class KWindowD3D7;

class KGraphicD3D7 : public KGraphicBase {
 public:
  KGraphicD3D7();
  ~KGraphicD3D7() override;

  // --- Class-wide operations of the window -----------------------------------------------------
  /** The window's interfaces and display area; each time the device is made. */
  static void setupDevice(IDirectDraw7* directDraw, IDirect3D7* direct3D, IDirect3DDevice7* device,
                          IDirectDrawSurface7* backBuffer, int screenWidth, int screenHeight, bool viewScaled,
                          float viewScale, float viewOffsetX, float viewOffsetY, KWindowD3D7* window);
  /** Rebuilds every picture whose surfaces were lost or released, but `exclude`. */
  static void restoreAll(KGraphicD3D7* exclude);
  /** Every picture gives up its surfaces (it is rebuilt by the next restoreAll). */
  static void releaseAll();
  /** The render-target stack is emptied (every flip). */
  static void resetRenderTargets();

  bool loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                     const SpliceRect* spliceList) override;
  bool loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                           bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* spliceList) override;
  bool loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour, bool alpha,
                              bool splice, int phase, const SpliceRect* spliceList) override;
  /** Keeps a copy of the pixels, from which the restore makes the picture again. */
  bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) override;
  bool copyBackBuffer(PixelFilter pixelFilter) override;
  bool copyWholeBackBuffer() override { return copyBackBuffer(nullptr); }
  void bindTexture() override;
  bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) override;
  void requestTargetClear() override { clearRequested = true; }
  void setRenderingTarget() override;
  void stopRenderingTarget() override;
  bool wasRenderTargetLost() override;
  /** A spliced picture whose pages were lost is rebuilt before its walk draws anything. */
  void renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;

  /** Rebuilds the picture when one of its surfaces is lost or the device took them. */
  void restoreIfLost();
  /** The surface of a page (KGraphicBase::kSingleTexture for the single texture); null when none. */
  IDirectDrawSurface7* surfaceOf(int page) const { return page < 0 ? surface : (page < kMaxPages ? pages[page] : nullptr); }
  bool isRenderTargetPicture() const { return isRenderTarget; }
  /**
   * The device states of a draw batch's queue: blended, with the picture's texture, blend factors
   * and filtering, or untextured (no picture, or one without a texture) with the factors the
   * device holds. False when nothing may be drawn (the device or the texture is lost).
   */
  static bool prepareBatchDraw(KGraphicD3D7* picture);
  /** A colour (red, green, blue, alpha, each clamped to 0..1) as the vertices take it. */
  static DWORD packedColour(const float rgba[4]);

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
  /** What the picture was made from, for the rebuild. */
  enum class Origin { None, File, Memory, Masked, Pixels, ScreenCopy, Target };

  bool load(Origin kind, const char* name, const char* maskName, const unsigned char* buffer, unsigned long size,
            bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* list);
  void rebuild();
  bool hasSurfaces() const;
  bool surfacesLost() const;
  /** Any page of a spliced picture is lost. */
  bool pagesLost() const;
  /** Before an upload: the device is regained when it was lost (no frame is presented). */
  bool waitForAccess();
  /** A surface of the format; render targets go through the video-memory flush. */
  IDirectDrawSurface7* createSurface(int width, int height, KD3D7Format format, bool renderTarget);
  /** The pixels of a screen copy into a surface of exactly their size. */
  bool makeScreenCopySurface();
  IDirectDrawSurface7* flushAndCreate(DDSURFACEDESC2* description, int width, int height);
  bool fillSurface(IDirectDrawSurface7* target, int surfaceW, int surfaceH, const uint8_t* rgba, int width,
                   int height, int pitchPixels);
  bool setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool depthBuffer, bool testTarget);
  void enterTargetView();
  /** The device states of a draw of this picture; false when nothing may be drawn. A draw that
      keeps the blend factors the device holds (a point) sends none. */
  bool prepareDraw(IDirectDrawSurface7* texture, bool blended, bool setFactors = true);
  /** The states of one draw: `picture` (null for an untextured draw without a picture) gives the
      factors, filter and address mode when `setFactors` and a texture are given. */
  static bool prepareStates(const KGraphicD3D7* picture, IDirectDrawSurface7* texture, bool blended, bool setFactors);
  /** Drawing returns from this picture, the target being drawn into, to the enclosing target or
      the back buffer. */
  void leaveTarget();
  void drawVertices(D3DPRIMITIVETYPE type, void* vertices, int count);
  /** SetTexture on stage 0; the texture is recorded as bound only when the device took it. */
  static bool bindStage0(IDirectDrawSurface7* texture);

  IDirectDrawSurface7* surface = nullptr;
  IDirectDrawSurface7* pages[kMaxPages] = {};
  IDirectDrawSurface7* targetZBuffer = nullptr;
  int surfaceWidth = 0, surfaceHeight = 0;

  Origin origin = Origin::None;
  std::string path, maskPath;
  std::vector<unsigned char> memory;
  bool madeTrueColour = false, madeAlpha = false, madeSplice = false, madeWithList = false;
  std::vector<SpliceRect> madeList;
  std::vector<uint32_t> keptPixels;
  int keptWidth = 0, keptHeight = 0;
  /** The device took the surfaces (a release of every picture), or a rebuild could not make them
      again: the next restore rebuilds it. */
  bool needsRebuild = false;
  /** A rebuild's load is under way: a load that fails then keeps what the picture was made from. */
  bool rebuilding = false;

  bool isRenderTarget = false, clearRequested = false, targetLost = false;
  int targetWidth = 0, targetHeight = 0;
  bool targetDepth = false;
};
