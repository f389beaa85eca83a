// Blending one horizontal run of pixels: 3-byte colour plus an optional alpha plane, on both the
// source and the destination side. Every shape the library draws ends here, so this is the inner
// loop that decides the fill rate; it works on 16 pixels at a time with SSE2 and finishes the
// run with the scalar form of the same integer arithmetic (both give identical bytes).
#pragma once

#include <cstdint>

namespace skarnel {

struct SpanPaint {
  /** Global alpha in 0 .. 256 (256 = the source's own alpha unchanged). */
  int weight = 256;
  bool additive = false;
  /** Tint per channel in 0 .. 256 (256 = unchanged); tinted false skips the multiply. */
  bool tinted = false;
  uint16_t tint[3] = {256, 256, 256};
};

/** Maps a clamped 0 .. 255 channel value to the 0 .. 256 scale used by the blender. */
inline int toUnitScale(int value) { return value + (value >> 7); }

/**
 * Blends n source pixels over n destination pixels. srcAlpha null: the source is opaque.
 * dstAlpha null: the destination keeps no alpha. Per pixel, with a = srcAlpha * weight / 256
 * (0 .. 255) and w = a on the 0 .. 256 scale:
 *   colour   out = (src * w + dst * (256 - w) + 128) >> 8        (additive: min(255, dst + (src * w + 128) >> 8))
 *   alpha    out = a + (dstA * (256 - w) + 128) >> 8             (additive: min(255, dstA + a))
 * where src is first tinted: src = (src * tint + 128) >> 8.
 */
void blendSpan(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha, int n,
               const SpanPaint& paint);

/** The scalar form alone (the reference the SIMD form is tested against). */
void blendSpanScalar(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha,
                     int n, const SpanPaint& paint);

}  // namespace skarnel
