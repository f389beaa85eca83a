// The OpenGL draw batch: the shared queue drawn from client-side arrays with one glDrawArrays,
// one texture bind and one blend set-up per queue. Windows build only.
#pragma once

#include "KDrawBatchQueue.h"
#include "KOpenGLRules.h"

class KDrawBatchGL : public KDrawBatchQueue {
 public:
  KDrawBatchGL() : KDrawBatchQueue(kOpenGLBatchRules) {}
  ~KDrawBatchGL() override = default;

 protected:
  void drawQueue() override;
  void pictureTint(float rgba[4]) override;
  float drawingHeight() override;
  /** As the OpenGL picture's renderColorRect. */
  void fillColourRect(float x1, float y1, float x2, float y2, const float rgba[4]) override;
};
