// The OpenGL picture: OpenGL 1.1 textures drawn in immediate mode through the window's
// rendering context. Pictures turn the game's downward y into OpenGL's upward y against the
// class-wide drawing height. Windows build only.
#pragma once

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstdint>
#include <vector>

#include "KGraphic.h"

class KImage;
class KWindowGL;

/** An OpenGL or WGL entry point by name (null when the driver lacks it). */
template <typename Function>
Function lookUpGLFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

class KGraphicGL : public KGraphic {
 public:
  static constexpr int kMaxPages = 8;
  static constexpr int kMaxSpliceEntries = 16;
  static constexpr int kPageSide = 512;
  /** Largest texture side a loaded picture or a screen copy may get. */
  static constexpr int kMaxTextureSide = 8192;
  static constexpr GLuint kNoTexture = static_cast<GLuint>(-1);

  KGraphicGL();
  ~KGraphicGL() override;

  bool loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                     const SpliceRect* spliceList) override;
  bool loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                           bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* spliceList) override;
  bool loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour, bool alpha,
                              bool splice, int phase, const SpliceRect* spliceList) override;
  void releaseImage() override;
  float imageWidth() override { return pictureWidth; }
  float imageHeight() override { return pictureHeight; }
  float textureWidth() override { return texWidth; }
  float textureHeight() override { return texHeight; }
  void setLinearFiltering(bool linear) override;
  void setOneBitAlphaFormat(bool) override {}
  bool isSpliced() override { return pageCount != 0; }

  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderPoint(float x, float y, float r, float g, float b, float a) override;
  void renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                       float g, float b, float a) override;
  void renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX, bool flipY) override;
  void renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle, float zoom,
                                bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                            bool flipY) override;
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderTiled(short x, short y, short width, short height, float repeat, float angle) override;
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
  void renderMasked(float sx1, float sy1, float sx2, float sy2, KGraphic* mask, float mx1, float my1, float mx2,
                    float my2, float dx1, float dy1, float dx2, float dy2, bool flipX, bool flipY) override;
  void renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4, float sy4,
                           float dx1, float dy1, float dx2, float dy2, float dx3, float dy3, float dx4,
                           float dy4) override;
  void setBlendMode(int mode) override;
  void renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2,
                       float alpha, float angle, bool flipX, bool flipY, float cx, float cy) override;
  bool copyBackBuffer(PixelFilter pixelFilter) override;
  bool copyWholeBackBuffer() override;
  void setColorKey(bool enable, unsigned char r, unsigned char g, unsigned char b) override;
  void setTextureWrap(int mode) override;
  void setColor(float r, float g, float b, float a) override;
  bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) override;
  void reuploadPixels() override;
  void bindTexture() override;
  // Render targets: a WGL pbuffer whose contents the picture's texture shows (render-to-texture).
  bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) override;
  void requestTargetClear() override;
  void setRenderingTarget() override;
  void stopRenderingTarget() override;
  bool wasRenderTargetLost() override;

  // --- Class-wide operations, called by the OpenGL window ------------------------------------
  static void SetScreenSize(short width, short height, short depth);
  static void setWindow(HDC dc, HGLRC context, KWindowGL* window);
  static void releaseAll();
  static void resetRectangleTextures(bool ignored);
  /** True when the space-separated list names the extension. */
  static bool hasExtension(const char* extensions, const char* name);
  /** Looks up the pbuffer and render-to-texture entry points (a context is current). */
  static void lookUpTargetFunctions(const char* extensions);
  /** Ends drawing into a target still active and empties the target stack. */
  static void resetRenderTargets();
  /** The plain-colour rectangle of renderColorRect, for the pictures and the draw batch. */
  static void fillColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

  static constexpr int kTargetStackSize = 4;
  /** The pictures being drawn into, newest first (null = empty); not owned. */
  static KGraphicGL* renderTargetStack[kTargetStackSize];
  /** The target drawn into now, or null when drawing goes to the window. */
  static KGraphicGL* currentTarget;

  // --- Shared with the OpenGL draw batch ------------------------------------------------------
  void bindTextureCached();
  GLenum sourceBlend() const { return srcBlend; }
  GLenum destinationBlend() const { return destBlend; }
  bool isTinted() const { return tinted; }
  void tint(float* rgba) const;
  GLuint textureName() const { return texture; }

  static short drawingHeight;
  static GLuint boundTexture;
  static KWindowGL* glWindow;
  static bool edgeClampSupported;
  static bool multitextureSupported;
  static bool renderToTextureSupported;
  static PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f;
  static PFNGLACTIVETEXTUREARBPROC activeTexture;
  static short screenWidth, screenHeight, screenDepth;

  /** Every live picture, in order of construction (not owned). */
  static std::vector<KGraphicGL*>& pictureList();

  /** The side of the square texture for an image: the smallest power of two, at least
      `minimum`, not below the larger side; 0 when that would exceed kMaxTextureSide. */
  static int textureSideFor(int width, int height, int minimum);

 private:
  enum class Source { File, Memory, Masked };
  bool load(Source source, const char* name, const char* maskName, const unsigned char* buffer,
            unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* list);
  bool decode(KImage* image, KImage* mask, bool splice, const SpliceRect* list);
  bool upload(bool trueColour, bool alpha);
  void freePageBuffers();
  /** The view of drawing into this target: its pixels 1:1, origin top-left, y downward. */
  void applyTargetView() const;
  void uploadImage(const KImage* image, uint8_t* buffer, int x1, int y1, int x2, int y2, int dx, int dy,
                   int bitsPerPixel, int pitch, int bufferHeight);
  void uploadImageWithMask(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1, int x2, int y2,
                           int dx, int dy, int bitsPerPixel, int pitch, int bufferHeight);
  bool keyMatches(uint8_t r, uint8_t g, uint8_t b) const;
  void applyWrap(GLuint name, int mode);
  bool drawable() const { return texture != kNoTexture; }

  void subArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool integer, bool blended,
               bool flipX, bool flipY);
  void subAreaTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                          float alpha, bool integer, bool blended, bool flipX, bool flipY, float cx, float cy);
  void splicedDraw(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                   float alpha, bool blended, bool flipX, bool flipY, float cx, float cy);
  void useBlending();
  void setTintColour(float alpha);
  bool copyScreen(GLenum buffer, PixelFilter pixelFilter, bool applyKey, bool opaque);
  /** Steps out of this target to the window: its texture shows the pbuffer again. */
  void leaveTarget();
  /** Destroys the pbuffer, its DC and context, and forgets the picture on the target stack. */
  void releaseTarget();

  static HDC windowDC;
  static HGLRC windowContext;

  bool tinted = false;
  float colorRed = 1, colorGreen = 1, colorBlue = 1, colorAlpha = 1;
  bool linearFiltering = false;
  GLuint texture = kNoTexture;
  int32_t pageCount = 0;
  GLuint pageTextures[kMaxPages];
  uint8_t* pageBuffers[kMaxPages];
  int32_t spliceCount = 0;
  SpliceRect spliceList[kMaxSpliceEntries];
  GLenum srcBlend = GL_SRC_ALPHA, destBlend = GL_ONE_MINUS_SRC_ALPHA;
  float texWidth = 0, texHeight = 0;
  GLenum textureTarget = GL_TEXTURE_2D;
  int32_t wrapMode = 0;
  bool colorKeyOn = false;
  uint8_t colorKeyRed = 0, colorKeyGreen = 0, colorKeyBlue = 0;
  float pictureWidth = 0, pictureHeight = 0;
  bool clearRequested = false;
  HPBUFFERARB pbuffer = nullptr;
  HDC pbufferDC = nullptr;
  HGLRC pbufferContext = nullptr;
  uint32_t* keptPixels = nullptr;
  bool keptTrueColour = false;
  /** A phase-1 decode is waiting for its phase-2 upload. */
  bool decodedPending = false;
};
