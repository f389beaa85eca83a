// The OpenGL picture: construction, the live list, loading (phases, splicing, colour key and
// edge colouring), pictures made from pixel buffers, settings and copies of the screen.
#include "KGraphicGL.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "KLog.h"
#include "KOpenGLFactory.h"
#include "KSystem.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

short KGraphicGL::screenWidth = 0;
short KGraphicGL::screenHeight = 0;
short KGraphicGL::screenDepth = 0;
short KGraphicGL::drawingHeight = 0;
GLuint KGraphicGL::boundTexture = KGraphicGL::kNoTexture;
KWindowGL* KGraphicGL::glWindow = nullptr;
bool KGraphicGL::edgeClampSupported = false;
bool KGraphicGL::multitextureSupported = false;
bool KGraphicGL::renderToTextureSupported = false;
PFNGLMULTITEXCOORD2FARBPROC KGraphicGL::multiTexCoord2f = nullptr;
PFNGLACTIVETEXTUREARBPROC KGraphicGL::activeTexture = nullptr;
HDC KGraphicGL::windowDC = nullptr;
HGLRC KGraphicGL::windowContext = nullptr;

namespace {

bool extensionsChecked = false;

// Checks the extensions once a context is current (a picture made before the window's context
// checks again at the next construction).
void checkExtensions() {
  if (extensionsChecked) return;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!version || !extensions) return;
  extensionsChecked = true;
  KGraphicGL::edgeClampSupported = std::atof(version) >= 1.2 ||
                                   KGraphicGL::hasExtension(extensions, "GL_EXT_texture_edge_clamp") ||
                                   KGraphicGL::hasExtension(extensions, "GL_SGIS_texture_edge_clamp");
  if (KGraphicGL::hasExtension(extensions, "GL_ARB_multitexture")) {
    KGraphicGL::multiTexCoord2f = lookUpGLFunction<PFNGLMULTITEXCOORD2FARBPROC>("glMultiTexCoord2fARB");
    KGraphicGL::activeTexture = lookUpGLFunction<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    KGraphicGL::multitextureSupported = KGraphicGL::multiTexCoord2f && KGraphicGL::activeTexture;
  }
  KGraphicGL::lookUpTargetFunctions(extensions);
}

GLint internalFormatFor(bool alpha, bool trueColour) {
  if (alpha) return trueColour ? GL_RGBA8 : GL_RGBA;
  return trueColour ? GL_RGB8 : GL_RGB;
}

}  // namespace

KGraphic* newGraphicGL() { return new (std::nothrow) KGraphicGL(); }

bool KGraphicGL::hasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
    const bool startOk = p == extensions || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

std::vector<KGraphicGL*>& KGraphicGL::pictureList() {
  static std::vector<KGraphicGL*> list;
  return list;
}

int KGraphicGL::textureSideFor(int width, int height, int minimum) {
  const int64_t largest = std::max<int64_t>(std::max(width, height), minimum);
  int64_t side = 1;
  while (side < largest) side *= 2;
  return side > kMaxTextureSide ? 0 : static_cast<int>(side);
}

KGraphicGL::KGraphicGL() {
  if (screenWidth == 0) {
    showMessageBox("Screen Dimensions not specified, you will not see anything", "KGraphicGL::SetScreenSize Not Called!");
  }
  for (int i = 0; i < kMaxPages; ++i) {
    pageTextures[i] = kNoTexture;
    pageBuffers[i] = nullptr;
  }
  std::memset(spliceList, 0, sizeof(spliceList));
  setBlendMode(K_BLEND_ALPHA);
  checkExtensions();
  pictureList().push_back(this);
}

KGraphicGL::~KGraphicGL() {
  auto& list = pictureList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  releaseImage();
}

void KGraphicGL::SetScreenSize(short width, short height, short depth) {
  screenWidth = width;
  screenHeight = height;
  screenDepth = depth;
  drawingHeight = height;
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  resetRenderTargets();
}

void KGraphicGL::setWindow(HDC dc, HGLRC context, KWindowGL* window) {
  windowDC = dc;
  windowContext = context;
  glWindow = window;
  if (context) checkExtensions();
}

void KGraphicGL::releaseAll() {
  for (KGraphicGL* picture : pictureList()) picture->releaseImage();
  boundTexture = kNoTexture;
}

void KGraphicGL::resetRectangleTextures(bool) {}


// --- Texture state -----------------------------------------------------------------------------

void KGraphicGL::bindTextureCached() {
  if (boundTexture == texture) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture = texture;
}

void KGraphicGL::setLinearFiltering(bool linear) {
  linearFiltering = linear;
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  if (pageCount > 0) {
    if (pageTextures[0] == kNoTexture) return;
    glEnable(GL_TEXTURE_2D);
    for (int p = 0; p < pageCount; ++p) {
      glBindTexture(GL_TEXTURE_2D, pageTextures[p]);
      boundTexture = pageTextures[p];
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
  } else if (texture != kNoTexture) {
    bindTextureCached();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  }
}

void KGraphicGL::applyWrap(GLuint, int mode) {
  const GLint wrap = mode == 0 ? GL_CLAMP : mode == 1 ? GL_REPEAT : GL_MIRRORED_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void KGraphicGL::setTextureWrap(int mode) {
  wrapMode = mode;
  if (texture == kNoTexture) return;
  bindTextureCached();
  applyWrap(texture, mode);
}

void KGraphicGL::bindTexture() {
  if (texture == kNoTexture) return;
  bindTextureCached();
  glEnable(GL_TEXTURE_2D);
  applyWrap(texture, 1);
}

void KGraphicGL::setColorKey(bool enable, unsigned char r, unsigned char g, unsigned char b) {
  colorKeyOn = enable;
  colorKeyRed = r;
  colorKeyGreen = g;
  colorKeyBlue = b;
}

bool KGraphicGL::keyMatches(uint8_t r, uint8_t g, uint8_t b) const {
  return colorKeyOn && r == colorKeyRed && g == colorKeyGreen && b == colorKeyBlue;
}

void KGraphicGL::setBlendMode(int mode) {
  switch (mode) {
    case K_BLEND_ADDITIVE: srcBlend = GL_SRC_ALPHA; destBlend = GL_ONE; break;
    case K_BLEND_ALPHA: srcBlend = GL_SRC_ALPHA; destBlend = GL_ONE_MINUS_SRC_ALPHA; break;
    case K_BLEND_PREMULTIPLIED: srcBlend = GL_ONE; destBlend = GL_ONE_MINUS_SRC_ALPHA; break;
    case K_BLEND_ERASE: srcBlend = GL_ZERO; destBlend = GL_ONE_MINUS_SRC_ALPHA; break;
    default: break;
  }
}

void KGraphicGL::setColor(float r, float g, float b, float a) {
  if (r == 1.0f && g == 1.0f && b == 1.0f && a == 1.0f) {
    tinted = false;
    return;
  }
  auto clamp01 = [](float v) { return v > 1.0f ? 1.0f : v < 0.0f ? 0.0f : v; };
  colorRed = clamp01(r);
  colorGreen = clamp01(g);
  colorBlue = clamp01(b);
  colorAlpha = clamp01(a);
  tinted = true;
}

void KGraphicGL::tint(float* rgba) const {
  rgba[0] = tinted ? colorRed : 1.0f;
  rgba[1] = tinted ? colorGreen : 1.0f;
  rgba[2] = tinted ? colorBlue : 1.0f;
  rgba[3] = tinted ? colorAlpha : 1.0f;
}

// --- Loading -----------------------------------------------------------------------------------

void KGraphicGL::freePageBuffers() {
  for (uint8_t*& buffer : pageBuffers) {
    delete[] buffer;
    buffer = nullptr;
  }
}

void KGraphicGL::releaseImage() {
  releaseTarget();
  freePageBuffers();
  decodedPending = false;
  auto forget = [](GLuint& name) {
    if (name == kNoTexture) return;
    glDeleteTextures(1, &name);
    if (boundTexture == name) boundTexture = kNoTexture;
    name = kNoTexture;
  };
  // Texture names are forgotten with the textures, so that a released picture never draws a
  // name that OpenGL has handed to another picture since.
  for (GLuint& page : pageTextures) forget(page);
  forget(texture);
  pageCount = 0;
  spliceCount = 0;
  pictureWidth = pictureHeight = 0;
  keptPixels = nullptr;
}

bool KGraphicGL::loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                               const SpliceRect* list) {
  return load(Source::File, fileName, nullptr, nullptr, 0, trueColour, alpha, splice, phase, list);
}

bool KGraphicGL::loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                                     bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* list) {
  return load(Source::Memory, nameForType, nullptr, buffer, bufferSize, trueColour, alpha, splice, phase, list);
}

bool KGraphicGL::loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour,
                                        bool alpha, bool splice, int phase, const SpliceRect* list) {
  return load(Source::Masked, colourFileName, alphaFileName, nullptr, 0, trueColour, alpha, splice, phase, list);
}

bool KGraphicGL::load(Source source, const char* name, const char* maskName, const unsigned char* buffer,
                      unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase,
                      const SpliceRect* list) {
  if (phase > 2) return true;
  if (phase <= 1) {
    releaseImage();
    if (!name) return false;
    std::unique_ptr<KImage> image(source == Source::Memory ? readImageMemory(name, buffer, bufferSize)
                                                           : readImageFile(name));
    if (!image) return false;
    std::unique_ptr<KImage> mask;
    if (source == Source::Masked) {
      if (!maskName) return false;
      mask.reset(readImageFile(maskName));
      if (!mask) return false;
    }
    if (!decode(image.get(), mask.get(), splice, list)) return false;
    decodedPending = true;
    if (phase != 0) return true;
  }
  if (!decodedPending) return false;  // a phase 2 without the phase 1 that decodes
  return upload(trueColour, alpha);
}

bool KGraphicGL::decode(KImage* image, KImage* mask, bool splice, const SpliceRect* list) {
  const int width = static_cast<int16_t>(image->getWidth());
  const int height = static_cast<int16_t>(image->getHeight());
  const int bitsPerPixel = mask ? 32 : (image->getColorType() == K_COLOR_ALPHA ? 32 : image->getBpp());
  if (width <= 0 || height <= 0) {
    // Bytes that did not decode: an empty picture, and no texture is made for it.
    pictureWidth = pictureHeight = 0;
    return true;
  }
  pictureWidth = static_cast<float>(width);
  pictureHeight = static_cast<float>(height);

  auto place = [&](uint8_t* buffer, int x1, int y1, int x2, int y2, int dx, int dy, int pitch, int rows) {
    if (mask) {
      uploadImageWithMask(image, mask, buffer, x1, y1, x2, y2, dx, dy, bitsPerPixel, pitch, rows);
    } else {
      uploadImage(image, buffer, x1, y1, x2, y2, dx, dy, bitsPerPixel, pitch, rows);
    }
  };

  if (splice && !(width == 1024 && height == 1024)) {
    if (!list) list = getSpliceTable(width, height);
    if (!list) {
      pictureWidth = pictureHeight = 0;
      return false;
    }
    texWidth = texHeight = kPageSide;
    int count = 0;
    int pages = 0;
    while (list[count].x2 - list[count].x1 != 0) {
      if (count < kMaxSpliceEntries) {
        spliceList[count] = list[count];
        if (list[count].page >= 0 && list[count].page < kMaxPages) pages = std::max(pages, list[count].page + 1);
      }
      ++count;
      if (count >= kMaxSpliceEntries) break;
    }
    spliceCount = std::min(count, kMaxSpliceEntries);
    pageCount = pages;
    for (int p = 0; p < pageCount; ++p) {
      pageBuffers[p] = new (std::nothrow) uint8_t[size_t(kPageSide) * kPageSide * 4]();
      if (!pageBuffers[p]) {
        logMessage("OpenGL: out of memory for a texture page of %dx%d ERROR", width, height);
        releaseImage();
        return false;
      }
      for (int i = 0; i < spliceCount; ++i) {
        const SpliceRect& e = spliceList[i];
        if (e.page != p) continue;
        place(pageBuffers[p], static_cast<int>(e.x1), static_cast<int>(e.y1), static_cast<int>(e.x2),
              static_cast<int>(e.y2), static_cast<int>(e.dx), static_cast<int>(e.dy), kPageSide, kPageSide);
      }
    }
    return true;
  }

  const int side = textureSideFor(width, height, 4);
  if (side == 0) {
    logMessage("OpenGL: picture of %dx%d is larger than the largest texture ERROR", width, height);
    pictureWidth = pictureHeight = 0;
    return false;
  }
  texWidth = texHeight = static_cast<float>(side);
  pageBuffers[0] = new (std::nothrow) uint8_t[size_t(side) * side * 4]();
  if (!pageBuffers[0]) {
    logMessage("OpenGL: out of memory for a texture of %dx%d ERROR", side, side);
    pictureWidth = pictureHeight = 0;
    return false;
  }
  place(pageBuffers[0], 0, 0, width, height, 0, 0, side, side);
  return true;
}

namespace {

// Calls put(x, y, texel) for every image pixel of (x1, y1)-(x2, y2) that lies inside the image
// of w x h and whose place (dx + x - x1, dy + y - y1) lies inside the buffer of pitch x rows.
template <typename Put>
void walkPlacedPixels(uint8_t* buffer, int w, int h, int x1, int y1, int x2, int y2, int dx, int dy, int pitch,
                      int rows, Put put) {
  for (int y = std::max(y1, 0); y < std::min(y2, h); ++y) {
    const int by = dy + y - y1;
    if (by < 0 || by >= rows) continue;
    for (int x = std::max(x1, 0); x < std::min(x2, w); ++x) {
      const int bx = dx + x - x1;
      if (bx < 0 || bx >= pitch) continue;
      put(x, y, buffer + (size_t(by) * pitch + bx) * 4);
    }
  }
}

}  // namespace

void KGraphicGL::uploadImage(const KImage* image, uint8_t* buffer, int x1, int y1, int x2, int y2, int dx, int dy,
                             int bitsPerPixel, int pitch, int bufferHeight) {
  const int w = static_cast<int>(pictureWidth), h = static_cast<int>(pictureHeight);
  const bool withAlpha = bitsPerPixel == 32;
  auto alphaAt = [&](int x, int y) { return image->getPixelColor(x, h - 1 - y, true).a; };
  walkPlacedPixels(buffer, w, h, x1, y1, x2, y2, dx, dy, pitch, bufferHeight, [&](int x, int y, uint8_t* out) {
    const KImageColor c = image->getPixelColor(x, h - 1 - y, withAlpha);
    uint8_t r = c.r, g = c.g, b = c.b;
    const bool keyed = keyMatches(r, g, b);
    const uint8_t a = keyed ? 0 : (withAlpha ? c.a : 255);
    if (a == 0) {
      // Transparent texels take a visible neighbour's colour, so filtering shows no dark fringe.
      auto take = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || alphaAt(nx, ny) == 0) return false;
        const KImageColor n = image->getPixelColor(nx, h - 1 - ny, true);
        r = n.r;
        g = n.g;
        b = n.b;
        return true;
      };
      bool found = take(x, y + 1) || take(x - 1, y + 1) || take(x + 1, y + 1);
      if (take(x, y - 1)) found = true;
      if (!found) found = take(x - 1, y - 1) || take(x + 1, y - 1) || take(x - 1, y) || take(x + 1, y);
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
  });
}

void KGraphicGL::uploadImageWithMask(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1,
                                     int x2, int y2, int dx, int dy, int bitsPerPixel, int pitch,
                                     int bufferHeight) {
  const int w = static_cast<int>(pictureWidth), h = static_cast<int>(pictureHeight);
  walkPlacedPixels(buffer, w, h, x1, y1, x2, y2, dx, dy, pitch, bufferHeight, [&](int x, int y, uint8_t* out) {
    const KImageColor c = image->getPixelColor(x, h - 1 - y, false);
    uint8_t a = 255;
    if (bitsPerPixel == 32) a = mask->getPixelColor(x, h - 1 - y, false).g;
    if (keyMatches(c.r, c.g, c.b)) a = 0;
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = a;
  });
}

bool KGraphicGL::upload(bool trueColour, bool alpha) {
  decodedPending = false;
  glLoadIdentity();
  glFlush();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glLoadIdentity();
  const GLint format = internalFormatFor(alpha, trueColour);
  const GLint wrap = wrapMode == 0 ? GL_CLAMP : GL_REPEAT;
  if (pageCount > 0) {
    glEnable(GL_TEXTURE_2D);
    for (int p = 0; p < pageCount; ++p) {
      glGenTextures(1, &pageTextures[p]);
      glBindTexture(GL_TEXTURE_2D, pageTextures[p]);
      boundTexture = pageTextures[p];
      glTexImage2D(GL_TEXTURE_2D, 0, format, kPageSide, kPageSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pageBuffers[p]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    setLinearFiltering(linearFiltering);
  } else if (pageBuffers[0]) {
    glGenTextures(1, &texture);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
    glTexImage2D(GL_TEXTURE_2D, 0, format, static_cast<GLsizei>(texWidth), static_cast<GLsizei>(texHeight), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pageBuffers[0]);
    setLinearFiltering(linearFiltering);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  freePageBuffers();
  return true;
}

// --- Pictures from pixel buffers ---------------------------------------------------------------

bool KGraphicGL::createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) {
  if (!pixels || width < 1 || height < 1) return false;
  if (width > kMaxTextureSide || height > kMaxTextureSide) {
    logMessage("OpenGL: picture of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  if (colorKeyOn) {
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&pixels[i]);
      if (keyMatches(p[0], p[1], p[2])) pixels[i] = 0;
    }
  }
  keptPixels = pixels;
  glLoadIdentity();
  glFlush();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  pictureWidth = texWidth = static_cast<float>(width);
  pictureHeight = texHeight = static_cast<float>(height);
  glLoadIdentity();
  if (texture == kNoTexture) glGenTextures(1, &texture);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture = texture;
  keptTrueColour = trueColour;
  glTexImage2D(GL_TEXTURE_2D, 0, trueColour ? GL_RGBA8 : GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  setLinearFiltering(linearFiltering);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  freePageBuffers();
  if (currentTarget) {
    // The identity loads above dropped the target's view: drawing into it goes on as before.
    glBindTexture(GL_TEXTURE_2D, currentTarget->texture);
    currentTarget->applyTargetView();
    glEnable(GL_TEXTURE_2D);
    boundTexture = kNoTexture;
  }
  return true;
}

void KGraphicGL::reuploadPixels() {
  if (!keptPixels || texture == kNoTexture) return;
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  bindTextureCached();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(pictureWidth), static_cast<GLsizei>(pictureHeight),
                  GL_RGBA, GL_UNSIGNED_BYTE, keptPixels);
}

// --- Copies of the screen ----------------------------------------------------------------------

bool KGraphicGL::copyScreen(GLenum buffer, PixelFilter pixelFilter, bool applyKey, bool opaque) {
  const int w = screenWidth, h = drawingHeight;
  const int side = textureSideFor(w, h, 4);
  if (w <= 0 || h <= 0 || side == 0) return false;
  std::unique_ptr<uint8_t[]> screen(new (std::nothrow) uint8_t[size_t(w) * h * 4]);
  std::unique_ptr<uint8_t[]> texels(new (std::nothrow) uint8_t[size_t(side) * side * 4]());
  if (!screen || !texels) return false;
  // The copy replaces the picture's image: what it held before is released, not leaked.
  releaseImage();
  texWidth = texHeight = static_cast<float>(side);
  textureTarget = GL_TEXTURE_2D;
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, screen.get());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* in = screen.get() + (size_t(y) * w + x) * 4;
      int r = in[0], g = in[1], b = in[2];
      if (pixelFilter) {
        pixelFilter(x, y, &r, &g, &b);
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
      }
      uint8_t* out = texels.get() + (size_t(h - 1 - y) * side + x) * 4;
      if (applyKey && keyMatches(uint8_t(r), uint8_t(g), uint8_t(b))) continue;  // stays transparent black
      out[0] = uint8_t(r);
      out[1] = uint8_t(g);
      out[2] = uint8_t(b);
      out[3] = 255;
    }
  }
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture = texture;
  if (!opaque) {
    glEnable(GL_BLEND);
    glBlendFunc(srcBlend, destBlend);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, opaque ? GL_RGB : GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  pictureWidth = static_cast<float>(w);
  pictureHeight = static_cast<float>(h);
  return true;
}

bool KGraphicGL::copyBackBuffer(PixelFilter pixelFilter) { return copyScreen(GL_BACK, pixelFilter, true, false); }

bool KGraphicGL::copyWholeBackBuffer() { return copyScreen(GL_FRONT, nullptr, false, true); }
