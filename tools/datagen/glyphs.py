"""The bitmap font's glyph table: which characters exist and where each lies in font.png.

The game builds the same table in code; font.png is drawn to fit it exactly and every text
that the game draws from the data folder must keep to these 97 characters.
"""

# Rows of the picture: (top y, [(character, advance), ...]) in record order.
ROWS = [
    (0, [("A", 13), ("B", 10), ("C", 12), ("D", 12), ("E", 9), ("F", 9), ("G", 12), ("H", 12),
         ("I", 5), ("J", 8), ("K", 11), ("L", 9), ("M", 13), ("N", 11), ("O", 13), ("P", 10),
         ("Q", 14), ("R", 11), ("S", 10), ("T", 13), ("U", 11)]),
    (19, [("W", 16), ("V", 12), ("X", 12), ("Y", 13), ("Z", 11), ("a", 10), ("b", 11), ("c", 9),
          ("d", 11), ("e", 10), ("f", 8), ("g", 11), ("h", 10), ("i", 5), ("j", 7), ("k", 10),
          ("l", 5), ("m", 15), ("n", 10), ("o", 11), ("p", 11), ("q", 11)]),
    (38, [("r", 8), ("s", 8), ("t", 8), ("u", 10), ("w", 13), ("v", 11), ("x", 11), ("y", 11),
          ("z", 10), (".", 5), (",", 5), ("!", 5), ("?", 9), (":", 5), ('"', 8), ("$", 10),
          ("\u00a9", 18), ("0", 11), ("1", 6), ("2", 10), ("3", 9), ("4", 10), ("5", 9),
          ("6", 10), ("7", 10)]),
    (57, [("8", 10), ("9", 10), ("=", 11), ("%", 13), ("(", 6), (")", 6), ("\u00e0", 12),
          ("\u00e8", 12), ("\u00ec", 6), ("\u00f2", 10), ("\u00f9", 12), ("\u00e7", 10),
          ("\u00e4", 10), ("\u00f6", 10), ("\u00fc", 10), ("\u00e3", 10), ("\u00f1", 10),
          ("\u00f5", 10), ("\u00f8", 11), ("\u00d1", 14), ("\u00d6", 13), ("\u00dc", 12)]),
    (76, [("\u00d5", 14), ("\u00e9", 10), ("'", 5), ("/", 8), ("+", 12), ("-", 10)]),
]

GLYPH_HEIGHT = 18
SPACE_ADVANCE = 10
# The font picture: wide enough for the longest row's inclusive right edge plus the one
# extra column and row that the font blits with every glyph.
FONT_SIZE = (256, 96)


def glyph_records():
    """[(character, x1, y1, x2, y2, advance)] in table order, the space last."""
    records = []
    for y1, row in ROWS:
        x1 = 0
        for ch, adv in row:
            records.append((ch, x1, y1, x1 + adv, y1 + GLYPH_HEIGHT, adv))
            x1 = x1 + adv + 1
    records.append((" ", 0, 0, 0, 0, SPACE_ADVANCE))
    return records


ADVANCE = {rec[0]: rec[5] for rec in glyph_records()}
CHARSET = frozenset(ADVANCE)


def text_width(text):
    """Width in pixels that the game's font gives a text (characters it lacks count 0)."""
    return sum(ADVANCE.get(ch, 0) for ch in text)


def missing_glyphs(text):
    """The characters of a text that the font cannot draw, in order of first appearance."""
    seen = []
    for ch in text:
        if ch not in CHARSET and ch not in seen:
            seen.append(ch)
    return seen


assert len(glyph_records()) == 97
