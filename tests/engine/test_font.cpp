#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFont.h"
#include "KNullRenderer.h"

namespace {

/** A picture that records the glyph draws and the tint. */
class GlyphRecorder : public KGraphicNull {
 public:
  struct Draw {
    int sx1, sy1, sx2, sy2, dx, dy;
  };
  void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool, bool) override {
    draws.push_back({int(sx1), int(sy1), int(sx2), int(sy2), dx, dy});
  }
  void setColor(float r, float g, float b, float a) override { tint = {r, g, b, a}; }
  void setLinearFiltering(bool linear) override { linearFiltering = linear; }

  std::vector<Draw> draws;
  std::vector<float> tint;
  bool linearFiltering = true;
};

// A small table: capital letters A-E 10 wide, a space 4 wide, 'i' 3 wide, and 0xE9 (e acute).
// Every glyph is in row 0 at x = 20 * index; the line height is 12.
std::vector<GlyphRecord> smallTable() {
  std::vector<GlyphRecord> t;
  const struct {
    unsigned char c;
    short advance;
  } glyphs[] = {{'A', 10}, {'B', 10}, {'C', 10}, {'D', 10}, {'E', 10}, {' ', 4}, {'i', 3}, {0xE9, 9}, {'a', 5}, {'b', 5},
                {'c', 5}, {'d', 5}, {'n', 5}, {'o', 5}, {'t', 5}, {'w', 5}};
  short x = 0;
  for (const auto& g : glyphs) {
    t.push_back(GlyphRecord{g.c, x, 0, static_cast<short>(x + g.advance - 1), 11, g.advance, 12});
    x += 20;
  }
  t.push_back(GlyphRecord{0, 0, 0, 0, 0, 0, 0});
  return t;
}

struct FontFixture {
  std::vector<GlyphRecord> table = smallTable();
  GlyphRecorder* picture = new GlyphRecorder();
  KFont font{picture, table.data()};

  std::string drawnText() const {
    std::string s;
    for (const auto& d : picture->draws) s += static_cast<char>(table[d.sx1 / 20].character);
    return s;
  }
  std::vector<int> xs() const {
    std::vector<int> v;
    for (const auto& d : picture->draws) v.push_back(d.dx);
    return v;
  }
  std::vector<int> ys() const {
    std::vector<int> v;
    for (const auto& d : picture->draws) v.push_back(d.dy);
    return v;
  }
};

TEST(Font, DrawsKnownGlyphsAndSkipsTheRest) {
  FontFixture f;
  EXPECT_FALSE(f.picture->linearFiltering) << "glyphs are drawn with nearest filtering";
  f.font.setColor(0.5f, 0.25f, 1.0f, 0.75f);
  f.font.drawLeft("AB?C", 100, 50, 0.0f);
  EXPECT_EQ(f.drawnText(), "ABC");
  EXPECT_EQ(f.xs(), (std::vector<int>{100, 110, 120})) << "an unknown byte does not move the pen";
  ASSERT_EQ(f.picture->draws.size(), 3u);
  const auto& d = f.picture->draws[1];
  EXPECT_EQ(d.sx1, 20);
  EXPECT_EQ(d.sx2, 30) << "the source covers x1..x2 inclusive";
  EXPECT_EQ(d.sy2, 12);
  EXPECT_EQ(d.dy, 50);
  EXPECT_EQ(f.picture->tint, (std::vector<float>{0.5f, 0.25f, 1.0f, 0.75f}));
}

TEST(Font, BytesAboveTheAsciiRangeAreFoundAsUnsigned) {
  FontFixture f;
  EXPECT_EQ(f.font.findGlyph(static_cast<char>(0xE9)), 7);
  EXPECT_EQ(f.font.findGlyph('\0'), -1);
  EXPECT_EQ(f.font.findGlyph('Z'), -1);
  f.font.drawLeft("A\xE9" "B", 0, 0, 1.0f);
  EXPECT_EQ(f.xs(), (std::vector<int>{0, 11, 21})) << "kerning is added to every advance";
}

TEST(Font, MeasuresAlignsAndTruncatesPositions) {
  FontFixture f;
  EXPECT_FLOAT_EQ(f.font.textWidth("", 0), -1.0f);
  EXPECT_FLOAT_EQ(f.font.textWidth("AB", 0), 20.0f);
  EXPECT_FLOAT_EQ(f.font.textWidthOfFirst("AB", 5, 0), 20.0f);
  EXPECT_FLOAT_EQ(f.font.textWidthOfFirst("AB", 0, 0), -1.0f);
  EXPECT_FLOAT_EQ(f.font.textWidth("A?B", 0.5f), 21.0f);

  f.font.drawRight("AB", 100, 0, 0);
  EXPECT_EQ(f.xs(), (std::vector<int>{90, 80})) << "drawn from the last byte, ending at xRight";

  f.picture->draws.clear();
  f.font.drawCentered("ABC", 0, 45, 0, 0);  // (45 - 30) / 2 = 7.5, truncated
  EXPECT_EQ(f.xs(), (std::vector<int>{7, 17, 27}));

  f.picture->draws.clear();
  f.font.setSpaceExtra(2.5f);
  f.font.drawLeft("A A", 0, 0, 0);
  EXPECT_EQ(f.xs(), (std::vector<int>{0, 10, 16})) << "a space widened by the extra";
}

TEST(Font, WrapsAtTheLastSpaceThatFits) {
  struct Case {
    const char* text;
    int width;
    std::vector<int> ys;
    std::string drawn;
  } cases[] = {
      // "aaa bbb" is 35 wide: it fits below 36 but "aaa bbb c" does not.
      {"aaa bbb ccc", 36, {0, 0, 0, 0, 0, 0, 0, 12, 12, 12}, "aaa bbbccc"},
      // A line feed always ends the line, even when both would fit.
      {"ab\ncd", 200, {0, 0, 12, 12}, "abcd"},
      // Two line feeds: the second is no space and has no glyph; two lines all the same.
      {"ab\n\ncd", 200, {0, 0, 12, 12}, "abcd"},
      // A single word wider than the line is cut where the width reaches the limit.
      {"AAAAAA", 25, {0, 0, 12, 12, 24, 24}, "AAAAAA"},
      // The last line is a single character.
      {"ab c", 12, {0, 0, 12}, "abc"},
      // Width too small for even one glyph: a glyph a line until the rest is the last line.
      {"abc", 0, {0, 12, 12}, "abc"},
  };
  for (const Case& c : cases) {
    FontFixture f;
    const int below = f.font.drawMultiLine(c.text, 0, c.width, 0, KFont::AlignLeft, 0);
    EXPECT_EQ(f.ys(), c.ys) << c.text;
    EXPECT_EQ(f.drawnText(), c.drawn) << c.text;
    EXPECT_EQ(below, c.ys.empty() ? 0 : c.ys.back() + 12) << c.text;
  }
}

TEST(Font, JustifiedLinesEndAtTheRightEdgeButTheLast) {
  FontFixture f;
  // "aa bb" is 24 wide; two lines at width 30: "aa bb" widened by 6, then "cc dd" left.
  const int below = f.font.drawJustified("aa bb cc dd", 0, 30, 0, 0);
  EXPECT_EQ(below, 24);
  // The spaces are glyphs too: the first one is widened, the last line's is not.
  EXPECT_EQ(f.xs(), (std::vector<int>{0, 5, 10, 20, 25, 0, 5, 10, 14, 19}));
  EXPECT_FLOAT_EQ(f.font.spaceExtra(), 0.0f);
}

TEST(Font, UnknownAlignmentDrawsNothingButAdvances) {
  FontFixture f;
  EXPECT_EQ(f.font.drawMultiLine("ab\ncd", 0, 200, 10, 5, 0), 34);
  EXPECT_TRUE(f.picture->draws.empty());
  EXPECT_EQ(f.font.drawMultiLine("", 0, 200, 10, 0, 0), 10);
  EXPECT_EQ(f.font.drawMultiLine(nullptr, 0, 200, 10, 0, 0), 10);
}

TEST(Font, WithoutATableNothingIsMeasuredOrDrawn) {
  GlyphRecorder* picture = new GlyphRecorder();
  KFont font(picture, nullptr);
  EXPECT_FLOAT_EQ(font.textWidth("AB", 0), -1.0f);
  font.drawLeft("AB", 0, 0, 0);
  font.drawCentered("AB", 0, 100, 0, 0);
  EXPECT_EQ(font.drawMultiLine("AB", 0, 100, 7, 0, 0), 7);
  EXPECT_TRUE(picture->draws.empty());
}

}  // namespace
