// The engine's draw batch: queues many sprites or triangles cut from one picture and draws them
// with one draw call. Made only by createDrawBatch (KFactory.h), which builds the variant of the
// window's renderer. Destination coordinates are screen pixels (origin top-left, y downward);
// source coordinates are pixels of the batch's picture. Portable header.
#pragma once

#include <cstdint>

class KGraphic;

/** Vertex kinds of reserveVertices. */
enum KBatchVertexKind : int32_t {
  K_BATCH_TRANSFORMED = 0,  ///< final screen positions with a perspective weight
  K_BATCH_LIT = 1,          ///< positions that pass through the window's view, a colour each
};

class KDrawBatch {
 public:
  KDrawBatch() = default;
  KDrawBatch(const KDrawBatch&) = delete;
  KDrawBatch& operator=(const KDrawBatch&) = delete;

  virtual ~KDrawBatch() = default;
  /** reserveVertices(spriteCount * 6, K_BATCH_LIT). */
  virtual bool reserveSprites(int32_t spriteCount) = 0;
  /** Drops the old storage and reserves room for vertexCount vertices. */
  virtual bool reserveVertices(int32_t vertexCount, int32_t vertexKind) = 0;
  virtual void releaseBuffers() = 0;
  /** Starts a queue drawn from `picture` (not owned). */
  virtual void beginBatch(KGraphic* picture) = 0;
  /** Draws what is queued. */
  virtual void endBatch() = 0;
  virtual void renderSubAreaBlended(int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, float dx, float dy,
                                    bool flipX, bool flipY) = 0;
  virtual void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                               float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                                               float cy) = 0;
  virtual void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
  virtual void renderColorTriangle(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
  virtual void renderSubAreaScaled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom,
                                   float alpha, float cx, float cy) = 0;
  virtual void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                   float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                   float dx4, float dy4) = 0;
  virtual void renderTriangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1, float y1,
                              float z1, float w1, float x2, float y2, float z2, float w2, float x3, float y3,
                              float z3, float w3) = 0;
  virtual void renderTriangleColored(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float x1,
                                     float y1, float z1, float w1, float shade1, float x2, float y2, float z2,
                                     float w2, float shade2, float x3, float y3, float z3, float w3,
                                     float shade3) = 0;
};
