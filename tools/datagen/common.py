"""Helpers shared by every part of the data generator: output files, fonts, colours, noise."""

import io
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from glyphs import missing_glyphs

# ---------------------------------------------------------------- palette (old-map style)
INK = (58, 36, 20)
INK_SOFT = (96, 66, 40)
PARCHMENT = (233, 215, 172)
PARCHMENT_DARK = (199, 170, 120)
SEA = (165, 192, 190)
SEA_DEEP = (128, 160, 164)
LEATHER = (96, 60, 34)
LEATHER_DARK = (60, 36, 20)
GOLD = (201, 158, 62)
IVORY = (246, 236, 208)
WHITE = (255, 255, 255)

# ---------------------------------------------------------------- fonts
_FONT_FILES = {
    "serif": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
    "serif-bold": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_RB.otf",
    "serif-semibold": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_RZ.otf",
    "serif-italic": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_RI.otf",
    "title": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "title-bold": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf",
    "title-italic": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
    "display": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_DR.otf",
    "initials": "/usr/share/fonts/opentype/linux-libertine/LinLibertine_I.otf",
    "fallback": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
}
_font_cache = {}


class GeneratorError(Exception):
    """A problem that stops the generator with a clear message."""


def font(kind, size):
    key = (kind, size)
    if key not in _font_cache:
        path = _FONT_FILES[kind]
        if not os.path.exists(path):
            raise GeneratorError("font file missing: %s (install the packages listed in "
                                 "tools/datagen/README.md)" % path)
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


# ---------------------------------------------------------------- output
class Output:
    """Writes files under one root folder and remembers what was written."""

    def __init__(self, root):
        self.root = root
        self.written = []

    def path(self, rel):
        full = os.path.join(self.root, *rel.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        return full

    def write_bytes(self, rel, data):
        with open(self.path(rel), "wb") as fh:
            fh.write(data)
        self.written.append(rel)

    def write_text(self, rel, lines, check_glyphs=()):
        """A key:value text file: Windows-1252 bytes, every line ended by a carriage return.

        check_glyphs names the keys whose values the game draws; their values must keep to
        the font's characters."""
        for line in lines:
            if "\r" in line or "\n" in line:
                raise GeneratorError("%s: line holds a line end: %r" % (rel, line))
            for key in check_glyphs:
                if line.startswith(key):
                    bad = missing_glyphs(line[len(key):])
                    if bad:
                        raise GeneratorError("%s: %r uses characters the font lacks: %r"
                                             % (rel, line, bad))
        data = "".join(line + "\r" for line in lines).encode("cp1252")
        self.write_bytes(rel, data)
        return data

    def write_png(self, rel, img):
        self.write_bytes(rel, png_bytes(img))

    def write_jpg(self, rel, img, quality=88):
        buf = io.BytesIO()
        img.convert("RGB").save(buf, "JPEG", quality=quality, optimize=True,
                                subsampling="4:2:0")
        self.write_bytes(rel, buf.getvalue())


def png_bytes(img, colours=None):
    """PNG without text or time chunks. colours: quantize to a palette of that many colours
    (used for large textured screens to keep the folder small)."""
    if colours:
        if img.mode == "RGBA":
            img = img.quantize(colors=colours, method=Image.Quantize.FASTOCTREE,
                               dither=Image.Dither.FLOYDSTEINBERG)
        else:
            img = img.convert("RGB").quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                                              dither=Image.Dither.FLOYDSTEINBERG)
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


# ---------------------------------------------------------------- noise and textures
def value_noise(width, height, cell, seed):
    """Smooth noise in 0..1: random values on a grid of 'cell' pixels, bicubically resized."""
    rng = np.random.default_rng(seed)
    gw, gh = width // cell + 3, height // cell + 3
    grid = (rng.random((gh, gw)) * 255).astype(np.uint8)
    img = Image.fromarray(grid, "L").resize((gw * cell, gh * cell), Image.Resampling.BICUBIC)
    arr = np.asarray(img, dtype=np.float32)[cell:cell + height, cell:cell + width] / 255.0
    return arr


def fbm(width, height, seed, base_cell=128, octaves=5, persistence=0.5):
    total = np.zeros((height, width), np.float32)
    amp, norm, cell = 1.0, 0.0, base_cell
    for o in range(octaves):
        total += amp * value_noise(width, height, max(2, cell), seed * 31 + o)
        norm += amp
        amp *= persistence
        cell //= 2
    return total / norm


def parchment(width, height, seed, base=PARCHMENT, dark=PARCHMENT_DARK, vignette=0.55,
              grain=6.0):
    """An aged paper texture: blotches, fibres, darkened edges."""
    n = fbm(width, height, seed, base_cell=160, octaves=5)
    spots = fbm(width, height, seed + 7, base_cell=40, octaves=3)
    t = np.clip((n - 0.35) * 1.6, 0, 1)
    t = t * 0.7 + np.clip((spots - 0.6) * 2.5, 0, 1) * 0.3
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float32)
    dx = (xx - width / 2) / (width / 2)
    dy = (yy - height / 2) / (height / 2)
    edge = np.clip((np.maximum(np.abs(dx), np.abs(dy)) ** 6 + (dx * dx + dy * dy) * 0.15), 0, 1)
    t = np.clip(t * 0.6 + edge * vignette, 0, 1)
    rng = np.random.default_rng(seed + 99)
    g = rng.normal(0, grain, (height, width)).astype(np.float32)
    base = np.array(base, np.float32)
    dark = np.array(dark, np.float32)
    rgb = base[None, None, :] * (1 - t[..., None]) + dark[None, None, :] * t[..., None]
    rgb += g[..., None]
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")


def leather(width, height, seed, base=LEATHER, dark=LEATHER_DARK):
    return parchment(width, height, seed, base=base, dark=dark, vignette=0.4, grain=5.0)


# ---------------------------------------------------------------- drawing helpers
def text_size(fnt, text):
    box = fnt.getbbox(text)
    return box[2] - box[0], box[3] - box[1]


def draw_text_centered(draw, cx, cy, text, fnt, fill, stroke=0, stroke_fill=None):
    draw.text((cx, cy), text, font=fnt, fill=fill, anchor="mm", stroke_width=stroke,
              stroke_fill=stroke_fill)


def light_label(width, height, text, kind="serif-bold", size=24, outline=2, align="center",
                fill=(255, 255, 255, 255)):
    """A label to be tinted by the game: near-white letters with a dark ink edge on
    transparency, so any tint colours the letters and the edge keeps them readable."""
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fnt = font(kind, size)
    while size > 8 and text_size(fnt, text)[0] + 2 * outline + 4 > width:
        size -= 1
        fnt = font(kind, size)
    if align == "center":
        d.text((width / 2, height / 2), text, font=fnt, fill=fill, anchor="mm",
               stroke_width=outline, stroke_fill=INK + (255,))
    else:
        d.text((outline + 3, height / 2), text, font=fnt, fill=fill, anchor="lm",
               stroke_width=outline, stroke_fill=INK + (255,))
    return img


def frame_rect(draw, box, outer=INK, inner=GOLD, width=3):
    """A double ruled frame, the old-map way."""
    x0, y0, x1, y1 = box
    draw.rectangle((x0, y0, x1, y1), outline=outer, width=width)
    draw.rectangle((x0 + width + 2, y0 + width + 2, x1 - width - 2, y1 - width - 2),
                   outline=inner, width=1)
    draw.rectangle((x0 + width + 4, y0 + width + 4, x1 - width - 4, y1 - width - 4),
                   outline=outer, width=1)


def plaque(width, height, seed, text=None, size=22, base=IVORY, text_fill=INK, radius=8,
           kind="serif-bold"):
    """A light button plaque with an ink frame and dark lettering; tints act on the plaque."""
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    tex = parchment(width, height, seed, base=base, dark=PARCHMENT, vignette=0.35, grain=3)
    mask = Image.new("L", (width, height), 0)
    ImageDraw.Draw(mask).rounded_rectangle((1, 1, width - 2, height - 2), radius, fill=255)
    img.paste(tex, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, width - 2, height - 2), radius, outline=INK + (255,), width=2)
    d.rounded_rectangle((4, 4, width - 5, height - 5), max(1, radius - 3),
                        outline=GOLD + (255,), width=1)
    if text:
        fnt = font(kind, size)
        while size > 8 and text_size(fnt, text)[0] > width - 16:
            size -= 1
            fnt = font(kind, size)
        d.text((width / 2, height / 2), text, font=fnt, fill=text_fill + (255,), anchor="mm")
    return img


def paste_over(dst, src, xy):
    """Alpha-composite src onto dst (RGBA or RGB) at xy."""
    if dst.mode == "RGBA":
        dst.alpha_composite(src, xy)
    else:
        dst.paste(src, xy, src)


def soft_shadow(size, box, radius=8, opacity=110, offset=(4, 5)):
    sh = Image.new("L", size, 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(sh).rectangle((x0 + offset[0], y0 + offset[1], x1 + offset[0],
                                  y1 + offset[1]), fill=opacity)
    return sh.filter(ImageFilter.GaussianBlur(radius))


def darken_with(img, mask_l, colour=(0, 0, 0)):
    """Paint colour through an L mask onto an RGB(A) image."""
    layer = Image.new(img.mode, img.size, colour + ((255,) if img.mode == "RGBA" else ()))
    img.paste(layer, (0, 0), mask_l)
