#!/usr/bin/python3
"""Saves and loads that the game program refuses, as a player meets them.

  saves_drive.py --origin X,Y --data DIR --out DIR --pid PID [--screen FILE] --display :N
                 [--timeout SECONDS] [--window ID]

Quick battle from the main menu, Start on the first map, Escape and the in-game menu's save and
quit (save 0), Load game and a press on save 0's row: the save is now the chosen one. Then:

1. In the human's move turn Shift + double click opens the step-by-step fight window on an
   attack; the L key (load the chosen save again) is pressed: the log says it was refused and
   nothing is loaded (screenshot saves_fight_l.png); Valid settles the fight, which plays on to
   its end.
2. In the human's next turn the save folders are filled up to the load screen's eight rows and
   save and quit is pressed: the in-game menu closes, the fight box shows the no-room text over
   the map (saves_no_room.png), no save 8 is made, the game stays (the main menu does not come);
   the box's OK closes it and the battle goes on (the end-turn button passes the turn).
3. Quit to the main menu, save 0 damaged (its current_regions.txt gone), Load game and a press on
   save 0's row: the load screen stays and shows the refusal box (saves_refused.png), the log
   names the missing file; the box's OK closes it.

The game's log is read from test.log (KELVARN_TEST_LOG). Uses the helpers of menu_drive.py and
load_drive.py. Prints PASS/FAIL lines; exits 0 when every check passed, 1 otherwise. The caller
closes the program (Alt+F4).
"""
import argparse
import os
import re
import shutil
import sys
import time

import numpy as np
from PIL import Image

import load_drive as ld
import menu_drive as md

# The fight manager's box at 1024 x 768: msgbox.png (280 x 250) centred across the screen with its
# lower edge on the middle line, its three lines from y 192, its OK button 30, 200 into it. The
# load screen's box is the same 75 pixels lower.
FIGHT_BOX_AT, SCREEN_BOX_AT = (372, 134), (372, 209)
TEXT_ROWS = (55, 145)  # rows of the box (from its top) that the lines may cover
OK_IN_BOX = (30, 200)


def box_rect(at):
    return (at[0], at[1], at[0] + 280, at[1] + 250)


def box_matches(frame, box, at, cursor):
    """Mean difference of the screen from the box picture, its lines, OK button and the cursor left out."""
    x, y = at
    mask = np.zeros(frame.shape[:2], bool)
    mask[y + TEXT_ROWS[0]:y + TEXT_ROWS[1], :] = True
    mask[y + OK_IN_BOX[1]:y + OK_IN_BOX[1] + 32, x + OK_IN_BOX[0]:x + OK_IN_BOX[0] + 80] = True
    mask |= cursor
    expected = frame.copy()
    expected[y:y + 250, x:x + 280] = box[:, :, :3]
    return md.rect_stats(frame, expected, box_rect(at), mask)[0]


def coloured_text(frame, at, colour, tol=50):
    """Pixels of the box's line rows near `colour` (0..255)."""
    x, y = at
    band = frame[y + TEXT_ROWS[0]:y + TEXT_ROWS[1], x + 10:x + 270]
    return int((np.abs(band - np.array(colour, dtype=np.float64)).max(axis=2) < tol).sum())


def wait_box(prog, box, at, colour, what):
    frame = prog.wait(what, lambda f: box_matches(f, box, at, prog.cursor_mask()) < 2 * md.MEAN_LIMIT
                      and coloured_text(f, at, colour) > 150, still=False, limit=15)
    return frame


def press_ok(prog, at):
    ok = (at[0] + OK_IN_BOX[0] + 40, at[1] + OK_IN_BOX[1] + 16)
    md.click_at(prog, ok)


def wait_human_turn(work, prog, limit):
    """Waits (bounded) until the human's turn has begun and stayed for a moment (a turn with nothing
    to do passes by itself at once); False when it did not."""
    deadline = time.monotonic() + limit
    seen, since = -1, time.monotonic()
    while time.monotonic() < deadline and prog.alive():
        turns = md.log_lines(work, r"Turns: player \d+'s turn")
        if len(turns) != seen:
            seen, since = len(turns), time.monotonic()
        if turns and turns[-1].split("Turns: player ")[1].startswith("0's") and time.monotonic() - since > 1.5:
            return True
        time.sleep(0.1)
    return False


def scenario_saves(prog, pics, a):
    work = os.path.dirname(os.path.abspath(a.data))
    box = md.load_rgba(os.path.join(a.data, "msgbox.png"))
    backdrop = md.load_rgba(os.path.join(a.data, "loadscreen.png"))[:, :, :3]
    game = np.asarray(Image.open(os.path.join(a.data, "QuickBattle/map0/1024x768/background.jpg")).convert("RGB"),
                      dtype=np.float64)
    rects = md.read_map(a.data, 0)[0]
    sea = md.outside_regions(rects)
    sea_free = sea.copy()  # the sea outside the fight box
    x0, y0, x1, y1 = box_rect(FIGHT_BOX_AT)
    sea_free[y0:y1, x0:x1] = False

    if not md.start_quick_battle(prog, pics, a):
        return
    if prog.wait("the game's map", lambda f: md.looks_like_background(f, game, sea), still=False, limit=20) is None:
        return md.report(False, "start: the game's map did not come")
    if not ld.save_in_game(prog, a, 0):
        return md.report(False, "save: no save 0 after save and quit")
    shot = ld.open_load_screen(prog, pics, backdrop, "load")
    if shot is None:
        return md.report(False, "load: the load screen did not show")
    row = ld.row_rect(0)
    prog.dwell((300, (row[1] + row[3]) // 2), row, shot)
    prog.press()
    prog.move(md.NEUTRAL)
    loaded, _ = md.wait_log(work, r"Load: save 0 of map 0 is checked whole and loaded", 15, prog)
    md.report(bool(loaded), "load: save 0 is checked and loaded from the load screen", loaded[-1:])
    if not loaded or prog.wait("the loaded game", lambda f: md.looks_like_background(f, game, sea), still=False,
                               limit=20) is None:
        return md.report(False, "load: the loaded game did not come")

    # 1. L while a fight is fought in the step-by-step window.
    mark = len(md.log_lines(work))
    if not wait_human_turn(work, prog, 30) or "move phase" not in md.log_lines(work, r"Turns: player \d+'s turn")[-1]:
        return md.report(False, "L in a fight: the loaded game's first turn of the human is not its move turn")
    rects, owners, links = md.read_map(a.data, 0)
    centre = lambda k: (rects[k][0] + rects[k][2] // 2, rects[k][1] + rects[k][3] // 2)
    units = md.region_units(a.data, 0)
    source = max((k for k in rects if owners.get(k, -1) == 0), key=lambda k: (units.get(k, 0), -k))
    targets = sorted((k for k in rects if owners.get(k, -1) != 0 and source in links.get(k, [])),
                     key=lambda k: (units.get(k, 0), k))
    time.sleep(1.0)
    md.click_at(prog, centre(source))
    time.sleep(1.0)  # the single click's delay
    md.shift_double_click(prog, centre(targets[0]))
    opened, _ = md.wait_log(work, r"FightDetails: opened on region %d against region %d" % (source, targets[0]), 5, prog,
                            mark)
    md.report(bool(opened), "L in a fight: Shift + double click opens the step-by-step fight window", opened[-1:])
    if not opened:
        return
    mark = len(md.log_lines(work))
    ld.press_key(prog, a, "l")
    got, _ = md.wait_log(work, r"Load: key L refused|Load: save 0 of map 0 is checked", 5, prog, mark)
    shot = prog.grab()
    print("      L pressed during the fight in the window; screenshot %s" % prog.save(shot, "saves_fight_l.png"))
    md.report(bool(got) and "key L refused" in got[-1], "L in a fight: the key is refused while the fight is fought",
              got[-1:] or ["no line"])
    settled, n = md.press_for_line(prog, work, (md.DETAIL_VALID[0] + 15, md.DETAIL_VALID[1] + 10),
                                   r"FightDetails: settled by Valid", mark)
    md.report(bool(settled), "L in a fight: Valid settles the fight", settled[-1:] or ["no line after %d presses" % n])
    ended, _ = md.wait_log(work, r"FightManager: region \d+ (held|is player \d+'s)", 20, prog, mark)
    md.report(bool(ended), "L in a fight: the fight plays on to its end", ended[-1:] or ["no end of the fight"])
    reloaded = md.log_lines(work, r"Load: save 0 of map 0 is checked")
    md.report(len(reloaded) == 1, "L in a fight: nothing was loaded (the save was loaded once, from the load screen)",
              ["%d loads logged" % len(reloaded)])

    # 2. No room for another save.
    if not wait_human_turn(work, prog, 150):
        return md.report(False, "no room: the human's turn did not come back")
    for n in range(1, 8):
        folder = ld.save_folder(a, n)
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(ld.save_folder(a, 0), "preview.txt"), os.path.join(folder, "preview.txt"))
    mark = len(md.log_lines(work))
    if not ld.press_menu_button(prog, a, ld.SAVE_AND_QUIT, "saves_menu_full.png"):
        return md.report(False, "no room: the in-game menu did not open")
    frame = wait_box(prog, box, FIGHT_BOX_AT, (255, 0, 0), "the no-room box")
    logged, _ = md.wait_log(work, r"Save: the load screen has no room for save 8 FAILED", 5, prog, mark)
    md.report(bool(logged), "no room: the save is refused (log)", logged[-1:] or ["no line"])
    md.report(frame is not None, "no room: the fight box shows its red text over the map (data/msgbox.png)")
    if frame is not None:
        print("      the no-room box; screenshot %s" % prog.save(frame, "saves_no_room.png"))
        md.report(md.looks_like_background(frame, game, sea_free & ~prog.cursor_mask()),
                  "no room: the game's map is still there around the box, the main menu did not come")
    md.report(not os.path.exists(os.path.join(ld.save_folder(a, 8), "preview.txt")), "no room: no save 8 was made")
    press_ok(prog, FIGHT_BOX_AT)
    closed = prog.wait("the box closed", lambda f: box_matches(f, box, FIGHT_BOX_AT, prog.cursor_mask())
                       > 2 * md.MEAN_LIMIT, still=False, limit=10)
    md.report(closed is not None, "no room: the box's OK closes it")
    mark = len(md.log_lines(work))
    md.end_turn_press(prog, ((md.END_TURN[0] + md.END_TURN[2]) // 2, (md.END_TURN[1] + md.END_TURN[3]) // 2))
    passed, _ = md.wait_log(work, r"Turns: player 1's turn", 10, prog, mark)
    md.report(bool(passed), "no room: the battle goes on (the end-turn button passes the turn)", passed[-1:])

    # 3. A damaged save refused by the load screen.
    if not wait_human_turn(work, prog, 150):
        return md.report(False, "damaged save: the human's turn did not come back")
    os.remove(os.path.join(ld.save_folder(a, 0), "current_regions.txt"))
    if not ld.press_menu_button(prog, a, ld.QUIT, "saves_menu_quit.png"):
        return md.report(False, "damaged save: the in-game menu did not open")
    shot = ld.open_load_screen(prog, pics, backdrop, "damaged")
    if shot is None:
        return md.report(False, "damaged save: the load screen did not show")
    mark = len(md.log_lines(work))
    prog.dwell((300, (row[1] + row[3]) // 2), row, shot)
    prog.press()
    prog.move(md.NEUTRAL)
    frame = wait_box(prog, box, SCREEN_BOX_AT, md.TINT * 255, "the refusal box")
    logged, _ = md.wait_log(work, r"Load: save 0 is refused: current_regions.txt could not be read", 5, prog, mark)
    md.report(bool(logged), "damaged save: the load screen's check refuses it (log)", logged[-1:] or ["no line"])
    md.report(frame is not None, "damaged save: the refusal box shows its text over the load screen")
    if frame is not None:
        print("      the refusal box; screenshot %s" % prog.save(frame, "saves_refused.png"))
        below = np.zeros((md.H, md.W), bool)
        below[470:700, :] = True
        md.report(md.looks_like_background(frame, backdrop, below & ~prog.cursor_mask()),
                  "damaged save: the load screen stays under the box")
    press_ok(prog, SCREEN_BOX_AT)
    closed = prog.wait("the box closed", lambda f: box_matches(f, box, SCREEN_BOX_AT, prog.cursor_mask())
                       > 2 * md.MEAN_LIMIT, still=False, limit=10)
    md.report(closed is not None, "damaged save: the box's OK closes it, the load screen shown again")
    if closed is not None:
        prog.save(closed, "saves_after_box.png")
    md.report(not md.log_lines(work, r"Load: save 0 of map 0 is checked")[1:], "damaged save: nothing was loaded")


def main():
    ap = md.driver_arguments(argparse.ArgumentParser())
    a = ap.parse_args()
    prog = md.Program(a)
    pics = md.Pictures(a.data)
    scenario_saves(prog, pics, a)
    return 0 if md.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
