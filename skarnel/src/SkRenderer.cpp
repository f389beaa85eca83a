/*
 * Draws sprites, colour quads, lines and triangles in software into the back buffer or, while one
 * is set, into a target sprite. A draw checks its arguments, turns alpha and tint into a
 * ShapePaint, converts any sprite coordinates to pixels with a Texture box around them, and places
 * its corners through the view; the Rasterizer then fills the shape. View and target persist
 * between calls, so a draw depends on the last setView and setTarget. A draw whose arguments fail
 * a check returns without touching a pixel.
 */
#include "SkRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace skarnel {

namespace {

int clampChannel(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

uint8_t unitToByte(float value) {
  // Written as a negated comparison so that NaN also gives 0. In between, the value is rounded:
  // 0.5 becomes 127.5 + 0.5 = 128.
  if (!(value > 0)) return 0;
  if (value >= 1) return 255;
  return static_cast<uint8_t>(value * 255 + 0.5f);
}

/** The blending of a signed alpha and a tint; false when the draw can show nothing. */
bool paintFor(float alpha, int32_t red, int32_t green, int32_t blue, ShapePaint& out) {
  // Only NaN is refused here; an alpha of 0 passes with weight 0.
  if (std::isnan(alpha)) return false;
  // The sign of alpha picks the blend mode and its size the strength: -0.5 means additive with
  // weight 128, and 1 or more means the full weight of 256.
  out.span.additive = alpha < 0;
  const float a = std::fabs(alpha);
  out.span.weight = a >= 1 ? 256 : static_cast<int>(a * 256 + 0.5f);
  const int channels[3] = {clampChannel(red), clampChannel(green), clampChannel(blue)};
  out.span.tinted = false;
  for (int c = 0; c < 3; ++c) {
    out.span.tint[c] = static_cast<uint16_t>(toUnitScale(channels[c]));
    // One channel below 255 is enough to mark the paint as tinted; plain white leaves it untinted.
    if (channels[c] != 255) out.span.tinted = true;
  }
  return true;
}

/** The sprite as a source, sampled inside [uMin, uMax) x [vMin, vMax) (pixels); false when that
    box holds no pixel of the sprite. */
bool textureOf(const SoftwareSprite* sprite, double uMin, double uMax, double vMin, double vMax, Texture& out) {
  if (!spriteUsable(sprite)) return false;
  // Clamps before the cast, because converting an out-of-range double to int is undefined. NaN
  // becomes 0.
  auto limit = [](double value, int size) {
    if (!(value > 0)) return 0;
    if (value >= size) return size;
    return static_cast<int>(value);
  };
  out.colour = sprite->colour;
  out.alpha = sprite->alpha;
  out.width = sprite->width;
  out.height = sprite->height;
  // Rounding outwards keeps pixels that are only partly inside the area: 2.3 to 5.1 gives the box
  // [2, 6). The box also stops samples from bleeding in from neighbouring images on the same
  // sprite.
  out.u0 = limit(std::floor(uMin), sprite->width);
  out.u1 = limit(std::ceil(uMax), sprite->width);
  out.v0 = limit(std::floor(vMin), sprite->height);
  out.v1 = limit(std::ceil(vMax), sprite->height);
  return out.u0 < out.u1 && out.v0 < out.v1;
}

bool allFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

bool spriteUsable(const SoftwareSprite* sprite) {
  // The alpha plane is not required: a sprite without one is drawn as opaque.
  return sprite && sprite->colour && sprite->width > 0 && sprite->height > 0 && sprite->width <= SK_MAX_SIZE &&
         sprite->height <= SK_MAX_SIZE;
}

bool allocateSprite(int32_t width, int32_t height, SoftwareSprite* sprite) {
  if (!sprite) return false;
  // Cleared before the size check, so a failed call leaves an empty sprite that freeSprite
  // accepts. Buffers it already held are not freed here.
  std::memset(sprite, 0, sizeof(*sprite));
  if (width <= 0 || height <= 0 || width > SK_MAX_SIZE || height > SK_MAX_SIZE) return false;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // One spare byte after the colour lets the rasterizer fetch a pixel's 3 bytes as one word.
  auto* colour = static_cast<uint8_t*>(std::calloc(pixels * 3 + 1, 1));
  // Zeroed memory makes a new sprite black and fully transparent.
  auto* alpha = static_cast<uint8_t*>(std::calloc(pixels, 1));
  // Either allocation may have failed alone; free accepts null, so both are released without
  // asking which.
  if (!colour || !alpha) {
    std::free(colour);
    std::free(alpha);
    return false;
  }
  sprite->colour = colour;
  sprite->alpha = alpha;
  sprite->width = width;
  sprite->height = height;
  return true;
}

void freeSprite(SoftwareSprite* sprite) {
  if (!sprite) return;
  std::free(sprite->colour);
  std::free(sprite->alpha);
  // Clearing the pointers makes a second freeSprite harmless and lets spriteUsable reject the
  // sprite from now on.
  std::memset(sprite, 0, sizeof(*sprite));
}

Renderer::Renderer(int width, int height, std::unique_ptr<Presenter> presenter)
    : backWidth(width),
      backHeight(height),
      back(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0),
      presenter(std::move(presenter)) {}

void Renderer::endFrame(bool present) {
  frameOpen = false;
  // What is shown is the back buffer, even while a sprite is the target. The presenter is null
  // where makePresenter has no window to offer.
  if (present && presenter) presenter->present(back.data(), backWidth, backHeight);
}

Surface Renderer::drawingArea() const {
  Surface s;
  // The target is tested again on each use, because its owner can empty the struct after
  // setTarget; drawing then falls back to the back buffer.
  if (target && spriteUsable(target)) {
    s.colour = target->colour;
    s.alpha = targetAlpha ? target->alpha : nullptr;
    s.width = target->width;
    s.height = target->height;
  } else {
    // The method is const but hands out a writable surface. The back buffer has no alpha plane, so
    // s.alpha stays null.
    s.colour = const_cast<uint8_t*>(back.data());
    s.width = backWidth;
    s.height = backHeight;
  }
  return s;
}

void Renderer::clear(float red, float green, float blue, float alpha) {
  const Surface area = drawingArea();
  const uint8_t rgb[3] = {unitToByte(red), unitToByte(green), unitToByte(blue)};
  const size_t pixels = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
  // With three equal bytes, as for black or white, one memset fills the plane; other colours are
  // written pixel by pixel.
  if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
    std::memset(area.colour, rgb[0], pixels * 3);
  } else {
    for (size_t i = 0; i < pixels; ++i) std::memcpy(area.colour + 3 * i, rgb, 3);
  }
  if (area.alpha) std::memset(area.alpha, unitToByte(alpha), pixels);
}

void Renderer::setView(const float* m) {
  // All nine values must be finite, though only the first two rows are used.
  if (!m || !allFinite(m, 9)) return;  // a broken matrix keeps the view as it was
  view[0] = m[0];
  view[1] = m[1];
  view[2] = m[2];
  view[3] = m[3];
  view[4] = m[4];
  view[5] = m[5];
  // Compared exactly, since this only selects the shortcut in placePixels; a nearly identical
  // matrix takes the full path.
  identityView = view[0] == 1 && view[1] == 0 && view[2] == 0 && view[3] == 0 && view[4] == 1 && view[5] == 0;
}

void Renderer::placePixels(const Surface& area, double px, double py, Vertex& out) const {
  if (identityView) {
    out.x = px;
    out.y = py;
    return;
  }
  // The view turns and scales about the centre of the area, in pixels, so that a rotation doesn't
  // skew shapes when width and height differ. The translation is a fraction of the area. With a
  // 200 x 100 area and a plain zoom of 2, the point (150, 50) lies 50 right of the centre and
  // moves to (200, 50).
  const double cx = area.width * 0.5, cy = area.height * 0.5;
  const double qx = px - cx, qy = py - cy;
  out.x = cx + view[0] * qx + view[1] * qy + view[2] * area.width;
  out.y = cy + view[3] * qx + view[4] * qy + view[5] * area.height;
}

// Takes fractions of the drawing area, so 0.5, 0.5 is its centre whatever its size.
void Renderer::place(const Surface& area, double fx, double fy, Vertex& out) const {
  placePixels(area, fx * area.width, fy * area.height, out);
}

void Renderer::fillQuad(const Surface& area, Vertex* quad, const Texture* texture, const ShapePaint& paint) {
  rasterizer.fillConvex(area, quad, 4, texture, paint);
}

void Renderer::drawSubArea(float x, float y, float w, float h, float sx, float sy, float sw, float sh, float alpha,
                           bool flipX, bool flipY, int32_t red, int32_t green, int32_t blue,
                           const SoftwareSprite* sprite) {
  if (!spriteUsable(sprite)) return;
  if (!(w > 0 && h > 0 && sw > 0 && sh > 0)) return;  // zero, negative and NaN sizes
  ShapePaint paint;
  if (!paintFor(alpha, red, green, blue, paint)) return;
  // Source positions are fractions of the sprite; they are computed in double to keep rounding
  // errors small on wide sprites.
  const double su = static_cast<double>(sx) * sprite->width, sv = static_cast<double>(sy) * sprite->height;
  const double suEnd = su + static_cast<double>(sw) * sprite->width;
  const double svEnd = sv + static_cast<double>(sh) * sprite->height;
  Texture texture;
  if (!textureOf(sprite, su, suEnd, sv, svEnd, texture)) return;
  // A flip only swaps which corner gets which source edge. The sampling box above was built from
  // the unswapped values, as it needs its lower bound first.
  const double ua = flipX ? suEnd : su, ub = flipX ? su : suEnd;
  const double va = flipY ? svEnd : sv, vb = flipY ? sv : svEnd;
  const Surface area = drawingArea();
  Vertex quad[4];
  // The corners run round the outline: top left, top right, bottom right, bottom left. fillConvex
  // joins neighbours into edges, so another order would cross them.
  place(area, x, y, quad[0]);
  place(area, static_cast<double>(x) + w, y, quad[1]);
  place(area, static_cast<double>(x) + w, static_cast<double>(y) + h, quad[2]);
  place(area, x, static_cast<double>(y) + h, quad[3]);
  quad[0].u = ua, quad[0].v = va;
  quad[1].u = ub, quad[1].v = va;
  quad[2].u = ub, quad[2].v = vb;
  quad[3].u = ua, quad[3].v = vb;
  fillQuad(area, quad, &texture, paint);
}

void Renderer::drawRotated(float sx1, float sy1, float sx2, float sy2, float x, float y, float angle, float pivotX,
                           float pivotY, float zoom, float alpha, bool flipX, bool flipY, int32_t red, int32_t green,
                           int32_t blue, const SoftwareSprite* sprite) {
  if (!spriteUsable(sprite)) return;
  const float args[] = {sx1, sy1, sx2, sy2, x, y, angle, pivotX, pivotY, zoom};
  if (!allFinite(args, 10)) return;
  ShapePaint paint;
  if (!paintFor(alpha, red, green, blue, paint)) return;
  const double sw = sprite->width, sh = sprite->height;
  const double su1 = sx1 * sw, su2 = sx2 * sw, sv1 = sy1 * sh, sv2 = sy2 * sh;
  // Empty and reversed source areas draw nothing; mirroring is asked for with flipX and flipY.
  if (!(su2 > su1 && sv2 > sv1)) return;
  Texture texture;
  if (!textureOf(sprite, su1, su2, sv1, sv2, texture)) return;
  const Surface area = drawingArea();
  // The source area is drawn at its own pixel size, top-left at (x, y) before turning.
  const double left = -static_cast<double>(pivotX) * sw, top = -static_cast<double>(pivotY) * sh;
  // The corners are offsets from the pivot, which is a fraction of the whole sprite, not of the
  // source area. For a sprite 64 pixels wide drawn in full with pivotX 0.5, left is -32 and right
  // is 32.
  const double right = left + (su2 - su1), bottom = top + (sv2 - sv1);
  // Subtracting the negative offset gives the pivot's place in the drawing area, the point that
  // stays fixed under turning and zooming.
  const double pivotPx = static_cast<double>(x) * area.width - left;
  const double pivotPy = static_cast<double>(y) * area.height - top;
  // The zoom is folded into the sine and cosine, so one multiplication turns and scales each
  // offset.
  const double c = std::cos(static_cast<double>(angle)) * zoom, s = std::sin(static_cast<double>(angle)) * zoom;
  const double ox[4] = {left, right, right, left}, oy[4] = {top, top, bottom, bottom};
  const double ua = flipX ? su2 : su1, ub = flipX ? su1 : su2;
  const double va = flipY ? sv2 : sv1, vb = flipY ? sv1 : sv2;
  const double us[4] = {ua, ub, ub, ua}, vs[4] = {va, va, vb, vb};
  Vertex quad[4];
  for (int i = 0; i < 4; ++i) {
    // With y pointing down, a positive angle turns clockwise on the screen: at a quarter turn the
    // offset (1, 0) becomes (0, 1). The view is applied after this.
    placePixels(area, pivotPx + c * ox[i] - s * oy[i], pivotPy + s * ox[i] + c * oy[i], quad[i]);
    quad[i].u = us[i];
    quad[i].v = vs[i];
  }
  fillQuad(area, quad, &texture, paint);
}

void Renderer::drawArbitrary(const float* src, const float* dst, float alpha, int32_t red, int32_t green,
                             int32_t blue, const SoftwareSprite* sprite) {
  if (!spriteUsable(sprite) || !allFinite(src, 8) || !allFinite(dst, 8)) return;
  ShapePaint paint;
  if (!paintFor(alpha, red, green, blue, paint)) return;
  const Surface area = drawingArea();
  Vertex corners[4];
  // One box around all four source corners serves both triangles, so they clamp alike along their
  // common edge.
  double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
  for (int i = 0; i < 4; ++i) {
    place(area, dst[2 * i], dst[2 * i + 1], corners[i]);
    corners[i].u = static_cast<double>(src[2 * i]) * sprite->width;
    corners[i].v = static_cast<double>(src[2 * i + 1]) * sprite->height;
    uMin = std::min(uMin, corners[i].u), uMax = std::max(uMax, corners[i].u);
    vMin = std::min(vMin, corners[i].v), vMax = std::max(vMax, corners[i].v);
  }
  Texture texture;
  if (!textureOf(sprite, uMin, uMax, vMin, vMax, texture)) return;
  // fillConvex takes its mapping from three corners, which can't describe four free ones. The quad
  // is therefore cut along the diagonal from corner 0 to corner 2, each half with its own mapping.
  const Vertex second[3] = {corners[0], corners[2], corners[3]};
  rasterizer.fillConvex(area, corners, 3, &texture, paint);
  rasterizer.fillConvex(area, second, 3, &texture, paint);
}

void Renderer::drawColourQuad(const float* c, int32_t red, int32_t green, int32_t blue) {
  if (!allFinite(c, 12)) return;
  ShapePaint paint;
  // The first corner's sign decides between normal and additive blending for the whole quad; the
  // others count by size only.
  if (!paintFor(c[2], red, green, blue, paint)) return;
  const Surface area = drawingArea();
  Vertex corners[4];
  for (int i = 0; i < 4; ++i) {
    place(area, c[3 * i], c[3 * i + 1], corners[i]);
    corners[i].alpha = std::fabs(c[3 * i + 2]);
    // When all four alphas agree, the flag stays off and the weight from paintFor does the work
    // without per-pixel alpha.
    if (corners[i].alpha != corners[0].alpha) paint.varyingAlpha = true;
  }
  if (paint.varyingAlpha) paint.span.weight = 256;  // the corners' alpha is applied per pixel
  const Vertex second[3] = {corners[0], corners[2], corners[3]};
  rasterizer.fillConvex(area, corners, 3, nullptr, paint);
  rasterizer.fillConvex(area, second, 3, nullptr, paint);
}

void Renderer::drawLine(float x1, float y1, float x2, float y2, float alpha, int32_t red, int32_t green,
                        int32_t blue) {
  const float args[] = {x1, y1, x2, y2};
  if (!allFinite(args, 4)) return;
  ShapePaint paint;
  if (!paintFor(alpha, red, green, blue, paint)) return;
  const Surface area = drawingArea();
  Vertex a, b;
  // The ends are placed first and the width is added in destination pixels, so the view's zoom
  // doesn't thicken the line.
  place(area, x1, y1, a);
  place(area, x2, y2, b);
  // A quad one pixel wide around the segment, reaching half a pixel past each end.
  double tx = b.x - a.x, ty = b.y - a.y;
  const double length = std::hypot(tx, ty);
  if (!std::isfinite(length)) return;
  // A segment without length has no direction and would divide by zero; a horizontal one is
  // assumed, which gives a dot one pixel square.
  if (length > 1e-9) {
    tx /= length, ty /= length;
  } else {
    tx = 1, ty = 0;
  }
  const double hx = tx * 0.5, hy = ty * 0.5;  // half a pixel along; (-hy, hx) half a pixel across
  Vertex quad[4];
  // For a horizontal line hx is 0.5 and hy is 0, so from (10, 5) to (20, 5) the corners span 9.5
  // to 20.5 across and 4.5 to 5.5 down.
  quad[0].x = a.x - hx + hy, quad[0].y = a.y - hy - hx;
  quad[1].x = b.x + hx + hy, quad[1].y = b.y + hy - hx;
  quad[2].x = b.x + hx - hy, quad[2].y = b.y + hy + hx;
  quad[3].x = a.x - hx - hy, quad[3].y = a.y - hy + hx;
  fillQuad(area, quad, nullptr, paint);
}

void Renderer::drawTriangle(const float* c, int32_t red, int32_t green, int32_t blue, const SoftwareSprite* sprite) {
  if (!spriteUsable(sprite) || !allFinite(c, 21)) return;
  ShapePaint paint;
  if (!paintFor(c[6], red, green, blue, paint)) return;
  const Surface area = drawingArea();
  Vertex corners[3];
  for (int i = 0; i < 3; ++i) {
    const float* k = c + 7 * i;
    place(area, k[0], k[1], corners[i]);
    corners[i].u = static_cast<double>(k[3]) * sprite->width;
    corners[i].v = static_cast<double>(k[4]) * sprite->height;
    corners[i].shade = k[5];
    corners[i].alpha = std::fabs(k[6]);
    // The per-pixel passes are switched on only when a corner needs them: a shade other than 1, or
    // an alpha whose size differs from the first corner's.
    if (k[5] != 1) paint.varyingShade = true;
    if (std::fabs(k[6]) != std::fabs(c[6])) paint.varyingAlpha = true;
  }
  // The weight holds the first corner's alpha; left in place, it would be multiplied in again on
  // top of the per-pixel alpha.
  if (paint.varyingAlpha) paint.span.weight = 256;
  Texture texture;
  if (!textureOf(sprite, 0, sprite->width, 0, sprite->height, texture)) return;
  rasterizer.fillConvex(area, corners, 3, &texture, paint);
}

bool Renderer::copyBackBuffer(SoftwareSprite* sprite) const {
  if (!spriteUsable(sprite)) return false;
  // Only the overlap from the top left is copied, without scaling. A larger sprite keeps its old
  // pixels beyond it.
  const int rows = std::min(backHeight, sprite->height), cols = std::min(backWidth, sprite->width);
  for (int y = 0; y < rows; ++y) {
    // Copied row by row, because the sprite and the back buffer can differ in width.
    std::memcpy(sprite->colour + static_cast<size_t>(y) * sprite->width * 3,
                back.data() + static_cast<size_t>(y) * backWidth * 3, static_cast<size_t>(cols) * 3);
    if (sprite->alpha) std::memset(sprite->alpha + static_cast<size_t>(y) * sprite->width, 255, cols);
  }
  return true;
}

void Renderer::setTarget(bool alpha, SoftwareSprite* sprite) {
  // An unusable sprite leaves the current target in place instead of returning to the back buffer.
  if (!spriteUsable(sprite)) return;
  target = sprite;
  targetAlpha = alpha;
}

void Renderer::stopTarget() {
  target = nullptr;
  targetAlpha = false;
}

void Renderer::forget(const SoftwareSprite* sprite) {
  // Only addresses are compared, so the sprite's contents don't matter here; disposing of any
  // other sprite leaves the target set.
  if (sprite && sprite == target) stopTarget();
}

}  // namespace skarnel
