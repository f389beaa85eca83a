// The library's renderer: the back buffer, the drawing area (back buffer or a sprite), the view,
// and every drawing entry point turned from fractions of the drawing area into shapes for the
// rasterizer. One per initialisation; the exported functions hold it. Portable: the window is
// reached only through the Presenter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SkRaster.h"
#include "skarnel.h"

namespace skarnel {

/** Shows a finished frame (R, G, B rows, top first) in the window. */
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void present(const uint8_t* colour, int width, int height) = 0;
};

/** The presenter of this platform for the window handle (GDI on Windows; none natively). */
std::unique_ptr<Presenter> makePresenter(void* window);

/** True when the record holds an image the library can draw from. */
bool spriteUsable(const SoftwareSprite* sprite);
/** Allocates the planes (alpha zeroed, colour black); false and a zeroed record on failure. */
bool allocateSprite(int32_t width, int32_t height, SoftwareSprite* sprite);
void freeSprite(SoftwareSprite* sprite);

class Renderer {
 public:
  /** A back buffer of width x height (checked by the caller), black. */
  Renderer(int width, int height, std::unique_ptr<Presenter> presenter);

  void beginFrame() { frameOpen = true; }
  void endFrame(bool present);
  bool inFrame() const { return frameOpen; }

  void clear(float red, float green, float blue, float alpha);
  void setView(const float* matrix);

  void drawSubArea(float x, float y, float w, float h, float sx, float sy, float sw, float sh, float alpha,
                   bool flipX, bool flipY, int32_t red, int32_t green, int32_t blue, const SoftwareSprite* sprite);
  void drawRotated(float sx1, float sy1, float sx2, float sy2, float x, float y, float angle, float pivotX,
                   float pivotY, float zoom, float alpha, bool flipX, bool flipY, int32_t red, int32_t green,
                   int32_t blue, const SoftwareSprite* sprite);
  /** src and dst: four (x, y) corners each. */
  void drawArbitrary(const float* src, const float* dst, float alpha, int32_t red, int32_t green, int32_t blue,
                     const SoftwareSprite* sprite);
  /** corners: four (x, y, alpha). */
  void drawColourQuad(const float* corners, int32_t red, int32_t green, int32_t blue);
  void drawLine(float x1, float y1, float x2, float y2, float alpha, int32_t red, int32_t green, int32_t blue);
  /** corners: three (x, y, z, u, v, shade, alpha). */
  void drawTriangle(const float* corners, int32_t red, int32_t green, int32_t blue, const SoftwareSprite* sprite);

  bool copyBackBuffer(SoftwareSprite* sprite) const;
  void setTarget(bool alpha, SoftwareSprite* sprite);
  void stopTarget();
  /** The sprite is being freed: stop drawing into it. */
  void forget(const SoftwareSprite* sprite);

  int width() const { return backWidth; }
  int height() const { return backHeight; }
  const uint8_t* backBuffer() const { return back.data(); }

 private:
  Surface drawingArea() const;
  /** Destination fractions to pixels of the drawing area, through the view. */
  void place(const Surface& area, double fx, double fy, Vertex& out) const;
  void placePixels(const Surface& area, double px, double py, Vertex& out) const;
  void fillQuad(const Surface& area, Vertex* quad, const Texture* texture, const ShapePaint& paint);

  int backWidth, backHeight;
  std::vector<uint8_t> back;
  std::unique_ptr<Presenter> presenter;
  bool frameOpen = false;
  const SoftwareSprite* target = nullptr;
  bool targetAlpha = false;
  bool identityView = true;
  double view[6] = {1, 0, 0, 0, 1, 0};  // linear part about the centre, then the move in fractions
  Rasterizer rasterizer;
};

}  // namespace skarnel
