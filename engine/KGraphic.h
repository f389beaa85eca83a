// The engine's picture: one image held by the rendering device (a texture, a set of 512 x 512
// texture pages, a render target or a software sprite) with the operations that load it, draw
// it in many ways, draw plain colour, copy the screen into it and make it a render target.
// Pictures are made by createGraphic (KFactory.h), which builds the variant of the window's
// renderer. Portable header.
//
// Coordinates: destinations are window pixels, origin top-left, y downward, as the window's
// current view maps them; sources are pixels of the picture, origin top-left, covering
// [sx1, sx2) x [sy1, sy2). The transformed forms turn by `angle` degrees (counter-clockwise on
// the screen) and scale by `zoom` about the pivot (dx + w/2 + cx, dy + h/2 + cy).
#pragma once

#include "KImage.h"  // SpliceRect

/** Blend modes of setBlendMode. */
enum KBlendMode : int {
  K_BLEND_ADDITIVE = 0,       ///< source alpha, one
  K_BLEND_ALPHA = 1,          ///< source alpha, one minus source alpha (the default)
  K_BLEND_PREMULTIPLIED = 2,  ///< one, one minus source alpha
  K_BLEND_ERASE = 3,          ///< zero, one minus source alpha
};

/** Per-pixel filter of copyBackBuffer: may change the channels (0..255) of pixel (x, y). */
typedef void (*PixelFilter)(int x, int y, int* red, int* green, int* blue);

class KGraphic {
 public:
  KGraphic() = default;
  KGraphic(const KGraphic&) = delete;
  KGraphic& operator=(const KGraphic&) = delete;

  /** Releases the image and every device object of the picture. */
  virtual ~KGraphic() = default;

  /**
   * Releases the current image (phases 0 and 1), decodes the file and uploads it. Phase 0
   * decodes and uploads; 1 (or negative) only decodes and keeps the pixels; 2 uploads what a
   * phase-1 call kept; above 2 does nothing and answers true. With splice, the image is cut into
   * 512 x 512 pages by spliceList or, when that is null, the built-in list for its size (an image
   * of exactly 1024 x 1024 is never spliced). False when the file cannot be read, has no decoder,
   * or splicing was asked and no list exists; bytes that do not decode give an empty picture.
   */
  virtual bool loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                             const SpliceRect* spliceList) = 0;
  virtual bool loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                                   bool trueColour, bool alpha, bool splice, int phase,
                                   const SpliceRect* spliceList) = 0;
  /** Colour from the first file, alpha from the green channel of the second (same size). */
  virtual bool loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour,
                                      bool alpha, bool splice, int phase, const SpliceRect* spliceList) = 0;
  virtual void releaseImage() = 0;
  virtual float imageWidth() = 0;
  virtual float imageHeight() = 0;
  /** The texture size; one page (512 x 512) when spliced. */
  virtual float textureWidth() = 0;
  virtual float textureHeight() = 0;
  virtual void setLinearFiltering(bool linear) = 0;
  virtual void setOneBitAlphaFormat(bool oneBit) = 0;
  virtual bool isSpliced() = 0;

  virtual void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
  virtual void renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
  virtual void renderPoint(float x, float y, float r, float g, float b, float a) = 0;
  virtual void renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                               float r, float g, float b, float a) = 0;

  /** Opaque copy of the source rectangle with its top-left corner at (dx, dy). */
  virtual void renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                             bool flipY) = 0;
  virtual void renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                        float zoom, bool flipX, bool flipY, float cx, float cy) = 0;
  /** Blended copy in the blend mode, modulated by the tint. */
  virtual void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                    bool flipY) = 0;
  virtual void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                               float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                                               float cy) = 0;
  /** The whole texture repeated `repeat` times across each side, turned about the centre. */
  virtual void renderTiled(short x, short y, short width, short height, float repeat, float angle) = 0;
  virtual void renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                        float zoom, bool flipX, bool flipY, float cx, float cy) = 0;
  virtual void renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                               float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                                               float cy) = 0;
  virtual void renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                              bool flipY) = 0;
  virtual void renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                         float zoom, bool flipX, bool flipY, float cx, float cy) = 0;
  virtual void renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                     bool flipY) = 0;
  virtual void renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                float cx, float cy) = 0;
  /** Stretched onto (dx1, dy1)-(dx2, dy2), blended, alpha multiplied by the mask's rectangle. */
  virtual void renderMasked(float sx1, float sy1, float sx2, float sy2, KGraphic* mask, float mx1, float my1,
                            float mx2, float my2, float dx1, float dy1, float dx2, float dy2, bool flipX,
                            bool flipY) = 0;
  /** Opaque transformed draw of a spliced picture, page by page; nothing when not spliced. */
  virtual void renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                         float angle, float zoom, bool flipX, bool flipY, float cx, float cy) = 0;
  virtual void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                float cx, float cy) = 0;
  /** Maps source corner i onto destination corner i, blended and tinted. */
  virtual void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                   float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                   float dx4, float dy4) = 0;
  virtual void setBlendMode(int mode) = 0;
  virtual void renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2,
                               float alpha, float angle, bool flipX, bool flipY, float cx, float cy) = 0;
  /** Replaces the image by a copy of the screen, each pixel passed through pixelFilter. */
  virtual bool copyBackBuffer(PixelFilter pixelFilter) = 0;
  virtual bool copyWholeBackBuffer() = 0;
  /** While on, uploaded pixels of this colour become transparent; set it before loading. */
  virtual void setColorKey(bool enable, unsigned char r, unsigned char g, unsigned char b) = 0;
  /** 0 clamp, 1 repeat, any other value mirrored repeat. */
  virtual void setTextureWrap(int mode) = 0;
  /** The tint of the blended draws; (1, 1, 1, 1) turns it off. */
  virtual void setColor(float r, float g, float b, float a) = 0;
  /**
   * Makes the picture from width x height pixels (bytes red, green, blue, alpha; top row first).
   * The OpenGL picture keeps the caller's buffer for reuploadPixels. Pixels are 32-bit on every
   * build (a Windows `unsigned long`), hence uint32_t.
   */
  virtual bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) = 0;
  virtual void reuploadPixels() = 0;
  virtual void bindTexture() = 0;
  virtual bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) = 0;
  virtual void requestTargetClear() = 0;
  virtual void setRenderingTarget() = 0;
  virtual void stopRenderingTarget() = 0;
  virtual bool wasRenderTargetLost() = 0;
};
