"""The pictures of the menu screens and of the in-game interface, in one old-map style:
parchment, ink rules, leather bars, gold accents and serif lettering."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageEnhance, ImageFilter

from common import (GOLD, INK, INK_SOFT, IVORY, LEATHER, PARCHMENT, frame_rect, font,
                    leather, light_label, parchment, plaque, png_bytes, soft_shadow,
                    text_size)

W, H = 1024, 768
# The folder of the 800 x 600 screen's own pictures, and that screen.
SMALL, SMALL_SIZE = "800x600", (800, 600)
INK_A = INK + (255,)


def _sepia(img, strength=0.75, bright=1.0):
    grey = img.convert("L")
    tone = Image.merge("RGB", [grey.point(lambda v: int(min(255, v * 1.02 * bright + 18))),
                               grey.point(lambda v: int(min(255, v * 0.93 * bright + 12))),
                               grey.point(lambda v: int(min(255, v * 0.78 * bright + 6)))])
    return Image.blend(img.convert("RGB"), tone, strength)


def _title(d, xy, text, size=44, kind="title-bold", fill=INK_A, anchor="mm"):
    d.text(xy, text, font=font(kind, size), fill=fill, anchor=anchor)


def _button_art(img, box, text, seed, size=20):
    """A light plaque painted into a screen picture (hover tints act on it)."""
    x0, y0, x1, y1 = box
    p = plaque(x1 - x0, y1 - y0, seed, text, size=size, radius=6)
    img.alpha_composite(p, (x0, y0)) if img.mode == "RGBA" else img.paste(p, (x0, y0), p)


def _panel(img, box, seed, base=IVORY, alpha=255, frame=True):
    """A framed parchment panel with a soft drop shadow."""
    x0, y0, x1, y1 = box
    sh = soft_shadow(img.size, box, radius=6, opacity=90)
    dark = Image.new(img.mode, img.size, (40, 24, 10) + ((255,) if img.mode == "RGBA" else ()))
    img.paste(dark, (0, 0), sh)
    tex = parchment(x1 - x0, y1 - y0, seed, base=base, vignette=0.3, grain=3)
    if img.mode == "RGBA":
        tex = tex.convert("RGBA")
        tex.putalpha(alpha)
        img.alpha_composite(tex, (x0, y0))
    else:
        img.paste(tex, (x0, y0))
    if frame:
        frame_rect(ImageDraw.Draw(img), box, width=2)


def _cut(img, box):
    """Makes a rectangle of an RGBA picture fully transparent (a window onto what is
    drawn beneath), with an ink rule around it."""
    x0, y0, x1, y1 = box
    a = np.asarray(img).copy()
    a[y0:y1, x0:x1, 3] = 0
    out = Image.fromarray(a, "RGBA")
    d = ImageDraw.Draw(out)
    d.rectangle((x0 - 3, y0 - 3, x1 + 2, y1 + 2), outline=INK_A, width=3)
    d.rectangle((x0 - 7, y0 - 7, x1 + 6, y1 + 6), outline=GOLD + (255,), width=1)
    return out


def _screen_base(seed, backdrop=None, size=(W, H)):
    w, h = size
    img = parchment(w, h, seed, vignette=0.6)
    if backdrop is not None:
        faded = _sepia(backdrop.resize((w, h)), 0.85, 1.05)
        img = Image.blend(img, faded, 0.35)
    d = ImageDraw.Draw(img)
    d.rectangle((4, 4, w - 5, h - 5), outline=INK, width=3)
    d.rectangle((11, 11, w - 12, h - 12), outline=GOLD, width=1)
    return img.convert("RGBA")


# ---------------------------------------------------------------- splash and main menu
def title_picture():
    """name.png: the game's name in gilded capitals."""
    w, h = 700, 150
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fnt = font("title-bold", 118)
    d.text((w / 2 + 4, h / 2 + 6), "KELVARN", font=fnt, fill=(30, 18, 8, 140), anchor="mm")
    d.text((w / 2, h / 2), "KELVARN", font=fnt, fill=GOLD + (255,), anchor="mm",
           stroke_width=3, stroke_fill=INK_A)
    # a fine ornamental rule under the name
    d.line((110, h - 12, w - 110, h - 12), fill=INK_A, width=2)
    d.polygon([(w / 2, h - 20), (w / 2 + 8, h - 12), (w / 2, h - 4), (w / 2 - 8, h - 12)],
              fill=GOLD + (255,), outline=INK_A)
    return img


def splash(backdrop, seed, subtitle, caption, size=(W, H)):
    """A splash picture of the screen `size`: the 800 x 600 one is the 1024 x 768 one's
    layout made smaller, its lettering kept sharp."""
    w, h = size
    f = w / W
    img = _sepia(backdrop.resize((w, h)), 0.55)
    img = Image.blend(img, parchment(w, h, seed, vignette=0.8), 0.35).convert("RGBA")
    d = ImageDraw.Draw(img)
    x0, x1 = round(162 * f), round(862 * f)
    _panel(img, (x0, round(250 * f), x1, round(520 * f)), seed + 1, alpha=235)
    title = title_picture()
    if f != 1:
        title = title.resize((round(title.width * f), round(title.height * f)),
                             Image.Resampling.LANCZOS)
    img.alpha_composite(title, (x0, round(268 * f)))
    _title(d, (w // 2, round(450 * f)), subtitle, round(34 * f), "title-italic")
    _title(d, (w // 2, round(492 * f)), caption, round(20 * f), "serif")
    d.rectangle((4, 4, w - 5, h - 5), outline=INK, width=3)
    return img.convert("RGB")


def main_menu_background(backdrop, seed, size=(W, H), column=(674, 188, 1013, 717)):
    """splash_screen.png: the main menu's background, with a leather column behind the
    buttons (at 1024 x 768 they rest at x 694, y 208 to 688; at 800 x 600 at x 530, y 205 to
    589)."""
    w, h = size
    img = _sepia(backdrop.resize((w, h)), 0.45)
    img = Image.blend(img, parchment(w, h, seed, vignette=0.7), 0.3).convert("RGBA")
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = column
    col = leather(x1 - x0 + 1, y1 - y0 + 1, seed + 3).convert("RGBA")
    col.putalpha(215)
    img.alpha_composite(col, (x0, y0))
    frame_rect(d, column, width=3)
    d.rectangle((4, 4, w - 5, h - 5), outline=INK, width=3)
    d.text((22, h - 22), "Kelvarn  \u00a9  a game of conquest", font=font("serif-italic", 16),
           fill=INK_A, anchor="ls")
    return img.convert("RGB")


def main_menu_buttons(seed, row=80, width=300, size=28):
    """mainmenu.png: six equal rows (resume, quick battle, campaign, load, options, quit)."""
    labels = ["Resume Game", "Quick Battle", "Campaign", "Load Game", "Options", "Quit"]
    img = Image.new("RGBA", (width, row * 6), (0, 0, 0, 0))
    gap = round(row * 7 / 80)
    for k, text in enumerate(labels):
        img.alpha_composite(plaque(width - 8, row - 2 * gap, seed + k, text, size=size,
                                   radius=round(row / 8)),
                            (4, row * k + gap))
    return img


# ---------------------------------------------------------------- message boxes
def message_box(seed):
    """msgbox.png: 280 x 250, texts at about y 58 to 140, OK at (30, 200), close mark at
    (233..252, 21..40)."""
    w, h = 280, 250
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    tex = parchment(w, h, seed, base=IVORY, vignette=0.35, grain=3).convert("RGBA")
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), 12, fill=255)
    img.paste(tex, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), 12, outline=INK_A, width=3)
    d.rounded_rectangle((6, 6, w - 7, h - 7), 9, outline=GOLD + (255,), width=1)
    d.text((24, 30), "Kelvarn", font=font("title-italic", 20), fill=INK_A, anchor="lm")
    # the text band: dark, so that both the red and the gold lines of the boxes read on it
    # (lines sit at y 58 to 136 on a 1024 x 768 screen and 100 to 178 on 800 x 600)
    band = leather(w - 24, 138, seed + 1, base=(74, 48, 28), dark=(48, 30, 16)).convert("RGBA")
    img.alpha_composite(band, (12, 50))
    d.rectangle((12, 50, w - 13, 187), outline=INK_A, width=2)
    d.line((14, 52, w - 15, 52), fill=GOLD + (255,), width=1)
    d.line((14, 185, w - 15, 185), fill=GOLD + (255,), width=1)
    # close mark
    d.rounded_rectangle((233, 21, 252, 40), 3, fill=(150, 40, 30, 255), outline=INK_A)
    d.line((237, 25, 248, 36), fill=(250, 240, 220, 255), width=2)
    d.line((248, 25, 237, 36), fill=(250, 240, 220, 255), width=2)
    return img


def ok_button(seed):
    return plaque(80, 32, seed, "OK", size=20, radius=6)


def check_slot():
    img = Image.new("RGBA", (19, 19), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 18, 18), fill=IVORY + (255,), outline=INK_A, width=2)
    d.rectangle((4, 4, 14, 14), outline=GOLD + (255,), width=1)
    return img


# ---------------------------------------------------------------- options
BACK_BOX = (786, 705, 986, 737)
START_BOX = (555, 705, 755, 737)
# The menu screens of the 800 x 600 layout (the game's MenuLayouts.cpp places its buttons,
# rows and texts on these): everything inside the gold rule 12 from the edges; Start and Back
# at the bottom right of every screen.
SMALL_BACK_BOX = (600, 550, 780, 582)
SMALL_START_BOX = (404, 550, 584, 582)

# Where the options screen's title, panels and button lie on each screen.
OPTIONS = {
    (W, H): dict(title=(512, 90, 56), subtitle=(512, 150, 24), panel=(90, 400, 560, 580),
                 note=(620, 400, 934, 580), note_at=(640, 420), note_size=20, back=BACK_BOX),
    SMALL_SIZE: dict(title=(400, 64, 50), subtitle=(400, 116, 22), panel=(90, 400, 500, 560),
                     note=(520, 400, 780, 530), note_at=(534, 418), note_size=17,
                     back=SMALL_BACK_BOX),
}


def options_screen(backdrop, seed, size=(W, H)):
    """options.png: the toggles are drawn at (120, 450) and (120, 500), 360 x 44, on the panel."""
    p = OPTIONS[size]
    img = _screen_base(seed, backdrop, size)
    d = ImageDraw.Draw(img)
    x, y, pt = p["title"]
    _title(d, (x, y), "Options", pt)
    x, y, pt = p["subtitle"]
    d.text((x, y), "Choose how Kelvarn is shown and heard", font=font("title-italic", pt),
           fill=INK_A, anchor="mm")
    _panel(img, p["panel"], seed + 1, base=(214, 188, 140))
    d.text((120, 420), "Display and sound", font=font("serif-bold", 22), fill=INK_A,
           anchor="lm")
    _panel(img, p["note"], seed + 2)
    d.multiline_text(p["note_at"], "The window mode applies\nwhen the game next starts.\n"
                     "Sound changes at once.", font=font("serif-italic", p["note_size"]),
                     fill=INK_A, spacing=8)
    _button_art(img, p["back"], "Back", seed + 3)
    return img.convert("RGB")


def options_rows():
    """options_menu.png: eight rows; 0/1 full screen on/off, 6/7 sound on/off."""
    rw, rh = 360, 44
    texts = ["Full screen: on", "Full screen: off", "", "", "", "", "Sound: on", "Sound: off"]
    img = Image.new("RGBA", (rw, rh * 8), (0, 0, 0, 0))
    for k, t in enumerate(texts):
        if t:
            img.alpha_composite(light_label(rw, rh, t, size=28, align="left"), (0, rh * k))
    return img


# ---------------------------------------------------------------- quick battle menu
# The preview window (a map 480 or, at 800 x 600, 360 wide), the list window, the grid's
# ground, the players' and the map's panels and their headings, and the buttons (the arrows'
# top-left corners) on each screen.
QUICK_BATTLE = {
    (W, H): dict(preview=(32, 37, 512, 397), list=(544, 65, 945, 355), grid=(528, 587, 1003, 698),
                 players=(22, 420, 515, 748), players_at=(40, 452), side_at=(420, 452),
                 heading_pt=22, map=(525, 405, 1006, 700), map_at=(550, 426),
                 start=START_BOX, back=BACK_BOX, random=(545, 363, 945, 389),
                 by_name=(602, 36, 728, 58), by_players=(765, 36, 920, 58),
                 track=(952, 58, 986, 363), up=(949, 32), down=(949, 363)),
    SMALL_SIZE: dict(preview=(20, 44, 380, 314), list=(412, 46, 732, 234),
                     grid=(404, 424, 780, 542), players=(14, 322, 386, 584), players_at=(28, 340),
                     side_at=(335, 340), heading_pt=20, map=(404, 274, 780, 418),
                     map_at=(416, 290), start=SMALL_START_BOX, back=SMALL_BACK_BOX,
                     random=(412, 240, 732, 266), by_name=(410, 14, 536, 36),
                     by_players=(556, 14, 711, 36), track=(743, 40, 777, 240), up=(740, 14),
                     down=(740, 240)),
}


def quick_battle_background(seed, size=(W, H)):
    q = QUICK_BATTLE[size]
    img = _screen_base(seed, size=size)
    d = ImageDraw.Draw(img)
    _panel(img, q["players"], seed + 1, base=(224, 202, 156))
    pt = q["heading_pt"]
    d.text(q["players_at"], "Players", font=font("serif-bold", pt), fill=INK_A, anchor="lm")
    d.text(q["side_at"], "Side", font=font("serif-bold", pt), fill=INK_A, anchor="mm")
    _panel(img, q["map"], seed + 2)
    d.text(q["map_at"], "The map", font=font("serif-bold", 20), fill=INK_A, anchor="lm")
    # The settings grid draws its labels black and its cells white (the chosen value) or
    # black: a mid-tone ground under it keeps both readable.
    grid = q["grid"]
    _panel(img, grid, seed + 3, base=(150, 116, 78), frame=False)
    d.line((grid[0], grid[1] - 1, grid[2] - 1, grid[1] - 1), fill=INK + (200,), width=1)
    # list window backdrop rows below the window edge are hidden by this opaque picture
    img = _cut(img, q["preview"])
    img = _cut(img, q["list"])
    return img


def quick_battle_overlay(seed, size=(W, H)):
    q = QUICK_BATTLE[size]
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    _button_art(img, q["start"], "Start Battle", seed)
    _button_art(img, q["back"], "Back", seed + 1)
    _button_art(img, q["random"], "Random Map", seed + 2, size=18)
    _button_art(img, q["by_name"], "Sort by name", seed + 3, size=15)
    _button_art(img, q["by_players"], "Sort by players", seed + 4, size=15)
    d = ImageDraw.Draw(img)
    # scroll track and arrows beside the list
    d.rectangle(q["track"], fill=(120, 86, 52, 200), outline=INK_A)
    for (x0, y0), up in ((q["up"], True), (q["down"], False)):
        p = plaque(40, 26, seed + 5, None, radius=5)
        img.alpha_composite(p, (x0, y0))
        cx = x0 + 20
        if up:
            d.polygon([(cx - 9, y0 + 19), (cx + 9, y0 + 19), (cx, y0 + 6)], fill=INK_A)
        else:
            d.polygon([(cx - 9, y0 + 7), (cx + 9, y0 + 7), (cx, y0 + 20)], fill=INK_A)
    return img


def setting_labels(width=170, size=17):
    """mapmenu_types.png: the grid's five row labels, 20 high (narrower at 800 x 600)."""
    texts = ["Turn clock", "Team play", "Resources", "Unit strength", "Region yield"]
    img = Image.new("RGBA", (width, 100), (0, 0, 0, 0))
    for k, t in enumerate(texts):
        img.alpha_composite(light_label(width, 20, t, "serif-bold", size, outline=1,
                                        align="left"), (0, 20 * k))
    return img


def setting_cells(width=100, size=17):
    """mapmenu_vars.png: the grid's thirteen value cells, 20 high (narrower at 800 x 600)."""
    texts = ["On", "Off", "On", "Off", "Normal", "High", "Highest", "Weak", "Normal", "High",
             "Low", "Normal", "High"]
    img = Image.new("RGBA", (width, 20 * 13), (0, 0, 0, 0))
    for k, t in enumerate(texts):
        img.alpha_composite(light_label(width, 20, t, "serif-bold", size, outline=1),
                            (0, 20 * k))
    return img


def slider_knob():
    img = Image.new("RGBA", (26 * 4, 26 * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((6, 6, 97, 97), fill=(245, 240, 225, 255), outline=INK_A, width=8)
    d.ellipse((30, 30, 73, 73), outline=(150, 140, 120, 255), width=5)
    return img.resize((26, 26), Image.Resampling.LANCZOS)


# ---------------------------------------------------------------- load screen
# The title, the list's leather field (at 800 x 600 nine rows of two lines, the thumb at
# x 746), the note's panel and its text, and the back button on each screen.
LOAD = {
    (W, H): dict(title=(512, 38, 34), field=(56, 79, 954, 327), note=(120, 400, 904, 620),
                 note_at=(150, 430), note_size=24, back=BACK_BOX,
                 text="Every saved quick battle is listed above with the map\n"
                      "it was played on and the time it was saved.\n\n"
                      "Click a save to take up the war where you left it."),
    SMALL_SIZE: dict(title=(400, 28, 30), field=(28, 54, 772, 494), note=(22, 510, 586, 580),
                     note_at=(38, 520), note_size=18, back=SMALL_BACK_BOX,
                     text="Every saved quick battle is listed above.\n"
                          "Click a save to take up the war where you left it."),
}


def load_screen(backdrop, seed, size=(W, H)):
    p = LOAD[size]
    img = _screen_base(seed, backdrop, size)
    d = ImageDraw.Draw(img)
    x, y, pt = p["title"]
    _title(d, (x, y), "Load a Saved Game", pt)
    # the list area: a dark leather field so the light rows and white texts stand out
    box = p["field"]
    lea = leather(box[2] - box[0], box[3] - box[1], seed + 1)
    img.paste(lea, box[:2])
    frame_rect(d, (box[0] - 6, box[1] - 6, box[2] + 6, box[3] + 6), width=3)
    _panel(img, p["note"], seed + 2)
    d.multiline_text(p["note_at"], p["text"], font=font("title-italic", p["note_size"]),
                     fill=INK_A, spacing=10)
    _button_art(img, p["back"], "Back", seed + 3)
    return img.convert("RGB")


# ---------------------------------------------------------------- cursors
def cursor_arrow():
    """Cursor.png: 32 x 64, the tip at (0, 8)."""
    s = 4
    img = Image.new("RGBA", (32 * s, 64 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = [(0, 8), (0, 30), (6, 25), (10, 34), (14, 32), (10, 23), (18, 23)]
    P = [(x * s + 2, y * s) for x, y in pts]
    d.polygon(P, fill=(238, 224, 186, 255), outline=INK_A)
    d.line(P + [P[0]], fill=INK_A, width=s + 2)
    img = img.resize((32, 64), Image.Resampling.LANCZOS)
    return img


def cursor_busy():
    """CursorBusy.png: 48 x 64, an hourglass whose hot spot (8, 8) is its top corner."""
    s = 4
    img = Image.new("RGBA", (48 * s, 64 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def P(x, y):
        return (x * s, y * s)
    d.rectangle([P(6, 6), P(30, 9)], fill=LEATHER + (255,), outline=INK_A)
    d.rectangle([P(6, 39), P(30, 42)], fill=LEATHER + (255,), outline=INK_A)
    d.polygon([P(9, 9), P(27, 9), P(19, 24), P(27, 39), P(9, 39), P(17, 24)],
              fill=(236, 230, 210, 220), outline=INK_A)
    d.polygon([P(12, 12), P(24, 12), P(18, 21)], fill=(214, 170, 80, 255))
    d.polygon([P(12, 38), P(24, 38), P(18, 30)], fill=(214, 170, 80, 255))
    return img.resize((48, 64), Image.Resampling.LANCZOS)


# ---------------------------------------------------------------- in-game interface
def interface_sheet(width, height, panel_w, margin, backdrop_x, step, seed, layout):
    """interface%dx%d.png: three side-panel backdrops side by side (mode 0, 1 warehouse,
    2 region view), each 2 * margin + panel_w wide, the panel in the middle."""
    total = backdrop_x + 2 * step + 2 * margin + panel_w
    img = Image.new("RGBA", (total + 4, height), (0, 0, 0, 0))
    for mode in range(3):
        x0 = backdrop_x + mode * step
        px = x0 + margin                 # left edge of the panel itself
        # soft shadow on the map side
        sh = Image.new("L", img.size, 0)
        ImageDraw.Draw(sh).rectangle((px - 6, 0, px + 10, height), fill=150)
        sh = sh.filter(ImageFilter.GaussianBlur(6))
        dark = Image.new("RGBA", img.size, (30, 18, 8, 255))
        img.paste(dark, (0, 0), sh)
        tex = parchment(panel_w + margin, height, seed + mode, base=(228, 208, 164),
                        vignette=0.35).convert("RGBA")
        img.paste(tex, (px, 0))
        d = ImageDraw.Draw(img)
        lea = leather(8, height, seed + 10).convert("RGBA")
        img.paste(lea, (px, 0))
        d.line((px + 8, 0, px + 8, height), fill=GOLD + (255,), width=1)
        d.line((px + 10, 0, px + 10, height), fill=INK_A, width=1)
        L = layout

        def sx(x):
            return x - L["W"] + panel_w + px     # screen x to picture x

        def box(b, fill=(214, 190, 142, 255)):
            x0b, y0b, x1b, y1b = b
            d.rounded_rectangle((sx(x0b), y0b, sx(x1b), y1b), 6, fill=fill, outline=INK_A,
                                width=1)
        if mode == 1:
            box((L["wx"] - 6, L["wy"] - 4, L["W"] - 4, L["wy2"]))
            box((L["W"] - 198, L["shopy"] - 32, L["W"] - 4, L["shopy2"]))
        if mode == 2:
            box((L["rx"] + 4, L["my0"], L["W"] - 4, L["my1"]))
            box((L["rx"] - 4, L["ry"] - 18, L["W"] - 4, L["ry2"]))
            box((L["W"] - 196, L["infoy"], L["W"] - 4, L["infoy2"]))
        # the two mode tabs at the foot of the panel
        for k in range(2):
            ty = L["tabs"] + k * L["tabstep"]
            tx0, tx1 = sx(L["W"] - panel_w + 14), sx(L["W"] - 6)
            d.rounded_rectangle((tx0, ty + 2, tx1, ty + L["tabh"] - 2), 8,
                                fill=(150, 112, 70, 255), outline=INK_A, width=2)
            d.line((tx0 + 6, ty + L["tabh"] - 6, tx1 - 6, ty + L["tabh"] - 6),
                   fill=GOLD + (255,), width=1)
    return img


def interface_pictures(seed):
    big = interface_sheet(1024, 768, 202, 52, 10, 380, seed, {
        "W": 1024, "wx": 826, "wy": 20, "wy2": 272, "shopy": 326, "shopy2": 640,
        "rx": 826, "my0": 28, "my1": 88, "ry": 130, "ry2": 545, "infoy": 562,
        "infoy2": 676, "tabs": 683, "tabh": 40, "tabstep": 40})
    small = interface_sheet(800, 600, 158, 40, 7, 297, seed + 5, {
        "W": 800, "wx": 645, "wy": 22, "wy2": 241, "shopy": 277, "shopy2": 530,
        "rx": 645, "my0": 20, "my1": 70, "ry": 101, "ry2": 412, "infoy": 426,
        "infoy2": 530, "tabs": 532, "tabh": 31, "tabstep": 34})
    return big, small


def tab_text():
    img = Image.new("RGBA", (140, 48), (0, 0, 0, 0))
    img.alpha_composite(light_label(140, 24, "Region", "serif-bold", 20, 1, "left"), (0, 0))
    img.alpha_composite(light_label(140, 24, "Warehouse", "serif-bold", 20, 1, "left"), (0, 24))
    return img


def buy_tabs(seed):
    """buy_tab.png: the shop's two tabs, Cards on the left and Units on the right; the top
    half shows Units chosen, the bottom half Cards chosen."""
    img = Image.new("RGBA", (194, 52), (0, 0, 0, 0))
    for half, chosen in ((0, "Units"), (1, "Cards")):
        for k, name in enumerate(("Cards", "Units")):
            on = name == chosen
            p = plaque(90, 24, seed + k, name, size=16, radius=6,
                       base=IVORY if on else (170, 140, 100),
                       text_fill=INK if on else (70, 50, 30))
            img.alpha_composite(p, (k * 97 + 2, half * 26 + 1))
    return img


def warehouse_title():
    img = Image.new("RGBA", (176, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, t in enumerate(("Units waiting", "Cards waiting")):
        d.text((88, 20 * k + 10), t, font=font("serif-bold", 17), fill=INK_A, anchor="mm")
    return img


def menu_box(seed, w=900, h=650):
    """maxi_msg_box.png: the in-game menu's box; its buttons at (45, 130), the panels right of
    the rule at x 262."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    tex = parchment(w, h, seed, vignette=0.5).convert("RGBA")
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), 18, fill=255)
    img.paste(tex, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), 18, outline=INK_A, width=4)
    d.rounded_rectangle((9, 9, w - 10, h - 10), 12, outline=GOLD + (255,), width=2)
    d.rounded_rectangle((14, 14, w - 15, h - 15), 10, outline=INK + (200,), width=1)
    d.text((w / 2, 62), "Council of War", font=font("title-bold", 44), fill=INK_A,
           anchor="mm")
    d.line((200, 100, w - 200, 100), fill=INK_A, width=1)
    lea = leather(210, 260, seed + 1).convert("RGBA")
    lea.putalpha(200)
    img.alpha_composite(lea, (40, 122))
    frame_rect(d, (38, 120, 252, 384), width=2)
    d.line((262, 130, 262, h - 30), fill=INK + (120,), width=1)
    return img


def menu_labels():
    texts = ["Briefing", "Reinforcements", "Objectives", "Close", "Quit", "Save and quit"]
    img = Image.new("RGBA", (200, 40 * 6), (0, 0, 0, 0))
    for k, t in enumerate(texts):
        img.alpha_composite(light_label(200, 40, t, "serif-bold", 24, 2, "left"), (0, 40 * k))
    return img


def scroll_arrows():
    """dirs.png: 32 x 32 cells: up (0,0), left (32,0), right (0,32), down (32,32)."""
    s = 4
    img = Image.new("RGBA", (64 * s, 64 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    base = [(-12, 6), (0, -10), (12, 6), (5, 6), (5, 13), (-5, 13), (-5, 6)]   # up

    def put(cx, cy, rot):
        pts = []
        for x, y in base:
            for _ in range(rot):
                x, y = -y, x
            pts.append(((cx + x) * s, (cy + y) * s))
        d.polygon(pts, fill=GOLD + (255,), outline=INK_A)
        d.line(pts + [pts[0]], fill=INK_A, width=s)
    put(16, 16, 0)
    put(48, 16, 3)
    put(16, 48, 1)
    put(48, 48, 2)
    return img.resize((64, 64), Image.Resampling.LANCZOS)


def status_strips(seed):
    """status.png: six strips of 37 pixels, the full width of a 1024 screen."""
    img = leather(1024, 222, seed, base=(150, 116, 76), dark=(112, 82, 50)).convert("RGBA")
    d = ImageDraw.Draw(img)
    for r in range(6):
        y = 37 * r
        d.line((0, y, 1024, y), fill=INK_A, width=1)
        d.line((0, y + 1, 1024, y + 1), fill=(200, 164, 96, 255), width=1)
        d.line((0, y + 35, 1024, y + 35), fill=(80, 56, 32, 255), width=1)
        d.line((0, y + 36, 1024, y + 36), fill=INK_A, width=1)
    return img


def up_down():
    img = Image.new("RGBA", (24 * 4, 33 * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, sign in enumerate("+-"):
        y0 = k * 66 + 2
        d.rounded_rectangle((4, y0, 92, y0 + 60), 10, fill=IVORY + (255,), outline=INK_A,
                            width=5)
        d.line((24, y0 + 30, 72, y0 + 30), fill=INK_A, width=9)
        if sign == "+":
            d.line((48, y0 + 8, 48, y0 + 52), fill=INK_A, width=9)
    return img.resize((24, 33), Image.Resampling.LANCZOS)


def move_modes(seed, cw=56, ch=40):
    """ENM.png: columns entrenched, normal, forced march; top row plain, bottom row the
    lit frame drawn over the plain one."""
    s = 4
    img = Image.new("RGBA", (cw * 3 * s, ch * 2 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(3):
        x0 = k * cw * s
        d.rounded_rectangle((x0 + 4 * s, 2 * s, x0 + (cw - 4) * s, (ch - 2) * s), 6 * s,
                            fill=(214, 190, 142, 255), outline=INK_A, width=2 * s)
        cx, cy = x0 + cw * s / 2, ch * s / 2
        if k == 0:      # a tower: dig in
            d.rectangle((cx - 30, cy - 44, cx + 30, cy + 50), fill=(170, 160, 140, 255),
                        outline=INK_A, width=6)
            for j in range(3):
                d.rectangle((cx - 30 + j * 24, cy - 60, cx - 18 + j * 24, cy - 44),
                            fill=(170, 160, 140, 255), outline=INK_A, width=5)
            d.rectangle((cx - 10, cy + 10, cx + 10, cy + 50), fill=INK_A)
        elif k == 1:    # a banner: march as usual
            d.line((cx - 26, cy - 60, cx - 26, cy + 60), fill=INK_A, width=8)
            d.polygon([(cx - 22, cy - 56), (cx + 44, cy - 56), (cx + 28, cy - 30),
                       (cx + 44, cy - 4), (cx - 22, cy - 4)], fill=(178, 34, 34, 255),
                      outline=INK_A)
        else:           # double chevrons: forced march
            for j in range(2):
                ox = cx - 40 + j * 40
                d.polygon([(ox, cy - 44), (ox + 34, cy), (ox, cy + 44), (ox + 14, cy + 44),
                           (ox + 48, cy), (ox + 14, cy - 44)], fill=INK_A)
        # lit frame, second row
        y1 = ch * s
        d.rounded_rectangle((x0 + 2 * s, y1 + s, x0 + (cw - 2) * s, y1 + (ch - 1) * s),
                            7 * s, outline=GOLD + (255,), width=3 * s)
        d.rounded_rectangle((x0 + 5 * s, y1 + 4 * s, x0 + (cw - 5) * s, y1 + (ch - 4) * s),
                            5 * s, outline=(255, 236, 160, 160), width=2 * s)
    return img.resize((cw * 3, ch * 2), Image.Resampling.LANCZOS)


# ---------------------------------------------------------------- map sprites
def flag():
    """flag.png: two 26 x 26 frames, a coloured pennant and a white one to be tinted."""
    s = 4
    img = Image.new("RGBA", (52 * s, 26 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, colour in enumerate([(178, 34, 34, 255), (250, 250, 250, 255)]):
        ox = k * 26 * s
        d.line((ox + 5 * s, 2 * s, ox + 5 * s, 25 * s), fill=INK_A, width=2 * s)
        pts = [(ox + 6 * s, 3 * s), (ox + 24 * s, 7 * s), (ox + 6 * s, 14 * s)]
        d.polygon(pts, fill=colour, outline=INK_A)
        d.line(pts + [pts[0]], fill=INK_A, width=s + 1)
    return img.resize((52, 26), Image.Resampling.LANCZOS)


def shield():
    s = 4
    w, h = 34, 40
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = [(2, 3), (32, 3), (32, 18), (28, 29), (17, 38), (6, 29), (2, 18)]
    P = [(x * s, y * s) for x, y in pts]
    d.polygon(P, fill=(236, 222, 186, 255))
    d.line(P + [P[0]], fill=INK_A, width=2 * s)
    inner = [(5, 6), (29, 6), (29, 18), (26, 27), (17, 34), (8, 27), (5, 18)]
    d.line([(x * s, y * s) for x, y in inner] + [(5 * s, 6 * s)], fill=GOLD + (255,), width=s)
    return img.resize((w, h), Image.Resampling.LANCZOS)


def arrow():
    """arrow.png: a slender arrow pointing up, white, scaled by the game to span two
    regions."""
    s = 4
    w, h = 16, 128
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(8 * s, 2 * s), (15 * s, 22 * s), (10 * s, 20 * s), (10 * s, 116 * s),
               (8 * s, 124 * s), (6 * s, 116 * s), (6 * s, 20 * s), (1 * s, 22 * s)],
              fill=(255, 255, 255, 235))
    return img.resize((w, h), Image.Resampling.LANCZOS)


def disk():
    s = 64
    yy, xx = np.mgrid[0:s, 0:s].astype(np.float32)
    r = np.hypot(xx - 31.5, yy - 31.5) / 31.5
    ring = np.clip(1 - np.abs(r - 0.72) / 0.22, 0, 1) ** 1.5
    core = np.clip(1 - r / 0.5, 0, 1) * 0.35
    a = np.clip(np.maximum(ring, core) * 255, 0, 255).astype(np.uint8)
    rgba = np.zeros((s, s, 4), np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = a
    return Image.fromarray(rgba, "RGBA")


def explosion_sheet(seed):
    """explosion.png: ten 160 x 160 frames, four a row: a powder-smoke burst."""
    sheet = Image.new("RGBA", (640, 480), (0, 0, 0, 0))
    rng = np.random.default_rng(seed)
    puffs = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 1.0), rng.uniform(0.5, 1.0))
             for _ in range(14)]
    yy, xx = np.mgrid[0:160, 0:160].astype(np.float32)
    for f in range(10):
        t = (f + 1) / 10.0
        fire = np.zeros((160, 160), np.float32)
        smoke = np.zeros((160, 160), np.float32)
        for ang, dist, size in puffs:
            cx = 80 + math.cos(ang) * dist * 55 * t
            cy = 80 + math.sin(ang) * dist * 45 * t - 10 * t
            rad = 10 + 30 * size * t
            g = np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * rad * rad))
            smoke = np.maximum(smoke, g)
            fire = np.maximum(fire, g * max(0.0, 1.2 - 1.6 * t))
        alpha = np.clip(smoke * (1.15 - t) * 1.6, 0, 1)
        r = 90 + 165 * np.clip(fire * 1.3, 0, 1)
        gch = 80 + 140 * np.clip(fire * 1.1 - 0.2, 0, 1)
        b = 70 + 40 * np.clip(fire - 0.6, 0, 1)
        frame = np.stack([r, gch, b, alpha * 255], axis=2)
        img = Image.fromarray(np.clip(frame, 0, 255).astype(np.uint8), "RGBA")
        sheet.alpha_composite(img, ((f % 4) * 160, (f // 4) * 160))
    return sheet


def bomb():
    yy, xx = np.mgrid[0:160, 0:160].astype(np.float32)
    r = np.hypot(xx - 79.5, yy - 79.5) / 80.0
    glow = np.clip(1 - r, 0, 1) ** 1.4
    ball = (r < 0.22).astype(np.float32)
    rgb = np.stack([255 * np.ones_like(r), 120 + 110 * glow, 40 + 60 * glow], axis=2)
    rgb = rgb * (1 - ball[..., None]) + np.array([40, 30, 26], np.float32) * ball[..., None]
    a = np.clip(np.maximum(glow, ball) * 255, 0, 255)
    return Image.fromarray(np.dstack([rgb, a]).astype(np.uint8), "RGBA")


# ---------------------------------------------------------------- writing them all
def write(out, backdrop, seed=9000):
    """All program-wide screen pictures; backdrop is a map picture used behind splashes and
    menus."""
    out.write_jpg("splash1.jpg", splash(backdrop, seed, "A game of conquest",
                                        "Raise your banners"), quality=88)
    out.write_jpg("splash2.jpg", splash(backdrop, seed + 1, "The realms are waking",
                                        "Preparing the maps of war"), quality=88)
    out.write_bytes("splash_screen.png", png_bytes(main_menu_background(backdrop, seed + 2),
                                                   colours=256))
    out.write_png("name.png", title_picture())
    out.write_png("mainmenu.png", main_menu_buttons(seed + 3))
    out.write_png("msgbox.png", message_box(seed + 4))
    out.write_png("buttonOK.png", ok_button(seed + 5))
    out.write_png("slot.png", check_slot())
    opt = options_screen(backdrop, seed + 6)
    out.write_bytes("options.png", png_bytes(opt, colours=256))
    out.write_png("options_menu.png", options_rows())
    out.write_bytes("quickbattleMenu1.png", png_bytes(quick_battle_background(seed + 7),
                                                      colours=256))
    out.write_png("quickbattleMenu2.png", quick_battle_overlay(seed + 8))
    out.write_png("mapmenu_types.png", setting_labels())
    out.write_png("mapmenu_vars.png", setting_cells())
    out.write_png("slider.png", slider_knob())
    out.write_bytes("loadscreen.png", png_bytes(load_screen(backdrop, seed + 9), colours=256))
    out.write_png("Cursor.png", cursor_arrow())
    out.write_png("CursorBusy.png", cursor_busy())
    big, small = interface_pictures(seed + 10)
    out.write_bytes("interface1024x768.png", png_bytes(big, colours=256))
    out.write_bytes("interface800x600.png", png_bytes(small, colours=256))
    out.write_png("tab_text.png", tab_text())
    out.write_png("buy_tab.png", buy_tabs(seed + 11))
    out.write_png("warehouse_title.png", warehouse_title())
    out.write_bytes("maxi_msg_box.png", png_bytes(menu_box(seed + 12), colours=256))
    out.write_png("messbox_text.png", menu_labels())
    out.write_png("dirs.png", scroll_arrows())
    out.write_bytes("status.png", png_bytes(status_strips(seed + 13), colours=256))
    out.write_png("up-down.png", up_down())
    out.write_png("ENM.png", move_modes(seed + 14))
    out.write_png("flag.png", flag())
    out.write_png("shield.png", shield())
    out.write_png("arrow.png", arrow())
    out.write_png("disk.png", disk())
    out.write_png("explosion.png", explosion_sheet(seed + 15))
    out.write_png("bomb.png", bomb())
    # The 800 x 600 screen's own copies of the pictures made for the screen's size.
    small = SMALL + "/"
    out.write_jpg(small + "splash1.jpg", splash(backdrop, seed, "A game of conquest",
                                                "Raise your banners", SMALL_SIZE), quality=88)
    out.write_jpg(small + "splash2.jpg", splash(backdrop, seed + 1, "The realms are waking",
                                                "Preparing the maps of war", SMALL_SIZE),
                  quality=88)
    out.write_bytes(small + "splash_screen.png", png_bytes(
        main_menu_background(backdrop, seed + 2, SMALL_SIZE, (514, 192, 785, 595)), colours=256))
    out.write_png(small + "mainmenu.png", main_menu_buttons(seed + 3, 64, 240, 23))
    out.write_bytes(small + "maxi_msg_box.png", png_bytes(menu_box(seed + 12, 780, 580),
                                                          colours=256))
    out.write_png(small + "ENM.png", move_modes(seed + 14, 44, 40))
    out.write_bytes(small + "options.png", png_bytes(options_screen(backdrop, seed + 6, SMALL_SIZE),
                                                     colours=256))
    out.write_bytes(small + "quickbattleMenu1.png",
                    png_bytes(quick_battle_background(seed + 7, SMALL_SIZE), colours=256))
    out.write_png(small + "quickbattleMenu2.png", quick_battle_overlay(seed + 8, SMALL_SIZE))
    out.write_png(small + "mapmenu_types.png", setting_labels(120, 15))
    out.write_png(small + "mapmenu_vars.png", setting_cells(76, 15))
    out.write_bytes(small + "loadscreen.png", png_bytes(load_screen(backdrop, seed + 9, SMALL_SIZE),
                                                        colours=256))
