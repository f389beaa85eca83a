#include "SkSpan.h"

#include <cstring>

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


// One word register of 8 colour bytes: tinted, then blended with its weights. d256 holds
// 256 d + 128 (the destination with the rounding term), d the destination itself.
template <bool kAdditive, bool kTinted>
inline __m128i blend8(__m128i s, __m128i d, __m128i d256, __m128i w, __m128i tint) {
  const __m128i half = _mm_set1_epi16(128);
  if (kTinted) s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, tint), half), 8);
  if (kAdditive) return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), half), 8);
  // s w + d (256 - w) = 256 d + (s - d) w lies in 0 .. 65280, so the sum is exact in wrapping
  // 16-bit arithmetic even though (s - d) w alone is signed: one multiply.
  return _mm_srli_epi16(_mm_add_epi16(d256, _mm_mullo_epi16(_mm_sub_epi16(s, d), w)), 8);
}

// 16 colour bytes.
template <bool kAdditive, bool kTinted>
inline void blend16(uint8_t* dc, const uint8_t* sc, __m128i wLo, __m128i wHi, __m128i tLo, __m128i tHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi8(static_cast<char>(0x80));  // low bytes of 256 d + 128
  const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sc));
  const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dc));
  const __m128i lo = blend8<kAdditive, kTinted>(_mm_unpacklo_epi8(s8, zero), _mm_unpacklo_epi8(d8, zero),
                                                _mm_unpacklo_epi8(rounding, d8), wLo, tLo);
  const __m128i hi = blend8<kAdditive, kTinted>(_mm_unpackhi_epi8(s8, zero), _mm_unpackhi_epi8(d8, zero),
                                                _mm_unpackhi_epi8(rounding, d8), wHi, tHi);
  __m128i packed = _mm_packus_epi16(lo, hi);
  if (kAdditive) packed = _mm_adds_epu8(d8, packed);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dc), packed);
}

template <bool kAdditive, bool kTinted, bool kDstAlpha, bool kSrcAlpha>
void blendSpan16(uint8_t* dc, uint8_t* da, const uint8_t* sc, const uint8_t* sa, int blocks, const SpanPaint& p) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i full = _mm_set1_epi16(256);
  const __m128i weight = _mm_set1_epi16(static_cast<short>(p.weight));
  // Word register k of a 48-byte block starts at byte 8k, whose channel is (8k) mod 3.
  __m128i tint[6] = {zero, zero, zero, zero, zero, zero};
  if (kTinted) {
    // The tints repeated in channel order; the pattern of a register starting at channel c is
    // the 8 entries from c.
    const uint16_t run[10] = {p.tint[0], p.tint[1], p.tint[2], p.tint[0], p.tint[1],
                              p.tint[2], p.tint[0], p.tint[1], p.tint[2], p.tint[0]};
    static const int kFirst[6] = {0, 2, 1, 0, 2, 1};
    for (int k = 0; k < 6; ++k) tint[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + kFirst[k]));
  }
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  for (int b = 0; b < blocks; ++b, dc += 48, sc += 48, sa += kSrcAlpha ? 16 : 0, da += kDstAlpha ? 16 : 0) {
    const __m128i alpha8 = kSrcAlpha ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sa)) : opaque;
    if (kSrcAlpha) {
      // Sprites are mostly fully transparent or fully opaque: such blocks need no arithmetic.
      const int transparent = _mm_movemask_epi8(_mm_cmpeq_epi8(alpha8, zero));
      if (transparent == 0xFFFF) continue;
    }
    if (!kAdditive && !kTinted && p.weight == 256 &&
        _mm_movemask_epi8(_mm_cmpeq_epi8(alpha8, opaque)) == 0xFFFF) {
      for (int r = 0; r < 3; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dc + 16 * r),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(sc + 16 * r)));
      }
      if (kDstAlpha) _mm_storeu_si128(reinterpret_cast<__m128i*>(da), opaque);
      continue;
    }
    __m128i aLo = _mm_unpacklo_epi8(alpha8, zero), aHi = _mm_unpackhi_epi8(alpha8, zero);
    if (p.weight != 256) {  // at full weight (a 256 + 128) >> 8 = a
      aLo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aLo, weight), half), 8);
      aHi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aHi, weight), half), 8);
    }
    const __m128i wLo = _mm_add_epi16(aLo, _mm_srli_epi16(aLo, 7));
    const __m128i wHi = _mm_add_epi16(aHi, _mm_srli_epi16(aHi, 7));
    __m128i w[6];
    spreadWeights(wLo, w);
    spreadWeights(wHi, w + 3);
    // Word registers in byte order: s0 lo, s0 hi, s1 lo, s1 hi, s2 lo, s2 hi, matching w[0 .. 5].
    blend16<kAdditive, kTinted>(dc, sc, w[0], w[1], tint[0], tint[1]);
    blend16<kAdditive, kTinted>(dc + 16, sc + 16, w[2], w[3], tint[2], tint[3]);
    blend16<kAdditive, kTinted>(dc + 32, sc + 32, w[4], w[5], tint[4], tint[5]);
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
  const int done = blocks * 16, rest = n - done;
  if (rest == 0) return;
  if (rest < 4) {
    blendSpanScalar(dstColour + 3 * done, dstAlpha ? dstAlpha + done : nullptr, srcColour + 3 * done,
                    srcAlpha ? srcAlpha + done : nullptr, rest, paint);
    return;
  }
  // The last pixels go through one more block in local copies: the padding pixels are
  // transparent and never leave the copies.
  uint8_t dc[48], da[16], sc[48], sa[16] = {};
  std::memcpy(dc, dstColour + 3 * done, 3 * rest);
  std::memcpy(sc, srcColour + 3 * done, 3 * rest);
  if (srcAlpha) {
    std::memcpy(sa, srcAlpha + done, rest);
  } else {
    std::memset(sa, 255, rest);
  }
  if (dstAlpha) std::memcpy(da, dstAlpha + done, rest);
  std::memset(dc + 3 * rest, 0, 48 - 3 * rest);
  std::memset(sc + 3 * rest, 0, 48 - 3 * rest);
  std::memset(da + rest, 0, 16 - rest);
  blendSpan(dc, dstAlpha ? da : nullptr, sc, sa, 16, paint);
  std::memcpy(dstColour + 3 * done, dc, 3 * rest);
  if (dstAlpha) std::memcpy(dstAlpha + done, da, rest);
}

#else

void blendSpan(uint8_t* dstColour, uint8_t* dstAlpha, const uint8_t* srcColour, const uint8_t* srcAlpha, int n,
               const SpanPaint& paint) {
  blendSpanScalar(dstColour, dstAlpha, srcColour, srcAlpha, n, paint);
}

#endif

}  // namespace skarnel
