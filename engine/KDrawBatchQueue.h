// The queue shared by the draw batches that collect primitives and draw them all at once: the
// reserved vertex storage, the sprite and triangle queues, the geometry of every queued
// primitive and the rule that a full queue, or a queue of the other kind, is drawn first.
// Where the renderers' batches part (half-pixel moves, which kinds take triangles, the depth,
// the zoom guard, colour rectangles) the queue follows its renderer's rules (KPictureRules.h).
// A renderer derives from it and supplies the drawing of the queue, the plain-colour fill, the
// picture's tint and the current drawing height. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KDrawBatch.h"
#include "KPictureRules.h"

struct KQuadCorner;

class KDrawBatchQueue : public KDrawBatch {
 public:
  /** Most vertices a batch may reserve: the storage of each array stays addressable. */
  static constexpr int32_t kMaxVertices = 0x7FFFFFFF / 16;
  static constexpr int kSpriteVertices = 4;
  static constexpr int kTriangleVertices = 3;

  /** The renderer's rules, which outlive the batch (they are the renderer's constants). */
  explicit KDrawBatchQueue(const KBatchRules& rules);
  ~KDrawBatchQueue() override;

  const KBatchRules& batchRules() const { return rules_; }

  /** Draw batches alive in the process. */
  static int32_t liveBatches();

  /** reserveVertices(spriteCount * 6); false (and no storage) when that count is out of range. */
  bool reserveSprites(int32_t spriteCount) override;
  /** Drops the old storage; false when the count is negative, too large or cannot be allocated. */
  bool reserveVertices(int32_t vertexCount, int32_t vertexKind) override;
  void releaseBuffers() override;
  void beginBatch(KGraphic* picture) override;
  void endBatch() override;
  void renderSubAreaBlended(int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, float dx, float dy, bool flipX,
                            bool flipY) override;
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderColorTriangle(float x1, float y1, float x2, float y2, float x3, float y3) override;
  void renderSubAreaScaled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom, float alpha,
                           float cx, float cy) override;
  void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4, float sy4,
                           float dx1, float dy1, float dx2, float dy2, float dx3, float dy3, float dx4,
                           float dy4) override;
  void renderTriangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1, float y1, float z1,
                      float w1, float x2, float y2, float z2, float w2, float x3, float y3, float z3,
                      float w3) override;
  void renderTriangleColored(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1, float y1,
                             float z1, float w1, float shade1, float x2, float y2, float z2, float w2, float shade2,
                             float x3, float y3, float z3, float w3, float shade3) override;

  // --- Inspection (tests and the renderer) ----------------------------------------------------
  int32_t capacityVertices() const { return capacity; }
  int32_t queuedSpriteVertices() const { return spriteVertexCount; }
  int32_t queuedTriangleVertices() const { return triangleVertexCount; }
  bool smoothShaded() const { return smoothShading; }
  const float* positionData() const { return positions; }
  const float* colourData() const { return colours; }
  const float* texCoordData() const { return texCoords; }
  KGraphic* batchPicture() const { return picture; }
  int32_t vertexKind() const { return kind_; }

  /** Bytes of each array for vertexCount vertices (positions and colours 16, texture coordinates 8
      per vertex); 0 when the count is negative or above kMaxVertices. */
  static size_t positionBytes(int32_t vertexCount);
  static size_t texCoordBytes(int32_t vertexCount);

 protected:
  enum class Kind { Sprites, Triangles };

  /** Draws the queue (at least one primitive is queued); the counts are reset afterwards. */
  virtual void drawQueue() = 0;
  /** The picture's tint (red, green, blue, alpha), opaque white without one. */
  virtual void pictureTint(float rgba[4]) = 0;
  /** The height against which y is turned upward. */
  virtual float drawingHeight() = 0;
  /** renderColorRect where it is not queued: the rectangle filled at once, screen coordinates. */
  virtual void fillColourRect(float x1, float y1, float x2, float y2, const float rgba[4]) {}

  KGraphic* picture = nullptr;
  float texWidth = 0, texHeight = 0;
  int32_t capacity = 0;
  int32_t spriteVertexCount = 0;
  int32_t triangleVertexCount = 0;
  bool smoothShading = false;
  float* positions = nullptr;
  float* colours = nullptr;
  float* texCoords = nullptr;

 private:
  /** True when a primitive of `kind` may be queued now; draws the queue first when it must.
      Only a queued colour rectangle needs no picture. */
  bool makeRoom(Kind kind, bool needsPicture = true);
  void colourFor(float alpha, float out[4]);
  /** Queues the four corners, moved `shift` left and up. */
  void queueSprite(const KQuadCorner corners[4], const float rgba[4], float shift);
  void queueTriangleCorner(float x, float y, float z, float w, float u, float v, const float rgba[4]);
  void transformedSprite(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                         float alpha, bool flipX, bool flipY, float cx, float cy);
  void texturedTriangle(const float s[6], const float p[12], const float shade[3]);

  const KBatchRules& rules_;
  int32_t kind_ = K_BATCH_LIT;
};
