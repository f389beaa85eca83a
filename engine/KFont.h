// Bitmap font: one picture holding every glyph and a caller's table saying where each
// character's glyph lies and how far it moves the pen. Draws lines left, right or centred and
// lays out longer text with word wrap (left, right, centred or justified).
#pragma once

#include <cstdint>

class KGraphic;

/** One glyph of a font table. The table ends with a record whose character is 0. */
struct GlyphRecord {
  uint8_t character;
  int16_t x1, y1;  // top-left pixel in the font picture
  int16_t x2, y2;  // bottom-right pixel, inclusive
  int16_t advance;
  int16_t height;  // line height; only the first record's is used
};

class KFont {
 public:
  /** Where the wrapped line found by nextLineBreak lies in the text. */
  struct LineState {
    int start = 0;
    int end = 0;
    bool endedByNewline = false;
  };

  enum Align { AlignLeft = 0, AlignRight = 1, AlignCentered = 2, AlignJustified = 3 };

  /**
   * Makes the font picture and loads `fileName` into it (true colour with alpha, no splicing).
   * `glyphs` is borrowed and must live as long as the font.
   */
  KFont(const char* fileName, const GlyphRecord* glyphs);
  /** The same over a picture the caller made and loaded; the font takes it over. */
  KFont(KGraphic* picture, const GlyphRecord* glyphs);
  ~KFont();
  KFont(const KFont&) = delete;
  KFont& operator=(const KFont&) = delete;

  void setColor(float red, float green, float blue, float alpha);
  void setSpaceExtra(float extra);

  void drawLeft(const char* text, int x, int y, float kerning);
  void drawRight(const char* text, int xRight, int y, float kerning);
  void drawCentered(const char* text, int x1, int x2, int y, float kerning);
  float textWidth(const char* text, float kerning) const;
  float textWidthOfFirst(const char* text, int count, float kerning) const;
  int findGlyph(char c) const;

  /** Wraps `text` into lines of x2 - x1 and draws them; returns the y below the last line. */
  int drawMultiLine(const char* text, int x1, int x2, int y, int align, float kerning);
  int drawJustified(const char* text, int x1, int x2, int y, float kerning);

  bool nextLineBreak(char* text, int maxWidth, LineState* line, float kerning) const;
  static bool skipSpaces(const char* text, int* position);
  static int countSpaces(const char* text);

  KGraphic* picture() const { return picture_; }
  float spaceExtra() const { return spaceExtra_; }

 private:
  /** Shared layout of drawMultiLine and drawJustified. */
  int drawWrapped(const char* text, int x1, int x2, int y, int align, float kerning);

  KGraphic* picture_ = nullptr;
  const GlyphRecord* glyphs_ = nullptr;
  float spaceExtra_ = 0.0f;
  float alpha_ = 1.0f, red_ = 1.0f, green_ = 1.0f, blue_ = 1.0f;
};
