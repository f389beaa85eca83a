#!/usr/bin/python3
"""Plays a whole quick battle in the game program against the computer, as a player would.

  playthrough_drive.py --origin X,Y --data DIR --out DIR --pid PID [--screen FILE] --display :N
                       [--timeout SECONDS] [--play SECONDS] [--window ID] [--layout 1024|800]

The program plays in the screen layout --layout (its options' width, 1024 x 768 by default); every
place pressed or looked at is that layout's (screen_layouts.py). From the main menu at rest: Quick
battle, the smallest map (fewest regions) chosen by a press on its row after a press on another
map's row, Start. Then turn after turn: in the human's move turns a press on one of its regions
and a real double click on a neighbour not its own give the order (seen in the log,
KELVARN_TEST_LOG), region after region, until none can act; once, the forced march set in the
region view (its button drawn lit) and ordered by double clicks on the via region and on the
target; once, an attack given with Shift + double click and settled in the step-by-step window
(Next through its rounds, End Sequence). In the first placement turn with something to pay, a card and
then units bought in the warehouse's shops by double clicks and placed by presses on them. The
end-turn button ends the human's turns; the computer plays its turns by its pace. Then the game
is saved with Escape and the in-game menu's save and quit button, loaded back from the main
menu's load game screen by a press on its row and played on, the owners of the loaded game as
they were saved, its round going on; a round of orders after the load, then the human only ends
its turns until the game is over. The end-of-game window's OK brings the main menu back; its
Quit and the box's OK end the program (the line QUIT PRESSED tells the caller).

A screenshot of every stage goes to OUT (pt_*.png). Every wait is bounded; the whole game by
--play. Prints PASS/FAIL lines; exits 0 when every check passed, 1 otherwise.
"""
import argparse
import os
import re
import sys
import time

import numpy as np
from PIL import Image

import load_drive as ld
import menu_drive as md

TURN_LINE = re.compile(r"Turns: player (\d+)'s turn \(round (\d+), (placement|move) phase\)")
OWNER_LINE = re.compile(r"FightManager: region (\d+) is player (\d+)'s$")
OVER_LINE = r"Turns: the game is over"
HUMAN = 0
NORMAL, FORCED_MARCH = 1, 2
# Every place pressed or looked at is the layout's (screen_layouts.py, through menu_drive): the
# side panel's page tabs REGION_TAB and WAREHOUSE_TAB, the move-mode buttons, the shop's icons,
# the end-turn button, and the map view VIEW left of the panel, between the players panel and the
# three status lines.


def end_turn_at():
    return ((md.END_TURN[0] + md.END_TURN[2]) // 2, (md.END_TURN[1] + md.END_TURN[3]) // 2)


def shop_icon(n):
    """The shop's icon n, at column n % 4 and row n / 4 of the warehouse page."""
    return (md.SHOP_ICON[0] + md.SHOP_STEP[0] * (n % 4), md.SHOP_ICON[1] + md.SHOP_STEP[1] * (n // 4))


def region_count(data, k):
    text = open(os.path.join(data, "QuickBattle", "map%d" % k, "regions.txt"), "rb").read().decode("latin-1")
    return len(re.findall(r"(?:^|\r|\n)Region:", text))


def click_points(data, k, rects):
    """A point well inside each region of map k (on its own picture's opaque pixels, a few pixels
    from its edges) that lies in the map view, the one nearest the region's middle."""
    points = {}
    folder = os.path.join(data, "QuickBattle", "map%d" % k, md.MAPS)
    for r, (x, y, w, h) in rects.items():
        alpha = np.asarray(Image.open(os.path.join(folder, "grey_%d.png" % r)).convert("RGBA"))[:, :, 3] > 128
        inner = alpha.copy()
        for _ in range(8):
            shrunk = inner.copy()
            shrunk[1:, :] &= inner[:-1, :]
            shrunk[:-1, :] &= inner[1:, :]
            shrunk[:, 1:] &= inner[:, :-1]
            shrunk[:, :-1] &= inner[:, 1:]
            inner = shrunk
        ys, xs = np.nonzero(inner)
        xs, ys = xs + x, ys + y
        view = md.VIEW
        keep = (xs > view[0] + 20) & (xs < view[2] - 20) & (ys > view[1] + 20) & (ys < view[3] - 20)
        if not keep.any():
            continue
        xs, ys = xs[keep], ys[keep]
        i = int(np.argmin((xs - (x + w / 2)) ** 2 + (ys - (y + h / 2)) ** 2))
        points[r] = (int(xs[i]), int(ys[i]))
    return points


class Game:
    """What the log has told of the game: whose turn, which round and phase, who owns what."""

    def __init__(self, prog, work, owners, links, k):
        self.prog, self.work, self.map = prog, work, k
        self.owners, self.links = dict(owners), links
        self.seen = 0
        self.turn = (HUMAN, 0, "placement")
        self.over = False
        self.orders = self.conquests = 0
        self.double_click_orders = 0  # given from the active region by one double click

    def read(self):
        lines = md.log_lines(self.work)
        self.seen_until(lines, len(lines))
        return lines

    def wait_for(self, pattern, limit):
        """The first line beyond those read so far that holds the pattern (or None), every line up to
        it read into the game's state."""
        start = time.monotonic()
        while time.monotonic() - start < limit and self.prog.alive():
            lines = md.log_lines(self.work)
            for i in range(self.seen, len(lines)):
                if re.search(pattern, lines[i]):
                    self.seen_until(lines, i + 1)
                    return lines[i]
            time.sleep(0.05)
        return None

    def seen_until(self, lines, n):
        for line in lines[self.seen:n]:
            m = TURN_LINE.search(line)
            if m:
                self.turn = (int(m.group(1)), int(m.group(2)), m.group(3))
            m = OWNER_LINE.search(line)
            if m:
                self.owners[int(m.group(1))] = int(m.group(2))
            if re.search(OVER_LINE, line):
                self.over = True
        self.seen = n

    def humans_turn(self, limit):
        """Waits until it is the human's turn or the game is over; False when neither came."""
        start = time.monotonic()
        while time.monotonic() - start < limit and self.prog.alive():
            self.read()
            if self.over or self.turn[0] == HUMAN:
                return True
            time.sleep(0.05)
        return False


def give_order(prog, game, points, source, target):
    """A press on the human's region `source` (it becomes the order's source once the single click
    fires), then a real double click on `target`. The order's line, or None when none came."""
    prog.move(points[source])
    time.sleep(0.3)
    prog.press()
    time.sleep(0.6)  # the single click fires 301 ms after the release
    md.real_double_click(prog, points[target])
    prog.move(md.NEUTRAL)
    line = game.wait_for(r"FightManager: (attack|move) from region %d to region %d$" % (source, target), 3)
    if line is None:
        return None
    game.orders += 1
    game.double_click_orders += 1
    if "attack" in line:
        end = game.wait_for(r"FightManager: region %d (held|is player \d+'s)$" % target, 20)
        if end is None:
            md.report(False, "order: the attack from region %d on region %d was not played out within 20 s"
                      % (source, target))
        elif "is player %d's" % HUMAN in end:
            game.conquests += 1
    time.sleep(0.3)
    return line


def press_at(prog, at, settle=0.5):
    """A player's press at `at`, the mouse then back at rest for `settle` seconds."""
    md.press_at(prog, at)
    time.sleep(max(0.0, settle - 0.5))


def card_kinds_by_price(data, k):
    """The card kinds of map k, the cheapest (all three costs together) first."""
    text = open(os.path.join(data, "QuickBattle", "map%d" % k, "cards_info.txt"), "rb").read().decode("latin-1")
    kinds = []
    for block in text.replace("\r", "\n").split("---"):
        fields = dict(l.split(":", 1) for l in block.split("\n") if ":" in l)
        if "id" in fields:
            kinds.append((sum(int(fields.get(r, 0)) for r in ("Wood", "Iron", "Gold")), int(fields["id"])))
    return [kind for _, kind in sorted(kinds)]


def side_panel_shown(frame, a, k):
    """The side panel is on the screen: its area looks more like one of its pages' backdrops (with
    what a page draws over it) than like map k's background, which shows there while it is away."""
    panel = np.asarray(Image.open(os.path.join(a.data, "interface%dx%d.png" % (md.W, md.H))).convert("RGB"),
                       dtype=np.float64)
    game = np.asarray(Image.open(os.path.join(a.data, "QuickBattle/map%d/%s/background.jpg" % (k, md.MAPS)))
                      .convert("RGB"), dtype=np.float64)
    x0, x1, y0, y1 = md.W - md.PANEL_WIDTH + 10, md.W - 10, 40, md.H - 120
    area = frame[y0:y1, x0:x1]
    pages = [float(np.abs(area - panel[y0:y1, s + x0 - md.PANEL_LEFT:s + x1 - md.PANEL_LEFT]).mean())
             for s in (md.WAREHOUSE_BACKDROP, md.REGION_BACKDROP)]
    return min(pages) < float(np.abs(area - game[y0:y1, x0:x1]).mean())


def show_side_panel(prog, a, k):
    """The step-by-step window slides the side panel away and nothing brings it back by itself:
    a player shows it with the Tab key."""
    if side_panel_shown(prog.grab(), a, k):
        return
    md.key_press(prog, "Tab")
    time.sleep(1.0)
    md.report(side_panel_shown(prog.grab(), a, k), "side panel: the Tab key shows it again after the step-by-step window")


def shop_turn(prog, game, points, cards, a):
    """The human's placement turn: one of its regions selected by a press, the warehouse page by a
    press on its tab; in the cards tab the cheapest card kind it can pay bought by a double click
    and placed on that region by a press on it in the warehouse; in the units tab units of the
    first type bought and placed, one after another, until the shop refuses one or the turn
    passes by itself (nothing more to pay or to place)."""
    turn = game.turn
    own = [r for r in sorted(points) if game.owners.get(r) == HUMAN]
    if not own:
        return
    # A region on the front: one that has a neighbour not the human's.
    region = next((r for r in own if any(game.owners.get(t) != HUMAN for t in game.links.get(r, []))), own[0])
    press_at(prog, points[region], 0.8)  # selected; its single click shows the region view
    show_side_panel(prog, a, game.map)
    press_at(prog, md.WAREHOUSE_TAB)
    print("      region %d selected, the warehouse page; screenshot %s"
          % (region, prog.save(prog.grab(), "pt_06_warehouse.png")))

    def placed(what):
        line = game.wait_for(r"Warehouse: player %d (places|may not place) %s 0 on region -?\d+$" % (HUMAN, what), 5)
        return line is not None and line.endswith("places %s 0 on region %d" % (what, region)), line

    press_at(prog, md.UNITS_TAB_HALF)
    bought = None
    for kind in cards:
        md.real_double_click(prog, shop_icon(kind))
        prog.move(md.NEUTRAL)
        line = game.wait_for(r"Shop: player %d (buys|is refused) card kind %d$" % (HUMAN, kind), 5)
        if line is not None and "buys" in line:
            bought = kind
            break
    if md.report(bought is not None, "card shop: a double click on a card the human can pay buys it",
                 ["kinds tried, cheapest first: %s" % cards]):
        print("      card kind %d bought; screenshot %s" % (bought, prog.save(prog.grab(), "pt_07_card_bought.png")))
        press_at(prog, md.WAITING_ITEM)
        ok, line = placed("warehouse card")
        md.report(ok, "warehouse: a press on the bought card places it on the selected region %d" % region,
                  [line or "no placement line"])
    press_at(prog, md.CARDS_TAB_HALF)

    units = 0
    while game.turn == turn and not game.over and units < 6:
        md.real_double_click(prog, shop_icon(0))
        prog.move(md.NEUTRAL)
        line = game.wait_for(r"Shop: player %d (buys|is refused) unit type 0$" % HUMAN, 5)
        if line is None or "refused" in line:
            break
        press_at(prog, md.WAITING_ITEM)
        ok, line = placed("waiting unit")
        if not md.report(ok, "warehouse: a press on the bought unit places it on the selected region %d" % region,
                         [line or "no placement line"]):
            break
        units += 1
        game.read()
    md.report(units > 0, "unit shop: units bought by a double click on the first icon and placed (%d)" % units)
    print("      after the purchases; screenshot %s" % prog.save(prog.grab(), "pt_08_units_placed.png"))


def forced_march(game, points):
    """A forced march the human can order: (source, via, target) with the via region its own and a
    neighbour of the source, the target not its own, listing the via region and not next to the
    source; None when the map offers none."""
    for r in sorted(points):
        if game.owners.get(r) != HUMAN:
            continue
        for via in game.links.get(r, []):
            if game.owners.get(via) != HUMAN or r not in game.links.get(via, []):
                continue
            for t in game.links.get(via, []):
                if (t != r and t in points and t not in game.links.get(r, []) and via in game.links.get(t, [])
                        and game.owners.get(t) != HUMAN):
                    return r, via, t
    return None


def move_mode_pictures(a):
    """The region view's move-mode buttons as drawn with button k lit, k = 0, 1, 2, on the region
    view's backdrop (in the interface picture at the layout's x, drawn from the panel's left)."""
    panel = np.asarray(Image.open(os.path.join(a.data, "interface%dx%d.png" % (md.W, md.H))).convert("RGB"),
                       dtype=np.float64)
    backdrop = np.zeros((md.H, md.W, 3))
    source = md.REGION_BACKDROP
    backdrop[:, md.PANEL_LEFT:] = panel[:md.H, source:source + md.W - md.PANEL_LEFT]
    enm = md.load_rgba(os.path.join(a.data, md.own("ENM.png")))
    cw, ch = enm.shape[1] // 3, enm.shape[0] // 2
    plain = backdrop
    for k in range(3):
        plain = md.composite(plain, enm, md.mode_label(k), (cw * k, 0, cw * (k + 1), ch))
    lit = [md.composite(plain, enm, md.mode_label(k), (cw * k, ch, cw * (k + 1), 2 * ch)) for k in range(3)]
    rect = (md.mode_label(0)[0], md.mode_label(0)[1], md.mode_label(2)[0] + cw, md.mode_label(0)[1] + ch)
    return lit, rect


def order_forced_march(prog, a, game, points, march):
    """In the region view of the march's source: the forced-march button pressed and drawn lit
    instead of the normal one; then a double click on the via region and one on the target give
    the order."""
    source, via, target = march
    lit, rect = move_mode_pictures(a)
    press_at(prog, points[source], 0.8)  # the order's source; its single click shows the region view
    before = prog.grab()
    ok, det = md.closer("the normal button lit", before, lit[NORMAL], lit[FORCED_MARCH], "the forced-march one", rect,
                        prog.cursor_mask())
    md.report(ok, "region view: a press on region %d shows its page with the normal move mode lit" % source, det)
    press_at(prog, md.mode_button(FORCED_MARCH), 0.6)
    after = prog.grab()
    print("      forced march chosen for region %d; screenshot %s" % (source, prog.save(after, "pt_04_forced_march.png")))
    ok, det = md.closer("the forced-march button lit", after, lit[FORCED_MARCH], lit[NORMAL], "the normal one", rect,
                        prog.cursor_mask())
    md.report(ok, "region view: after a press on the forced-march button it is drawn lit", det)
    md.real_double_click(prog, points[via])
    time.sleep(0.5)
    md.real_double_click(prog, points[target])
    prog.move(md.NEUTRAL)
    line = game.wait_for(r"FightManager: (attack|move) from region %d to region %d$" % (source, target), 5)
    md.report(line is not None, "order: a forced march from region %d through region %d reaches region %d, two "
              "steps away" % march, [line or "no order line"])
    if line is not None:
        game.orders += 1
        end = game.wait_for(r"FightManager: region %d (held|is player \d+'s)$" % target, 20)
        game.conquests += end is not None and end.endswith("is player %d's" % HUMAN)
        time.sleep(0.3)
    return line is not None


def fight_in_window(prog, game, points, used):
    """An attack from one of the human's regions (not in `used`) on a neighbour of another owner,
    given with Shift + double click: the step-by-step window opens, Next plays its rounds, End
    Sequence settles the fight, and it is played out on the map. The source, or None when no
    region could attack or the window did not open."""
    pairs = [(r, t) for r in sorted(points) if game.owners.get(r) == HUMAN and r not in used
             for t in game.links.get(r, []) if t in points and game.owners.get(t) != HUMAN]
    if not pairs:
        md.report(False, "fight window: no region of the human's can attack")
        return None
    source, target = pairs[0]
    if md.open_fight_window(prog, game.work, source, points[source], target, points[target]) is None:
        prog.save(prog.grab(), "pt_fightwindow_not_open.png")
        return None
    time.sleep(0.6)
    print("      the step-by-step window; screenshot %s" % prog.save(prog.grab(), "pt_05_fightwindow.png"))
    md.settle_fight_window(prog, game.work, len(md.log_lines(game.work)), "pt_05_fightwindow")
    end = game.wait_for(r"FightManager: region %d (held|is player \d+'s)$" % target, 20)
    md.report(end is not None, "fight window: the fight on region %d settled in it is played out on the map" % target,
              [end or "no end of the fight"])
    game.orders += 1
    game.conquests += end is not None and end.endswith("is player %d's" % HUMAN)
    game.read()
    return source


def play_move_turn(prog, game, points, first=None):
    """The human's move turn: from each of its regions that has a neighbour not its own (but the
    regions in `first`, which have given their order), an order on that neighbour (the computer's
    regions first), until the turn passes by itself (no region can act any more) or no region is
    left to try; then the end-turn button if the turn is still the human's."""
    turn = game.turn
    tried = set(first or ())
    while not game.over and game.turn == turn and prog.alive():
        own = [r for r in sorted(points) if game.owners.get(r) == HUMAN and r not in tried]
        pairs = [(r, t) for r in own for t in game.links.get(r, []) if t in points and game.owners.get(t) != HUMAN]
        if not pairs:
            break
        # The computer's regions before the unowned ones: taking them ends the game sooner.
        pairs.sort(key=lambda p: (game.owners.get(p[1], -1) < 0, p[0]))
        source, target = pairs[0]
        tried.add(source)
        give_order(prog, game, points, source, target)
        game.read()
    if not game.over and game.turn == turn:
        end_turn(prog, game)


def end_turn(prog, game, limit=30):
    """Presses on the end-turn button until the human's turn passes: while a reinforcement is
    delivered or a fight played out the button takes no press, as a player sees."""
    turn = game.turn
    start = time.monotonic()
    while time.monotonic() - start < limit and prog.alive():
        md.end_turn_press(prog, end_turn_at())
        game.wait_for(r"Turns: player \d+'s turn", 3)
        if game.over or game.turn != turn:
            return True
    md.report(False, "turns: the end-turn button did not end the human's turn %s within %d s" % (turn, limit))
    return False


def saved_owners(folder):
    owners, region = {}, None
    text = open(os.path.join(folder, "current_regions.txt"), "rb").read().decode("latin-1")
    for line in text.replace("\r", "\n").split("\n"):
        if line.startswith("Region:"):
            region = int(line[7:])
            owners[region] = -1
        elif line.startswith("Player:") and region is not None:
            owners[region] = int(line[7:])
    return owners


def choose_smallest_map(prog, pics, a):
    """The quick battle menu from the main menu; the map with the fewest regions chosen by a press
    on its row, after a press on another row. Its number, or None."""
    maps = md.read_previews(a.data)
    if len(maps) < 2:
        md.report(False, "quick battle: the default data has fewer than two maps to choose from")
        return None
    sizes = [region_count(a.data, k) for k in range(len(maps))]
    smallest = min(range(len(maps)), key=lambda k: sizes[k])
    other = (smallest + 1) % len(maps)
    screen = md.open_quick_battle(prog, pics, md.quick_battle_layout(a)[3])
    if screen is None:
        return None
    os.replace(os.path.join(a.out, "quickbattle.png"), os.path.join(a.out, "pt_01_quickbattle.png"))
    q = md.QB_LIST
    row_y = lambda k: q["y"] + max(0, q["rest"] - 30 * len(maps)) + 30 * k
    shot = screen
    for k in (other, smallest):
        pos, row = (q["x"] + 140, row_y(k) + 13), (q["x"], row_y(k), q["right"], row_y(k) + 26)
        prog.dwell(pos, row, shot)
        prog.press()
        prog.move(md.NEUTRAL)
        shot = prog.wait("map %d chosen" % k, lambda f: md.pixel_near(f, (q["x"] + q["probe"], row_y(k) + 3),
                                                                      (51, 51, 51))[0]
                         and md.caption(a.window) == maps[k][0], limit=20)
        if shot is None:
            shot = prog.grab()
            md.report(False, "quick battle: the press on the row of map %d did not choose it" % k,
                      ["caption %r" % md.caption(a.window)])
    print("      map %d chosen; screenshot %s" % (smallest, prog.save(shot, "pt_02_map_chosen.png")))
    md.report(md.caption(a.window) == maps[smallest][0], "quick battle: the smallest map, %r (%d regions), is chosen "
              "by a press on its row" % (maps[smallest][0], sizes[smallest]), ["caption %r" % md.caption(a.window)])
    prog.dwell(md.START_AT, md.QB_BUTTONS["start"], shot)
    prog.press()
    prog.move(md.NEUTRAL)
    return smallest


def wait_map(prog, a, k, what, shot):
    game = np.asarray(Image.open(os.path.join(a.data, "QuickBattle/map%d/%s/background.jpg" % (k, md.MAPS))).convert("RGB"),
                      dtype=np.float64)
    sea = md.outside_regions(md.read_map(a.data, k)[0])
    frame = prog.wait(what, lambda f: md.looks_like_background(f, game, sea), still=False, limit=20)
    print("      %s; screenshot %s" % (what, prog.save(frame if frame is not None else prog.grab(), shot)))
    return frame is not None


def save_and_load(prog, pics, a, game):
    """Escape, save and quit: save 0 written; the load screen from the main menu; a press on the
    save's row brings the game back, with the owners it was saved with. False when the game did
    not come back."""
    turn, owners = game.turn, dict(game.owners)
    if not ld.save_in_game(prog, a, 0):
        prog.save(prog.grab(), "pt_save_failed.png")
        md.report(False, "save: no save/QuickBattle/save0/preview.txt after Escape and save and quit")
        return False
    os.replace(os.path.join(a.out, "menu_save0.png"), os.path.join(a.out, "pt_09_ingame_menu.png"))
    folder = ld.save_folder(a, 0)
    md.report(saved_owners(folder) == owners, "save: the save holds the owners of the game in round %d" % turn[1],
              ["saved %s, played %s" % (saved_owners(folder), owners)])
    backdrop = md.load_rgba(os.path.join(a.data, md.own("loadscreen.png")))[:, :, :3]
    shot = ld.open_load_screen(prog, pics, backdrop, "load")
    if shot is None:
        prog.save(prog.grab(), "pt_load_failed.png")
        md.report(False, "load: the load screen did not show")
        return False
    print("      load screen; screenshot %s" % prog.save(shot, "pt_10_load_screen.png"))
    row = ld.row_rect(0)
    prog.dwell((300, (row[1] + row[3]) // 2), row, shot)
    prog.press()
    prog.move(md.NEUTRAL)
    return True


def end_of_game(prog, pics, a):
    """The end-of-game window, its OK, the main menu, Quit and the box's OK."""
    bh, bw = pics.box.shape[:2]
    oh, ow = pics.ok.shape[:2]
    bx, by = (md.W - bw) // 2, (md.H - 2 * bh) // 2
    okx, oky = bx + 30, by + 200
    ok_rect = (okx, oky, okx + ow, oky + oh)
    prog.move(md.NEUTRAL)
    time.sleep(1.0)
    frame = prog.grab()
    print("      the end-of-game window; screenshot %s" % prog.save(frame, "pt_13_game_over.png"))
    bare = md.composite(frame, pics.box, (bx, by))
    ok, det = md.check_rect("data/buttonOK.png", frame, md.composite(bare, pics.ok, (okx, oky)), ok_rect,
                            prog.cursor_mask(), [("the bare box", bare)])
    md.report(ok, "end of game: the window with its OK button is on the screen", det)
    click = (okx + ow // 2, oky + oh // 2)
    prog.dwell(click, ok_rect, frame)
    prog.press()
    prog.move(md.NEUTRAL)
    menu = md.menu_at_rest(prog, pics, limit=30)
    if menu is None:
        prog.save(prog.grab(), "pt_no_menu.png")
        return md.report(False, "end of game: no main menu within 30 s of the press on OK")
    print("      back at the main menu; screenshot %s" % prog.save(menu, "pt_14_menu.png"))
    md.report(True, "end of game: its OK brings the main menu back")
    if md.quit_with_box(prog, pics, menu, ["pt_15_quit_box.png"]):
        print("QUIT PRESSED")


def playthrough(prog, pics, a):
    work = os.path.dirname(os.path.abspath(a.data))
    prog.move(md.NEUTRAL)
    menu = md.menu_at_rest(prog, pics)
    if menu is None:
        prog.save(prog.grab(), "pt_menu_timeout.png")
        return md.report(False, "main menu: not at rest on the screen within %.0f s" % prog.timeout)
    print("      main menu; screenshot %s" % prog.save(menu, "pt_00_menu.png"))
    k = choose_smallest_map(prog, pics, a)
    if k is None:
        return
    if not md.report(wait_map(prog, a, k, "the started game", "pt_03_started.png"),
                     "start: the game's frame shows the chosen map"):
        return
    rects, owners, links = md.read_map(a.data, k)
    points = click_points(a.data, k, rects)
    md.report(len(points) == len(rects), "map: every region has a place to click in the map view",
              ["regions %s, places %s" % (sorted(rects), points)])
    game = Game(prog, work, owners, links, k)

    deadline = time.monotonic() + a.play
    cards = card_kinds_by_price(a.data, k)
    saved = shopped = marched = windowed = False
    saved_in = None  # the round of the save
    while not game.over and time.monotonic() < deadline and prog.alive():
        if not game.humans_turn(max(1.0, min(90.0, deadline - time.monotonic()))):
            break
        if game.over:
            break
        turn = game.turn
        round_, phase = turn[1], turn[2]
        if phase == "move" and saved_in is not None and round_ > saved_in + 1:
            # The orders have been seen before and after the load: from here on the human only
            # ends its turns, and the computer, which buys every round, brings the end sooner.
            end_turn(prog, game)
            continue
        if phase == "move":
            first = None
            march = None if marched else forced_march(game, points)
            if march is not None:
                marched = True
                order_forced_march(prog, a, game, points, march)
                first = {march[0]}
            if not windowed and game.turn == turn and not game.over:
                windowed = True
                fought = fight_in_window(prog, game, points, first or set())
                if fought is not None:
                    first = (first or set()) | {fought}
            if game.turn == turn:
                play_move_turn(prog, game, points, first)
            if round_ == 0:
                print("      after the human's orders of round 0; screenshot %s"
                      % prog.save(prog.grab(), "pt_05_orders.png"))
            continue
        if round_ >= 1 and not shopped:
            shopped = True
            shop_turn(prog, game, points, cards, a)
        if game.turn == turn and round_ >= 1 and not saved:
            saved, saved_in = True, round_
            if not save_and_load(prog, pics, a, game):
                return
            loaded = wait_map(prog, a, k, "the loaded game", "pt_11_loaded.png")
            md.report(loaded, "load: a press on the save's row brings the game back")
            if not loaded:
                return
            time.sleep(1.0)  # the interface comes with the loaded game's first started frame
            print("      the loaded game in its interface; screenshot %s"
                  % prog.save(prog.grab(), "pt_12_loaded_interface.png"))
            # The save keeps the round and whose turn it is; a loaded game goes on in the
            # placement phase, so the human's end of turn hands the same round to the computer.
            if end_turn(prog, game):
                md.report(game.turn == (1, round_, "placement"), "load: the loaded game goes on in round %d, "
                          "the human's placement turn passing to the computer's" % round_,
                          ["turn after the end of the human's: %s" % (game.turn,)])
            continue
        if game.turn == turn:
            end_turn(prog, game)
        game.read()
    if not game.over:
        game.wait_for(OVER_LINE, 3)
    print("      %d orders given, %d regions taken by the human; owners at the end %s"
          % (game.orders, game.conquests, game.owners))
    if not md.report(game.over, "game: played to its end within %.0f s (the log's game over line)" % a.play,
                     ["last turn %s" % (game.turn,)]):
        prog.save(prog.grab(), "pt_not_over.png")
        return
    md.report(game.double_click_orders >= 2, "game: orders given by a double click on a neighbour (%d)"
              % game.double_click_orders)
    md.report(saved, "game: saved and loaded on the way")
    md.report(shopped and marched and windowed, "game: units and a card bought and placed, a forced march ordered "
              "and a fight settled in the step-by-step window on the way")
    end_of_game(prog, pics, a)


def main():
    ap = md.driver_arguments(argparse.ArgumentParser())
    ap.add_argument("--play", type=float, default=240)
    a = ap.parse_args()
    md.use_layout(a.layout)
    prog = md.Program(a)
    pics = md.Pictures(a.data)
    playthrough(prog, pics, a)
    return 0 if md.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
