/*
 * Collects primitives as vertices in three parallel arrays and hands them to the derived renderer
 * in one drawQueue call. Storage must be reserved first, then beginBatch sets the picture, the
 * render methods append, and endBatch draws. Each method that queues asks makeRoom before it
 * writes, and makeRoom may draw what is waiting. The counts, the arrays and the smooth-shading
 * flag are the state shared with the renderer, which reads them inside drawQueue. Screen y points
 * down and queued y points up, so each y is taken from drawingHeight.
 */
#include "KDrawBatchQueue.h"

#include <cmath>
#include <new>

#include "KGraphic.h"
#include "KLog.h"
#include "KQuadGeometry.h"

namespace {

int32_t batchCount = 0;

}  // namespace

KDrawBatchQueue::KDrawBatchQueue(const KBatchRules& rules) : rules_(rules) { ++batchCount; }

KDrawBatchQueue::~KDrawBatchQueue() {
  // Not through the virtual table: the derived part is gone already.
  KDrawBatchQueue::releaseBuffers();
  --batchCount;
}

int32_t KDrawBatchQueue::liveBatches() { return batchCount; }

size_t KDrawBatchQueue::positionBytes(int32_t vertexCount) {
  // With at most 0x7FFFFFFF / 16 = 134217727 vertices, 16 bytes each come to 2147483632, which
  // still fits a 32-bit size.
  if (vertexCount < 0 || vertexCount > kMaxVertices) return 0;
  return size_t(vertexCount) * 4 * sizeof(float);
}

size_t KDrawBatchQueue::texCoordBytes(int32_t vertexCount) {
  if (vertexCount < 0 || vertexCount > kMaxVertices) return 0;
  return size_t(vertexCount) * 2 * sizeof(float);
}

bool KDrawBatchQueue::reserveSprites(int32_t spriteCount) {
  // Tested by division, before the multiplication by 6 could overflow: 22369621 sprites pass and
  // give 134217726 vertices.
  if (spriteCount < 0 || spriteCount > kMaxVertices / 6) {
    releaseBuffers();
    logMessage("Draw batch: cannot reserve %d sprites ERROR", static_cast<int>(spriteCount));
    return false;
  }
  // Six vertices are reserved for a sprite but four are queued, so room for 2 sprites (12
  // vertices) holds 3 before the queue must be drawn.
  return reserveVertices(spriteCount * 6, K_BATCH_LIT);
}

bool KDrawBatchQueue::reserveVertices(int32_t vertexCount, int32_t vertexKind) {
  // Released before the count is checked: whatever was queued is dropped undrawn, and a failed
  // call leaves the batch without storage. The kind is recorded even then.
  releaseBuffers();
  kind_ = vertexKind;
  if (vertexCount < 0 || vertexCount > kMaxVertices) {
    logMessage("Draw batch: cannot reserve %d vertices ERROR", static_cast<int>(vertexCount));
    return false;
  }
  if (vertexCount == 0) return true;
  const size_t vertices = static_cast<size_t>(vertexCount);
  positions = new (std::nothrow) float[vertices * 4];
  colours = new (std::nothrow) float[vertices * 4];
  texCoords = new (std::nothrow) float[vertices * 2];
  // Any one failed allocation gives up all three, so the arrays exist together or not at all. The
  // capacity is set only after this test, and makeRoom relies on it alone to know that the arrays
  // can be written.
  if (!positions || !colours || !texCoords) {
    releaseBuffers();
    logMessage("Draw batch: out of memory for %d vertices ERROR", static_cast<int>(vertexCount));
    return false;
  }
  capacity = vertexCount;
  return true;
}

// May be called repeatedly, since the pointers are nulled and deleting null does nothing. It does
// not draw the queue; the picture and the vertex kind are kept.
void KDrawBatchQueue::releaseBuffers() {
  delete[] texCoords;
  texCoords = nullptr;
  delete[] colours;
  colours = nullptr;
  delete[] positions;
  positions = nullptr;
  capacity = 0;
  // Nothing may stay queued in storage that is gone.
  spriteVertexCount = triangleVertexCount = 0;
  smoothShading = false;
}

void KDrawBatchQueue::beginBatch(KGraphic* batchPicture) {
  // Anything still queued is discarded, not drawn: endBatch has to come first if it should appear.
  spriteVertexCount = triangleVertexCount = 0;
  smoothShading = false;
  picture = batchPicture;
  if (picture) {
    // The size is kept for turning source pixels into texture coordinates. Without a picture the
    // old size stays, which is why makeRoom tests the picture before the size.
    texWidth = picture->textureWidth();
    texHeight = picture->textureHeight();
  }
}

// An empty queue never reaches drawQueue. The picture and its size survive, so further primitives
// may be queued without another beginBatch.
void KDrawBatchQueue::endBatch() {
  if (spriteVertexCount == 0 && triangleVertexCount == 0) return;
  drawQueue();
  spriteVertexCount = triangleVertexCount = 0;
  smoothShading = false;
}

// Must come before any write to the arrays, as the queueing helpers check no bounds. False means
// that the primitive is to be dropped.
bool KDrawBatchQueue::makeRoom(Kind kind, bool needsPicture) {
  // A picture without a texture has nothing to draw (and no size to divide by).
  if (needsPicture && (!picture || !(texWidth > 0) || !(texHeight > 0))) return false;
  const int needed = kind == Kind::Sprites ? kSpriteVertices : kTriangleVertices;
  if (capacity < needed) return false;  // would not fit even in an empty queue
  const bool otherKind = kind == Kind::Sprites ? triangleVertexCount > 0 : spriteVertexCount > 0;
  const int32_t used = spriteVertexCount + triangleVertexCount;
  // Sprites and triangles lay out their positions differently and both start at the front of the
  // same arrays, so the two kinds may not share a queue. With a capacity of 10, two sprites use 8
  // vertices; a third finds only 2 left and the queue is drawn first.
  if (otherKind || capacity - used < needed) {
    // Both calls are virtual, so a renderer's own beginBatch and endBatch run here too. The
    // picture is held aside to restart the batch with the same one.
    KGraphic* same = picture;
    endBatch();
    beginBatch(same);
  }
  return true;
}

// Only alpha is scaled; the red, green and blue of the tint pass unchanged.
void KDrawBatchQueue::colourFor(float alpha, float out[4]) {
  pictureTint(out);
  out[3] *= alpha;
}

void KDrawBatchQueue::queueSprite(const KQuadCorner corners[4], const float rgba[4], float shift) {
  for (int i = 0; i < 4; ++i) {
    const size_t n = static_cast<size_t>(spriteVertexCount);
    // Sprite positions are packed three floats to a vertex, where triangles use four. Vertex 2
    // therefore starts at float 6 here and at float 8 in queueTriangleCorner.
    float* p = positions + n * 3;
    // Left and up on the screen: y is upward here.
    p[0] = corners[i].x - shift;
    p[1] = corners[i].y + shift;
    p[2] = 0;
    float* c = colours + n * 4;
    for (int k = 0; k < 4; ++k) c[k] = rgba[k];
    texCoords[n * 2] = corners[i].u;
    texCoords[n * 2 + 1] = corners[i].v;
    ++spriteVertexCount;
  }
}

void KDrawBatchQueue::queueTriangleCorner(float x, float y, float z, float w, float u, float v, const float rgba[4]) {
  const size_t n = static_cast<size_t>(triangleVertexCount);
  float* p = positions + n * 4;
  p[0] = x;
  p[1] = y;
  p[2] = z;
  p[3] = w;
  float* c = colours + n * 4;
  for (int k = 0; k < 4; ++k) c[k] = rgba[k];
  texCoords[n * 2] = u;
  texCoords[n * 2 + 1] = v;
  ++triangleVertexCount;
}

void KDrawBatchQueue::renderSubAreaBlended(int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, float dx, float dy,
                                           bool flipX, bool flipY) {
  if (!makeRoom(Kind::Sprites)) return;
  const float w = static_cast<float>(sx2 - sx1), h = static_cast<float>(sy2 - sy1);
  KQuadCorner corners[4];
  // The top edge is given in upward y: dy = 10 at a drawing height of 480 becomes 470.
  quadCorners(dx, drawingHeight() - dy, w, h,
              textureRectFor(static_cast<float>(sx1), static_cast<float>(sy1), static_cast<float>(sx2),
                             static_cast<float>(sy2), texWidth, texHeight, flipX, flipY),
              corners);
  float rgba[4];
  colourFor(1.0f, rgba);
  queueSprite(corners, rgba, rules_.shifts.sprite);
}

// Shared by the two zooming calls. KZoomGuard::Zero refuses just a zoom of exactly 0 and lets
// negative ones through; otherwise negative and not-a-number zooms are refused as well.
void KDrawBatchQueue::transformedSprite(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) {
  // Checked before anything else: a sprite that shows nothing does not even draw the queue.
  if ((rules_.spriteZoomGuard == KZoomGuard::Zero ? zoom == 0 : !(zoom > 0)) || !(alpha > 0)) return;
  if (!makeRoom(Kind::Sprites)) return;
  const KScreenRect r = zoomedRect(dx, dy, sx2 - sx1, sy2 - sy1, zoom, cx, cy);
  KQuadCorner corners[4];
  quadCorners(r.left, drawingHeight() - r.top, r.width, r.height,
              textureRectFor(sx1, sy1, sx2, sy2, texWidth, texHeight, flipX, flipY), corners);
  if (angle != 0) turnCorners(corners, angle);
  float rgba[4];
  colourFor(alpha, rgba);
  queueSprite(corners, rgba, rules_.shifts.sprite);
}

void KDrawBatchQueue::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                      float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                      float cx, float cy) {
  transformedSprite(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

void KDrawBatchQueue::renderSubAreaScaled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom,
                                          float alpha, float cx, float cy) {
  // An angle of 0 skips the turning of the corners.
  transformedSprite(sx1, sy1, sx2, sy2, dx, dy, 0, zoom, alpha, false, false, cx, cy);
}

void KDrawBatchQueue::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                          float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                          float dx4, float dy4) {
  if (!makeRoom(Kind::Sprites)) return;
  const float height = drawingHeight();
  const float sx[4] = {sx1, sx2, sx3, sx4}, sy[4] = {sy1, sy2, sy3, sy4};
  const float dx[4] = {dx1, dx2, dx3, dx4}, dy[4] = {dy1, dy2, dy3, dy4};
  KQuadCorner corners[4];
  // The divisions are sound because makeRoom has refused a texture width or height that is not
  // above 0.
  for (int i = 0; i < 4; ++i) corners[i] = {dx[i], height - dy[i], sx[i] / texWidth, sy[i] / texHeight};
  float rgba[4];
  colourFor(1.0f, rgba);
  queueSprite(corners, rgba, rules_.shifts.arbitraryRect);
}

void KDrawBatchQueue::renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  const float rgba[4] = {r, g, b, a};
  switch (rules_.colourRect) {
    // Leaves before makeRoom, so it needs neither storage nor picture. Sprites queued earlier are
    // drawn later and so land on top of the fill.
    case KBatchColourRect::FilledBeneathTheQueue: fillColourRect(x1, y1, x2, y2, rgba); return;
    case KBatchColourRect::Queued: break;
    case KBatchColourRect::QueuedWithPicture:
      if (!picture) return;
      break;
  }
  // No picture is asked for here because the texture coordinates are constant zeros and nothing is
  // divided by the texture size. The colour is used as given, without the picture's tint.
  if (!makeRoom(Kind::Sprites, false)) return;
  const float height = drawingHeight();
  // Corners 1, 2, 3 and 1, 3, 4 are its two triangles; every corner samples the picture's origin.
  KQuadCorner corners[4] = {
      {x1, height - y1, 0, 0}, {x2, height - y1, 0, 0}, {x2, height - y2, 0, 0}, {x1, height - y2, 0, 0}};
  queueSprite(corners, rgba, rules_.shifts.colourRect);
}

void KDrawBatchQueue::renderColorTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  // Unlike the colour rectangle, this needs a picture with a texture, and takes its colour from
  // the tint.
  if (!makeRoom(Kind::Triangles)) return;
  const float height = drawingHeight(), shift = rules_.shifts.colourTriangle;
  float rgba[4];
  colourFor(1.0f, rgba);
  queueTriangleCorner(x1 - shift, height - y1 + shift, 0, 1, 0, 0, rgba);
  queueTriangleCorner(x2 - shift, height - y2 + shift, 0, 1, 0, 0, rgba);
  queueTriangleCorner(x3 - shift, height - y3 + shift, 0, 1, 0, 0, rgba);
}

void KDrawBatchQueue::texturedTriangle(const float s[6], const float p[12], const float shade[3]) {
  // Screen positions with a perspective weight: some renderers take them only as transformed vertices.
  if (rules_.trianglesOnTransformedOnly && kind_ != K_BATCH_TRANSFORMED) return;
  if (!makeRoom(Kind::Triangles)) return;
  const float height = drawingHeight(), shift = rules_.shifts.triangle;
  float tint[4];
  colourFor(1.0f, tint);
  for (int i = 0; i < 3; ++i) {
    // A w of 0 (or not a number) would put the corner at infinity: taken as 1, no perspective.
    const float given = std::fabs(p[i * 4 + 3]);
    const float x = p[i * 4] - shift, y = p[i * 4 + 1] - shift, z = p[i * 4 + 2];
    const float w = given > 0 && given < INFINITY ? given : 1.0f;
    const float depth = rules_.triangleDepth == KTriangleDepth::OneMinusZ ? 1 - z : z;
    float rgba[4] = {tint[0], tint[1], tint[2], tint[3]};
    if (shade) {
      // Shade darkens or brightens the colour of its corner alone and leaves alpha as it was.
      for (int k = 0; k < 3; ++k) rgba[k] *= shade[i];
    }
    // Position and depth are multiplied by w, so that dividing by w gives them back. With height
    // 480, y 100, w 0.5 and no shift, 190 is queued, and 190 / 0.5 = 380.
    queueTriangleCorner(x * w, (height - y) * w, depth * w, w, s[i * 2] / texWidth, s[i * 2 + 1] / texHeight, rgba);
  }
  // Set after makeRoom, which may have cleared it along with the old queue. One shaded triangle
  // marks the whole queue; unshaded ones in it carry the same colour at all three corners.
  if (shade) smoothShading = true;
}

void KDrawBatchQueue::renderTriangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1,
                                     float y1, float z1, float w1, float x2, float y2, float z2, float w2, float x3,
                                     float y3, float z3, float w3) {
  const float s[6] = {sx1, sy1, sx2, sy2, sx3, sy3};
  const float p[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
  texturedTriangle(s, p, nullptr);
}

void KDrawBatchQueue::renderTriangleColored(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                                            float x1, float y1, float z1, float w1, float shade1, float x2, float y2,
                                            float z2, float w2, float shade2, float x3, float y3, float z3, float w3,
                                            float shade3) {
  const float s[6] = {sx1, sy1, sx2, sy2, sx3, sy3};
  const float p[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
  const float shade[3] = {shade1, shade2, shade3};
  texturedTriangle(s, p, shade);
}
