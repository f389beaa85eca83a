// The software renderer's picture: the portable picture core's loading and settings, with the
// image held as one sprite of skarnel.dll at its own size (no power-of-two texture, no pages).
// The library takes whole drawing forms (angle, pivot and zoom included), so this picture
// overrides the public drawing forms instead of serving the core's primitives. Render targets
// are library sprites too. Portable: it only calls through the shared entry table.
#pragma once

#include "KGraphicBase.h"
#include "KSoftwareRules.h"
#include "KSoftwareState.h"

class KGraphicSoftware : public KGraphicBase {
 public:
  KGraphicSoftware();
  ~KGraphicSoftware() override;

  // --- What the software window drives ------------------------------------------------------
  /** After each library load: the screen and drawing size, the white sprite, an empty stack. */
  static void SetScreenSize(int width, int height);
  /** Every flip: the target stack is emptied and drawing returns to the screen. */
  static void resetRenderTargets();
  /** Before the library is unloaded: every picture's sprite freed through it (the pictures stay,
      without an image). */
  static void releaseAll();

  bool loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                     const SpliceRect* spliceList) override;
  bool loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                           bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* spliceList) override;
  bool loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour, bool alpha,
                              bool splice, int phase, const SpliceRect* spliceList) override;
  void setColor(float r, float g, float b, float a) override;
  void reuploadPixels() override {}

  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderPoint(float, float, float, float, float, float) override {}
  void renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                       float g, float b, float a) override;
  void renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX, bool flipY) override;
  void renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle, float zoom,
                                bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                            bool flipY) override;
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderTiled(short, short, short, short, float, float) override {}
  void renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle, float zoom,
                                bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX, bool flipY) override;
  void renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                             bool flipY) override;
  void renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderMasked(float, float, float, float, KGraphic*, float, float, float, float, float, float, float, float, bool,
                    bool) override {}
  void renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4, float sy4,
                           float dx1, float dy1, float dx2, float dy2, float dx3, float dy3, float dx4,
                           float dy4) override;
  void renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2,
                       float alpha, float angle, bool flipX, bool flipY, float cx, float cy) override;
  bool copyBackBuffer(PixelFilter pixelFilter) override;
  bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) override;
  void requestTargetClear() override { clearRequested = true; }
  void setRenderingTarget() override;
  void stopRenderingTarget() override;

  // --- What the software draw batch reads ---------------------------------------------------
  /** The sprite when the picture holds one of the loaded library; null otherwise. */
  const SoftwareSprite* spriteRecord() const;
  /** The tint as the library takes it: 0 .. 255 per channel, and its alpha. */
  void libraryTint(int32_t rgb[3], float* alpha) const;
  /** alpha, negated in the additive blend mode (the library's sign for it). */
  float blendSigned(float alpha) const;
  uint8_t drawFlag() const { return flag; }

 protected:
  float drawingHeight() override { return softwareState().drawingHeight; }
  void drawQuad(const KQuadCorner*, int, const float*, KQuadMode) override {}
  void drawMaskedQuad(const KQuadCorner*, KGraphicBase*, const float*, const float*) override {}
  void fillRect(float, float, float, float, const float*) override {}
  void fillQuad(const float*, const float*, const float*) override {}
  void drawLine(float, float, float, float, const float*) override {}
  void drawPoint(float, float, const float*) override {}
  bool uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) override;
  bool uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool reuse) override;
  void releaseDeviceImage() override;
  /** The library's largest sprite. */
  KTextureLimits textureLimits() override;

 private:
  /** Makes the sprite from width x height R, G, B, A pixels; false when the library refused. */
  bool makeSprite(const uint8_t* pixels, int width, int height);
  void beginTarget();
  void drawImage(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom, float alpha,
                 bool blended, bool flipX, bool flipY, float cx, float cy);

  SoftwareSprite sprite = {};
  /** The library load that made the sprite. */
  uint32_t spriteLoad = 0;
  bool targetAlpha = false;
  uint8_t flag = 0;
  bool clearRequested = false;
};
