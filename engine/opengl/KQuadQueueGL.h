// The OpenGL side of the quad queue: the runs drawn from one client-side vertex array, one
// glDrawArrays a run, in the state the renderer keeps; and the map of the current view onto
// window pixels, read from the device. Windows build only.
#pragma once

#include "KQuadQueue.h"

class KRendererStateGL;

class KQuadQueueGL : public KQuadSink {
 public:
  explicit KQuadQueueGL(KRendererStateGL& gl) : gl(gl) {}

  void drawRuns(const KQuadVertex* vertices, const KQuadRun* runs, int runCount, const float lastColour[4]) override;
  bool windowMap(float m[6]) override;
  /** So does the driver's immediate mode, in which quads drawn one by one got their pixels. */
  bool colourOnceAfterAChange() override { return true; }

 private:
  KRendererStateGL& gl;
};
