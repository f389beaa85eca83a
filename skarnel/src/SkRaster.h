// Scan conversion of convex shapes into the 3-byte colour (plus alpha) layout. A shape is a
// triangle or a parallelogram whose source coordinates, shade and alpha are affine over it;
// every row of covered pixels is clipped to the destination, its source pixels are fetched
// (straight from the sprite row when the row maps 1:1, else sampled into a staging row) and
// handed to the span blender.
#pragma once

#include <cstdint>
#include <vector>

#include "SkSpan.h"

namespace skarnel {

/** A drawing destination; alpha null: its alpha is not written. */
struct Surface {
  uint8_t* colour = nullptr;
  uint8_t* alpha = nullptr;
  int width = 0;
  int height = 0;
};

/** A source; samples are clamped to the box [u0, u1) x [v0, v1) (inside the image). */
struct Texture {
  const uint8_t* colour = nullptr;
  const uint8_t* alpha = nullptr;  // null: opaque
  int width = 0;
  int height = 0;
  int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

/** A corner in destination pixels with its source pixel position, shade and alpha (0 .. 1). */
struct Vertex {
  double x = 0, y = 0;
  double u = 0, v = 0;
  double shade = 1, alpha = 1;
};

struct ShapePaint {
  SpanPaint span;
  /** The corners' shade darkens the colour (otherwise ignored). */
  bool varyingShade = false;
  /** The corners' alpha multiplies the source alpha (otherwise ignored). */
  bool varyingAlpha = false;
};

class Rasterizer {
 public:
  /**
   * Fills the convex shape of count (3 or 4) corners, in either turning direction; the source
   * mapping, shade and alpha are taken as the affine functions through the first three corners.
   * texture null: plain colour (white before the tint). Nothing is drawn for a corner with a
   * non-finite value or a shape without area.
   */
  void fillConvex(const Surface& target, const Vertex* corners, int count, const Texture* texture,
                  const ShapePaint& paint);

 private:
  std::vector<uint8_t> stageColour;
  std::vector<uint8_t> stageAlpha;
  std::vector<uint8_t> white;
};

}  // namespace skarnel
