"""Small pictures drawn from simple shapes: unit tokens, card faces, resource icons and the
emblems they share. Drawn four times larger and reduced, for clean edges."""

from PIL import Image, ImageDraw

from common import GOLD, INK, IVORY, parchment

SS = 4
INK_A = INK + (255,)


def _canvas(w, h):
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def _reduce(img, w, h):
    return img.resize((w, h), Image.Resampling.LANCZOS)


# ---------------------------------------------------------------- emblems in a 100 box
def _figure(d, ox, oy, s, helmet=False):
    """A standing soldier: head, body, legs."""
    def P(x, y):
        return (ox + x * s, oy + y * s)
    d.ellipse([P(42, 12), P(58, 28)], fill=INK_A)
    if helmet:
        d.polygon([P(36, 20), P(64, 20), P(58, 10), P(42, 10)], fill=INK_A)
    d.polygon([P(38, 30), P(62, 30), P(66, 62), P(34, 62)], fill=INK_A)
    d.polygon([P(37, 62), P(48, 62), P(46, 90), P(38, 90)], fill=INK_A)
    d.polygon([P(52, 62), P(63, 62), P(62, 90), P(54, 90)], fill=INK_A)


def emblem(d, kind, ox, oy, size, colour=INK_A):
    s = size / 100.0

    def P(x, y):
        return (ox + x * s, oy + y * s)
    w = max(1, int(5 * s))
    if kind == "militia":
        _figure(d, ox, oy, s)
        d.line([P(70, 6), P(78, 92)], fill=INK_A, width=w)
        d.polygon([P(67, 0), P(73, 0), P(70, 12)], fill=INK_A)
        d.ellipse([P(18, 34), P(44, 60)], fill=(200, 200, 200, 255), outline=INK_A, width=w)
    elif kind == "archer":
        _figure(d, ox, oy, s)
        d.arc([P(56, 14), P(92, 84)], 270, 90, fill=INK_A, width=w)
        d.line([P(74, 14), P(74, 84)], fill=INK_A, width=max(1, w // 2))
        d.line([P(40, 48), P(92, 48)], fill=INK_A, width=max(1, w // 2 + 1))
        d.polygon([P(92, 43), P(100, 48), P(92, 53)], fill=INK_A)
    elif kind == "pikeman":
        _figure(d, ox, oy, s, helmet=True)
        d.line([P(72, 0), P(72, 96)], fill=INK_A, width=w)
        d.polygon([P(66, 10), P(72, -4), P(78, 10)], fill=INK_A)
        d.rectangle([P(20, 32), P(40, 66)], fill=(200, 200, 200, 255), outline=INK_A, width=w)
    elif kind == "knight":
        d.polygon([P(30, 92), P(74, 92), P(70, 72), P(60, 58), P(66, 44), P(78, 52),
                   P(86, 46), P(70, 22), P(54, 12), P(48, 2), P(42, 14), P(28, 30),
                   P(24, 56), P(38, 70)], fill=INK_A)
        d.ellipse([P(56, 26), P(62, 32)], fill=(220, 220, 220, 255))
        d.rectangle([P(26, 90), P(78, 98)], fill=INK_A)
    elif kind == "catapult":
        d.rectangle([P(14, 66), P(86, 74)], fill=INK_A)
        d.ellipse([P(14, 70), P(34, 90)], outline=INK_A, width=w, fill=(200, 200, 200, 255))
        d.ellipse([P(66, 70), P(86, 90)], outline=INK_A, width=w, fill=(200, 200, 200, 255))
        d.polygon([P(40, 66), P(50, 36), P(60, 66)], outline=INK_A, width=w)
        d.line([P(30, 62), P(84, 14)], fill=INK_A, width=w + 1)
        d.ellipse([P(76, 4), P(94, 22)], fill=INK_A)
    elif kind == "cannon":
        d.polygon([P(10, 40), P(76, 26), P(80, 44), P(14, 58)], fill=INK_A)
        d.ellipse([P(4, 38), P(20, 60)], fill=INK_A)
        d.ellipse([P(30, 50), P(62, 82)], outline=INK_A, width=w, fill=(210, 200, 180, 255))
        d.line([P(46, 50), P(46, 82)], fill=INK_A, width=max(1, w // 2))
        d.line([P(30, 66), P(62, 66)], fill=INK_A, width=max(1, w // 2))
        for k, (x, y) in enumerate([(86, 20), (92, 32), (84, 8)]):
            r = 5 - k
            d.ellipse([P(x - r, y - r), P(x + r, y + r)], fill=(150, 150, 150, 255))
    elif kind == "banner":
        d.line([P(24, 4), P(24, 96)], fill=INK_A, width=w)
        d.polygon([P(26, 8), P(84, 8), P(70, 30), P(84, 52), P(26, 52)],
                  fill=(178, 34, 34, 255), outline=INK_A)
        d.polygon([P(44, 18), P(52, 34), P(60, 18)], fill=(240, 200, 80, 255))
    elif kind == "walls":
        d.rectangle([P(22, 30), P(78, 94)], fill=(170, 160, 140, 255), outline=INK_A, width=w)
        for x in range(22, 78, 14):
            d.rectangle([P(x, 18), P(x + 8, 30)], fill=(170, 160, 140, 255), outline=INK_A,
                        width=max(1, w // 2))
        d.rectangle([P(42, 62), P(58, 94)], fill=INK_A)
        for y in (44, 62, 78):
            d.line([P(22, y), P(40, y)], fill=INK_A, width=1)
            d.line([P(60, y), P(78, y)], fill=INK_A, width=1)
    elif kind == "wood":
        for k, (x, y) in enumerate([(10, 56), (40, 56), (25, 30)]):
            d.ellipse([P(x, y), P(x + 34, y + 34)], fill=(176, 122, 70, 255), outline=INK_A,
                      width=w)
            d.ellipse([P(x + 10, y + 10), P(x + 24, y + 24)], outline=INK_A, width=1)
        d.ellipse([P(70, 8), P(96, 34)], fill=(110, 140, 70, 255), outline=INK_A, width=w)
    elif kind == "iron":
        d.polygon([P(8, 60), P(28, 40), P(92, 40), P(72, 60)], fill=(170, 176, 186, 255),
                  outline=INK_A)
        d.polygon([P(8, 60), P(72, 60), P(72, 80), P(8, 80)], fill=(120, 126, 140, 255),
                  outline=INK_A)
        d.polygon([P(72, 60), P(92, 40), P(92, 60), P(72, 80)], fill=(90, 96, 110, 255),
                  outline=INK_A)
        d.line([P(30, 10), P(70, 34)], fill=INK_A, width=w + 1)
        d.polygon([P(18, 18), P(34, 2), P(42, 14), P(26, 26)], fill=INK_A)
    elif kind == "gold":
        for k, (x, y) in enumerate([(8, 52), (44, 56), (26, 28)]):
            d.ellipse([P(x, y), P(x + 44, y + 34)], fill=(226, 180, 60, 255), outline=INK_A,
                      width=w)
            d.ellipse([P(x + 12, y + 8), P(x + 32, y + 24)], outline=(150, 100, 20, 255),
                      width=max(1, w // 2))
        d.polygon([P(76, 6), P(80, 18), P(92, 20), P(80, 24), P(76, 36), P(72, 24),
                   P(60, 20), P(72, 18)], fill=(250, 230, 150, 255))
    elif kind == "recruits":
        _figure(d, ox - 16 * s, oy + 6 * s, s * 0.9)
        _figure(d, ox + 14 * s, oy + 6 * s, s * 0.9, helmet=True)
    elif kind == "saw":
        d.polygon([P(6, 40), P(90, 40), P(90, 58), P(6, 58)], fill=(180, 184, 190, 255),
                  outline=INK_A)
        for x in range(8, 90, 8):
            d.polygon([P(x, 58), P(x + 4, 66), P(x + 8, 58)], fill=INK_A)
        d.rectangle([P(84, 30), P(98, 68)], fill=(150, 100, 60, 255), outline=INK_A)
        d.ellipse([P(20, 72), P(80, 96)], fill=(176, 122, 70, 255), outline=INK_A, width=w)
    elif kind == "pick":
        d.line([P(22, 92), P(64, 22)], fill=(130, 86, 50, 255), width=w + 3)
        d.arc([P(20, 6), P(100, 60)], 190, 340, fill=INK_A, width=w + 3)
        d.ellipse([P(60, 66), P(92, 92)], fill=(120, 126, 140, 255), outline=INK_A, width=w)
    elif kind == "drum":
        d.ellipse([P(14, 20), P(86, 44)], fill=(236, 220, 180, 255), outline=INK_A, width=w)
        d.rectangle([P(14, 32), P(86, 80)], fill=(160, 40, 40, 255))
        d.ellipse([P(14, 68), P(86, 92)], fill=(160, 40, 40, 255), outline=INK_A, width=w)
        d.ellipse([P(14, 20), P(86, 44)], fill=(236, 220, 180, 255), outline=INK_A, width=w)
        d.line([P(14, 32), P(14, 80)], fill=INK_A, width=w)
        d.line([P(86, 32), P(86, 80)], fill=INK_A, width=w)
        for k in range(5):
            x = 14 + k * 18
            d.line([P(x, 44), P(x + 18, 72)], fill=(240, 210, 120, 255), width=max(1, w // 2))
        d.line([P(30, 2), P(46, 28)], fill=INK_A, width=w)
        d.line([P(74, 2), P(58, 28)], fill=INK_A, width=w)
    else:
        raise ValueError(kind)


UNIT_EMBLEMS = ["militia", "archer", "pikeman", "knight", "catapult"]
CARD_EMBLEMS = ["cannon", "banner", "walls", "saw", "pick", "gold", "drum"]
RESOURCE_EMBLEMS = ["wood", "iron", "gold", "recruits"]


def unit_token(kind):
    """A 55 x 55 token: a light disc that the owner's colour tints, the emblem in ink."""
    img, d = _canvas(55, 55)
    S = SS
    d.ellipse((2 * S, 2 * S, 53 * S, 53 * S), fill=(235, 235, 235, 255), outline=INK_A,
              width=3 * S)
    d.ellipse((6 * S, 6 * S, 49 * S, 49 * S), outline=(150, 150, 150, 255), width=S)
    emblem(d, kind, 12 * S, 11 * S, 32 * S)
    return _reduce(img, 55, 55)


def army_sheet():
    """army.png: the five unit tokens stacked in one column, icon i at (0, 55 i)."""
    sheet = Image.new("RGBA", (55, 55 * len(UNIT_EMBLEMS)), (0, 0, 0, 0))
    for i, kind in enumerate(UNIT_EMBLEMS):
        sheet.alpha_composite(unit_token(kind), (0, 55 * i))
    return sheet


def card_face(kind, seed, w=40, h=60):
    img, d = _canvas(w, h)
    S = SS
    tex = parchment(w * S, h * S, seed, base=IVORY, vignette=0.3, grain=2).convert("RGBA")
    mask = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(mask).rounded_rectangle((S, S, (w - 1) * S, (h - 1) * S), 4 * S, fill=255)
    img.paste(tex, (0, 0), mask)
    d.rounded_rectangle((S, S, (w - 1) * S, (h - 1) * S), 4 * S, outline=INK_A, width=2 * S)
    d.rounded_rectangle((3 * S, 3 * S, (w - 3) * S, (h - 3) * S), 3 * S, outline=GOLD + (255,),
                        width=S)
    e = min(w, h) - 8
    emblem(d, kind, (w - e) / 2 * S, (h - e) / 2 * S, e * S)
    return _reduce(img, w, h)


def cards_sheet(seed):
    sheet = Image.new("RGBA", (40 * 7, 60), (0, 0, 0, 0))
    for k, kind in enumerate(CARD_EMBLEMS):
        sheet.alpha_composite(card_face(kind, seed + k), (40 * k, 0))
    return sheet


def minicards_sheet(seed):
    sheet = Image.new("RGBA", (20 * 7, 27), (0, 0, 0, 0))
    for k, kind in enumerate(CARD_EMBLEMS):
        sheet.alpha_composite(card_face(kind, seed + k, 20, 27), (20 * k, 0))
    return sheet


def resources_sheet():
    """resources.png: 2 x 2 cells of 28 x 28, wood, iron, gold, recruits."""
    sheet = Image.new("RGBA", (56, 56), (0, 0, 0, 0))
    for k, kind in enumerate(RESOURCE_EMBLEMS):
        img, d = _canvas(28, 28)
        S = SS
        d.ellipse((S, S, 27 * S, 27 * S), fill=(240, 228, 196, 255), outline=INK_A, width=S * 2)
        emblem(d, kind, 5 * S, 5 * S, 18 * S)
        sheet.alpha_composite(_reduce(img, 28, 28), (28 * (k % 2), 28 * (k // 2)))
    return sheet
