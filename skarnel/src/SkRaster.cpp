#include "SkRaster.h"

#include "skarnel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skarnel {

namespace {

// An affine function f(x, y) = a x + b y + c over the destination.
struct Plane {
  double a = 0, b = 0, c = 0;
  double at(double x, double y) const { return a * x + b * y + c; }
};

struct Edge {
  double yTop, yBottom, xTop, slope;
};

// Source positions are stepped in 32.32 fixed point; kept well inside int64 whatever the plane.
constexpr double kFixedOne = 4294967296.0;
// A start within 2^29 pixels plus up to 2^15 steps of at most 2^15 pixels stays below 2^63; a
// step longer than the widest sprite samples its edge pixels anyway.
constexpr double kStartLimit = 536870912.0;
constexpr double kStepLimit = SK_MAX_SIZE;

inline int64_t toFixed(double value, double limit = kStartLimit) {
  if (std::isnan(value)) return 0;  // a plane overflowed far outside the shape
  value = std::min(std::max(value, -limit), limit) * kFixedOne;
  const int64_t truncated = static_cast<int64_t>(value);  // in range: |value| < 2^62
  return truncated - (static_cast<double>(truncated) > value);  // floor
}

// First pixel whose centre lies at or right of (below) the position, limited to [0, limit].
inline int firstCovered(double position, int limit) {
  const double p = position - 0.5;
  if (!(p > 0)) return 0;  // also NaN
  if (p >= limit) return limit;
  const int whole = static_cast<int>(p);
  return whole + (whole < p);  // ceil
}

inline int toUnit(double value) {
  if (!(value > 0)) return 0;
  if (value >= 1) return 256;
  return static_cast<int>(value * 256 + 0.5);
}

inline void prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 1);
#endif
}

inline int64_t clampIndex(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool finite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v) &&
         std::isfinite(v.shade) && std::isfinite(v.alpha);
}

}  // namespace

void Rasterizer::fillConvex(const Surface& target, const Vertex* corners, int count, const Texture* texture,
                            const ShapePaint& paint) {
  if (count < 3 || count > 4 || !target.colour || target.width <= 0 || target.height <= 0) return;
  if (texture && (!texture->colour || texture->u0 >= texture->u1 || texture->v0 >= texture->v1)) return;
  double yMin = corners[0].y, yMax = corners[0].y;
  for (int i = 0; i < count; ++i) {
    if (!finite(corners[i])) return;
    yMin = std::min(yMin, corners[i].y);
    yMax = std::max(yMax, corners[i].y);
  }
  const int rowBegin = firstCovered(yMin, target.height);
  const int rowEnd = firstCovered(yMax, target.height);
  if (rowBegin >= rowEnd) return;

  const Vertex& p0 = corners[0];
  const double ex1 = corners[1].x - p0.x, ey1 = corners[1].y - p0.y;
  const double ex2 = corners[2].x - p0.x, ey2 = corners[2].y - p0.y;
  const double det = ex1 * ey2 - ex2 * ey1;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
  auto planeOf = [&](double f0, double f1, double f2) {
    Plane p;
    const double d1 = f1 - f0, d2 = f2 - f0;
    p.a = (d1 * ey2 - d2 * ey1) / det;
    p.b = (ex1 * d2 - ex2 * d1) / det;
    p.c = f0 - p.a * p0.x - p.b * p0.y;
    return p;
  };
  const Plane pu = planeOf(p0.u, corners[1].u, corners[2].u);
  const Plane pv = planeOf(p0.v, corners[1].v, corners[2].v);
  const Plane pShade = planeOf(p0.shade, corners[1].shade, corners[2].shade);
  const Plane pAlpha = planeOf(p0.alpha, corners[1].alpha, corners[2].alpha);

  // Edges with their top end first, so that two shapes sharing an edge compute the same crossings.
  Edge edges[4];
  int edgeCount = 0;
  for (int i = 0; i < count; ++i) {
    const Vertex* a = &corners[i];
    const Vertex* b = &corners[(i + 1) % count];
    if (a->y == b->y) continue;
    if (a->y > b->y) std::swap(a, b);
    edges[edgeCount++] = {a->y, b->y, a->x, (b->x - a->x) / (b->y - a->y)};
  }

  const size_t width = static_cast<size_t>(target.width);
  if (stageColour.size() < width * 3 + 1) {
    stageColour.resize(width * 3 + 1);
    stageAlpha.resize(width);
  }
  if (!texture && white.size() < width * 3) white.assign(width * 3, 255);
  const bool perPixel = paint.varyingShade || paint.varyingAlpha;
  // A shape drawn at the sprite's own scale, unturned, maps each row onto one sprite row. Positions
  // given as fractions of the drawing size come back a hair off 1:1; within a millionth of a pixel
  // per pixel (a thirtieth across the widest sprite) they count as 1:1.
  const bool unitRows = texture && !perPixel && std::fabs(pu.a - 1) < 1e-6 && std::fabs(pv.a) < 1e-6;

  // An upright rectangle (the common sprite draw) has the same columns on every row.
  const bool upright = count == 4 && ((corners[0].y == corners[1].y && corners[1].x == corners[2].x &&
                                       corners[2].y == corners[3].y && corners[3].x == corners[0].x) ||
                                      (corners[0].x == corners[1].x && corners[1].y == corners[2].y &&
                                       corners[2].x == corners[3].x && corners[3].y == corners[0].y));
  double xMin = corners[0].x, xMax = corners[0].x;
  for (int i = 1; i < count; ++i) {
    xMin = std::min(xMin, corners[i].x);
    xMax = std::max(xMax, corners[i].x);
  }

  const int64_t du = toFixed(pu.a, kStepLimit), dv = toFixed(pv.a, kStepLimit);

  const int uprightBegin = firstCovered(xMin, target.width), uprightEnd = firstCovered(xMax, target.width);
  if (upright && uprightBegin >= uprightEnd) return;

  // Row starts of an upright shape; a start within 2^29 plus up to 2^15 rows of 2^15 stays in range.
  int64_t uprightU = toFixed(pu.at(uprightBegin + 0.5, rowBegin + 0.5));
  int64_t uprightV = toFixed(pv.at(uprightBegin + 0.5, rowBegin + 0.5));
  const int64_t uPerRow = toFixed(pu.b, kStepLimit), vPerRow = toFixed(pv.b, kStepLimit);

  for (int y = rowBegin; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    double left = 0, right = 0;
    int crossings = 0;
    for (int e = 0; e < edgeCount && !upright; ++e) {
      const Edge& edge = edges[e];
      if (!(yc >= edge.yTop && yc < edge.yBottom)) continue;
      const double x = edge.xTop + (yc - edge.yTop) * edge.slope;
      if (std::isnan(x)) continue;
      if (crossings == 0) {
        left = right = x;
      } else {
        left = std::min(left, x);
        right = std::max(right, x);
      }
      ++crossings;
    }
    if (!upright && crossings < 2) continue;
    const int x0 = upright ? uprightBegin : firstCovered(left, target.width);
    const int x1 = upright ? uprightEnd : firstCovered(right, target.width);
    const int n = x1 - x0;
    if (n <= 0) continue;
    const double xc = x0 + 0.5;
    uint8_t* dstColour = target.colour + (static_cast<size_t>(y) * width + x0) * 3;
    uint8_t* dstAlpha = target.alpha ? target.alpha + static_cast<size_t>(y) * width + x0 : nullptr;
    if (y + 1 < rowEnd) {
      // The next row lies a frame width further on, out of the reach of the hardware's stream
      // prefetch: ask for it while this row is blended.
      const uint8_t* next = dstColour + width * 3;
      for (size_t offset = 0; offset < static_cast<size_t>(n) * 3; offset += 64) prefetch(next + offset);
      prefetch(next + static_cast<size_t>(n) * 3 - 1);
    }

    const uint8_t* srcColour = white.data();
    const uint8_t* srcAlpha = nullptr;
    if (texture) {
      int64_t u, v;
      if (upright) {
        // Same first column on every row: step the row starts instead of evaluating the planes.
        u = uprightU, v = uprightV;
        uprightU += uPerRow, uprightV += vPerRow;
      } else {
        u = toFixed(pu.at(xc, yc)), v = toFixed(pv.at(xc, yc));
      }
      const size_t texWidth = static_cast<size_t>(texture->width);
      const int64_t uFirst = u >> 32, vRow = v >> 32;
      if (unitRows && uFirst >= texture->u0 &&
          uFirst + n <= texture->u1 && vRow >= texture->v0 && vRow < texture->v1) {
        // The row maps 1:1 onto a sprite row: blend straight from the sprite.
        const size_t offset = static_cast<size_t>(vRow) * texWidth + static_cast<size_t>(uFirst);
        srcColour = texture->colour + offset * 3;
        srcAlpha = texture->alpha ? texture->alpha + offset : nullptr;
      } else {
        uint8_t* sc = stageColour.data();
        uint8_t* sa = stageAlpha.data();
        const uint8_t* colour = texture->colour;
        const uint8_t* alpha = texture->alpha;
        const int uLo = texture->u0, vLo = texture->v0, uHi = texture->u1 - 1, vHi = texture->v1 - 1;
        // Four bytes at once: sprite colour planes and the staging row carry one spare byte.
        auto fetch = [&](int i, size_t offset) {
          uint32_t texel;
          std::memcpy(&texel, colour + offset * 3, 4);
          std::memcpy(sc + 3 * i, &texel, 4);
          sa[i] = alpha ? alpha[offset] : 255;
        };
        // The samples are affine along the row: when both ends lie in the box, all do.
        const int64_t uLast = u + du * (n - 1), vLast = v + dv * (n - 1);
        auto inside = [&](int64_t uu, int64_t vv) {
          return (uu >> 32) >= uLo && (uu >> 32) <= uHi && (vv >> 32) >= vLo && (vv >> 32) <= vHi;
        };
        if (inside(u, v) && inside(uLast, vLast)) {
          for (int i = 0; i < n; ++i, u += du, v += dv) {
            fetch(i, static_cast<size_t>(v >> 32) * texWidth + static_cast<size_t>(u >> 32));
          }
        } else {
          for (int i = 0; i < n; ++i, u += du, v += dv) {
            fetch(i, static_cast<size_t>(clampIndex(v >> 32, vLo, vHi)) * texWidth +
                         static_cast<size_t>(clampIndex(u >> 32, uLo, uHi)));
          }
        }
        srcColour = sc;
        srcAlpha = sa;
      }
    }
    if (perPixel) {
      uint8_t* sc = stageColour.data();
      uint8_t* sa = stageAlpha.data();
      if (srcColour != sc) std::memcpy(sc, srcColour, static_cast<size_t>(n) * 3);
      if (!srcAlpha) std::memset(sa, 255, static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const double x = xc + i;
        if (paint.varyingShade) {
          const int s = toUnit(pShade.at(x, yc));
          for (int c = 0; c < 3; ++c) sc[3 * i + c] = static_cast<uint8_t>((sc[3 * i + c] * s + 128) >> 8);
        }
        if (paint.varyingAlpha) sa[i] = static_cast<uint8_t>((sa[i] * toUnit(pAlpha.at(x, yc)) + 128) >> 8);
      }
      srcColour = sc;
      srcAlpha = sa;
    }
    blendSpan(dstColour, dstAlpha, srcColour, srcAlpha, n, paint.span);
  }
}

}  // namespace skarnel
