// The rules' picture operations for pictures that are real engine pictures of a test (such as
// RecordingGraphic): every operation goes to the picture's own KGraphic call; the caller says
// how a picture is made and what loading a file does to it. Header-only.
#pragma once

#include "GamePictures.h"
#include "KGraphic.h"

namespace testsupport {

inline PictureOps ForwardingPictureOps(KGraphic* (*create)(), void (*load)(KGraphic* picture, const char* path)) {
  PictureOps ops{};
  ops.create = create;
  ops.load = load;
  ops.width = [](KGraphic* p) { return p->imageWidth(); };
  ops.height = [](KGraphic* p) { return p->imageHeight(); };
  ops.fillRect = [](KGraphic* p, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    p->renderColorRect(x1, y1, x2, y2, r, g, b, a);
  };
  ops.drawSubArea = [](KGraphic* p, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
    p->renderSubAreaBlended(sx1, sy1, sx2, sy2, dx, dy, false, false);
  };
  ops.destroy = [](KGraphic* p) { delete p; };
  // The picture's own tint and transformed draw, as the engine's pictures make them.
  ops.drawScaled = EnginePictures()->drawScaled;
  ops.drawTransformed = EnginePictures()->drawTransformed;
  return ops;
}

}  // namespace testsupport
