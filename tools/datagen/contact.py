"""Contact sheets: every screen picture and map drawing, composed roughly as the game draws
them, written outside the data folder for a person to look at."""

import os
import re
import shutil
import subprocess

from PIL import Image, ImageChops, ImageDraw

from common import font
from font import render_sample

OWNER_COLOURS = {}


def _open(data, rel):
    return Image.open(os.path.join(data, *rel.split("/"))).convert("RGBA")


def _tinted(img, colour, alpha):
    tint = Image.new("RGBA", img.size, colour + (255,))
    out = ImageChops.multiply(img, tint)
    a = out.getchannel("A").point(lambda v: int(v * alpha))
    out.putalpha(a)
    return out


def _label(img, text):
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, img.width, 22), fill=(20, 20, 20, 255))
    d.text((6, 11), text, font=font("serif-bold", 15), fill=(255, 255, 255, 255), anchor="lm")
    return img


def _grid(tiles, cols, tile_w, tile_h):
    rows = (len(tiles) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * tile_w, rows * tile_h), (60, 60, 60, 255))
    for k, (name, img) in enumerate(tiles):
        im = img.copy()
        im.thumbnail((tile_w - 8, tile_h - 30))
        cell = Image.new("RGBA", (tile_w, tile_h), (60, 60, 60, 255))
        cell.alpha_composite(im, ((tile_w - im.width) // 2, 26))
        sheet.alpha_composite(_label(cell, name), ((k % cols) * tile_w, (k // cols) * tile_h))
    return sheet


def _read_lines(path):
    with open(path, "rb") as fh:
        return fh.read().decode("cp1252").replace("\n", "\r").split("\r")


def _svg(path):
    text = open(path, encoding="utf-8").read()
    groups = re.findall(r'<g id="([^"]+)">(.*?)</g>', text, re.S)
    out = []
    for gid, body in groups:
        images = re.findall(r'<image id="([^"]+)" x="(\d+)" y="(\d+)"[^>]*xlink:href="([^"]+)"',
                            body)
        paths = re.findall(r'<path id="([^"]+)"[^>]* d="([^"]+)"', body)
        out.append((gid, images, paths))
    return out


def map_sheet(data, folder, colours):
    """The map as the game shows it at the start: region washes in the owners' colours,
    outlines, and, on top, the polygons, anchors and connections for checking."""
    owners = {}
    region = None
    for line in _read_lines(os.path.join(data, folder, "regions.txt")):
        if line.startswith("Region:"):
            region = int(line[7:])
        elif line.startswith("Player:") and region is not None:
            owners[region] = int(line[7:])
    links = {}
    for line in _read_lines(os.path.join(data, folder, "connections.txt")):
        if ":" in line:
            k, rest = line.split(":", 1)
            links[int(k)] = [int(v) for v in rest.split(",") if v.strip()]
    shots = []
    for res in ("1024x768", "800x600"):
        base = os.path.join(folder, res)
        groups = _svg(os.path.join(data, base, "drawing.svg"))
        bg = None
        img = None
        anchors = []
        polys = []
        for gid, images, paths in groups:
            if gid == "map":
                bg = _open(data, base + "/" + images[0][3])
                img = bg.copy()
                continue
            k = len(anchors)
            for iid, x, y, href in images:
                pic = _open(data, base + "/" + href)
                if iid.startswith("outline"):
                    img.alpha_composite(_tinted(pic, (255, 255, 255), 0.3), (int(x), int(y)))
                else:
                    o = owners.get(k, -1)
                    if o >= 0:
                        img.alpha_composite(_tinted(pic, colours[o], 0.6), (int(x), int(y)))
                    else:
                        img.alpha_composite(_tinted(pic, (255, 255, 255), 0.3), (int(x), int(y)))
            nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", paths[-1][1])]
            anchors.append((nums[-2], nums[-1]))
            for pid, dtext in paths:
                v = [float(t) for t in re.findall(r"-?\d+(?:\.\d+)?", dtext)]
                pts = list(zip(v[0:-2:2], v[1:-2:2]))
                polys.append((pid.startswith("exclude"), pts))
        over = Image.new("RGBA", img.size, (0, 0, 0, 0))
        d = ImageDraw.Draw(over)
        for excl, pts in polys:
            d.line(pts + [pts[0]], fill=(0, 160, 255, 200) if excl else (255, 0, 0, 110), width=1)
        for a, nbs in links.items():
            for b in nbs:
                if a < len(anchors) and b < len(anchors):
                    d.line((anchors[a], anchors[b]), fill=(20, 20, 20, 120), width=1)
        shield = _open(data, "shield.png")
        flag = _open(data, "flag.png")
        fw = flag.width // 2
        for k, (ax, ay) in enumerate(anchors):
            img.alpha_composite(shield, (int(ax - shield.width // 2),
                                         int(ay - shield.height // 2 + 10)))
            img.alpha_composite(flag.crop((0, 0, fw, flag.height)),
                                (int(ax - fw // 2), int(ay - flag.height // 2 + 45)))
            d.ellipse((ax - 3, ay - 3, ax + 3, ay + 3), fill=(255, 0, 255, 255))
        img.alpha_composite(over)
        shots.append(img)
    big, small = shots
    sheet = Image.new("RGBA", (big.width + small.width + 10, big.height + 24), (60, 60, 60, 255))
    sheet.alpha_composite(big, (0, 24))
    sheet.alpha_composite(small, (big.width + 10, 24))
    return _label(sheet, folder + "  (1024x768 and 800x600, owners tinted, polygons red, "
                  "anchors magenta, connections grey)")


def _playerinfo_colours(data, folder):
    for line in _read_lines(os.path.join(data, folder, "playerinfo.txt")):
        if line.upper().startswith("PLAYERSCOLORS:"):
            items = [c for c in line[14:].split(",")[:-1]]
            return [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in items]
    return []


def screens_sheet(data):
    tiles = []
    for name in ("splash1.jpg", "splash2.jpg"):
        tiles.append((name, _open(data, name)))
    mm = _open(data, "splash_screen.png")
    mm.alpha_composite(_open(data, "name.png"), ((1024 - _open(data, "name.png").width) // 2, 50))
    mm.alpha_composite(_open(data, "mainmenu.png"), (694, 208))
    box = _open(data, "msgbox.png")
    bx, by = (1024 - box.width) // 2, (768 - 2 * box.height) // 2 + 75
    mm.alpha_composite(box, (bx, by))
    mm.alpha_composite(_open(data, "buttonOK.png"), (bx + 30, by + 200))
    lines = dict(l.split(":", 1) for l in _read_lines(os.path.join(data, "msgbox.txt")) if ":" in l)
    fnt_img = _open(data, "font.png")
    for k, key in enumerate(["THERE_IS_A_GAME_STARTED", "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_0",
                             "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_1",
                             "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2"]):
        sample = render_sample(fnt_img, lines[key], (214, 163, 38), None)
        y = 768 // 4 + 75 + [0, 30, 50, 70][k]
        mm.alpha_composite(sample, ((1024 - sample.width) // 2, y - 3))
    tiles.append(("main menu with a box", mm))
    opt = _open(data, "options.png")
    rows = _open(data, "options_menu.png")
    rh = rows.height // 8
    opt.alpha_composite(rows.crop((0, 0, rows.width, rh)), (120, 450))
    opt.alpha_composite(rows.crop((0, 6 * rh, rows.width, 7 * rh)), (120, 500))
    tiles.append(("options", opt))
    qb = Image.new("RGBA", (1024, 768), (209, 209, 209, 255))
    qb.alpha_composite(_open(data, "quickbattleMenu1.png"))
    qb.alpha_composite(_open(data, "quickbattleMenu2.png"))
    lab, cells = _open(data, "mapmenu_types.png"), _open(data, "mapmenu_vars.png")
    lh, ch = lab.height // 5, cells.height // 13
    qb.alpha_composite(_tinted(lab, (0, 0, 0), 1.0), (530, 590))
    first = [0, 2, 4, 7, 10]
    for r in range(5):
        for c in range(2 if r < 2 else 3):
            cell = cells.crop((0, ch * (first[r] + c), cells.width, ch * (first[r] + c + 1)))
            tint = (255, 255, 255) if c == (1 if r < 2 else 1) else (0, 0, 0)
            qb.alpha_composite(_tinted(cell, tint, 1.0),
                               (530 + lab.width + cells.width * c, 590 + (lh + 3) * r))
    qb.alpha_composite(_open(data, "slider.png"), (956, 66))
    tiles.append(("quick battle", qb))
    tiles.append(("load screen", _open(data, "loadscreen.png")))
    for k in range(3):
        c = _open(data, "Campaign/campaign%d.png" % k)
        txt = _open(data, "Campaign/campaign_screen_text.png")
        h2 = txt.height // 2
        c.alpha_composite(_tinted(txt.crop((0, 0, txt.width, h2)), (0, 0, 0), 1), (325, 533))
        c.alpha_composite(_tinted(txt.crop((0, h2, txt.width, 2 * h2)), (0, 0, 0), 1), (675, 533))
        ov = _open(data, "quickbattleMenu2.png")
        c.alpha_composite(ov.crop((555, 705, 755, 737)), (555, 705))
        c.alpha_composite(ov.crop((786, 705, 986, 737)), (786, 705))
        tiles.append(("campaign %d" % k, c))
    fac = _open(data, "Campaign/background.jpg")
    for gid, images, paths in _svg(os.path.join(data, "Campaign", "drawing.svg")):
        if gid.startswith("layer"):
            pic = _open(data, "Campaign/" + images[0][3])
            alpha = 0.6 if gid == "layer0" else 0.3
            fac.alpha_composite(_tinted(pic, (255, 255, 255), alpha),
                                (int(images[0][1]), int(images[0][2])))
    ban = _open(data, "Campaign/select_your_faction.png")
    fac.alpha_composite(ban, ((1024 - ban.width) // 2, 27))
    tiles.append(("faction map (first hovered)", fac))
    ig = Image.new("RGBA", (1024, 768), (120, 140, 140, 255))
    bg = _open(data, "QuickBattle/map1/1024x768/background.jpg")
    ig.alpha_composite(bg)
    iface = _open(data, "interface1024x768.png")
    for mode, x in ((1, 822 - 52),):
        ig.alpha_composite(iface.crop((10 + mode * 380, 0, 10 + mode * 380 + 306, 768)), (x, 0))
    status = _open(data, "status.png")
    ig.alpha_composite(status.crop((0, 0, 1024, 37)), (0, 0))
    for y in (768 - 37, 768 - 74, 768 - 111):
        ig.alpha_composite(status.crop((0, 0, 1024, 37)), (0, y))
    tabs = _open(data, "tab_text.png")
    th = tabs.height // 2
    ig.alpha_composite(_tinted(tabs.crop((0, 0, tabs.width, th)), (0, 0, 0), 1), (822 + 37, 695))
    ig.alpha_composite(tabs.crop((0, th, tabs.width, 2 * th)), (822 + 37, 735))
    bt = _open(data, "buy_tab.png")
    ig.alpha_composite(bt.crop((0, 0, bt.width, bt.height // 2)), (1024 - 194, 297))
    wt = _open(data, "warehouse_title.png")
    ig.alpha_composite(wt.crop((0, 0, wt.width, wt.height // 2)), (1024 - 180, 10))
    army = _open(data, "QuickBattle/map1/army.png")
    for i in range(5):
        ig.alpha_composite(_tinted(army.crop((0, 55 * i, 55, 55 * i + 55)), (47, 93, 168), 1),
                           (833 + 45 * (i % 4) - 10, 326 + 60 * (i // 4) + 20))
    tiles.append(("in game, warehouse page", ig))
    menu = Image.new("RGBA", (1024, 768), (90, 90, 90, 255))
    mb = _open(data, "maxi_msg_box.png")
    mx, my = (1024 - mb.width) // 2, (768 - mb.height) // 2
    menu.alpha_composite(mb, (mx, my))
    labels = _open(data, "messbox_text.png")
    menu.alpha_composite(_tinted(labels, (128, 128, 128), 1), (mx + 45, my + 130))
    tiles.append(("in-game menu", menu))
    return _grid(tiles, 3, 520, 420)


def sprites_sheet(data):
    names = ["font.png", "mainmenu.png", "name.png", "msgbox.png", "buttonOK.png", "slot.png",
             "options_menu.png", "mapmenu_types.png", "mapmenu_vars.png", "slider.png",
             "Cursor.png", "CursorBusy.png", "tab_text.png", "buy_tab.png",
             "warehouse_title.png", "messbox_text.png", "dirs.png", "up-down.png", "ENM.png",
             "flag.png", "shield.png", "arrow.png", "disk.png", "explosion.png", "bomb.png",
             "QuickBattle/map0/army.png", "QuickBattle/map0/cards.png",
             "QuickBattle/map0/minicards.png", "QuickBattle/map0/resources.png",
             "Campaign/select_your_faction.png", "Campaign/campaign_screen_text.png"]
    tiles = []
    for n in names:
        img = _open(data, n)
        back = Image.new("RGBA", img.size, (150, 130, 100, 255))
        back.alpha_composite(img)
        if back.width < 200 and back.height < 200:
            back = back.resize((back.width * 2, back.height * 2), Image.Resampling.NEAREST)
        tiles.append((n, back))
    fnt = _open(data, "font.png")
    for colour, bg in (((0, 0, 0), (233, 215, 172)), ((255, 0, 0), (246, 236, 208)),
                       ((255, 255, 255), (120, 90, 60))):
        s = render_sample(fnt, "Kingdom of Vael: 20 regions! 100% (yes/no)", colour, bg, 2)
        tiles.append(("font sample", s))
    return _grid(tiles, 5, 420, 260)


def svg_renders(data, folders, dest):
    """Renders each drawing.svg with rsvg-convert, when it is installed, to show that the
    drawings are well-formed and reference pictures that exist."""
    tool = shutil.which("rsvg-convert")
    if not tool:
        return []
    shots = []
    for folder in folders:
        src = os.path.join(data, folder, "drawing.svg")
        png = os.path.join(dest, "svg_" + folder.replace("/", "_") + ".png")
        subprocess.run([tool, "-w", "512", "-o", png, src], check=True)
        shots.append((folder, Image.open(png).convert("RGBA")))
    return shots


def write(data, dest, map_folders):
    os.makedirs(dest, exist_ok=True)
    written = []

    def save(img, name):
        path = os.path.join(dest, name)
        img.convert("RGB").save(path)
        written.append(path)
    save(screens_sheet(data), "screens.png")
    save(sprites_sheet(data), "sprites.png")
    for folder in map_folders:
        colours = _playerinfo_colours(data, folder)
        save(map_sheet(data, folder, colours), "map_" + folder.replace("/", "_") + ".png")
    drawings = [f + "/1024x768" for f in map_folders] + ["Campaign"]
    shots = svg_renders(data, drawings, dest)
    if shots:
        save(_grid(shots, 4, 520, 420), "svg_drawings.png")
    return written
