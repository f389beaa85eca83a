"""The campaign screen: the faction map (one realm per campaign), each campaign's screen
picture, the banner and the two headings."""

import numpy as np
from PIL import Image, ImageDraw

import mapart
import mapbuild
from common import GOLD, INK, IVORY, font, frame_rect, leather, light_label, parchment, \
    plaque, png_bytes, text_size
from content import CAMPAIGNS, MapSpec
from screens import _panel, _screen_base

INK_A = INK + (255,)


def _hex(c):
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def faction_geometry():
    spec = MapSpec("Campaign", "Choose your Faction", "", seed=707,
                   blobs=[(0.5, 0.55, 0.36, 0.30, 1.0)], counts=[3], players=[],
                   region_names=[c["name"] for c in CAMPAIGNS], land_fraction=0.42,
                   warp=24.0)
    return mapbuild.build(spec)


def write_faction_map(out):
    geo = faction_geometry()
    bg = mapart.background(geo, 707)
    out.write_jpg("Campaign/background.jpg", bg, quality=88)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" '
             'xmlns:xlink="http://www.w3.org/1999/xlink" width="1024" height="768" '
             'viewBox="0 0 1024 768">',
             ' <g id="map">',
             '  <image id="background" x="0" y="0" width="1024" height="768" '
             'xlink:href="background.jpg"/>',
             ' </g>']
    for k, reg in enumerate(geo.regions):
        grey, _, (x, y) = mapart.region_pictures(geo, k)
        colour = _hex(CAMPAIGNS[k]["colour"])
        a = np.asarray(grey)[..., 3]
        rgba = np.zeros(a.shape + (4,), np.uint8)
        rgba[..., 0], rgba[..., 1], rgba[..., 2] = colour
        rgba[..., 3] = a
        layer = Image.fromarray(rgba, "RGBA")
        name = "realm_%d.png" % k
        out.write_png("Campaign/" + name, layer)
        d = " ".join(["M %d,%d" % reg.outline[0]] + ["L %d,%d" % p for p in reg.outline[1:]] +
                     ["L %d,%d" % reg.anchor])
        lines += [' <g id="layer%d">' % k,
                  '  <image id="realm_%d" x="%d" y="%d" width="%d" height="%d" '
                  'xlink:href="%s"/>' % (k, x, y, layer.width, layer.height, name),
                  '  <path id="realm_outline_%d" fill="none" d="%s"/>' % (k, d),
                  ' </g>']
    lines.append('</svg>')
    out.write_bytes("Campaign/drawing.svg", ("\n".join(lines) + "\n").encode("utf-8"))
    return geo, bg


def banner(seed):
    w, h = 560, 84
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    tails = [(0, 22), (40, 22), (40, 74), (0, 74), (18, 48)]
    d.polygon(tails, fill=(120, 30, 26, 255), outline=INK_A)
    d.polygon([(w - x, y) for x, y in tails], fill=(120, 30, 26, 255), outline=INK_A)
    body = (30, 8, w - 30, 64)
    tex = parchment(body[2] - body[0], body[3] - body[1], seed, base=(168, 40, 34),
                    dark=(110, 24, 20), vignette=0.3).convert("RGBA")
    img.paste(tex, body[:2])
    d.rectangle(body, outline=INK_A, width=2)
    d.line((body[0] + 6, body[1] + 6, body[2] - 6, body[1] + 6), fill=GOLD + (255,))
    d.line((body[0] + 6, body[3] - 6, body[2] - 6, body[3] - 6), fill=GOLD + (255,))
    d.text((w / 2, 36), "Choose your Faction", font=font("title-bold", 38),
           fill=(246, 226, 160, 255), anchor="mm", stroke_width=2, stroke_fill=INK_A)
    return img


def headings():
    img = Image.new("RGBA", (180, 48), (0, 0, 0, 0))
    img.alpha_composite(light_label(180, 24, "Campaign maps", "serif-bold", 20, 0, "left"),
                        (0, 0))
    img.alpha_composite(light_label(180, 24, "Briefing", "serif-bold", 20, 0, "left"), (0, 24))
    return img


def _shield(d, box, colour):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    pts = [(x0, y0), (x1, y0), (x1, y0 + h * 0.45), (x0 + w * 0.8, y0 + h * 0.8),
           (x0 + w / 2, y1), (x0 + w * 0.2, y0 + h * 0.8), (x0, y0 + h * 0.45)]
    d.polygon(pts, fill=colour + (255,))
    d.line(pts + [pts[0]], fill=INK_A, width=5)
    d.line([(x0 + w / 2, y0 + 10), (x0 + w / 2, y1 - 14)], fill=GOLD + (255,), width=6)
    d.line([(x0 + 12, y0 + h * 0.35), (x1 - 12, y0 + h * 0.35)], fill=GOLD + (255,), width=6)


def campaign_screen(k, seed, backdrop):
    camp = CAMPAIGNS[k]
    img = _screen_base(seed)
    d = ImageDraw.Draw(img)
    col = _hex(camp["colour"])
    # left column: the faction's arms
    lea = leather(270, 680, seed + 1).convert("RGBA")
    img.alpha_composite(lea, (24, 60))
    frame_rect(d, (24, 60, 294, 740), width=3)
    _shield(d, (74, 110, 244, 320), col)
    words = camp["name"].split(" ")
    line1, line2 = " ".join(words[:2]), " ".join(words[2:])
    d.text((159, 372), line1, font=font("title-bold", 30), fill=(240, 220, 160, 255),
           anchor="mm")
    d.text((159, 410), line2, font=font("title-bold", 34), fill=(240, 220, 160, 255),
           anchor="mm")
    d.text((159, 460), camp["motto"], font=font("title-italic", 22), fill=(230, 210, 170, 255),
           anchor="mm")
    small = backdrop.resize((230, 173))
    img.paste(small, (44, 520))
    frame_rect(d, (44, 520, 274, 693), width=2)
    # the back button, the mini map's frame, the list and the briefing panels
    img.alpha_composite(plaque(200, 32, seed + 2, "Back", size=20, radius=6), (31, 11))
    d.rectangle((319, 26, 971, 518), fill=(60, 40, 24, 255))
    frame_rect(d, (315, 22, 975, 522), width=3)
    _panel(img, (308, 528, 522, 700), seed + 3, base=(226, 204, 160))
    _panel(img, (536, 528, 1000, 700), seed + 4)
    return img.convert("RGB")


def write(out):
    geo, bg = write_faction_map(out)
    out.write_png("Campaign/select_your_faction.png", banner(31))
    out.write_png("Campaign/campaign_screen_text.png", headings())
    for k in range(len(CAMPAIGNS)):
        out.write_bytes("Campaign/campaign%d.png" % k,
                        png_bytes(campaign_screen(k, 800 + k, bg), colours=256))
    return geo, bg
