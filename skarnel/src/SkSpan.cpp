#include "SkSpan.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SKARNEL_SSE2 1
#endif

namespace skarnel {

namespace {

inline int effectiveAlpha(int srcAlpha, int weight) { return (srcAlpha * weight + 128) >> 8; }

inline void blendPixel(uint8_t* dc, uint8_t* da, const uint8_t* sc, int srcAlpha, const SpanPaint& p) {
  const int a = effectiveAlpha(srcAlpha, p.weight);
  const int w = toUnitScale(a);
  for (int c = 0; c < 3; ++c) {
    int s = sc[c];
    if (p.tinted) s = (s * p.tint[c] + 128) >> 8;
    const int d = dc[c];
    int out;
    if (p.additive) {
      out = d + ((s * w + 128) >> 8);
    } else {
      out = (s * w + d * (256 - w) + 128) >> 8;
    }
    dc[c] = static_cast<uint8_t>(out > 255 ? 255 : out);
  }
  if (da) {
    const int out = p.additive ? *da + a : a + ((*da * (256 - w) + 128) >> 8);
    *da = static_cast<uint8_t>(out > 255 ? 255 : out);
  }
}

}  // namespace

void blendSpanScalar(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha,
                     int n, const SpanPaint& paint) {
  for (int i = 0; i < n; ++i) {
    blendPixel(dstColour + 3 * i, dstAlpha ? dstAlpha + i : nullptr, srcColour + 3 * i, srcAlpha ? srcAlpha[i] : 255,
               paint);
  }
}

#ifdef SKARNEL_SSE2

namespace {

// The per-byte weights of 8 pixels of 3-byte colour (24 bytes, three registers of 8 words) from
// their 8 per-pixel weights: w0 w0 w0 w1 w1 w1 w2 w2 | w2 w3 w3 w3 w4 w4 w4 w5 | w5 w5 w6 w6 w6 w7 w7 w7.
inline void spreadWeights(__m128i w, __m128i out[3]) {
  const __m128i a = _mm_shufflelo_epi16(w, _MM_SHUFFLE(1, 0, 0, 0));
  const __m128i b = _mm_shufflelo_epi16(w, _MM_SHUFFLE(2, 2, 1, 1));
  out[0] = _mm_unpacklo_epi64(a, b);
  const __m128i c = _mm_shufflelo_epi16(w, _MM_SHUFFLE(3, 3, 3, 2));
  const __m128i d = _mm_shufflehi_epi16(w, _MM_SHUFFLE(1, 0, 0, 0));
  out[1] = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(d), _mm_castsi128_pd(c)));
  const __m128i e = _mm_shufflehi_epi16(w, _MM_SHUFFLE(2, 2, 1, 1));
  const __m128i f = _mm_shufflehi_epi16(w, _MM_SHUFFLE(3, 3, 3, 2));
  out[2] = _mm_unpackhi_epi64(e, f);
}

inline __m128i tintPattern(const SpanPaint& p, int firstChannel) {
  alignas(16) uint16_t t[8];
  for (int i = 0; i < 8; ++i) t[i] = p.tint[(firstChannel + i) % 3];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
}

template <bool kAdditive, bool kTinted, bool kDstAlpha, bool kSrcAlpha>
void blendSpan16(uint8_t* dc, uint8_t* da, const uint8_t* sc, const uint8_t* sa, int blocks, const SpanPaint& p) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i full = _mm_set1_epi16(256);
  const __m128i weight = _mm_set1_epi16(static_cast<short>(p.weight));
  // Word register k of a 48-byte block starts at byte 8k, whose channel is (8k) mod 3.
  __m128i tint[6];
  if (kTinted) {
    static const int kFirst[6] = {0, 2, 1, 0, 2, 1};
    for (int k = 0; k < 6; ++k) tint[k] = tintPattern(p, kFirst[k]);
  }
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  for (int b = 0; b < blocks; ++b, dc += 48, sc += 48, sa += kSrcAlpha ? 16 : 0, da += kDstAlpha ? 16 : 0) {
    const __m128i alpha8 = kSrcAlpha ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sa)) : opaque;
    __m128i aLo = _mm_unpacklo_epi8(alpha8, zero), aHi = _mm_unpackhi_epi8(alpha8, zero);
    aLo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aLo, weight), half), 8);
    aHi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aHi, weight), half), 8);
    const __m128i wLo = _mm_add_epi16(aLo, _mm_srli_epi16(aLo, 7));
    const __m128i wHi = _mm_add_epi16(aHi, _mm_srli_epi16(aHi, 7));
    __m128i w[6];
    spreadWeights(wLo, w);
    spreadWeights(wHi, w + 3);
    // Word registers in byte order: s0 lo, s0 hi, s1 lo, s1 hi, s2 lo, s2 hi, matching w[0 .. 5].
    for (int r = 0; r < 3; ++r) {
      const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sc + 16 * r));
      const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dc + 16 * r));
      __m128i out[2];
      for (int h = 0; h < 2; ++h) {
        const int k = 2 * r + h;
        __m128i s = h ? _mm_unpackhi_epi8(s8, zero) : _mm_unpacklo_epi8(s8, zero);
        if (kTinted) s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, tint[k]), half), 8);
        const __m128i wk = w[k];
        if (kAdditive) {
          out[h] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, wk), half), 8);
        } else {
          const __m128i d = h ? _mm_unpackhi_epi8(d8, zero) : _mm_unpacklo_epi8(d8, zero);
          const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, wk),
                                                          _mm_mullo_epi16(d, _mm_sub_epi16(full, wk))),
                                            half);
          out[h] = _mm_srli_epi16(sum, 8);
        }
      }
      __m128i packed = _mm_packus_epi16(out[0], out[1]);
      if (kAdditive) packed = _mm_adds_epu8(d8, packed);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dc + 16 * r), packed);
    }
    if (kDstAlpha) {
      const __m128i dA8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(da));
      __m128i result;
      if (kAdditive) {
        result = _mm_adds_epu8(dA8, _mm_packus_epi16(aLo, aHi));
      } else {
        const __m128i dLo = _mm_unpacklo_epi8(dA8, zero), dHi = _mm_unpackhi_epi8(dA8, zero);
        const __m128i oLo = _mm_add_epi16(
            aLo, _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(full, wLo)), half), 8));
        const __m128i oHi = _mm_add_epi16(
            aHi, _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(full, wHi)), half), 8));
        result = _mm_packus_epi16(oLo, oHi);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(da), result);
    }
  }
}

template <bool kAdditive, bool kTinted>
void blendBlocks(uint8_t* dc, uint8_t* da, const uint8_t* sc, const uint8_t* sa, int blocks, const SpanPaint& p) {
  if (da) {
    if (sa) blendSpan16<kAdditive, kTinted, true, true>(dc, da, sc, sa, blocks, p);
    else blendSpan16<kAdditive, kTinted, true, false>(dc, da, sc, sa, blocks, p);
  } else {
    if (sa) blendSpan16<kAdditive, kTinted, false, true>(dc, da, sc, sa, blocks, p);
    else blendSpan16<kAdditive, kTinted, false, false>(dc, da, sc, sa, blocks, p);
  }
}

}  // namespace

void blendSpan(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha, int n,
               const SpanPaint& paint) {
  if (n <= 0) return;
  const int blocks = n / 16;
  if (blocks) {
    if (paint.additive) {
      if (paint.tinted) blendBlocks<true, true>(dstColour, dstAlpha, srcColour, srcAlpha, blocks, paint);
      else blendBlocks<true, false>(dstColour, dstAlpha, srcColour, srcAlpha, blocks, paint);
    } else {
      if (paint.tinted) blendBlocks<false, true>(dstColour, dstAlpha, srcColour, srcAlpha, blocks, paint);
      else blendBlocks<false, false>(dstColour, dstAlpha, srcColour, srcAlpha, blocks, paint);
    }
  }
  const int done = blocks * 16;
  if (done < n) {
    blendSpanScalar(dstColour + 3 * done, dstAlpha ? dstAlpha + done : nullptr, srcColour + 3 * done,
                    srcAlpha ? srcAlpha + done : nullptr, n - done, paint);
  }
}

#else

void blendSpan(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha, int n,
               const SpanPaint& paint) {
  blendSpanScalar(dstColour, dstAlpha, srcColour, srcAlpha, n, paint);
}

#endif

}  // namespace skarnel
