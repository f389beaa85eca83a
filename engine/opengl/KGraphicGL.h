// The OpenGL picture: the portable picture core over OpenGL 1.1 textures drawn in immediate
// mode through the window's rendering context, with WGL pbuffers as render targets and copies
// of the screen. Only OpenGL lives here: the primitives, the textures and the targets; the
// per-process OpenGL state is KRendererStateGL's. Windows build only.
#pragma once

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstdint>

#include "KGraphicBase.h"
#include "KRendererStateGL.h"

class KGraphicGL : public KGraphicBase {
 public:
  static constexpr GLuint kNoTexture = KRendererStateGL::kNoTexture;

  KGraphicGL();
  ~KGraphicGL() override;

  void bindTexture() override;
  bool copyBackBuffer(PixelFilter pixelFilter) override;
  bool copyWholeBackBuffer() override;
  bool reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) override;
  void requestTargetClear() override;
  void setRenderingTarget() override;
  void stopRenderingTarget() override;
  bool wasRenderTargetLost() override;

  /** The plain-colour rectangle of renderColorRect, for the pictures and the draw batch. */
  static void fillColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

  // --- Shared with the OpenGL draw batch and the renderer state --------------------------------
  void bindTextureCached();
  GLenum sourceBlend() const;
  GLenum destinationBlend() const;
  GLuint textureName() const { return texture; }
  /** Steps out of this target to the window: its texture shows the pbuffer again. */
  void leaveTarget();

 protected:
  float drawingHeight() override;
  void drawQuad(const KQuadCorner corners[4], int page, const float* rgba, KQuadMode mode) override;
  void drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                      const float rgba[4]) override;
  void fillRect(float left, float top, float right, float bottom, const float rgba[4]) override;
  void fillQuad(const float x[4], const float y[4], const float rgba[4]) override;
  void drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) override;
  void drawPoint(float x, float y, const float rgba[4]) override;
  bool uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) override;
  bool uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool refill) override;
  void releaseDeviceImage() override;
  void applyFiltering() override;
  void applyWrap() override;
  KTextureLimits textureLimits() override;

 private:
  /** The view of drawing into this target: its pixels 1:1, origin top-left, y downward. */
  void applyTargetView();
  /** The picture's filtering on the bound texture. */
  void setFilter();
  /** Wrap S and T of the bound texture. */
  static void setWrap(GLint wrap);
  /** The wrap of a setTextureWrap mode: 0 clamp, 1 repeat, other values mirrored repeat. */
  static GLint wrapFor(int mode);
  void useBlending();
  bool copyScreen(GLenum buffer, PixelFilter pixelFilter, bool applyKey, bool opaque);
  /** Destroys the pbuffer, its DC and context, and forgets the picture on the target stack. */
  void releaseTarget();
  GLuint textureOf(int page) const { return page < 0 ? texture : pageTextures[page]; }

  KRendererStateGL& gl;
  GLuint texture = kNoTexture;
  GLuint pageTextures[kMaxPages];
  bool clearRequested = false;
  HPBUFFERARB pbuffer = nullptr;
  HDC pbufferDC = nullptr;
  HGLRC pbufferContext = nullptr;
};
