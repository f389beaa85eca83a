"""font.png: the game's bitmap font, white glyphs on transparency placed exactly where the
glyph table says, each drawn inside its advance so that neighbouring glyphs never touch."""

import numpy as np
from PIL import Image, ImageDraw

from common import font
from glyphs import FONT_SIZE, GLYPH_HEIGHT, ROWS

FACE = "serif-semibold"
SIZE = 19
BASELINE = 13          # row of the cell on which letters stand (descenders use rows 14..17)
SUPER = 4              # supersampling for glyphs that must be squeezed into their cell


def _render(ch, size, scale=1):
    """Alpha of one glyph on a roomy canvas; returns (array, baseline row, origin x)."""
    fnt = font(FACE, size * scale)
    w, h = 64 * scale, 48 * scale
    img = Image.new("L", (w, h), 0)
    ox, base = 16 * scale, 32 * scale
    ImageDraw.Draw(img).text((ox, base), ch, font=fnt, fill=255, anchor="ls")
    return np.asarray(img, dtype=np.float32), base, ox


def _fit(ch, adv):
    """The glyph's cell: GLYPH_HEIGHT rows, adv columns, the last column left empty."""
    room_w = max(1, adv - 1)
    arr, base, _ = _render(ch, SIZE)
    cols = np.where(arr.max(axis=0) > 0)[0]
    rows = np.where(arr.max(axis=1) > 0)[0]
    cell = np.zeros((GLYPH_HEIGHT, adv), np.float32)
    if cols.size == 0:
        return cell
    top = base - BASELINE                    # canvas row that lands on cell row 0
    ink_w = cols[-1] - cols[0] + 1
    fits_v = rows[0] >= top and rows[-1] < top + GLYPH_HEIGHT
    if ink_w <= room_w and fits_v:
        x0 = (room_w - ink_w) // 2
        cell[:, x0:x0 + ink_w] = arr[top:top + GLYPH_HEIGHT, cols[0]:cols[-1] + 1]
        return cell
    # Too wide or too tall: render large and scale the ink box into the room available.
    big, bbase, _ = _render(ch, SIZE, SUPER)
    bcols = np.where(big.max(axis=0) > 0)[0]
    brows = np.where(big.max(axis=1) > 0)[0]
    crop = big[brows[0]:brows[-1] + 1, bcols[0]:bcols[-1] + 1]
    # vertical placement in cell rows, keeping the baseline where possible
    top_row = (brows[0] - bbase) / SUPER + BASELINE
    bot_row = (brows[-1] + 1 - bbase) / SUPER + BASELINE
    top_row, bot_row = max(0.0, top_row), min(float(GLYPH_HEIGHT), bot_row)
    out_h = max(1, int(round(bot_row - top_row)))
    out_w = min(room_w, max(1, int(round(crop.shape[1] / SUPER))))
    img = Image.fromarray(np.clip(crop, 0, 255).astype(np.uint8), "L")
    img = img.resize((out_w, out_h), Image.Resampling.LANCZOS)
    small = np.asarray(img, dtype=np.float32)
    y0 = int(round(top_row))
    y0 = min(y0, GLYPH_HEIGHT - out_h)
    x0 = (room_w - out_w) // 2
    cell[y0:y0 + out_h, x0:x0 + out_w] = small
    return cell


def make_font_png():
    alpha = np.zeros((FONT_SIZE[1], FONT_SIZE[0]), np.float32)
    for y1, row in ROWS:
        x1 = 0
        for ch, adv in row:
            alpha[y1:y1 + GLYPH_HEIGHT, x1:x1 + adv] = _fit(ch, adv)
            x1 += adv + 1
    alpha[0, 0] = 0.0      # the space glyph's rectangle is this one pixel
    # a touch of contrast: small text drawn with nearest filtering reads better crisp
    a = np.clip((alpha / 255.0) ** 0.8 * 255.0, 0, 255).astype(np.uint8)
    rgba = np.zeros((FONT_SIZE[1], FONT_SIZE[0], 4), np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = a
    return Image.fromarray(rgba, "RGBA")


def render_sample(font_img, text, colour=(0, 0, 0), background=(233, 215, 172), scale=1):
    """Draws a text the way the game's font does (for contact sheets)."""
    from glyphs import glyph_records
    table = {r[0]: r for r in glyph_records()}
    width = sum(table[c][5] for c in text if c in table) + 8
    img = Image.new("RGBA", (width, 24), (background + (255,)) if background else (0, 0, 0, 0))
    tint = Image.new("RGBA", font_img.size, colour + (255,))
    tint.putalpha(font_img.getchannel("A"))
    x = 4
    for c in text:
        if c not in table:
            continue
        _, x1, y1, x2, y2, adv = table[c]
        if c != " ":
            glyph = tint.crop((x1, y1, x2 + 1, y2 + 1))
            img.alpha_composite(glyph, (x, 3))
        x += adv
    if scale != 1:
        img = img.resize((img.width * scale, img.height * scale), Image.Resampling.NEAREST)
    return img
