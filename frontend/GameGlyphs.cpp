/*
 * Works out where each glyph lies in the font picture from cell widths alone. Five rows list the
 * characters in picture order, and one pass over them sums the widths into rectangles. The space
 * and the terminating record, which have no cell, are appended last.
 */
#include "GameGlyphs.h"

namespace {

struct GlyphCell {
  unsigned char character;
  // Also the cell's width in the picture, so changing it shifts every later glyph of the row.
  short advance;
};

// Each row of the picture, left to right: W stands before V and w before v.
const GlyphCell kRow1[] = {{'A', 13}, {'B', 10}, {'C', 12}, {'D', 12}, {'E', 9},  {'F', 9},  {'G', 12},
                           {'H', 12}, {'I', 5},  {'J', 8},  {'K', 11}, {'L', 9},  {'M', 13}, {'N', 11},
                           {'O', 13}, {'P', 10}, {'Q', 14}, {'R', 11}, {'S', 10}, {'T', 13}, {'U', 11}};
const GlyphCell kRow2[] = {{'W', 16}, {'V', 12}, {'X', 12}, {'Y', 13}, {'Z', 11}, {'a', 10}, {'b', 11}, {'c', 9},
                           {'d', 11}, {'e', 10}, {'f', 8},  {'g', 11}, {'h', 10}, {'i', 5},  {'j', 7},  {'k', 10},
                           {'l', 5},  {'m', 15}, {'n', 10}, {'o', 11}, {'p', 11}, {'q', 11}};
const GlyphCell kRow3[] = {{'r', 8},  {'s', 8},  {'t', 8},  {'u', 10}, {'w', 13}, {'v', 11}, {'x', 11},
                           {'y', 11}, {'z', 10}, {'.', 5},  {',', 5},  {'!', 5},  {'?', 9},  {':', 5},
                           {'"', 8},  {'$', 10}, {0xA9, 18}, {'0', 11}, {'1', 6},  {'2', 10}, {'3', 9},
                           {'4', 10}, {'5', 9},  {'6', 10}, {'7', 10}};
const GlyphCell kRow4[] = {{'8', 10},  {'9', 10},  {'=', 11},  {'%', 13},  {'(', 6},   {')', 6},
                           {0xE0, 12}, {0xE8, 12}, {0xEC, 6},  {0xF2, 10}, {0xF9, 12}, {0xE7, 10},
                           {0xE4, 10}, {0xF6, 10}, {0xFC, 10}, {0xE3, 10}, {0xF1, 10}, {0xF5, 10},
                           {0xF8, 11}, {0xD1, 14}, {0xD6, 13}, {0xDC, 12}};
const GlyphCell kRow5[] = {{0xD5, 14}, {0xE9, 10}, {'\'', 5}, {'/', 8}, {'+', 12}, {'-', 10}};

struct Row {
  const GlyphCell* cells;
  int count;
  short y;
};

constexpr short kGlyphHeight = 18;

}  // namespace

void BuildGameGlyphTable(GlyphRecord (&table)[kGameGlyphCount + 1]) {
  // The counts must match the arrays: 21 + 22 + 25 + 22 + 6 = 96, and the space makes 97. Tops lie
  // 19 apart, the glyph height plus one pixel between rows.
  const Row rows[] = {{kRow1, 21, 0}, {kRow2, 22, 19}, {kRow3, 25, 38}, {kRow4, 22, 57}, {kRow5, 6, 76}};
  int n = 0;
  for (const Row& row : rows) {
    short x = 0;
    for (int i = 0; i < row.count; ++i) {
      const GlyphCell& c = row.cells[i];
      table[n++] = GlyphRecord{c.character, x, row.y, static_cast<short>(x + c.advance),
                               static_cast<short>(row.y + kGlyphHeight), c.advance, kGlyphHeight};
      // One pixel separates neighbours: A spans 0 to 13, so B starts at 14.
      x = static_cast<short>(x + c.advance + 1);
    }
  }
  // An empty rectangle: the space only moves the pen, by 10.
  table[n++] = GlyphRecord{' ', 0, 0, 0, 0, 10, 2};
  // Here n is 97, the table's last element.
  table[n] = GlyphRecord{0, 0, 0, 0, 0, 0, 0};
}
