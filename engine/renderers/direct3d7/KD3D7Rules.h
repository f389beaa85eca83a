// The rules of the Direct3D 7 renderer that need no device: its rules for the picture core and
// the draw-batch queue, surface sizes, the texture format a request gets from the formats the
// device enumerated and the packing of a pixel into it, the reading of a back-buffer pixel, the
// video-memory rules of the set-up, the fade's colour, the view matrix and the stack of render
// targets. Portable, so that they are tested natively; the renderer's sources feed them the
// device's answers.
#pragma once

#include <cstdint>

#include "KMatrix.h"
#include "KPictureRules.h"
#include "KRendererState.h"

extern const KLoadRules kD3D7LoadRules;
extern const KDrawRules kD3D7DrawRules;
extern const KBatchRules kD3D7BatchRules;

/** The surface formats the pictures make. */
enum class KD3D7Format { X8R8G8B8, A8R8G8B8, A1R5G5B5, A4R4G4B4, R5G6B5, X1R5G5B5 };

/** The smallest power of two not below n (1 for n <= 1); 0 when n is above 2^30. */
int d3d7SurfaceSide(int n);
/** The surface size of a w x h picture: sides rounded separately when the device accepts
    non-square textures, else both the side of the larger one. */
void d3d7SurfaceSize(int width, int height, bool nonSquare, int* surfaceWidth, int* surfaceHeight);

/**
 * The format of a surface: 32 bits when trueColour and the device has ARGB8888 (a render target
 * without alpha then drops the alpha channel), else 16 bits: with alpha ARGB1555 when one-bit
 * alpha is asked and offered, else ARGB4444; without alpha RGB565 when offered, else RGB555.
 */
KD3D7Format d3d7TextureFormat(const KD3D7FormatSupport& formats, bool trueColour, bool alpha, bool oneBitAlpha,
                              bool renderTarget);
/** The format of a surface filled from a pixel buffer: A8R8G8B8 where the device has ARGB8888,
    else A4R4G4B4, whatever else the picture asks. */
KD3D7Format d3d7PixelBufferFormat(const KD3D7FormatSupport& formats);
/** 32 or 16. */
int d3d7FormatBits(KD3D7Format format);
/** Red, green, blue and alpha masks of the format (alpha 0 for formats without alpha). */
void d3d7FormatMasks(KD3D7Format format, uint32_t masks[4]);
/** One pixel of 8-bit channels packed into the format (the top bits of each channel). */
uint32_t d3d7PackPixel(KD3D7Format format, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

/**
 * A back-buffer pixel as 8-bit red, green and blue: 32 bits are bytes blue, green, red; 16 bits
 * are 5-6-5 when the green mask is 0x07E0, else 5-5-5, each channel scaled up by its shift.
 * False for any other depth.
 */
bool d3d7ReadScreenPixel(uint32_t pixel, int bitsPerPixel, uint32_t greenMask, int* red, int* green, int* blue);

/** Megabytes rounded up, as the minimum-memory failure names them. */
uint32_t d3d7MegabytesRoundedUp(uint32_t bytes);
/** The depth a fullscreen mode keeps after the memory test: 16 instead of 32 below 8 MB of a
    known amount. */
int d3d7DepthForVideoMemory(uint32_t totalVideoMemory, int depth);

/** The fade level as the window keeps it: a negative level is 0 (fully black). */
float d3d7FadeLevel(float level);
/** The colour of the fade overlay: black with the alpha of 1 - level, clamped to 0..1 (a level
    that is not a number gives no overlay). */
uint32_t d3d7FadeColour(float level);

/**
 * The window's view: T(ax, ay) . Rz(angle degrees) . S(zoom, zoom, 0) . T(tx, ty) . T(bx, by),
 * points as row vectors, built from the renderer's own matrix functions (the rotation in
 * degrees) with the product written out.
 */
void d3d7ViewMatrix(KMatrix& out, float ax, float ay, float angle, float zoom, float tx, float ty, float bx, float by);

/** The pictures being drawn into, newest first; a fifth push drops the oldest. */
template <typename Picture>
struct KD3D7TargetStack {
  static constexpr int kSize = 4;
  Picture* entries[kSize] = {};

  void push(Picture* picture) {
    for (int i = kSize - 1; i > 0; --i) entries[i] = entries[i - 1];
    entries[0] = picture;
  }
  /** Removes the newest entry and answers it (null when empty). */
  Picture* pop() {
    Picture* top = entries[0];
    for (int i = 0; i + 1 < kSize; ++i) entries[i] = entries[i + 1];
    entries[kSize - 1] = nullptr;
    return top;
  }
  Picture* top() const { return entries[0]; }
  void clear() {
    for (Picture*& entry : entries) entry = nullptr;
  }
  /** Forgets a picture wherever it stands (a picture deleted while it is a target). */
  void forget(const Picture* picture) {
    int out = 0;
    for (int i = 0; i < kSize; ++i) {
      if (entries[i] != picture) entries[out++] = entries[i];
    }
    while (out < kSize) entries[out++] = nullptr;
  }
};
