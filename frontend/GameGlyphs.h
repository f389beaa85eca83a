// The glyph table of the game's font picture data\font.png: 97 glyphs in five rows of 18-pixel
// high cells, and the terminating record.
#pragma once

#include "KFont.h"

constexpr int kGameGlyphCount = 97;

/** Fills `table` (97 glyphs and the terminating record) as data\font.png is laid out. */
void BuildGameGlyphTable(GlyphRecord (&table)[kGameGlyphCount + 1]);
