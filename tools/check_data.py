#!/usr/bin/python3
"""Checks a Kelvarn data folder against what the game reads from it.

    /usr/bin/python3 tools/check_data.py [DATA_DIR]

Prints one line per fault and ends with "data check: N passed, M failed"; the exit status
is 0 when nothing failed. Only the standard library is used."""

import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "datagen"))
from glyphs import FONT_SIZE, missing_glyphs, text_width  # noqa: E402

# Whole-file buffers of the readers. The map reader's buffer has to hold the 42-region
# map's regions.txt, so the game gives it 4096 bytes; the other map files fit 2048.
BUFFERS = {"options.txt": 2048, "msgbox.txt": 4096, "regions.txt": 4096,
           "connections.txt": 2048, "playerinfo.txt": 2048, "preview.txt": 2048,
           "units_info.txt": 4096, "cards_info.txt": 4096, "event_info.txt": 8192}
LINE_MAX = 255

OPTION_KEYS = ["fullscreen", "power0", "power1", "width", "height", "splash_delay",
               "renderer", "msgbox", "multistatusbar", "timeover", "teams",
               "msgbox_enough_unit", "sound_on"]
MSGBOX_KEYS = (
    "THERE_IS_A_GAME_STARTED FULLSCREEN WINDOWED EFFECTIVE CONNEXION_0 CONNEXION_1 CONNEXION_2 "
    "LOSER TOTAL_AHN_0 TOTAL_AHN_1 OPP_GLOBAL_0 OPP_GLOBAL_1 OPP_TURN_ECLAPSED_0 "
    "OPP_TURN_ECLAPSED_1 TEAM_LOSE_0 TEAM_LOSE_1 WINNER GLOBAL_VICTORY CONQUEST_VICTORY "
    "TURN_ECLAPSED_VICTORY TEAM_WIN_0 TEAM_WIN_1 DO_YOU_REALLY_WANT_TO_QUIT_0 "
    "DO_YOU_REALLY_WANT_TO_QUIT_1 DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_0 "
    "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_1 DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2 "
    "DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_0 DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_1 "
    "DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_2 DO_YOU_REALLY_WANT_TO_LOAD_GAME_0 "
    "DO_YOU_REALLY_WANT_TO_LOAD_GAME_1 DO_YOU_REALLY_WANT_TO_LOAD_GAME_2 CAN_ATTACK_MINUS_0 "
    "CAN_ATTACK_MINUS_1 CAN_ATTACK_MINUS_2 CAN_REINFORCE_MINUS_0 CAN_REINFORCE_MINUS_1 "
    "CAN_REINFORCE_MINUS_2 ALREADY_USE_ATTACK_0 ALREADY_USE_ATTACK_1 ALREADY_USE_ATTACK_2 "
    "LAUNCH_ATOMIC_BOMB_0 LAUNCH_ATOMIC_BOMB_1 LAUNCH_ATOMIC_BOMB_2 NEVER_SHOW_AGAIN_0 "
    "NEVER_SHOW_AGAIN_1 SELECT_THE_REGION_0 SELECT_THE_REGION_1 SELECT_THE_REGION_2 "
    "BUY_CARDS_OR_UNITS_0 BUY_CARDS_OR_UNITS_1 BUY_CARDS_OR_UNITS_2 ONLY_AVAILABLE_0 "
    "ONLY_AVAILABLE_1 ONLY_AVAILABLE_2 NOT_ENOUGH_UNITS_0 NOT_ENOUGH_UNITS_1 "
    "NOT_ENOUGH_UNITS_2 DONT_BELONG_0 DONT_BELONG_1 DONT_BELONG_2").split()
END_OF_GAME_KEYS = ["LOSER", "TOTAL_AHN_0", "TOTAL_AHN_1", "OPP_GLOBAL_0", "OPP_GLOBAL_1",
                    "OPP_TURN_ECLAPSED_0", "OPP_TURN_ECLAPSED_1", "TEAM_LOSE_0", "TEAM_LOSE_1",
                    "WINNER", "GLOBAL_VICTORY", "CONQUEST_VICTORY", "TURN_ECLAPSED_VICTORY",
                    "TEAM_WIN_0", "TEAM_WIN_1"]
BOX_TEXT_WIDTH = 250

# Program-wide pictures: (file, exact size or None, minimum size or None)
PICTURES = [
    ("font.png", FONT_SIZE, None), ("splash1.jpg", None, (1024, 768)),
    ("splash2.jpg", (1024, 768), None), ("splash_screen.png", None, (1024, 768)),
    ("name.png", None, None), ("mainmenu.png", None, None), ("msgbox.png", None, (253, 232)),
    ("buttonOK.png", None, None), ("slot.png", (19, 19), None),
    ("options.png", (1024, 768), None), ("options_menu.png", None, None),
    ("quickbattleMenu1.png", (1024, 768), None), ("quickbattleMenu2.png", (1024, 768), None),
    ("mapmenu_types.png", None, None), ("mapmenu_vars.png", None, None),
    ("slider.png", (26, 26), None), ("loadscreen.png", (1024, 768), None),
    ("Cursor.png", None, (32, 64)), ("CursorBusy.png", None, (48, 64)),
    ("interface1024x768.png", None, (1076, 768)), ("interface800x600.png", None, (839, 600)),
    ("tab_text.png", None, None), ("buy_tab.png", None, None),
    ("warehouse_title.png", None, None), ("maxi_msg_box.png", None, None),
    ("messbox_text.png", None, None), ("dirs.png", (64, 64), None),
    ("status.png", None, (1024, 222)), ("up-down.png", (24, 33), None),
    ("ENM.png", None, None), ("flag.png", None, None), ("shield.png", None, None),
    ("arrow.png", None, None), ("disk.png", None, None), ("explosion.png", (640, 480), None),
    ("bomb.png", (160, 160), None),
    ("Campaign/campaign0.png", (1024, 768), None), ("Campaign/campaign1.png", (1024, 768), None),
    ("Campaign/campaign2.png", (1024, 768), None),
    ("Campaign/campaign_screen_text.png", None, None),
    ("Campaign/select_your_faction.png", None, None),
    # The 800 x 600 screen's own copies.
    ("800x600/splash1.jpg", (800, 600), None), ("800x600/splash2.jpg", (800, 600), None),
    ("800x600/splash_screen.png", (800, 600), None), ("800x600/mainmenu.png", None, None),
    ("800x600/maxi_msg_box.png", None, None), ("800x600/ENM.png", None, None),
    ("800x600/options.png", (800, 600), None), ("800x600/loadscreen.png", (800, 600), None),
    ("800x600/quickbattleMenu1.png", (800, 600), None),
    ("800x600/quickbattleMenu2.png", (800, 600), None),
    ("800x600/mapmenu_types.png", None, None), ("800x600/mapmenu_vars.png", None, None),
    ("800x600/Campaign/campaign0.png", (800, 600), None),
    ("800x600/Campaign/campaign1.png", (800, 600), None),
    ("800x600/Campaign/campaign2.png", (800, 600), None),
]
SOUNDS = [("success.ogg", b"OggS"), ("failure.wav", b"RIFF"), ("mainmenu.ogg", b"OggS"),
          ("campaign.ogg", b"OggS")]
MAP_FILES = ["regions.txt", "connections.txt", "units_info.txt", "cards_info.txt",
             "event_info.txt", "playerinfo.txt", "preview.txt", "army.png", "cards.png",
             "minicards.png", "resources.png"]
CARD_EFFECTS = ["ATOMIC", "ATTACK_INCREASE", "ARMOR_INCREASE", "SAWMILL", "IRON_MINE",
                "GOLD_MINE", "CONSCRIPTION"]
CONDITIONS = {"GLOBAL_VICTORY", "REGION_VICTORY", "PERCENT_AREA_VICTORY", "RESOURCES_VICTORY",
              "RECRUITS_VICTORY", "TIME_WIN", "TURN_WIN", "CONQUIERT_REGION_REINFORCEMENT",
              "TURN_REINFORCEMENT", "CONQUIERT_REGION_VICTORY", "TURN_VICTORY"}


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, subject, faults):
        """One check of one subject: a list of fault texts, empty when it passed."""
        if faults:
            self.failed += 1
            for f in faults:
                print("FAIL %s: %s" % (subject, f))
        else:
            self.passed += 1


# ---------------------------------------------------------------- readers
def picture_size(path):
    """(width, height) of a PNG or JPEG file, or None when it is neither."""
    with open(path, "rb") as fh:
        head = fh.read(32)
        if head.startswith(b"\x89PNG\r\n\x1a\n") and head[12:16] == b"IHDR":
            return struct.unpack(">II", head[16:24])
        if head.startswith(b"\xff\xd8"):
            fh.seek(2)
            while True:
                marker = fh.read(2)
                if len(marker) < 2 or marker[0] != 0xFF:
                    return None
                if marker[1] in (0xD8, 0x01) or 0xD0 <= marker[1] <= 0xD7:
                    continue
                seg = fh.read(2)
                if len(seg) < 2:
                    return None
                length = struct.unpack(">H", seg)[0]
                if 0xC0 <= marker[1] <= 0xCF and marker[1] not in (0xC4, 0xC8, 0xCC):
                    data = fh.read(5)
                    h, w = struct.unpack(">HH", data[1:5])
                    return w, h
                fh.seek(length - 2, 1)
    return None


def read_lines(path):
    with open(path, "rb") as fh:
        data = fh.read()
    return data, [l.decode("cp1252", "replace") for l in re.split(rb"\r\n|\r|\n", data)]


def text_faults(path, data, lines, buffer):
    faults = []
    if len(data) >= buffer:
        faults.append("%d bytes, over its reader's %d-byte buffer" % (len(data), buffer))
    if b"\n" in data:
        faults.append("line feeds found: lines must end with a carriage return alone")
    for n, line in enumerate(lines, 1):
        if len(line.encode("cp1252", "replace")) > LINE_MAX:
            faults.append("line %d longer than %d bytes" % (n, LINE_MAX))
    return faults


def glyph_faults(label, values):
    faults = []
    for where, text in values:
        bad = missing_glyphs(text)
        if bad:
            faults.append("%s: %r has characters the font lacks: %s"
                          % (where, text, " ".join(repr(c) for c in bad)))
    return faults


def list_fault(where, value, sep=","):
    """A list value: every item ends with its separator (nothing may follow the last)."""
    if value and not value.endswith(sep):
        return ["%s: the last item %r has no %r after it" % (where, value.split(sep)[-1], sep)]
    return []


def key_values(lines, key):
    return [l[len(key):] for l in lines if l.startswith(key)]


def exists_exactly(folder, relative):
    """The file exists with every part of its name in exactly this case. Windows finds a
    name in any case; the native build on a file system that tells case apart does not."""
    here = folder
    for part in relative.replace("\\", "/").split("/"):
        try:
            if part not in os.listdir(here):
                return False
        except OSError:
            return False
        here = os.path.join(here, part)
    return os.path.isfile(here)


# The program's sources name data files as "data\\name" literals (the map folders' files are
# named by the map texts and MAP_FILES, checked with them).
CODE_FOLDERS = ("game", "frontend")
CODE_NAME = re.compile(r'"data\\\\((?:[A-Za-z0-9_.-]+\\\\)*[A-Za-z0-9_-]+\.[A-Za-z0-9]+)"')


def code_named_files(root):
    names = set()
    for sub in CODE_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, sub)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as fh:
                        names.update(m.replace("\\\\", "/") for m in CODE_NAME.findall(fh.read()))
    return sorted(names)


def check_code_names(data, root, rep):
    names = code_named_files(root)
    faults = ["%s is named by the code but not there in that case" % n for n in names
              if not exists_exactly(data, n)]
    rep.check("files the code names (%d)" % len(names), faults)


# ---------------------------------------------------------------- program-wide files
def check_program_files(data, rep):
    for rel, exact, minimum in PICTURES:
        path = os.path.join(data, *rel.split("/"))
        if not os.path.isfile(path):
            rep.check(rel, ["missing"])
            continue
        size = picture_size(path)
        faults = []
        if size is None:
            faults.append("not a PNG or JPEG picture")
        elif exact and tuple(size) != tuple(exact):
            faults.append("is %dx%d, must be %dx%d" % (size + tuple(exact)))
        elif minimum and (size[0] < minimum[0] or size[1] < minimum[1]):
            faults.append("is %dx%d, must be at least %dx%d" % (size + tuple(minimum)))
        rep.check(rel, faults)
    for rel, magic in SOUNDS:
        path = os.path.join(data, rel)
        if not os.path.isfile(path):
            rep.check(rel, ["missing"])
            continue
        with open(path, "rb") as fh:
            ok = fh.read(4) == magic
        rep.check(rel, [] if ok else ["not a %s file" % ("Ogg" if magic == b"OggS" else "WAV")])
    check_options(data, rep)
    check_msgbox(data, rep)


def check_options(data, rep):
    path = os.path.join(data, "options.txt")
    if not os.path.isfile(path):
        rep.check("options.txt", ["missing"])
        return
    raw, lines = read_lines(path)
    faults = text_faults(path, raw, lines, BUFFERS["options.txt"])
    keys = [l.split(":", 1)[0] for l in lines if ":" in l]
    if keys != OPTION_KEYS:
        faults.append("keys %s, expected %s in this order" % (keys, OPTION_KEYS))
    rep.check("options.txt", faults)


def check_msgbox(data, rep):
    path = os.path.join(data, "msgbox.txt")
    if not os.path.isfile(path):
        rep.check("msgbox.txt", ["missing"])
        return
    raw, lines = read_lines(path)
    faults = text_faults(path, raw, lines, BUFFERS["msgbox.txt"])
    values = {}
    for l in lines:
        for k in MSGBOX_KEYS:
            if l.startswith(k + ":"):
                values[k] = l[len(k) + 1:]
    for k in MSGBOX_KEYS:
        if k not in values:
            faults.append("key %s missing" % k)
    faults += glyph_faults("msgbox.txt", [(k, v) for k, v in values.items()])
    for k, v in values.items():
        if text_width(v) > BOX_TEXT_WIDTH:
            faults.append("%s: %d pixels wide, the box holds %d" % (k, text_width(v),
                                                                      BOX_TEXT_WIDTH))
        if k in END_OF_GAME_KEYS and len(v.encode("cp1252", "replace")) > 127:
            faults.append("%s: longer than the end-of-game window's 127 bytes" % k)
    if values.get("LOSER") in (values.get("WINNER"), values.get("TEAM_LOSE_0")):
        faults.append("LOSER must differ from WINNER and TEAM_LOSE_0")
    first = [v for k, v in values.items() if k.endswith("_0") and k != "BUY_CARDS_OR_UNITS_0"]
    if values.get("BUY_CARDS_OR_UNITS_0") in first:
        faults.append("BUY_CARDS_OR_UNITS_0 is also another box's first line")
    rep.check("msgbox.txt", faults)


# ---------------------------------------------------------------- maps
def parse_regions(lines):
    """(resource names, {region: {key: value}}, map fields)"""
    res = ["res0", "res1", "res2"]
    regions = {}
    current = 0
    info = {}
    for l in lines:
        keys = [r + ":" for r in res]
        if l.startswith("MapName:"):
            info["MapName"] = l[8:]
        elif l.startswith("MapBrief:"):
            info.setdefault("MapBrief", []).append(l[9:])
        elif l[:10] in ("resource0:", "resource1:", "resource2:"):
            res[int(l[8])] = l[10:]
        elif l.startswith("Region:"):
            current = int(l[7:]) if l[7:].strip().lstrip("-").isdigit() else current
            if current in regions:
                regions[current]["__dup"] = True
            regions.setdefault(current, {})
        else:
            for i, k in enumerate(keys):
                if l.startswith(k):
                    regions.setdefault(current, {})["res%d" % i] = l[len(k):]
                    break
            else:
                for k in ("RegionName:", "Player:", "recruits:", "defense:", "text:", "units:"):
                    if l.startswith(k):
                        regions.setdefault(current, {})[k[:-1]] = l[len(k):]
    return res, regions, info


def parse_records(lines):
    recs, cur = [], {}
    for l in lines:
        if l.startswith("---"):
            recs.append(cur)
            cur = {}
        elif ":" in l:
            k, v = l.split(":", 1)
            cur.setdefault(k, v)
    if cur:
        recs.append(cur)
    return recs


def parse_svg(path):
    """(map images, [region groups: (id, images, paths)]) or raises ValueError."""
    tree = ET.parse(path)
    root = tree.getroot()
    ns = {"svg": "http://www.w3.org/2000/svg"}
    xlink = "{http://www.w3.org/1999/xlink}href"
    if root.tag.split("}")[-1] != "svg":
        raise ValueError("the document is not an svg element")
    map_images, groups = [], []
    for g in root:
        if g.tag.split("}")[-1] != "g":
            continue
        gid = g.get("id", "")
        images = [(im.get("id", ""), im.get(xlink), im.get("x"), im.get("y"))
                  for im in g if im.tag.split("}")[-1] == "image"]
        paths = [(p.get("id", ""), p.get("d", "")) for p in g if p.tag.split("}")[-1] == "path"]
        if gid == "map":
            map_images = images
        elif gid.startswith("layer") and re.match(r"\s*\+?\d", gid[5:]):
            groups.append((gid, images, paths))
    return map_images, groups


def path_numbers(d):
    """The numbers of a path as the game's tokenizer sees them: (ended, trailing)."""
    ended, cur = [], ""
    for ch in d:
        if ch in "MLz":
            continue
        if ch in " ,":
            if cur:
                ended.append(cur)
                cur = ""
        elif ch.isdigit() or ch in "-.":
            cur += ch
    return ended, cur


def check_drawing(data, folder, res, n_regions, rep):
    subject = "%s/%s/drawing.svg" % (folder, res)
    base = os.path.join(data, *folder.split("/"), res)
    path = os.path.join(base, "drawing.svg")
    if not os.path.isfile(path):
        rep.check(subject, ["missing"])
        return
    faults = []
    try:
        map_images, groups = parse_svg(path)
    except (ET.ParseError, ValueError) as exc:
        rep.check(subject, ["cannot be read: %s" % exc])
        return
    w, h = (int(v) for v in res.split("x"))
    if not map_images:
        faults.append("no background picture in the map group")
    for iid, href, _, _ in map_images:
        p = os.path.join(base, href or "")
        if not href or not os.path.isfile(p):
            faults.append("picture %r of the map group missing" % href)
        elif not iid.startswith("foreground") and picture_size(p) != (w, h):
            faults.append("background %s is not %dx%d" % (href, w, h))
    if len(groups) != n_regions:
        faults.append("%d region groups, regions.txt describes %d regions"
                      % (len(groups), n_regions))
    for k, (gid, images, paths) in enumerate(groups):
        greys = [im for im in images if not im[0].startswith("outline")]
        if not greys:
            faults.append("%s has no grey picture" % gid)
        for iid, href, x, y in images:
            if not href or not os.path.isfile(os.path.join(base, href)):
                faults.append("%s: picture %r missing" % (gid, href))
        if not paths:
            faults.append("%s has no path" % gid)
        for pid, d in paths:
            ended, trailing = path_numbers(d)
            if not trailing or len(ended) < 7 or len(ended) % 2 == 0:
                faults.append("%s: path %s does not list points and end in the anchor pair"
                              % (gid, pid))
    rep.check(subject, faults)


def check_map(data, folder, quick, rep):
    base = os.path.join(data, *folder.split("/"))
    missing = [f for f in MAP_FILES if not os.path.isfile(os.path.join(base, f))]
    rep.check(folder + " files", ["%s missing" % f for f in missing])
    texts = {}
    for name in MAP_FILES:
        if name.endswith(".txt") and name not in missing:
            raw, lines = read_lines(os.path.join(base, name))
            texts[name] = lines
            rep.check(folder + "/" + name, text_faults(name, raw, lines, BUFFERS[name]))
    if "regions.txt" not in texts:
        return
    res, regions, info = parse_regions(texts["regions.txt"])
    n = len(regions)
    faults = []
    if sorted(regions) != list(range(n)):
        faults.append("regions %s are not numbered 0 to %d" % (sorted(regions), n - 1))
    if not 1 <= n <= 42:
        faults.append("%d regions (1 to 42)" % n)
    for r, fields in sorted(regions.items()):
        if fields.get("__dup"):
            faults.append("region %d described twice" % r)
        for need in ("RegionName", "res0", "res1", "res2", "recruits", "defense"):
            if need not in fields:
                faults.append("region %d lacks %s" % (r, need if not need.startswith("res")
                                                      else res[int(need[3])]))
        if "units" in fields:
            faults += list_fault("region %d units" % r, fields["units"])
    drawn = [("MapName", info.get("MapName", ""))] + [("MapBrief", b) for b in
                                                       info.get("MapBrief", [])]
    drawn += [("resource", x) for x in res] + [("region %d name" % r, f.get("RegionName", ""))
                                               for r, f in regions.items()]
    faults += glyph_faults("regions.txt", drawn)
    rep.check(folder + "/regions.txt content", faults)
    owners = {r: int(f["Player"]) for r, f in regions.items() if "Player" in f and
              f["Player"].strip().lstrip("-").isdigit()}
    # connections
    if "connections.txt" in texts:
        faults = []
        for l in texts["connections.txt"]:
            if ":" not in l:
                continue
            head, rest = l.split(":", 1)
            src = int(head) if head.strip().lstrip("-").isdigit() else None
            if src is None or not 0 <= src < n:
                faults.append("line %r: region %s does not exist" % (l, head))
            faults += list_fault("line %r" % l, rest.replace(" ", ""))
            for item in rest.split(",")[:-1]:
                if not item.strip().isdigit() or not 0 <= int(item) < n:
                    faults.append("line %r: connection to region %r, which does not exist"
                                  % (l, item.strip()))
        linked = set()
        for l in texts["connections.txt"]:
            if ":" in l:
                head, rest = l.split(":", 1)
                if rest.strip(", "):
                    linked.add(head.strip())
        for r in range(n):
            if str(r) not in linked:
                faults.append("region %d has no connection" % r)
        rep.check(folder + "/connections.txt content", faults)
    # units
    army = os.path.join(base, "army.png")
    icons = None
    if os.path.isfile(army):
        size = picture_size(army)
        if size and size[0] == 55 and size[1] % 55 == 0:
            icons = size[1] // 55
        else:
            rep.check(folder + "/army.png", ["is %s, must be 55 wide, 55 a unit icon high"
                                            % (size,)])
    if "units_info.txt" in texts:
        faults = []
        types = [r for r in parse_records(texts["units_info.txt"]) if r]
        if not 1 <= len(types) <= 36:
            faults.append("%d unit types (1 to 36)" % len(types))
        for k, t in enumerate(types):
            for need in ["name", "icon", "saleable", "attack", "defense", "hp", "speed"] + \
                    res + ["recruits"]:
                if need not in t:
                    faults.append("type %d lacks %s:" % (k, need))
            costs = [t.get(x, "0") for x in res + ["recruits"]]
            if all(not c.strip().isdigit() or int(c) <= 0 for c in costs):
                faults.append("type %d has no positive price" % k)
            if "saleable" in t:
                faults += list_fault("type %d saleable" % k, t["saleable"])
            icon = t.get("icon", "")
            if icon.strip().isdigit() and icons is not None and not 0 <= int(icon) < icons:
                faults.append("type %d: icon %s out of range 0 to %d" % (k, icon, icons - 1))
            extra = [key for key in t if key not in ("id", "name", "icon", "saleable", "attack",
                                                     "defense", "hp", "speed", "recruits")
                     and key not in res]
            if extra:
                faults.append("type %d: keys %s match none of the resources %s"
                              % (k, extra, res))
        faults += glyph_faults("units_info.txt", [("name", t.get("name", "")) for t in types])
        rep.check(folder + "/units_info.txt content", faults)
    if "cards_info.txt" in texts:
        faults = []
        kinds = [r for r in parse_records(texts["cards_info.txt"]) if r]
        effects = [k.get("name") for k in kinds]
        if effects != CARD_EFFECTS:
            faults.append("card effects %s, expected %s" % (effects, CARD_EFFECTS))
        for k, c in enumerate(kinds):
            for need in ["display_name", "kind", "increase", "shooting_range"] + res:
                if need not in c:
                    faults.append("card %d lacks %s:" % (k, need))
            extra = [key for key in c if key not in ("id", "name", "display_name", "kind",
                                                     "increase", "shooting_range")
                     and key not in res]
            if extra:
                faults.append("card %d: keys %s match none of the resources %s"
                              % (k, extra, res))
            if all(not c.get(x, "0").strip().isdigit() or int(c.get(x, "0")) <= 0 for x in res):
                faults.append("card %d has no positive price" % k)
        faults += glyph_faults("cards_info.txt", [("display_name", c.get("display_name", ""))
                                                  for c in kinds])
        rep.check(folder + "/cards_info.txt content", faults)
    players = 0
    if "playerinfo.txt" in texts:
        faults = []
        upper = {}
        for l in texts["playerinfo.txt"]:
            key = l.split(":", 1)[0].upper() + ":" if ":" in l else None
            if key and key not in upper:
                upper[key] = l.split(":", 1)[1]
        np_ = upper.get("NBPLAYERS:", "")
        players = int(np_) if np_.strip().isdigit() else 0
        if not 1 <= players <= 6:
            faults.append("NBPLAYERS %r (1 to 6)" % np_)
        for key in ("PLAYERSNAMES:", "PLAYERSCOLORS:", "PLAYERSTYPES:", "PLAYERSBITMAPS:"):
            v = upper.get(key)
            if v is None:
                # Without its own pictures every player draws the map's army.png.
                if key != "PLAYERSBITMAPS:":
                    faults.append("%s missing" % key)
                continue
            faults += list_fault(key, v)
            if len(v.split(",")[:-1]) < players:
                faults.append("%s gives fewer than %d items" % (key, players))
        for c in upper.get("PLAYERSCOLORS:", "").split(",")[:-1]:
            if not re.fullmatch(r"[0-9A-Fa-f]{6}", c):
                faults.append("colour %r is not six hexadecimal digits" % c)
        for key in ("PLAYERSBITMAPS:", "PLAYERS_SHIELD_BITMAPS:"):
            for item in sorted(set(upper.get(key, "").split(",")[:-1])):
                if item and not exists_exactly(base, item):
                    faults.append("%s names %r, which the map folder does not hold in that case"
                                  % (key, item))
        types = [t.upper() for t in upper.get("PLAYERSTYPES:", "").split(",")[:-1]]
        if types and types[0] != "HUMAN":
            faults.append("player 0 is %s, must be HUMAN" % types[0])
        if 0 not in owners.values():
            faults.append("player 0 owns no region at the start")
        for r, o in owners.items():
            if not 0 <= o < max(players, 1):
                faults.append("region %d owned by player %d of %d" % (r, o, players))
        names = upper.get("PLAYERSNAMES:", "").split(",")[:-1]
        teams = [l.split(":", 1)[1] for l in texts["playerinfo.txt"]
                 if l.upper().startswith("TEAMNAME:")]
        faults += glyph_faults("playerinfo.txt", [("name", x) for x in names] +
                               [("team", t) for t in teams])
        for l in texts["playerinfo.txt"]:
            if l.upper().startswith("TEAMCONTENT:"):
                faults += list_fault("TEAMCONTENT", l.split(":", 1)[1])
        rep.check(folder + "/playerinfo.txt content", faults)
    if "event_info.txt" in texts:
        faults = []
        condition = None
        for l in texts["event_info.txt"]:
            if l.startswith("id:"):
                condition = None
            elif l.startswith("condition:"):
                condition = l[10:]
                if condition not in CONDITIONS:
                    faults.append("unknown condition %r" % condition)
            elif l.startswith("players:"):
                faults += list_fault(l, l[8:])
            elif l.startswith("player:"):
                faults += list_fault(l, l[7:])
                fields = l[7:].split(",")[:-1]
                if not fields or not fields[0].isdigit() or not 0 <= int(fields[0]) < players:
                    faults.append("%r: no such player" % l)
                    continue
                p = int(fields[0])
                got = dict(f.split(":", 1) for f in fields[1:] if ":" in f)
                if "delay_turn" not in got:
                    faults.append("%r: delay_turn not given" % l)
                if "region" in got:
                    r = int(got["region"]) if got["region"].lstrip("-").isdigit() else -2
                    if not 0 <= r < n:
                        faults.append("%r: region %s does not exist" % (l, got["region"]))
                    elif condition == "CONQUIERT_REGION_VICTORY" and owners.get(r) == p:
                        faults.append("%r: the region to conquer starts as the player's" % l)
                for lk in ("units", "cards", "amount"):
                    if lk in got:
                        faults += list_fault("%r %s" % (l, lk), got[lk], ".")
        rep.check(folder + "/event_info.txt content", faults)
    if "preview.txt" in texts:
        faults = []
        lines = texts["preview.txt"]
        for key in ["Name:", "nbPlayers:", "Active:"] + (["InitRes:", "UnitStrength:",
                                                          "RegRes:"] if quick else []):
            if not key_values(lines, key):
                faults.append("%s missing" % key)
        nb = key_values(lines, "nbPlayers:")
        if nb and players and nb[0].strip() != str(players):
            faults.append("nbPlayers %s, playerinfo.txt has %d" % (nb[0], players))
        faults += glyph_faults("preview.txt", [("Name", v) for v in key_values(lines, "Name:")])
        rep.check(folder + "/preview.txt content", faults)
    for res_folder in ("1024x768", "800x600"):
        check_drawing(data, folder, res_folder, n, rep)
    for name, cells in (("minicards.png", (20, 27)), ("cards.png", None),
                        ("resources.png", None)):
        p = os.path.join(base, name)
        if os.path.isfile(p):
            size = picture_size(p)
            faults = []
            if name == "minicards.png" and (size[1] < 27 or size[0] < 20 * 7):
                faults.append("is %dx%d, needs seven 20x27 cells in a row" % size)
            if name == "cards.png" and (size[0] % 7 or size[0] < 280 or size[1] < 60):
                faults.append("is %dx%d, needs seven 40x60 cells in a row" % size)
            if name == "resources.png" and (size[0] % 2 or size[1] % 2):
                faults.append("is %dx%d, needs a 2x2 grid" % size)
            rep.check(folder + "/" + name, faults)


def check_campaign_screen(data, rep):
    # The faction drawing of the 1024 x 768 screen, and the 800 x 600 screen's own one.
    for folder in ("Campaign", "800x600/Campaign"):
        check_faction_drawing(data, folder, rep)


def check_faction_drawing(data, folder, rep):
    subject = folder + "/drawing.svg"
    base = os.path.join(data, *folder.split("/"))
    path = os.path.join(base, "drawing.svg")
    if not os.path.isfile(path):
        rep.check(subject, ["missing"])
        return
    faults = []
    try:
        map_images, groups = parse_svg(path)
    except (ET.ParseError, ValueError) as exc:
        rep.check(subject, ["cannot be read: %s" % exc])
        return
    if len(groups) != 3:
        faults.append("%d faction groups, the campaign screen has 3 campaigns" % len(groups))
    for iid, href, _, _ in map_images:
        if not os.path.isfile(os.path.join(base, href or "")):
            faults.append("picture %r missing" % href)
    for gid, images, paths in groups:
        if len(images) != 1 or not os.path.isfile(os.path.join(base, images[0][1] or "")):
            faults.append("%s needs one picture that exists" % gid)
        if not paths:
            faults.append("%s has no path" % gid)
    rep.check(subject, faults)


def map_folders(data):
    out = []
    qb = os.path.join(data, "QuickBattle")
    n = 0
    while os.path.isdir(os.path.join(qb, "map%d" % n)):
        out.append(("QuickBattle/map%d" % n, True))
        n += 1
    for c in range(3):
        m = 0
        while os.path.isdir(os.path.join(data, "Campaign", "menu%d_map%d" % (c, m))):
            out.append(("Campaign/menu%d_map%d" % (c, m), False))
            m += 1
    return out


def run(data):
    rep = Report()
    if not os.path.isdir(data):
        print("FAIL %s: not a folder" % data)
        rep.failed += 1
        return rep
    check_program_files(data, rep)
    check_code_names(data, os.path.dirname(os.path.dirname(os.path.abspath(__file__))), rep)
    check_campaign_screen(data, rep)
    folders = map_folders(data)
    quick = [f for f, q in folders if q]
    rep.check("QuickBattle maps", [] if len(quick) >= 1 else ["no quick battle map"])
    for c in range(3):
        camp = [f for f, q in folders if f.startswith("Campaign/menu%d_" % c)]
        rep.check("campaign %d" % c, [] if camp else ["has no map"])
    if len(quick) > 20:
        rep.check("QuickBattle maps", ["%d maps, the list holds 20" % len(quick)])
    for folder, q in folders:
        check_map(data, folder, q, rep)
    return rep


def main(argv):
    data = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")
    try:
        rep = run(data)
    except OSError as exc:
        print("FAIL %s: %s" % (data, exc))
        print("data check: 0 passed, 1 failed")
        return 1
    print("data check: %d passed, %d failed" % (rep.passed, rep.failed))
    return 1 if rep.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
