// skarnel: the software rasterizer behind the engine's software renderer. Built as skarnel.dll
// for Windows (the engine loads it at run time and resolves every gfx* name below) and as a
// static library natively, where the same entry points are called directly by the tests.
//
// Coordinates. Destination positions and sizes are fractions of the current drawing area (the
// back buffer, or the sprite being drawn into); source positions and sizes are fractions of the
// sprite. Origin top-left, y downward. A pixel is covered when its centre lies inside the shape
// (left and top edges inclusive, right and bottom exclusive), so shapes that share an edge never
// cover a pixel twice. Sampling is nearest, clamped to the source area.
//
// Alpha A: 0 .. 1 (values outside are clamped, NaN draws nothing); negative means additive
// blending with |A|. Tints R, G, B: 0 .. 255, clamped. The flag byte F is accepted and ignored.
// Every draw clips to the drawing area; shapes with a non-finite coordinate, sprites without an
// image and zero or negative sizes draw nothing.
//
// The sprite record. The engine owns it (zeroed before the library fills it); the library owns
// the pixel planes it points to. On 32-bit builds the record was 13 32-bit words; on 64-bit the
// two words that hold pointers (colour and alpha) are pointer-sized, the other eleven stay
// 32-bit. Colour is 3 bytes per pixel in R, G, B order, rows top first without padding; alpha is
// a separate plane of 1 byte per pixel (null when the sprite has none).
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SoftwareSprite {
  uint8_t* colour;  // width * height * 3 bytes, R, G, B
  uint8_t* alpha;   // width * height bytes, or null
  int32_t width;    // 0: no image
  int32_t height;
  int32_t reserved[9];  // the library's own; zero
} SoftwareSprite;

/** Largest width or height of a sprite or of the back buffer. */
#define SK_MAX_SIZE 32768

#if defined(_WIN32) && defined(SKARNEL_BUILDING_DLL)
#define SK_API __declspec(dllexport)
#else
#define SK_API
#endif

/** Makes the back buffer (width x height) and the presenter for the window. False for a size
    out of 1 .. SK_MAX_SIZE or when already initialised. fullscreen, options and flags are kept
    for the caller's bookkeeping only. */
SK_API bool gfxInitializeRenderer(int32_t width, int32_t height, void* window, bool fullscreen, const char* options,
                                  int32_t flags);
/** Loading files is the engine's work: always false. */
SK_API bool gfxLoadSprite(const char* fileName, SoftwareSprite* sprite);
/** Fills the sprite from R, G, B, A pixels (top row first); the alpha plane is kept. False (and
    an empty sprite) for a bad size, null pixels or no memory. */
SK_API bool gfxCreateSpriteFromRAW(int32_t width, int32_t height, const uint8_t* pixels, SoftwareSprite* sprite);
/** An empty (black, alpha 0) sprite with an alpha plane, for render targets and copies. */
SK_API bool gfxReserveSprite(int32_t width, int32_t height, SoftwareSprite* sprite);
/** Frees the planes and zeroes the record. */
SK_API void gfxDisposeSprite(SoftwareSprite* sprite);
SK_API void gfxBeginRendering(void);
/** Fills the drawing area (and its alpha plane when drawn with alpha) with the colour. */
SK_API void gfxClearScreen(float red, float green, float blue, float alpha);
/** The view applied to every later destination point (see gfxGetRotationAndTranslationMatrix). */
SK_API void gfxSetTransformationMatrix(const float* matrix);
/** out = [z cos a, -z sin a, x; z sin a, z cos a, -y; 0, 0, 1]: turns by `angle` radians (y
    downward, so positive turns clockwise on the screen) and scales by `zoom` about the centre of
    the drawing area, then moves x fractions of the drawing width right and y fractions of its
    height up, as the engine's view moves. gfxSetTransformationMatrix applies such a matrix to
    pixel positions relative to the centre, its third column scaled by the drawing size. */
SK_API void gfxGetRotationAndTranslationMatrix(float angle, float zoom, float x, float y, float* out);
/** The whole sprite at (x, y), size (w, h). */
SK_API void gfxRenderSprite(float x, float y, float w, float h, float alpha, uint8_t flags,
                            const SoftwareSprite* sprite);
/** The source area (sx, sy, sw, sh) at (x, y), size (w, h), mirrored on request and tinted. */
SK_API void gfxRenderSpriteSubArea(float x, float y, float w, float h, float sx, float sy, float sw, float sh,
                                   float alpha, bool flipX, bool flipY, uint8_t flags, int32_t red, int32_t green,
                                   int32_t blue, const SoftwareSprite* sprite);
/** The source area [sx1, sx2) x [sy1, sy2) placed with its top-left at (x, y), turned by angle
    radians and scaled by zoom about the pivot (x, y) + (pivotX, pivotY) (fractions of the
    sprite size). */
SK_API void gfxRenderRotatedSpriteArbitrary(float sx1, float sy1, float sx2, float sy2, float x, float y, float angle,
                                            float pivotX, float pivotY, float zoom, float alpha, bool flipX,
                                            bool flipY, uint8_t flags, int32_t red, int32_t green, int32_t blue,
                                            const SoftwareSprite* sprite);
/** Four source corners mapped onto four destination corners (drawn as the triangles 1-2-3 and
    1-3-4, each mapped affinely). */
SK_API void gfxRenderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                   float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                   float dx4, float dy4, float alpha, uint8_t flags, int32_t red, int32_t green,
                                   int32_t blue, const SoftwareSprite* sprite);
/** A plain-colour quad with an alpha per corner (the sign of the first gives the blending). */
SK_API void gfxRenderColorQuad(float x1, float y1, float a1, float x2, float y2, float a2, float x3, float y3,
                               float a3, float x4, float y4, float a4, int32_t red, int32_t green, int32_t blue);
/** A line one pixel wide, ends included. */
SK_API void gfxRenderLine(float x1, float y1, float x2, float y2, float alpha, int32_t red, int32_t green,
                          int32_t blue);
/** Copies the drawing area into the sprite (the overlapping part); its alpha becomes opaque. */
SK_API bool gfxCopyBackBufferToSprite(SoftwareSprite* sprite);
/** Later draws go into the sprite; with alpha (and an alpha plane) they also build its alpha. */
SK_API void gfxSetRenderingTarget(bool alpha, SoftwareSprite* sprite);
SK_API void gfxStopRenderingTarget(void);
/** A textured triangle; u, v are fractions of the sprite, shade (0 .. 1) darkens the colour and
    each corner's alpha is interpolated (the first corner's sign gives the blending). mode is
    accepted and ignored. */
SK_API void gfxRenderTriangle(float x1, float y1, float z1, float u1, float v1, float shade1, float a1, float x2,
                              float y2, float z2, float u2, float v2, float shade2, float a2, float x3, float y3,
                              float z3, float u3, float v3, float shade3, float a3, uint8_t flags, int32_t mode,
                              int32_t red, int32_t green, int32_t blue, const SoftwareSprite* sprite);
/** Ends the frame; with present, shows the back buffer in the window. */
SK_API void gfxEndRendering(bool present);
SK_API void gfxUnInitializeRenderer(void);

#ifdef __cplusplus
}
#endif
