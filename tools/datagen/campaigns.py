"""The campaign screen: the faction map (one realm per campaign), each campaign's screen
picture, the banner and the two headings."""

import numpy as np
from PIL import Image, ImageDraw

import mapart
import mapbuild
from common import GOLD, INK, IVORY, font, frame_rect, leather, light_label, parchment, \
    plaque, png_bytes, text_size
from content import CAMPAIGNS, MapSpec
from screens import SMALL, SMALL_SIZE, _panel, _screen_base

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
    """The faction drawing of the 1024 x 768 screen in Campaign/, and the same drawing made for
    the 800 x 600 screen (its regions from the resampled map, its background resized) in
    800x600/Campaign/."""
    geo = faction_geometry()
    bg = mapart.background(geo, 707)
    _write_faction_drawing(out, "Campaign", geo, bg)
    w, h = SMALL_SIZE
    small = bg.resize((w, h), resample=Image.Resampling.LANCZOS)
    _write_faction_drawing(out, SMALL + "/Campaign", mapbuild.scaled(geo, w, h), small)
    return geo, bg


def _write_faction_drawing(out, folder, geo, bg):
    w, h = geo.size
    out.write_jpg(folder + "/background.jpg", bg, quality=88)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" '
             'xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (w, h, w, h),
             ' <g id="map">',
             '  <image id="background" x="0" y="0" width="%d" height="%d" '
             'xlink:href="background.jpg"/>' % (w, h),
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
        out.write_png(folder + "/" + name, layer)
        d = " ".join(["M %d,%d" % reg.outline[0]] + ["L %d,%d" % p for p in reg.outline[1:]] +
                     ["L %d,%d" % reg.anchor])
        lines += [' <g id="layer%d">' % k,
                  '  <image id="realm_%d" x="%d" y="%d" width="%d" height="%d" '
                  'xlink:href="%s"/>' % (k, x, y, layer.width, layer.height, name),
                  '  <path id="realm_outline_%d" fill="none" d="%s"/>' % (k, d),
                  ' </g>']
    lines.append('</svg>')
    out.write_bytes(folder + "/drawing.svg", ("\n".join(lines) + "\n").encode("utf-8"))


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


# The places of a campaign picture on each screen: the left column with the arms (at 1024 x 768
# with the realm in miniature under them, at 800 x 600 with the map list), the upper back
# button, the mini map's frame (the map drawn in its box 4 inside the dark ground), the list's
# and the briefing's panels.
CAMPAIGN_SCREEN = {
    (1024, 768): dict(column=(24, 60, 294, 740), shield=(74, 110, 244, 320),
                      name=((159, 372, 30), (159, 410, 34)), motto=(159, 460, 22),
                      realm=(44, 520, 274, 693), back=(31, 11), ground=(319, 26, 971, 518),
                      frame=(315, 22, 975, 522), maps=(308, 528, 522, 700),
                      brief=(536, 528, 1000, 700)),
    SMALL_SIZE: dict(column=(16, 54, 272, 584), shield=(86, 68, 202, 212),
                     name=((144, 236, 24), (144, 266, 28)), motto=(144, 300, 18), realm=None,
                     back=(20, 14), ground=(294, 18, 780, 386), frame=(290, 14, 784, 390),
                     maps=(26, 322, 262, 574), brief=(290, 396, 784, 544)),
}


def campaign_screen(k, seed, backdrop, size=(1024, 768)):
    p = CAMPAIGN_SCREEN[size]
    camp = CAMPAIGNS[k]
    img = _screen_base(seed, size=size)
    d = ImageDraw.Draw(img)
    col = _hex(camp["colour"])
    # left column: the faction's arms
    x0, y0, x1, y1 = p["column"]
    lea = leather(x1 - x0, y1 - y0, seed + 1).convert("RGBA")
    img.alpha_composite(lea, (x0, y0))
    frame_rect(d, p["column"], width=3)
    _shield(d, p["shield"], col)
    words = camp["name"].split(" ")
    lines = (" ".join(words[:2]), " ".join(words[2:]))
    for text, (x, y, pt) in zip(lines, p["name"]):
        d.text((x, y), text, font=font("title-bold", pt), fill=(240, 220, 160, 255), anchor="mm")
    x, y, pt = p["motto"]
    d.text((x, y), camp["motto"], font=font("title-italic", pt), fill=(230, 210, 170, 255),
           anchor="mm")
    if p["realm"]:
        x0, y0, x1, y1 = p["realm"]
        img.paste(backdrop.resize((x1 - x0, y1 - y0)), (x0, y0))
        frame_rect(d, p["realm"], width=2)
    # the back button, the mini map's frame, the list and the briefing panels
    img.alpha_composite(plaque(200, 32, seed + 2, "Back", size=20, radius=6), p["back"])
    d.rectangle(p["ground"], fill=(60, 40, 24, 255))
    frame_rect(d, p["frame"], width=3)
    _panel(img, p["maps"], seed + 3, base=(226, 204, 160))
    _panel(img, p["brief"], seed + 4)
    return img.convert("RGB")


def write(out):
    geo, bg = write_faction_map(out)
    out.write_png("Campaign/select_your_faction.png", banner(31))
    out.write_png("Campaign/campaign_screen_text.png", headings())
    for k in range(len(CAMPAIGNS)):
        out.write_bytes("Campaign/campaign%d.png" % k,
                        png_bytes(campaign_screen(k, 800 + k, bg), colours=256))
        out.write_bytes(SMALL + "/Campaign/campaign%d.png" % k,
                        png_bytes(campaign_screen(k, 800 + k, bg, SMALL_SIZE), colours=256))
    return geo, bg
