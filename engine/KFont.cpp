/*
 * Draws and measures text with glyphs cut from one picture, finding each character in a table that
 * ends at a record whose character is 0. The drawing methods set the picture's colour and move a
 * pen by each glyph's advance plus kerning. Wrapped text is cut into lines by nextLineBreak, and
 * each line goes to the left, right or centred drawing. Justified lines use the left drawing with
 * spaceExtra_ widening the spaces.
 */
#include "KFont.h"

#include <cstring>

#include "KFactory.h"
#include "KGraphic.h"

namespace {
constexpr int kWorkBufferSize = 4096;
constexpr int kLineBufferSize = 512;
}  // namespace

KFont::KFont(const char* fileName, const GlyphRecord* glyphs) : picture_(createGraphic()), glyphs_(glyphs) {
  if (picture_) {
    picture_->loadImageFile(fileName, true, true, false, 0, nullptr);
    picture_->setLinearFiltering(false);
  }
}

// The font takes ownership of the picture and deletes it in the destructor. The glyph table is not
// deleted, so it has to outlive the font.
KFont::KFont(KGraphic* picture, const GlyphRecord* glyphs) : picture_(picture), glyphs_(glyphs) {
  if (picture_) picture_->setLinearFiltering(false);
}

KFont::~KFont() { delete picture_; }

void KFont::setColor(float red, float green, float blue, float alpha) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  alpha_ = alpha;
}

void KFont::setSpaceExtra(float extra) { spaceExtra_ = extra; }

int KFont::findGlyph(char c) const {
  if (!picture_ || !glyphs_) return -1;
  // Compared unsigned, so that characters above 127 can match where char is signed: -23 becomes
  // 233. The first matching record wins.
  const uint8_t wanted = static_cast<uint8_t>(c);
  for (int i = 0; glyphs_[i].character != 0; ++i) {
    if (glyphs_[i].character == wanted) return i;
  }
  return -1;
}

void KFont::drawLeft(const char* text, int x, int y, float kerning) {
  if (!picture_ || !text || !text[0]) return;
  picture_->setColor(red_, green_, blue_, alpha_);
  float pen = static_cast<float>(x);
  for (const char* p = text; *p; ++p) {
    const int g = findGlyph(*p);
    // A character without a glyph takes no room at all, and textWidthOfFirst follows the same
    // rule, so measured and drawn widths agree.
    if (g < 0) continue;
    const GlyphRecord& r = glyphs_[g];
    // The record's right and bottom edges are inclusive, hence the + 1: x1 = 10 and x2 = 17 cut 8
    // pixels. The pen keeps its fraction and only the drawn position is truncated.
    picture_->renderSubAreaBlended(r.x1, r.y1, r.x2 + 1, r.y2 + 1, static_cast<short>(static_cast<int>(pen)),
                                   static_cast<short>(y), false, false);
    pen += r.advance + kerning;
    if (*p == ' ') pen += spaceExtra_;
  }
}

void KFont::drawRight(const char* text, int xRight, int y, float kerning) {
  if (!picture_ || !text || !text[0]) return;
  picture_->setColor(red_, green_, blue_, alpha_);
  float pen = static_cast<float>(xRight);
  // Runs from the last character back, moving the pen before each glyph. With xRight 100, kerning
  // 1 and advances 10 and 12 for "AB", B is drawn at 87 and A at 76. spaceExtra_ plays no part.
  for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0; --i) {
    const int g = findGlyph(text[i]);
    if (g < 0) continue;
    const GlyphRecord& r = glyphs_[g];
    pen -= r.advance + kerning;
    picture_->renderSubAreaBlended(r.x1, r.y1, r.x2 + 1, r.y2 + 1, static_cast<short>(static_cast<int>(pen)),
                                   static_cast<short>(y), false, false);
  }
}

float KFont::textWidthOfFirst(const char* text, int count, float kerning) const {
  // -1 marks text that cannot be measured, while text with no known glyph measures 0.
  if (!picture_ || !text || !glyphs_ || count < 1) return -1.0f;
  float width = 0.0f;
  for (int i = 0; i < count && text[i]; ++i) {
    const int g = findGlyph(text[i]);
    // spaceExtra_ is left out, so justification measures the natural width whatever the previous
    // line used.
    if (g >= 0) width += glyphs_[g].advance + kerning;
  }
  return width;
}

float KFont::textWidth(const char* text, float kerning) const {
  if (!text || !text[0]) return -1.0f;
  return textWidthOfFirst(text, static_cast<int>(std::strlen(text)), kerning);
}

void KFont::drawCentered(const char* text, int x1, int x2, int y, float kerning) {
  if (!picture_ || !text || !glyphs_) return;
  const float w = textWidth(text, kerning);
  if (w <= 0.0f) return;
  // Between 100 and 200 a width of 40 starts at 130. Text wider than the span gets a negative
  // offset: a width of 120 starts at 90 and sticks out on both sides.
  drawLeft(text, x1 + static_cast<int>(((x2 - x1) - w) * 0.5f), y, kerning);
}

int KFont::countSpaces(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p; ++p) n += (*p == ' ');
  return n;
}

bool KFont::skipSpaces(const char* text, int* position) {
  const int length = static_cast<int>(std::strlen(text));
  // The end is tested before the spaces are skipped, so text ending in spaces answers false; the
  // next round then finds an empty last line and stops.
  if (*position >= length) return true;
  while (text[*position] == ' ') ++*position;
  return false;
}

// Sets line->end for the line that begins at line->start and returns true when it is the last. The
// text must be writable.
bool KFont::nextLineBreak(char* text, int maxWidth, LineState* line, float kerning) const {
  const int start = line->start;
  const int rest = static_cast<int>(std::strlen(text + start));
  if (rest <= 1) {
    line->end = start + rest;
    return true;
  }
  line->endedByNewline = false;
  int n = 1;
  for (;;) {
    bool full = false;
    if (text[start + n] == '\n') {
      // Turned into a space so that the backward search below cuts exactly there: in "ab\ncd" n
      // becomes 3, the search starts at index 2 and the line is "ab".
      text[start + n] = ' ';
      line->endedByNewline = true;
      n += 1;
      full = true;
    } else {
      n += 1;
      // Measured again from the start of the line for each added character. A line counts as full
      // on reaching maxWidth, not only on passing it.
      const int w = static_cast<int>(textWidthOfFirst(text + start, n, kerning));
      full = w >= maxWidth;
    }
    if (n >= rest) {
      line->end = start + rest;
      return true;
    }
    if (full) {
      // Used when the line holds no space: the word is split before the last measured character.
      // As n is at least 2 here, each line takes at least one character and the loop advances even
      // at a width of 0.
      int cut = start + n - 1;
      for (int i = start + n - 1; i >= start + 1; --i) {
        if (text[i] == ' ') {
          line->end = i;
          return false;
        }
      }
      line->end = cut;
      return false;
    }
  }
}

int KFont::drawWrapped(const char* text, int x1, int x2, int y, int align, float kerning) {
  if (!text || !text[0] || !glyphs_) return y;
  const float lineHeight = glyphs_[0].height;

  char buffer[kWorkBufferSize];
  // Works on a copy because nextLineBreak overwrites newlines. Up to 4095 characters are kept.
  std::strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  // drawLeft adds spaceExtra_ to each space, so spacing left from justified text must not leak
  // into other alignments.
  if (align != AlignJustified) spaceExtra_ = 0.0f;
  LineState line;
  const int width = x2 - x1;

  for (;;) {
    const bool last = nextLineBreak(buffer, width, &line, kerning);
    // An empty line draws nothing and does not move y down.
    if (line.end > line.start) {
      char lineText[kLineBufferSize];
      int length = line.end - line.start;
      if (length > kLineBufferSize - 1) length = kLineBufferSize - 1;
      std::memcpy(lineText, buffer + line.start, length);
      lineText[length] = '\0';
      switch (align) {
        case AlignLeft: drawLeft(lineText, x1, y, kerning); break;
        case AlignRight: drawRight(lineText, x2, y, kerning); break;
        case AlignCentered: drawCentered(lineText, x1, x2, y, kerning); break;
        case AlignJustified: {
          const int spaces = countSpaces(lineText);
          const float w = textWidth(lineText, kerning);
          // The room left over is shared among the spaces: a span of 300, text of 260 and 4 spaces
          // give 10 each. Without spaces there is nothing to widen and no division.
          float extra = spaces > 0 ? (x2 - x1 - w) / spaces : 0.0f;
          // The last line and lines ended by a newline keep their natural spacing.
          if (last || line.endedByNewline) extra = 0.0f;
          setSpaceExtra(extra);
          drawLeft(lineText, x1, y, kerning);
          break;
        }
        default: break;
      }
      y = static_cast<int>(y + lineHeight);
    }
    line.start = line.end;
    // skipSpaces stands first so that it runs on each round: the spaces at a cut belong to neither
    // line.
    if (skipSpaces(buffer, &line.start) || last) break;
  }
  return y;
}

int KFont::drawMultiLine(const char* text, int x1, int x2, int y, int align, float kerning) {
  if (!text || !text[0] || !glyphs_) return y;
  if (align == AlignJustified) return drawJustified(text, x1, x2, y, kerning);
  return drawWrapped(text, x1, x2, y, align, kerning);
}

int KFont::drawJustified(const char* text, int x1, int x2, int y, float kerning) {
  return drawWrapped(text, x1, x2, y, AlignJustified, kerning);
}
