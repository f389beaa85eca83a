#!/usr/bin/python3
"""Saves a quick battle in the game program and loads it back from the load screen, as a player.

  load_drive.py --origin X,Y --data DIR --out DIR --pid PID [--screen FILE] --display :N
                [--timeout SECONDS] [--window ID]

Quick battle from the main menu, Start on the first map, then Escape and the in-game menu's save
and quit button write save/QuickBattle/save0 and leave for the main menu with the game kept. Load game, the confirmation box that leaving a running game
asks for, OK: the load screen shows the save's row (screenshot load_one.png) over
data/loadscreen.png; a press on the row loads it, and the game's frame shows the map again. The
menu saves the loaded game into save1, whose files must equal save0's (but for the tick the turn's
time and the players' time played): owners, stacks, cards, stocks and the turn came back whole. The load
screen then lists both saves (load_two.png). The caller closes the program (Alt+F4).

Uses the helpers of menu_drive.py (screen grabs, dwell-then-press, comparisons). Prints PASS/FAIL
lines; exits 0 when every check passed, 1 otherwise.
"""
import argparse
import os
import sys
import time

import numpy as np
from PIL import Image

import menu_drive as md

SAVE_FILES = ["units.txt", "units_info.txt", "units_to_be_added.txt", "cards.txt", "cards_info.txt",
              "cards_to_be_added.txt", "current_regions.txt", "regions.txt", "currents_players.txt", "colors.txt",
              "current_turn.txt", "current_events.txt", "current_reinforcements.txt"]


def row_top(k):
    """The top of the load screen's row k in the layout in use."""
    return md.SAVE_ROWS["y"] + md.SAVE_ROWS["step"] * k


def row_rect(k):
    """Row k's zone, where a press loads its save."""
    r = md.SAVE_ROWS
    return (r["x1"], row_top(k), r["zone"], row_top(k) + r["height"])


def save_folder(a, n):
    return os.path.join(os.path.dirname(os.path.abspath(a.data)), "save", "QuickBattle", "save%d" % n)


def wait_file(path, limit):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if os.path.exists(path):
            time.sleep(0.5)  # the writer closes it
            return True
        time.sleep(0.05)
    return False


def press_key(prog, a, key):
    # Held over a few frames, as a player's press: the program looks at the key once a frame.
    prog.xdo("windowfocus", "--sync", a.window)
    prog.xdo("keydown", key)
    time.sleep(0.15)
    prog.xdo("keyup", key)


SAVE_AND_QUIT, QUIT = 5, 4  # the in-game menu's buttons


def press_menu_button(prog, a, k, shot):
    """Escape opens the in-game menu (screenshot `shot`); a press on its button k. False when the
    menu did not come."""
    box = md.load_rgba(os.path.join(a.data, md.own("maxi_msg_box.png")))
    labels = md.load_rgba(os.path.join(a.data, "messbox_text.png"))
    bh, bw = box.shape[:2]
    lh, lw = labels.shape[0] // 6, labels.shape[1]
    bx, by = (md.W - bw) // 2, (md.H - bh) // 2
    button = (bx + 45, by + 130 + k * lh, bx + 45 + lw, by + 130 + (k + 1) * lh)
    at = ((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
    before = prog.grab()
    for _ in range(3):
        press_key(prog, a, "Escape")
        shown = prog.wait("in-game menu", lambda f: np.abs(f[by + 20:by + 120, bx + 20:bx + bw - 20]
                                                          - before[by + 20:by + 120, bx + 20:bx + bw - 20]).mean() > 20,
                          still=False, limit=5)
        if shown is not None:
            break
    else:
        return False
    time.sleep(0.3)
    shown = prog.grab()
    prog.save(shown, shot)
    if prog.dwell(at, button, shown) is None:
        md.report(False, "%s: the menu's button %d did not react to the mouse at %d,%d" % (shot, k, *at))
    prog.press()
    prog.move(md.NEUTRAL)
    return True


def save_in_game(prog, a, n):
    """Escape opens the in-game menu; a press on its save and quit button writes save n and
    leaves for the main menu. False when the menu or the save did not come."""
    if not press_menu_button(prog, a, SAVE_AND_QUIT, "menu_save%d.png" % n):
        return False
    return wait_file(os.path.join(save_folder(a, n), "preview.txt"), 10)


def wait_main_menu(prog, pics):
    """The main menu again (its background outside the title, the buttons and the resume row)."""
    keep = ~pics.menu_mask()
    keep[md.BUTTON_Y - md.ROW:md.BUTTON_Y, :] = False
    return prog.wait("main menu", lambda f: md.looks_like_background(f, pics.background, keep & ~prog.cursor_mask()),
                     limit=20)


def open_load_screen(prog, pics, backdrop, what):
    """Load game from the main menu, through the box that a running game brings up."""
    menu = wait_main_menu(prog, pics)
    if menu is None:
        prog.save(prog.grab(), "%s_no_menu.png" % what)
        md.report(False, "%s: the main menu did not come back" % what)
        return None
    if prog.dwell(md.LOAD_AT, pics.button_rects[2], menu) is None:
        md.report(False, "%s: the load game button did not react to the mouse at %d,%d" % (what, *md.LOAD_AT))
    prog.press()
    prog.move(md.NEUTRAL)
    bx, by = md.BOX_AT
    bh, bw = pics.box.shape[:2]
    box_rect = (bx, by, bx + bw, by + bh)
    with_box = md.composite(md.composite(menu, pics.box, md.BOX_AT), pics.ok, md.OK_AT)
    boxed = prog.wait("load box", lambda f: md.rect_stats(f, with_box, box_rect)[0] < 2 * md.MEAN_LIMIT, limit=15)
    md.report(boxed is not None, "%s: leaving the running game for the load screen asks first (data/msgbox.png)" % what)
    if boxed is not None:
        oh, ow = pics.ok.shape[:2]
        prog.dwell(md.OK_CLICK, (md.OK_AT[0], md.OK_AT[1], md.OK_AT[0] + ow, md.OK_AT[1] + oh), boxed)
        prog.press()
        prog.move(md.NEUTRAL)
    below = np.zeros((md.H, md.W), bool)
    below[md.LOAD_BELOW[0]:md.LOAD_BELOW[1], :] = True  # under the list: the backdrop alone
    return prog.wait("load screen", lambda f: md.looks_like_background(f, backdrop, below & ~prog.cursor_mask())
                     and md.pixel_near(f, (md.SAVE_ROWS["x1"] + 2, row_top(0) + 2), (127.5,) * 3, tol=4)[0], limit=20)


def check_rows(frame, backdrop, listed, what):
    for k in range(listed + 1):
        xy = (md.SAVE_ROWS["x1"] + 2, row_top(k) + 2)
        if k < listed:
            ok, det = md.pixel_near(frame, xy, (127.5,) * 3, tol=4)
            md.report(ok, "%s: row %d is drawn as an active save's grey box" % (what, k), [det])
            band = frame[row_top(k) + 5:row_top(k) + md.SAVE_ROWS["height"] - 2, xy[0] + 3:600]
            text = int((np.abs(band - 127.5).max(axis=2) > 60).sum())
            md.report(text >= 100, "%s: row %d shows its name and time" % (what, k), ["%d text pixels" % text])
        else:
            ok, det = md.pixel_near(frame, xy, backdrop[xy[1], xy[0]], tol=6)
            md.report(ok, "%s: no row %d (nothing more is saved)" % (what, k), [det])


# Lines that count time as it passes (the turn's clock, each player's time played, the time an
# event has waited, and the briefs of the clock events that show it): they may differ between two
# saves of the same game.
TIME_LINES = (b"Time:", b"playing time:", b"start_time:", b"brief:player time:", b"brief:w8 until time")


def same_files(a):
    """The files of save 0 and save 1 that differ, the lines of TIME_LINES left out."""
    def read(n, name):
        try:
            text = open(os.path.join(save_folder(a, n), name), "rb").read()
        except OSError:
            return None
        return b"\r".join(l for l in text.split(b"\r") if not l.startswith(TIME_LINES))
    return [name for name in SAVE_FILES if read(0, name) is None or read(0, name) != read(1, name)]


def scenario_load(prog, pics, a):
    maps = md.read_previews(a.data)
    if not maps:
        return md.report(False, "load: the data has no quick battle map")
    p = lambda name: os.path.join(a.data, name)
    backdrop = md.load_rgba(p(md.own("loadscreen.png")))[:, :, :3]
    game = np.asarray(Image.open(p("QuickBattle/map0/%s/background.jpg" % md.MAPS)).convert("RGB"), dtype=np.float64)
    # The map's background is compared outside its regions and the interface, which are drawn
    # over it (and pulse: the game's frame is never still).
    sea = md.outside_regions(md.read_map(a.data, 0)[0])

    # A quick battle on the first map.
    prog.move(md.NEUTRAL)
    menu = md.menu_at_rest(prog, pics)
    if menu is None:
        prog.save(prog.grab(), "menu_timeout.png")
        return md.report(False, "main menu: not at rest on the screen within %.0f s" % prog.timeout)
    prog.dwell(md.QB_BUTTON, pics.button_rects[0], menu)
    prog.press()
    prog.move(md.NEUTRAL)
    qb = prog.wait("quick battle menu", lambda f: md.pixel_near(f, md.QB_GREY_AT, (md.QB_GREY,) * 3)[0], limit=20)
    if qb is None:
        return md.report(False, "quick battle: the menu did not show")
    prog.dwell(md.START_AT, md.QB_BUTTONS["start"], qb)
    prog.press()
    prog.move(md.NEUTRAL)
    frame = prog.wait("the game's frame", lambda f: md.looks_like_background(f, game, sea), still=False, limit=20)
    md.report(frame is not None, "start: the game's frame shows map 0 (%s)" % maps[0][0])
    if frame is None:
        return

    # Saved from the in-game menu: the files, then the preview.
    preview = os.path.join(save_folder(a, 0), "preview.txt")
    if not save_in_game(prog, a, 0):
        prog.save(prog.grab(), "save_timeout.png")
        return md.report(False, "save: no save/QuickBattle/save0/preview.txt after save and quit in the in-game menu")
    text = open(preview, "rb").read().decode("latin-1")
    missing = [f for f in SAVE_FILES if not os.path.exists(os.path.join(save_folder(a, 0), f))]
    md.report(not missing, "save: save0 holds the thirteen files of the managers", ["missing %s" % missing])
    lines = text.split("\r")
    ok = (lines[:5] == ["CurrentMap:0", "Name:" + maps[0][0], "NickName:" + maps[0][0], lines[3], "Active:true"]
          and lines[3].startswith("nbPlayers:") and lines[5].startswith("SaveTime:") and lines[-2:] == ["---", ""])
    md.report(ok, "save: its preview names the map and is marked complete", ["preview %r" % text])

    # The load screen lists it; a press on its row loads it.
    shot = open_load_screen(prog, pics, backdrop, "load")
    if shot is None:
        prog.save(prog.grab(), "load_timeout.png")
        return md.report(False, "load: the load screen did not show")
    print("      load screen; screenshot %s" % prog.save(shot, "load_one.png"))
    ok, det = md.check_rect("data/loadscreen.png", shot, backdrop, (0, md.LOAD_BELOW[0], md.W, md.LOAD_BELOW[1]),
                            prog.cursor_mask())
    md.report(ok, "load: the screen's backdrop is data/loadscreen.png", det)
    check_rows(shot, backdrop, 1, "load")
    row = row_rect(0)
    if prog.dwell((300, (row[1] + row[3]) // 2), row, shot) is None:
        md.report(False, "load: the row of save 0 did not react to the mouse")
    prog.press()
    prog.move(md.NEUTRAL)
    frame = prog.wait("the loaded game", lambda f: md.looks_like_background(f, game, sea), still=False, limit=20)
    md.report(frame is not None, "load: the press on the save's row brings the game's frame of map 0 back")
    if frame is not None:
        print("      loaded game; screenshot %s" % prog.save(frame, "load_game.png"))
    md.report(md.caption(a.window) == maps[0][0], "load: the window caption is the map's name %r" % maps[0][0],
              ["caption %r" % md.caption(a.window)])

    # The loaded game saved again (after it played on) writes what the first save wrote.
    if not save_in_game(prog, a, 1):
        prog.save(prog.grab(), "save_again_timeout.png")
        return md.report(False, "save again: no save/QuickBattle/save1/preview.txt after save and quit")
    differ = same_files(a)
    md.report(not differ, "save again: the loaded game's files equal the first save's (nothing lost)",
              ["differing: %s" % differ])

    shot = open_load_screen(prog, pics, backdrop, "two saves")
    if shot is None:
        return md.report(False, "two saves: the load screen did not show")
    print("      load screen with two saves; screenshot %s" % prog.save(shot, "load_two.png"))
    check_rows(shot, backdrop, 2, "two saves")


def main():
    ap = md.driver_arguments(argparse.ArgumentParser())
    a = ap.parse_args()
    md.use_layout(a.layout)
    prog = md.Program(a)
    pics = md.Pictures(a.data)
    scenario_load(prog, pics, a)
    return 0 if md.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
