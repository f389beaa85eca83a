// A picture for tests that draws nothing and records what it was asked to draw: every blended
// draw with its source rectangle, destination and the tint in force, and every colour fill.
// It reports the size it was given, and a font made over one records its glyphs, which
// TextLines turns back into the lines of text that were drawn. Header-only.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "KFont.h"
#include "KNullRenderer.h"

namespace testsupport {

/** One draw or fill of a recording picture. */
struct DrawCall {
  enum Kind { kDraw, kFill };
  std::string picture;        ///< the picture's name
  Kind kind = kDraw;
  float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;  ///< source rectangle (fill: the screen rectangle)
  float dx = 0, dy = 0;                      ///< destination (fill: x1, y1)
  float r = 1, g = 1, b = 1, a = 1;          ///< tint in force (fill: the colour)
  float angle = 0, zoom = 1, alpha = 1;      ///< the transformed draws' angle, zoom and alpha

  bool white() const { return r == 1 && g == 1 && b == 1 && a == 1; }
  bool tinted(float red, float green, float blue, float alpha = 1) const {
    return r == red && g == green && b == blue && a == alpha;
  }
};

/** The calls of every recording picture that shares it, in order. */
class DrawLog {
 public:
  std::vector<DrawCall> calls;

  void clear() { calls.clear(); }
  /** The draws (not fills) of one picture. */
  std::vector<DrawCall> draws(const std::string& picture) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : calls) {
      if (call.kind == DrawCall::kDraw && call.picture == picture) out.push_back(call);
    }
    return out;
  }
  /** The draws of a picture with its top-left corner at (x, y). */
  std::vector<DrawCall> drawsAt(const std::string& picture, float x, float y) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : draws(picture)) {
      if (call.dx == x && call.dy == y) out.push_back(call);
    }
    return out;
  }
};

class RecordingGraphic : public KGraphicNull {
 public:
  RecordingGraphic(DrawLog* log, std::string name, float width = 0, float height = 0)
      : log_(log), name_(std::move(name)), width_(width), height_(height) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  /** The path of the last load ("" when never loaded). */
  const std::string& loadedFrom() const { return loadedFrom_; }
  void setSize(float width, float height) {
    width_ = width;
    height_ = height;
  }

  bool loadImageFile(const char* fileName, bool, bool, bool, int, const SpliceRect*) override {
    loadedFrom_ = fileName ? fileName : "";
    return true;
  }
  float imageWidth() override { return width_; }
  float imageHeight() override { return height_; }
  void setColor(float r, float g, float b, float a) override {
    r_ = clamp(r);
    g_ = clamp(g);
    b_ = clamp(b);
    a_ = clamp(a);
  }
  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override {
    log_->calls.push_back(DrawCall{name_, DrawCall::kFill, x1, y1, x2, y2, x1, y1, r, g, b, a});
  }
  void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool, bool) override {
    log_->calls.push_back(base(DrawCall::kDraw, sx1, sy1, sx2, sy2, dx, dy));
  }
  void renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool, bool) override {
    log_->calls.push_back(base(DrawCall::kDraw, sx1, sy1, sx2, sy2, dx, dy));
  }
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool, bool, float, float) override {
    log_->calls.push_back(transformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha));
  }
  void renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool, bool, float, float) override {
    log_->calls.push_back(transformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha));
  }

 private:
  static float clamp(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
  DrawCall base(DrawCall::Kind kind, float sx1, float sy1, float sx2, float sy2, float dx, float dy) const {
    return DrawCall{name_, kind, sx1, sy1, sx2, sy2, dx, dy, r_, g_, b_, a_};
  }

  DrawCall transformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                       float alpha) const {
    DrawCall call = base(DrawCall::kDraw, sx1, sy1, sx2, sy2, dx, dy);
    call.angle = angle;
    call.zoom = zoom;
    call.alpha = alpha;
    return call;
  }

  DrawLog* log_;
  std::string name_;
  float width_, height_;
  std::string loadedFrom_;
  float r_ = 1, g_ = 1, b_ = 1, a_ = 1;
};

/** One line of text drawn by a font over a recording picture. */
struct TextLine {
  std::string text;
  float x = 0, y = 0;  ///< top-left corner of the first glyph
  float r = 1, g = 1, b = 1, a = 1;
};

/**
 * The lines drawn by the font picture `fontPicture` whose glyphs are `glyphs` (ended by the
 * record with character 0): consecutive glyph draws at one height make one line.
 */
inline std::vector<TextLine> TextLines(const DrawLog& log, const std::string& fontPicture, const GlyphRecord* glyphs) {
  std::vector<TextLine> lines;
  for (const DrawCall& call : log.draws(fontPicture)) {
    char character = '?';
    for (const GlyphRecord* g = glyphs; g->character; ++g) {
      if (call.sx1 == g->x1 && call.sy1 == g->y1 && call.sx2 == g->x2 + 1 && call.sy2 == g->y2 + 1) {
        character = static_cast<char>(g->character);
        break;
      }
    }
    if (lines.empty() || lines.back().y != call.dy) {
      TextLine line;
      line.x = call.dx;
      line.y = call.dy;
      line.r = call.r;
      line.g = call.g;
      line.b = call.b;
      line.a = call.a;
      lines.push_back(line);
    }
    lines.back().text += character;
  }
  return lines;
}

}  // namespace testsupport
