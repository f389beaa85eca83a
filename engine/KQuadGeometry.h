// Geometry of a textured quad as the renderers build it: texture coordinates of a source
// rectangle (with flips), the four corners of a quad in the order every quad is sent
// (top-left, bottom-left, bottom-right, top-right), a rectangle scaled about its pivot, and
// corners scaled and turned about a pivot or turned about the quad's centre. Positions here are
// in an upward-y frame: "top" is the larger y. Portable header.
#pragma once

#include <cmath>
#include <utility>

/** Texture coordinates of a quad's left/top (u1, v1) and right/bottom (u2, v2) edges. */
struct KTexRect {
  float u1, v1, u2, v2;
};

/** One corner of a quad: position and texture coordinate. */
struct KQuadCorner {
  float x, y, u, v;
};

/** An axis-aligned rectangle in screen pixels (y downward): left, top, width, height. */
struct KScreenRect {
  float left, top, width, height;
};

/** The source rectangle in texture coordinates of a texW x texH texture; a flip swaps its ends. */
inline KTexRect textureRectFor(float sx1, float sy1, float sx2, float sy2, float texW, float texH, bool flipX,
                               bool flipY) {
  KTexRect t{sx1 / texW, sy1 / texH, sx2 / texW, sy2 / texH};
  if (flipX) std::swap(t.u1, t.u2);
  if (flipY) std::swap(t.v1, t.v2);
  return t;
}

/** The corners of the w x h quad whose top-left corner is (left, top), top in upward y. */
inline void quadCorners(float left, float top, float w, float h, const KTexRect& t, KQuadCorner out[4]) {
  out[0] = {left, top, t.u1, t.v1};
  out[1] = {left, top - h, t.u1, t.v2};
  out[2] = {left + w, top - h, t.u2, t.v2};
  out[3] = {left + w, top, t.u2, t.v1};
}

/**
 * The w x h rectangle drawn at (dx, dy) and scaled by zoom about its pivot
 * (dx + w/2 + cx, dy + h/2 + cy): the pivot stays in place.
 */
inline KScreenRect zoomedRect(float dx, float dy, float w, float h, float zoom, float cx, float cy) {
  return {dx + (w / 2 + cx) * (1 - zoom), dy + (h / 2 + cy) * (1 - zoom), w * zoom, h * zoom};
}

/**
 * Scale by zoom, turn by angle degrees (counter-clockwise in the upward frame) and move to the
 * pivot: what a matrix of translate, rotate and scale does to a quad's corners, done on the CPU
 * so that a renderer draws every quad in one frame.
 */
struct KQuadTransform {
  float pivotX, pivotY, zoom, cosA, sinA;

  KQuadTransform(float pivotX, float pivotY, float angle, float zoom)
      : pivotX(pivotX), pivotY(pivotY), zoom(zoom), cosA(1), sinA(0) {
    if (angle != 0) {
      const float radians = angle * 0.017453292f;
      cosA = std::cos(radians);
      sinA = std::sin(radians);
    }
  }
  void apply(KQuadCorner c[4]) const {
    for (int i = 0; i < 4; ++i) {
      const float x = c[i].x * zoom, y = c[i].y * zoom;
      c[i].x = pivotX + (x * cosA - y * sinA);
      c[i].y = pivotY + (x * sinA + y * cosA);
    }
  }
};

/** Turns the four corners by angle degrees (counter-clockwise in the upward frame) about their centre. */
inline void turnCorners(KQuadCorner c[4], float angle) {
  const float mx = (c[0].x + c[2].x) / 2, my = (c[0].y + c[2].y) / 2;
  for (int i = 0; i < 4; ++i) {
    c[i].x -= mx;
    c[i].y -= my;
  }
  KQuadTransform(mx, my, angle, 1).apply(c);
}
