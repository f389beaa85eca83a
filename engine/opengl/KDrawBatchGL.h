// The OpenGL draw batch: the shared queue drawn from client-side arrays with one glDrawArrays,
// one texture bind and one blend set-up per queue. Windows build only.
#pragma once

#include "KDrawBatchQueue.h"

class KDrawBatchGL : public KDrawBatchQueue {
 public:
  KDrawBatchGL() = default;
  ~KDrawBatchGL() override = default;

  /** Not queued: filled at once, like the OpenGL picture's renderColorRect. */
  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;

 protected:
  void drawQueue() override;
  void pictureTint(float rgba[4]) override;
  float drawingHeight() override;
};
