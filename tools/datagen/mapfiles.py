"""A map folder: who owns what at the start, the text files the game reads, the unit and
card pictures, and the drawings for both screen sizes."""

import numpy as np

import icons
import mapbuild
from common import GeneratorError
from glyphs import missing_glyphs

RESOURCES = ["Wood", "Iron", "Gold"]

# name, icon, hp, attack, defense, speed, wood, iron, gold, recruits
UNIT_TYPES = [
    ("Militia", 0, 10, 2, 3, 2, 2, 0, 1, 1),
    ("Archers", 1, 10, 4, 2, 3, 4, 1, 1, 1),
    ("Pikemen", 2, 14, 3, 5, 2, 2, 3, 1, 1),
    ("Knights", 3, 20, 6, 4, 5, 1, 4, 4, 2),
    ("Catapult", 4, 16, 8, 1, 1, 8, 3, 3, 2),
]

# effect word, display name, kind, wood, iron, gold, increase, shooting range
CARD_KINDS = [
    ("ATOMIC", "Bombard", "ONE_TURN", 10, 10, 10, 0, 1),
    ("ATTACK_INCREASE", "War Banner", "ONE_TURN", 4, 2, 4, 2, 0),
    ("ARMOR_INCREASE", "Stone Walls", "UNLIMITED", 6, 4, 2, 2, 0),
    ("SAWMILL", "Sawmill", "UNLIMITED", 4, 2, 4, 2, 0),
    ("IRON_MINE", "Iron Mine", "UNLIMITED", 6, 2, 4, 2, 0),
    ("GOLD_MINE", "Gold Mine", "UNLIMITED", 6, 4, 2, 2, 0),
    ("CONSCRIPTION", "Muster", "ONE_TURN", 2, 2, 2, 1, 0),
]


def _graph_dist(geo, src):
    n = len(geo.regions)
    dist = [None] * n
    dist[src] = 0
    queue = [src]
    for r in queue:
        for m in geo.neighbours(r):
            if dist[m] is None:
                dist[m] = dist[r] + 1
                queue.append(m)
    return dist


def assign_owners(spec, geo):
    """Capitals near the map description's hints (or spread out), then each player's first regions
    grown around its capital. Returns (owners, capitals)."""
    n = len(geo.regions)
    w, h = geo.size
    capitals = []
    for p, pl in enumerate(spec.players):
        hx, hy = spec.capital_hint[p]
        best = min((r for r in range(n) if r not in capitals),
                   key=lambda r: (geo.regions[r].anchor[0] - hx * w) ** 2 +
                                 (geo.regions[r].anchor[1] - hy * h) ** 2)
        capitals.append(best)
    owners = [-1] * n
    for p, c in enumerate(capitals):
        owners[c] = p
    want = [pl.start_regions for pl in spec.players]
    have = [1] * len(spec.players)
    grew = True
    while grew:
        grew = False
        for p in range(len(spec.players)):
            if have[p] >= want[p]:
                continue
            dist = _graph_dist(geo, capitals[p])
            cand = [r for r in range(n) if owners[r] == -1 and dist[r] is not None and
                    any(owners[m] == p for m in geo.neighbours(r))]
            if cand:
                r = min(cand, key=lambda r: (dist[r], r))
                owners[r] = p
                have[p] += 1
                grew = True
    return owners, capitals


def region_lines(spec, geo, owners, capitals, rng):
    lines = ["MapName:%s" % spec.title, "MapBrief:%s" % spec.brief]
    lines += ["resource%d:%s" % (i, name) for i, name in enumerate(RESOURCES)]
    lines.append("---")
    areas = sorted(r.area for r in geo.regions)
    median = areas[len(areas) // 2]
    for k, reg in enumerate(geo.regions):
        cap = k in capitals
        wood = int(np.clip(1 + round(reg.forest * 8) + rng.integers(0, 2), 1, 5))
        iron = int(np.clip(round(reg.mountains * 7) + rng.integers(0, 2) + cap, 0, 4))
        gold = int(np.clip((1 if reg.coastal else 0) + rng.integers(0, 2) + 2 * cap, 0, 4))
        recruits = 1 + (reg.area > median) + cap
        defense = int(np.clip(1 + round(reg.mountains * 5) + cap, 1, 5))
        lines.append("Region:%d" % k)
        lines.append("RegionName:%s" % reg.name)
        if owners[k] >= 0:
            lines.append("Player:%d" % owners[k])
        lines += ["Wood:%d" % wood, "Iron:%d" % iron, "Gold:%d" % gold,
                  "recruits:%d" % recruits, "defense:%d" % defense]
        if cap:
            units = "0,0,1,2,"
        elif owners[k] >= 0:
            units = "0,1,"
        else:
            units = "0," if rng.random() < 0.6 else "0,0,"
        lines.append("units:" + units)
        lines.append("---")
    return lines


def connection_lines(geo):
    return ["%d:%s" % (k, "".join("%d," % m for m in geo.neighbours(k)))
            for k in range(len(geo.regions))]


def player_lines(spec):
    # No PLAYERSBITMAPS: every player then draws the map's own army.png in its colour. Naming
    # the file there would need "ARMY.PNG" (the one spelling that tints), which is not the
    # file's name on a file system that tells case apart.
    n = len(spec.players)
    lines = ["NBPLAYERS:%d" % n,
             "PLAYERSNAMES:" + "".join(p.name + "," for p in spec.players),
             "PLAYERSCOLORS:" + "".join(p.colour + "," for p in spec.players),
             "PLAYERSTYPES:" + "".join(("HUMAN" if p.human else "COMPUTER") + ","
                                       for p in spec.players),
             "USETEAMS:FALSE",
             "NBTEAMS:2",
             "TEAMNAME:Alliance of the West",
             "TEAMCONTENT:" + "".join("%d," % p for p in range(0, n, 2)),
             "TEAMNAME:Alliance of the East",
             "TEAMCONTENT:" + "".join("%d," % p for p in range(1, n, 2))]
    return lines


def unit_lines():
    lines = []
    for k, (name, icon, hp, att, dfn, spd, wood, iron, gold, rec) in enumerate(UNIT_TYPES):
        lines += ["id:%d" % k, "name:%s" % name, "icon:%d" % icon,
                  "saleable:0,1,2,3,4,5,", "attack:%d" % att, "defense:%d" % dfn,
                  "hp:%d" % hp, "speed:%d" % spd, "Wood:%d" % wood, "Iron:%d" % iron,
                  "Gold:%d" % gold, "recruits:%d" % rec, "---"]
    return lines


def card_lines():
    lines = []
    for k, (effect, display, kind, wood, iron, gold, inc, rng_) in enumerate(CARD_KINDS):
        lines += ["id:%d" % k, "name:%s" % effect, "display_name:%s" % display,
                  "kind:%s" % kind, "Wood:%d" % wood, "Iron:%d" % iron, "Gold:%d" % gold,
                  "increase:%d" % inc, "shooting_range:%d" % rng_, "---"]
    return lines


def event_lines(spec, owners, capitals):
    n = len(spec.players)
    lines = ["id:0", "condition:TURN_REINFORCEMENT"]
    for p in range(n):
        lines.append("player:%d,delay_turn:3,type:RESOURCES,where:WARE_HOUSE,"
                     "amount:12.8.8.4.," % p)
    lines += ["---", "id:1", "condition:TURN_REINFORCEMENT"]
    for p in range(n):
        lines.append("player:%d,delay_turn:6,type:UNITS,where:WARE_HOUSE,units_count:3,"
                     "units:0.1.2.," % p)
    lines.append("---")
    if spec.objectives == "campaign":
        target = capitals[1]
        if owners[target] == 0:
            raise GeneratorError("%s: the goal region starts as the player's" % spec.title)
        lines += ["id:2", "condition:CONQUIERT_REGION_VICTORY",
                  "player:0,region:%d,delay_turn:0,type:RESOURCES,where:WARE_HOUSE,"
                  "amount:10.10.10.5.," % target, "---",
                  "id:3", "condition:CONQUIERT_REGION_VICTORY",
                  "player:1,region:%d,delay_turn:0,type:RESOURCES,where:WARE_HOUSE,"
                  "amount:10.10.10.5.," % capitals[0], "---",
                  "id:4", "condition:TURN_VICTORY",
                  "player:1,delay_turn:30,type:RESOURCES,where:WARE_HOUSE,"
                  "amount:5.5.5.2.,", "---",
                  "id:5", "condition:CONQUIERT_REGION_REINFORCEMENT"]
        # taking a neutral region next to the capital brings a band of knights
        lines.append("player:0,region:%d,delay_turn:0,type:UNITS,where:WARE_HOUSE,"
                     "units_count:2,units:3.3.," % _nearest_neutral(owners, capitals[0]))
        lines.append("---")
        if spec.hold_turns is not None:
            # an opening map also falls to the player who simply holds out
            lines += ["id:6", "condition:TURN_VICTORY",
                      "player:0,delay_turn:%d,type:RESOURCES,where:WARE_HOUSE,"
                      "amount:5.5.5.2.," % spec.hold_turns, "---"]
    return lines


def _nearest_neutral(owners, capital):
    free = [r for r, o in enumerate(owners) if o == -1]
    return min(free, key=lambda r: abs(r - capital)) if free else capital


def preview_lines(spec, quick):
    lines = ["Name:%s" % spec.title, "nbPlayers:%d" % len(spec.players), "Active:true"]
    if quick:
        lines += ["InitRes:%s" % spec.levels[0], "UnitStrength:%s" % spec.levels[1],
                  "RegRes:%s" % spec.levels[2]]
    lines.append("---")
    return lines


def write_map(out, spec, quick):
    """Everything of one map folder; returns the base geometry and the owners."""
    geo = mapbuild.build(spec)
    owners, capitals = assign_owners(spec, geo)
    names = {p: nm for p, nm in spec.capital_names.items()}
    for p, nm in names.items():
        cap = capitals[p]
        other = next((k for k, r in enumerate(geo.regions) if r.name == nm), None)
        if other is not None and other != cap:
            geo.regions[other].name = geo.regions[cap].name
        geo.regions[cap].name = nm
    mapbuild._label_boxes(geo)
    for reg in geo.regions:
        if missing_glyphs(reg.name):
            raise GeneratorError("region name %r uses characters the font lacks" % reg.name)
    rng = np.random.default_rng(spec.seed + 77)
    f = spec.folder
    drawn = ("RegionName:", "MapName:", "MapBrief:", "resource0:", "resource1:",
             "resource2:")
    data = out.write_text(f + "/regions.txt", region_lines(spec, geo, owners, capitals, rng),
                          check_glyphs=drawn)
    # the map reader holds 2048 bytes; only the 42-region map needs the grown 4096
    limit = 2048 if len(geo.regions) <= 20 else 4096
    if len(data) >= limit:
        raise GeneratorError("%s/regions.txt is %d bytes, its reader holds %d"
                             % (f, len(data), limit))
    out.write_text(f + "/connections.txt", connection_lines(geo))
    out.write_text(f + "/playerinfo.txt", player_lines(spec),
                   check_glyphs=("PLAYERSNAMES:", "TEAMNAME:"))
    out.write_text(f + "/units_info.txt", unit_lines(), check_glyphs=("name:",))
    out.write_text(f + "/cards_info.txt", card_lines(), check_glyphs=("display_name:",))
    out.write_text(f + "/event_info.txt", event_lines(spec, owners, capitals))
    out.write_text(f + "/preview.txt", preview_lines(spec, quick), check_glyphs=("Name:",))
    out.write_png(f + "/army.png", icons.army_sheet())
    out.write_png(f + "/cards.png", icons.cards_sheet(spec.seed))
    out.write_png(f + "/minicards.png", icons.minicards_sheet(spec.seed))
    out.write_png(f + "/resources.png", icons.resources_sheet())
    big = None
    for (w, h) in mapbuild.RESOLUTIONS:
        g = mapbuild.scaled(geo, w, h)
        folder = "%s/%dx%d" % (f, w, h)
        if big is None:
            big = mapbuild.write_drawing(out, folder, g, spec.seed, title=spec.title)
        else:
            small = big.resize((w, h), resample=__import__("PIL.Image").Image.Resampling.LANCZOS)
            mapbuild.write_drawing(out, folder, g, spec.seed, background=small)
    return geo, owners, big
