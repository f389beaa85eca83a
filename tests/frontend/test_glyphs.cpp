#include <gtest/gtest.h>

#include "GameGlyphs.h"

namespace {

TEST(GameGlyphTable, RowsFollowThePictureLayout) {
  GlyphRecord table[kGameGlyphCount + 1];
  BuildGameGlyphTable(table);

  // Where each of the five rows of data\font.png ends, and how many glyphs it holds.
  struct RowEnd {
    int y1, lastX2, count;
  } rows[] = {{0, 248, 21}, {19, 250, 22}, {38, 254, 25}, {57, 249, 22}, {76, 64, 6}};
  int index = 0;
  for (const RowEnd& row : rows) {
    EXPECT_EQ(table[index].x1, 0) << "row at y " << row.y1;
    for (int i = 0; i < row.count; ++i, ++index) {
      const GlyphRecord& g = table[index];
      EXPECT_EQ(g.y1, row.y1);
      EXPECT_EQ(g.y2, row.y1 + 18);
      EXPECT_EQ(g.x2 - g.x1, g.advance);
      EXPECT_EQ(g.height, 18);
      if (i > 0) {
        EXPECT_EQ(g.x1, table[index - 1].x2 + 1);
      }
    }
    EXPECT_EQ(table[index - 1].x2, row.lastX2) << "row at y " << row.y1;
  }
  EXPECT_EQ(index, 96);
  EXPECT_EQ(table[96].character, ' ');
  EXPECT_EQ(table[96].advance, 10);
  EXPECT_EQ(table[96].height, 2);
  EXPECT_EQ(table[97].character, 0);

  // Spot checks of the order and of the bytes above 0x7F.
  EXPECT_EQ(table[21].character, 'W');
  EXPECT_EQ(table[22].character, 'V');
  EXPECT_EQ(table[59].character, 0xA9);
  EXPECT_EQ(table[95].character, '-');
}

}  // namespace
