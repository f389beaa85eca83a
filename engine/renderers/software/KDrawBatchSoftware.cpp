/*
 * Turns batch calls into immediate draws in the software library. beginBatch picks the picture,
 * and the calls that follow either forward to that picture's own drawing methods or, for
 * triangles, build the library call here from the picture's tint, blend sign and sprite record.
 * Positions go to the library as fractions of the current drawing size, and source points as
 * fractions of the image size. Without a software picture every draw is a silent no-op, so the
 * draws must come between beginBatch and endBatch.
 */
#include "KDrawBatchSoftware.h"

#include "KGraphicSoftware.h"

// The cast gives null both for a null picture and for one of another renderer, which is why each
// draw tests the pointer before using it.
void KDrawBatchSoftware::beginBatch(KGraphic* p) { picture = dynamic_cast<KGraphicSoftware*>(p); }

void KDrawBatchSoftware::renderSubAreaBlended(int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, float dx, float dy,
                                              bool flipX, bool flipY) {
  if (picture) {
    // The integer source corners only widen to float here. The picture's method adds angle 0, zoom
    // 1 and alpha 1, so just the tint and the blend mode affect the result.
    picture->renderSubAreaBlendedF(static_cast<float>(sx1), static_cast<float>(sy1), static_cast<float>(sx2),
                                   static_cast<float>(sy2), dx, dy, flipX, flipY);
  }
}

void KDrawBatchSoftware::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, float dx,
                                                         float dy, float angle, float zoom, float alpha, bool flipX,
                                                         bool flipY, float cx, float cy) {
  if (picture) {
    picture->renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
  }
}

void KDrawBatchSoftware::renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  if (picture) picture->renderColorRect(x1, y1, x2, y2, r, g, b, a);
}

void KDrawBatchSoftware::renderSubAreaScaled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom,
                                             float alpha, float cx, float cy) {
  // Scaling is the transformed draw with angle 0 and no mirroring; zoom 1 therefore ends in the
  // plain sub-area path of the picture.
  if (picture) picture->renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, zoom, alpha, false, false, cx, cy);
}

void KDrawBatchSoftware::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                                             float sx4, float sy4, float dx1, float dy1, float dx2, float dy2,
                                             float dx3, float dy3, float dx4, float dy4) {
  if (picture) picture->renderArbitraryRect(sx1, sy1, sx2, sy2, sx3, sy3, sx4, sy4, dx1, dy1, dx2, dy2, dx3, dy3, dx4, dy4);
}

void KDrawBatchSoftware::renderColorTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  const KSoftwareState& s = softwareState();
  // The library is tested here directly because this shape needs no sprite: a picture without an
  // image can still draw it, in its tint colour.
  if (!picture || !s.ready()) return;
  int32_t rgb[3];
  float tintAlpha;
  picture->libraryTint(rgb, &tintAlpha);
  const float a = picture->blendSigned(tintAlpha), dw = s.drawingWidth, dh = s.drawingHeight;
  // The fourth corner repeats the third: the quad is the triangle.
  s.api.gfxRenderColorQuad(x1 / dw, y1 / dh, a, x2 / dw, y2 / dh, a, x3 / dw, y3 / dh, a, x3 / dw, y3 / dh, a, rgb[0],
                           rgb[1], rgb[2]);
}

void KDrawBatchSoftware::triangle(const float source[6], const float corners[9], const float shades[3]) {
  const KSoftwareState& s = softwareState();
  // spriteRecord is null also when the library is not ready or the sprite belongs to an earlier
  // load, so this one test covers the library call below.
  const SoftwareSprite* sprite = picture ? picture->spriteRecord() : nullptr;
  if (!sprite) return;
  int32_t rgb[3];
  float tintAlpha;
  picture->libraryTint(rgb, &tintAlpha);
  const float a = picture->blendSigned(tintAlpha), dw = s.drawingWidth, dh = s.drawingHeight;
  const float iw = picture->imageWidth(), ih = picture->imageHeight();
  // Corners are x, y, z triples and source points are pairs. On a 640 x 480 target, corner (160,
  // 120) becomes (0.25, 0.25), while z passes unscaled; source x 64 of a 256 wide image becomes
  // 0.25. All three corners share the one signed alpha, and only the shades differ.
  s.api.gfxRenderTriangle(corners[0] / dw, corners[1] / dh, corners[2], source[0] / iw, source[1] / ih, shades[0], a,
                          corners[3] / dw, corners[4] / dh, corners[5], source[2] / iw, source[3] / ih, shades[1], a,
                          corners[6] / dw, corners[7] / dh, corners[8], source[4] / iw, source[5] / ih, shades[2], a,
                          picture->drawFlag(), 1, rgb[0], rgb[1], rgb[2], sprite);
}

// The perspective weights do not reach the library: it maps the texture affinely.
void KDrawBatchSoftware::renderTriangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1,
                                        float y1, float z1, float, float x2, float y2, float z2, float, float x3,
                                        float y3, float z3, float) {
  const float source[6] = {sx1, sy1, sx2, sy2, sx3, sy3};
  const float corners[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
  // A shade of 1 at each corner makes this the uniform case of the coloured triangle.
  const float shades[3] = {1, 1, 1};
  triangle(source, corners, shades);
}

void KDrawBatchSoftware::renderTriangleColored(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                                               float x1, float y1, float z1, float, float shade1, float x2, float y2,
                                               float z2, float, float shade2, float x3, float y3, float z3, float,
                                               float shade3) {
  const float source[6] = {sx1, sy1, sx2, sy2, sx3, sy3};
  const float corners[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
  const float shades[3] = {shade1, shade2, shade3};
  triangle(source, corners, shades);
}
