// The OpenGL picture: construction and the live list, textures (uploads, filtering, wrap,
// release), pictures made from pixel buffers and copies of the screen.
#include "KGraphicGL.h"

#include <algorithm>
#include <memory>
#include <new>

#include "KLog.h"
#include "KOpenGLFactory.h"
#include "KOpenGLRules.h"
#include "KSystem.h"

namespace {

GLint internalFormatFor(bool alpha, bool trueColour) {
  if (alpha) return trueColour ? GL_RGBA8 : GL_RGBA;
  return trueColour ? GL_RGB8 : GL_RGB;
}

// The model-view matrix becomes the identity before an upload (the caller sets its view again),
// so whatever waits to be drawn in the view as it was is drawn first.
void beginUpload(KRendererStateGL& gl) {
  gl.flushQuads();
  glLoadIdentity();
  glFlush();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glLoadIdentity();
}

}  // namespace

KGraphic* newGraphicGL() { return new (std::nothrow) KGraphicGL(); }

KGraphicGL::KGraphicGL() : KGraphicBase(kOpenGLLoadRules, &kOpenGLDrawRules), gl(KRendererStateGL::instance()) {
  if (gl.screenWidth == 0) {
    showMessageBox("Screen Dimensions not specified, you will not see anything", "KGraphicGL::SetScreenSize Not Called!");
  }
  for (GLuint& page : pageTextures) page = kNoTexture;
  gl.checkExtensions();
  gl.pictures.push_back(this);
}

KGraphicGL::~KGraphicGL() {
  auto& list = gl.pictures;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  releaseImage();
}

float KGraphicGL::drawingHeight() { return static_cast<float>(gl.drawingHeight); }

GLenum KGraphicGL::sourceBlend() const {
  switch (blendMode()) {
    case K_BLEND_PREMULTIPLIED: return GL_ONE;
    case K_BLEND_ERASE: return GL_ZERO;
    default: return GL_SRC_ALPHA;
  }
}

GLenum KGraphicGL::destinationBlend() const { return blendMode() == K_BLEND_ADDITIVE ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA; }

// --- Textures ----------------------------------------------------------------------------------

GLint KGraphicGL::wrapFor(int mode) { return mode == 0 ? GL_CLAMP : mode == 1 ? GL_REPEAT : GL_MIRRORED_REPEAT; }

void KGraphicGL::setWrap(GLint wrap) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void KGraphicGL::bindTextureCached() { gl.useTexture(texture); }

void KGraphicGL::setFilter() {
  const GLint filter = linearFilteringOn() ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// A texture's filter and wrap change how every quad queued with it looks.
void KGraphicGL::applyFiltering() {
  if (pages() > 0) {
    if (pageTextures[0] == kNoTexture) return;
    for (int p = 0; p < pages(); ++p) {
      gl.flushQuadsUsing(pageTextures[p]);
      gl.useTexture(pageTextures[p]);
      setFilter();
    }
  } else if (texture != kNoTexture) {
    gl.flushQuadsUsing(texture);
    bindTextureCached();
    setFilter();
  }
}

void KGraphicGL::applyWrap() {
  if (texture == kNoTexture) return;
  gl.flushQuadsUsing(texture);
  bindTextureCached();
  setWrap(wrapFor(textureWrap()));
}

// The caller draws with the texture through OpenGL itself, after what is queued.
void KGraphicGL::bindTexture() {
  if (texture == kNoTexture) return;
  gl.flushQuads();
  bindTextureCached();
  setWrap(GL_REPEAT);
}

// The texture is square (a power of two) however narrow the image: only what the image covers is
// staged, and the rest of the texture is filled from a small buffer of transparent black.
KTextureLimits KGraphicGL::textureLimits() {
  KTextureLimits limits;
  limits.partialUploads = true;
  return limits;
}

bool KGraphicGL::uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) {
  if (page <= 0) beginUpload(gl);
  GLuint& name = page < 0 ? texture : pageTextures[page];
  gl.deleteTexture(name);  // a name left from before would never be deleted
  name = gl.newTexture();
  gl.useTexture(name);
  const GLint internalFormat = internalFormatFor(format.alpha, format.trueColour);
  const int textureW = page < 0 ? static_cast<int>(textureWidth()) : width;
  const int textureH = page < 0 ? static_cast<int>(textureHeight()) : height;
  if (textureW > width || textureH > height) {
    // Made empty, then every texel written: what the image does not cover must be transparent
    // black, since a tiled or filtering draw reads it.
    const std::vector<KTexelRect> rest = restOfTexture(width, height, textureW, textureH, 64 * 1024);
    size_t zeroTexels = 0;
    for (const KTexelRect& r : rest) zeroTexels = std::max(zeroTexels, size_t(r.width) * r.height);
    std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[zeroTexels * 4]());
    if (!zeros) return false;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, textureW, textureH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    for (const KTexelRect& r : rest) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, zeros.get());
    }
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  }
  setFilter();
  // The loaders know clamp and repeat only.
  setWrap(textureWrap() == 0 ? GL_CLAMP : GL_REPEAT);
  return true;
}

void KGraphicGL::releaseDeviceImage() {
  releaseTarget();
  // Texture names are forgotten with the textures, so that a released picture never draws a
  // name that OpenGL has handed to another picture since.
  for (GLuint& page : pageTextures) gl.deleteTexture(page);
  gl.deleteTexture(texture);
}

// --- Pictures from pixel buffers ---------------------------------------------------------------

bool KGraphicGL::uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool refill) {
  if (refill) {
    gl.flushQuads();
    glLoadIdentity();
    bindTextureCached();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return true;
  }
  beginUpload(gl);
  if (texture == kNoTexture) texture = gl.newTexture();  // a picture made from pixels keeps its name
  gl.useTexture(texture);
  glTexImage2D(GL_TEXTURE_2D, 0, trueColour ? GL_RGBA8 : GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  setFilter();
  setWrap(GL_CLAMP);
  if (KGraphicGL* target = gl.currentTarget) {
    // The identity loads above dropped the target's view: drawing into it goes on as before.
    gl.useTexture(target->texture);
    target->applyTargetView();
  }
  return true;
}

// --- Copies of the screen ----------------------------------------------------------------------

bool KGraphicGL::copyScreen(GLenum buffer, PixelFilter pixelFilter, bool applyKey, bool opaque) {
  const int w = gl.screenWidth, h = gl.drawingHeight;
  const int side = textureSideFor(w, h, 4);
  if (w <= 0 || h <= 0 || side == 0) return false;
  std::unique_ptr<uint8_t[]> screen(new (std::nothrow) uint8_t[size_t(w) * h * 4]);
  std::unique_ptr<uint8_t[]> texels(new (std::nothrow) uint8_t[size_t(side) * side * 4]);
  if (!screen || !texels) return false;
  // The copy replaces the picture's image: what it held before is released, not leaked.
  releaseImage();
  gl.flushQuads();
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, screen.get());
  uint8_t key[3];
  colourKey(key);
  filterScreenCopy(screen.get(), w, h, texels.get(), side, pixelFilter, applyKey && colourKeyOn() ? key : nullptr);
  glLoadIdentity();
  texture = gl.newTexture();
  gl.useTexture(texture);
  if (!opaque) useBlending();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, opaque ? GL_RGB : GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  setWrap(GL_CLAMP);
  adoptImage(static_cast<float>(w), static_cast<float>(h), static_cast<float>(side), static_cast<float>(side));
  return true;
}

bool KGraphicGL::copyBackBuffer(PixelFilter pixelFilter) { return copyScreen(GL_BACK, pixelFilter, true, false); }

bool KGraphicGL::copyWholeBackBuffer() { return copyScreen(GL_FRONT, nullptr, false, true); }
