// The exported entry points: each one checks its arguments and hands the work to the renderer
// made by gfxInitializeRenderer. Calls before initialisation, or after it was undone, do nothing.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "SkRenderer.h"
#include "skarnel.h"

using skarnel::Renderer;

namespace {

// The library draws for one window at a time: this is its one renderer.
std::unique_ptr<Renderer>& renderer() {
  // Created on the first call rather than at load time, so it doesn't depend on the order in which
  // globals are constructed. It holds null until gfxInitializeRenderer fills it.
  static std::unique_ptr<Renderer> instance;
  return instance;
}

}  // namespace

extern "C" {

SK_API bool gfxInitializeRenderer(int32_t width, int32_t height, void* window, bool, const char*, int32_t) {
  // A second initialisation is refused while a renderer exists, so gfxUnInitializeRenderer has to
  // come first, even for a mere change of size. The size limits also bound the back buffer before
  // its byte count is computed.
  if (renderer() || width <= 0 || height <= 0 || width > SK_MAX_SIZE || height > SK_MAX_SIZE) return false;
  // An exception must not leave an extern "C" function. When the allocation throws, the assignment
  // has not happened, so renderer() is still null and a later attempt can succeed.
  try {
    renderer() = std::make_unique<Renderer>(width, height, skarnel::makePresenter(window));
  } catch (const std::bad_alloc&) {
    return false;  // no memory for the back buffer: the caller reports the refusal
  }
  return true;
}

// Loading by file name is refused on every call, and the sprite is left as it was.
SK_API bool gfxLoadSprite(const char*, SoftwareSprite*) { return false; }

// Splits interleaved 4-byte pixels into the sprite's separate 3-byte colour and 1-byte alpha
// planes. It needs no renderer, so sprites can be made before initialisation.
SK_API bool gfxCreateSpriteFromRAW(int32_t width, int32_t height, const uint8_t* pixels, SoftwareSprite* sprite) {
  if (!sprite) return false;
  // The sprite is emptied without freeing what it held, as allocateSprite also does, so pass one
  // that owns no buffers.
  if (!pixels) {
    std::memset(sprite, 0, sizeof(*sprite));
    return false;
  }
  if (!skarnel::allocateSprite(width, height, sprite)) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    // For pixel i = 2, input bytes 8 to 10 go to colour bytes 6 to 8, and input byte 11 becomes
    // alpha[2].
    std::memcpy(sprite->colour + 3 * i, pixels + 4 * i, 3);
    sprite->alpha[i] = pixels[4 * i + 3];
  }
  return true;
}

SK_API bool gfxReserveSprite(int32_t width, int32_t height, SoftwareSprite* sprite) {
  return skarnel::allocateSprite(width, height, sprite);
}

SK_API void gfxDisposeSprite(SoftwareSprite* sprite) {
  // The renderer keeps the bare address of its target sprite, so it has to let go before the
  // caller's struct is emptied and perhaps goes away.
  if (renderer()) renderer()->forget(sprite);
  skarnel::freeSprite(sprite);
}

SK_API void gfxBeginRendering(void) {
  if (renderer()) renderer()->beginFrame();
}

SK_API void gfxClearScreen(float red, float green, float blue, float alpha) {
  if (renderer()) renderer()->clear(red, green, blue, alpha);
}

SK_API void gfxSetTransformationMatrix(const float* matrix) {
  if (renderer()) renderer()->setView(matrix);
}

// Writes a row-major 3x3 matrix in the form setView reads, without installing it. The angle is in
// radians; x and y are later multiplied by the width and height of the drawing area. Angle 0, zoom
// 2, x 0.1 and y 0.2 give {2, 0, 0.1, 0, 2, -0.2, 0, 0, 1}.
SK_API void gfxGetRotationAndTranslationMatrix(float angle, float zoom, float x, float y, float* out) {
  if (!out) return;
  const float c = std::cos(angle) * zoom, s = std::sin(angle) * zoom;
  const float m[9] = {c, -s, x, s, c, -y, 0, 0, 1};  // the view's y points up
  std::memcpy(out, m, sizeof(m));
}

SK_API void gfxRenderSprite(float x, float y, float w, float h, float alpha, uint8_t, const SoftwareSprite* sprite) {
  // The whole sprite is the source area 0, 0, 1, 1 in fractions of its size, and a tint of 255 in
  // each channel leaves its colours unchanged.
  if (renderer()) renderer()->drawSubArea(x, y, w, h, 0, 0, 1, 1, alpha, false, false, 255, 255, 255, sprite);
}

SK_API void gfxRenderSpriteSubArea(float x, float y, float w, float h, float sx, float sy, float sw, float sh,
                                   float alpha, bool flipX, bool flipY, uint8_t, int32_t red, int32_t green,
                                   int32_t blue, const SoftwareSprite* sprite) {
  if (renderer()) renderer()->drawSubArea(x, y, w, h, sx, sy, sw, sh, alpha, flipX, flipY, red, green, blue, sprite);
}

SK_API void gfxRenderRotatedSpriteArbitrary(float sx1, float sy1, float sx2, float sy2, float x, float y, float angle,
                                            float pivotX, float pivotY, float zoom, float alpha, bool flipX,
                                            bool flipY, uint8_t, int32_t red, int32_t green, int32_t blue,
                                            const SoftwareSprite* sprite) {
  if (renderer()) {
    renderer()->drawRotated(sx1, sy1, sx2, sy2, x, y, angle, pivotX, pivotY, zoom, alpha, flipX, flipY, red, green,
                            blue, sprite);
  }
}

SK_API void gfxRenderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                   float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                   float dx4, float dy4, float alpha, uint8_t, int32_t red, int32_t green,
                                   int32_t blue, const SoftwareSprite* sprite) {
  if (!renderer()) return;
  // drawArbitrary reads corner i at indices 2i and 2i + 1, so source and destination corners must
  // be listed in the same order.
  const float src[8] = {sx1, sy1, sx2, sy2, sx3, sy3, sx4, sy4};
  const float dst[8] = {dx1, dy1, dx2, dy2, dx3, dy3, dx4, dy4};
  renderer()->drawArbitrary(src, dst, alpha, red, green, blue, sprite);
}

SK_API void gfxRenderColorQuad(float x1, float y1, float a1, float x2, float y2, float a2, float x3, float y3,
                               float a3, float x4, float y4, float a4, int32_t red, int32_t green, int32_t blue) {
  if (!renderer()) return;
  // Three floats per corner, x, y and alpha, which drawColourQuad reads with a stride of 3.
  const float corners[12] = {x1, y1, a1, x2, y2, a2, x3, y3, a3, x4, y4, a4};
  renderer()->drawColourQuad(corners, red, green, blue);
}

SK_API void gfxRenderLine(float x1, float y1, float x2, float y2, float alpha, int32_t red, int32_t green,
                          int32_t blue) {
  if (renderer()) renderer()->drawLine(x1, y1, x2, y2, alpha, red, green, blue);
}

SK_API bool gfxCopyBackBufferToSprite(SoftwareSprite* sprite) {
  return renderer() && renderer()->copyBackBuffer(sprite);
}

// The sprite is borrowed, not copied: it must stay alive until gfxStopRenderingTarget, another
// target or gfxDisposeSprite replaces it.
SK_API void gfxSetRenderingTarget(bool alpha, SoftwareSprite* sprite) {
  if (renderer()) renderer()->setTarget(alpha, sprite);
}

SK_API void gfxStopRenderingTarget(void) {
  if (renderer()) renderer()->stopTarget();
}

SK_API void gfxRenderTriangle(float x1, float y1, float z1, float u1, float v1, float shade1, float a1, float x2,
                              float y2, float z2, float u2, float v2, float shade2, float a2, float x3, float y3,
                              float z3, float u3, float v3, float shade3, float a3, uint8_t, int32_t, int32_t red,
                              int32_t green, int32_t blue, const SoftwareSprite* sprite) {
  if (!renderer()) return;
  // Seven floats per corner, in the order drawTriangle indexes them. The z values keep their slot,
  // but drawTriangle does not read them.
  const float corners[21] = {x1, y1, z1, u1, v1, shade1, a1, x2, y2, z2, u2, v2, shade2, a2,
                             x3, y3, z3, u3, v3, shade3, a3};
  renderer()->drawTriangle(corners, red, green, blue, sprite);
}

SK_API void gfxEndRendering(bool present) {
  if (renderer()) renderer()->endFrame(present);
}

// Frees the back buffer and drops the view and target; sprites belong to the caller and stay
// allocated. Calling it twice is harmless, and afterwards gfxInitializeRenderer can succeed again.
SK_API void gfxUnInitializeRenderer(void) { renderer().reset(); }

}  // extern "C"
