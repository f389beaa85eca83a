// The software renderer's draw batch: no queue, every call draws at once, through the batch's
// software picture or straight through the library's triangle and colour-quad entry points.
// Portable: it only calls through the shared entry table.
#pragma once

#include "KDrawBatch.h"

class KGraphicSoftware;

class KDrawBatchSoftware : public KDrawBatch {
 public:
  ~KDrawBatchSoftware() override { picture = nullptr; }
  bool reserveSprites(int32_t) override { return true; }
  bool reserveVertices(int32_t, int32_t) override { return true; }
  void releaseBuffers() override {}
  /** Keeps the picture when it is a software picture (any other draws nothing here). */
  void beginBatch(KGraphic* picture) override;
  void endBatch() override { picture = nullptr; }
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

 private:
  void triangle(const float source[6], const float corners[9], const float shades[3]);

  KGraphicSoftware* picture = nullptr;
};
