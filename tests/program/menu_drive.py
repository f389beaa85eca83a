#!/usr/bin/python3
"""Plays the game program's menus as a player would and checks what they draw.

  menu_drive.py SCENARIO --origin X,Y --data DIR --out DIR --pid PID [--screen FILE] --display :N
                [--timeout SECONDS] [--window ID]

SCENARIO is one of
  menu     the main menu at rest after the splash and the slide-in (title, five buttons,
           background), the hover tint on a button, then Quit and its confirmation box, and the
           press on the box's OK button (the caller checks that the program then ends);
  options  Options from the main menu, the options screen and its toggles, a press on the sound
           toggle and its new drawing, Back to the main menu, then Quit and OK as above;
  quickbattle  Quick battle from the main menu: the menu's backdrop, buttons, list rows, window
           grey and player colours at their places; each other listed map chosen by a press on its
           row (its row darkens, the window caption and the player colours follow), a level of
           the grid chosen, Start, and the game's frame showing that map's background with the
           map's settings written under save. The caller closes the program (Alt+F4).
  campaign0, campaign1, campaign2  Campaign from the main menu: the faction map with the banner
           centred, the campaign's realm brightened under the mouse and pressed; its map phase
           (its picture, the mini map of map 0, rows 0 and 1 listed as the progress file the caller
           wrote allows, row 2 not), a press on row 1 choosing map 1, Start, and the game's frame
           showing map 1's background. The caller closes the program (Alt+F4).
  ingame   Quick battle, Start on map 0, and the game played: the in-game interface around the
           map (players panel, side panel, status bar, end-turn button), owned regions tinted
           over the background, hover and select by the mouse, the human's turn ended by a press
           on the end-turn button, the computer's turn passing by its pace, and a real double
           click giving the order (in the log, KELVARN_TEST_LOG). The caller closes it.
  ingame800  The same program at 800 x 600 (the options ask for it): Quick battle, Start on
           map 0, the in-game interface of the small layout on the screen, and a press on its
           end-turn button passing the turn. The caller closes it.
  gameover Quick battle on a fixture map 0 whose every region is the human player's: the game
           over at once with the winner's lines (in the log), and it stays over, the end-turn
           button passing no turn meanwhile; the end-of-game window on the screen, a press on its
           OK bringing the main menu back, then Quit -> OK.
  battle   Quick battle, Start on map 0, the human's turns ended by the end-turn button and the
           computer left to play: its attacks played out with the explosion drawn over the attacked
           region, and a region it takes drawn in its colour. The caller closes it.
  fightwindow  Quick battle, Start on map 0, an attack given with Shift + double click: the
           step-by-step fight window over the map, Next through its rounds, End Sequence (or
           Valid) settling it, the window gone and the fight played out. The caller closes it.
  briefs   Quick battle, Start on map 0: the in-game menu's briefing, reinforcements and
           objectives panels with the events' briefs, the human's resources reinforcement
           delivered after ending its turns, then shown faded in the panel. The caller closes it.
  campaignwin  Campaign, the first campaign without progress, Start on its first map: its
           objectives in the in-game menu, the human's turns ended until the turn victory, the
           end-of-game window, its OK back to the list with the second map open. The caller
           closes it.

The pictures on the screen are compared with the data pictures themselves, composited over the
background where they have alpha, on the interior pixels of each rectangle (a margin is left out,
so filtered edges or a pixel of misplacement do not matter). A comparison passes when the mean
difference is small and most pixels match within a generous tolerance, and the picture that should
be there matches clearly better than the alternatives (the other button rows, the other toggle
state, no box). The mouse is moved and pressed with xdotool (real XTEST input) in client
coordinates; each press is preceded by a dwell until the program's hover drawing shows the mouse
has arrived, as a player's hand would. Every wait is bounded. Screenshots go to OUT as PNG.

Prints PASS/FAIL lines; exits 0 when every check passed, 1 otherwise, 2 on bad input.
"""
import argparse
import os
import re
import subprocess
import sys
import time

import numpy as np
from PIL import Image

import screen_layouts
from xscreen import Screen

TINT = np.array([0.83984375, 0.640625, 0.1484375])
CURSOR_BOX = (48, 72)        # half-width, half-height of the area the drawn cursor may cover
MARGIN = 4                   # rectangle border left out of comparisons
MEAN_LIMIT = 12.0            # mean absolute difference (0..255) of a matching rectangle
PIXEL_LIMIT = 48             # largest channel difference of a matching pixel
SHARE_LIMIT = 0.90           # share of matching pixels in a matching rectangle
TELLING_DIFF = 60            # channel difference that tells two candidate pictures apart
TELLING_SHARE = 0.8          # share of those pixels that must side with the right picture
STILL_SECONDS = 0.6          # the screen counts as still after this long without a change

# The places of the screen layout in use come from screen_layouts.py: the screen's size W x H,
# NEUTRAL (where the mouse rests when nothing is to be hovered), the main menu's buttons
# (BUTTON_X, BUTTON_Y, ROW, QB_BUTTON, QUIT_AT, ...), its box (BOX_AT, OK_AT, OK_CLICK), the
# quick battle menu's (QB_BUTTONS, QB_LIST, ...), the load screen's rows (SAVE_ROWS) and the
# in-game screen's (PANEL_LEFT, END_TURN, SHOP_ICON, ...). The 1024 x 768 layout unless the
# driver is told another (--layout).
W = H = OWN = MAPS = NEUTRAL = TITLE_AT = BUTTON_X = BUTTON_Y = ROW = QB_BUTTON = CAMPAIGN_BUTTON = LOAD_AT = None
OPTIONS_AT = QUIT_AT = BOX_AT = OK_AT = OK_CLICK = BACK_CLICK = BACK_RECT = QB_BUTTONS = QB_LIST = QB_GREY_AT = None
START_AT = SAVE_ROWS = LOAD_BELOW = PANEL_LEFT = PANEL_WIDTH = WAREHOUSE_BACKDROP = REGION_BACKDROP = None
END_TURN = RIGHT_ARROW_X = REGION_TAB = WAREHOUSE_TAB = SHOP_ICON = SHOP_STEP = WAITING_ITEM = UNITS_TAB_HALF = None
CARDS_TAB_HALF = MODE_BUTTONS = MODE_LABELS = VIEW = DETAIL_TOP = DETAIL_CX = None
DETAIL_NEXT = DETAIL_VALID = DETAIL_STOP = DETAIL_END = None


def use_layout(size):
    """Makes the places of the `size` layout (1024 or 800) the ones the drivers read."""
    places = screen_layouts.LAYOUTS[size]
    unknown = set(places) - set(globals())
    if unknown:
        raise SystemExit("menu_drive: the layouts name places it does not know: %s" % sorted(unknown))
    globals().update(places)
    top, cx = places["DETAIL_TOP"], places["DETAIL_CX"]
    globals().update(DETAIL_NEXT=(cx - 250, top), DETAIL_VALID=(cx - 150, top), DETAIL_STOP=(cx - 50, top),
                     DETAIL_END=(cx + 50, top))


use_layout(1024)


def own(name):
    """A picture of the data as the layout in use draws it: its own copy where it has one."""
    return (OWN + name) if name in screen_layouts.OWN_PICTURES else name


BUTTONS = ["quick battle", "campaign", "load", "options", "quit"]  # rows 1..5; row 0 is resume
# The options screen: rows of data/options_menu.png (eight rows) at the toggles' places.
FULLSCREEN_AT, SOUND_AT = (120, 450), (120, 500)
SOUND_CLICK = (300, 522)

# The quick battle menu at 1024 x 768: list row k at (560, 83 + offset + 30 k)-(945, ...+26), the
# offset 256 - 30 n for n <= 8 maps (a short list rests low), else 0; the players' colour
# swatches at (36, 493 + 41 p)-(80, 517 + 41 p) in a grey frame from (32, 489 + 41 p); the grid's
# cells 100 x 20 at (700 + 100 c, 590 + 23 r).
QB_GREY = 0.82 * 255
PREVIEW_SEA = (36, 366, 76, 391)  # a corner of the preview window where every default map is sea

failures = 0


def report(ok, text, details=()):
    global failures
    print(("PASS: " if ok else "FAIL: ") + text)
    for d in details:
        print("      " + d)
    if not ok:
        failures += 1
    sys.stdout.flush()
    return ok


def load_rgba(path):
    return np.asarray(Image.open(path).convert("RGBA"), dtype=np.float64)


def composite(base, picture, at, src=None):
    """base (float RGB, H x W) with picture (RGBA) blended over it at `at`; src = (x0, y0, x1, y1)
    of the picture. Returns a new array."""
    out = base.copy()
    pic = picture if src is None else picture[src[1]:src[3], src[0]:src[2]]
    x, y = at
    h, w = pic.shape[:2]
    a = pic[:, :, 3:4] / 255.0
    out[y:y + h, x:x + w] = pic[:, :, :3] * a + out[y:y + h, x:x + w] * (1 - a)
    return out


class Program:
    def __init__(self, a):
        self.ox, self.oy = (int(v) for v in a.origin.split(","))
        self.pid, self.out, self.timeout = a.pid, a.out, a.timeout
        self.window = a.window
        self.screen = Screen(a.screen if a.screen and os.path.exists(a.screen) else None, a.display)
        self.mouse = None

    def alive(self):
        return self.pid is None or os.path.exists("/proc/%d" % self.pid)

    def grab(self):
        frame, rgb = self.screen.grab()
        area = frame[self.oy:self.oy + H, self.ox:self.ox + W][:, :, rgb]
        if area.shape[:2] != (H, W):
            raise SystemExit("menu_drive: the client area at %d,%d is not inside the screen" % (self.ox, self.oy))
        return area.astype(np.float64)

    def cursor_mask(self):
        """True where the program's cursor (drawn at the mouse) may be."""
        m = np.zeros((H, W), bool)
        if self.mouse:
            x, y = self.mouse
            m[max(0, y - CURSOR_BOX[1]):y + CURSOR_BOX[1], max(0, x - CURSOR_BOX[0]):x + CURSOR_BOX[0]] = True
        return m

    def xdo(self, *args):
        subprocess.run(["xdotool", *[str(v) for v in args]], timeout=10, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def move(self, pos):
        self.mouse = pos
        self.xdo("mousemove", self.ox + pos[0], self.oy + pos[1])

    def press(self):
        # A player's press: down, held over a few frames, up.
        self.xdo("mousedown", 1)
        time.sleep(0.15)
        self.xdo("mouseup", 1)

    def wait(self, what, looks_right, still=True, limit=None):
        """Samples the client area until looks_right(frame) holds and (with still) the screen outside
        the cursor has not changed for STILL_SECONDS. Returns the frame, or None when the time ran
        out or the program ended."""
        limit = limit or self.timeout
        start = time.monotonic()
        last, changed = None, start
        while True:
            t = time.monotonic()
            frame = self.grab()
            keep = ~self.cursor_mask()
            if last is None or np.any(frame[keep] != last[keep]):
                last, changed = frame, t
            if looks_right(frame) and (not still or t - changed >= STILL_SECONDS):
                return frame
            if not self.alive():
                report(False, "%s: the program ended while waiting for it" % what)
                return None
            if t - start > limit:
                return None
            time.sleep(0.03)

    def save(self, frame, name):
        path = os.path.join(self.out, name)
        Image.fromarray(np.clip(frame, 0, 255).astype(np.uint8)).save(path)
        return path

    def dwell(self, pos, rect, before):
        """Moves the mouse to pos and waits (bounded) until the drawing inside rect changes: the
        program has seen the mouse there. Returns the frame then, or None."""
        self.move(pos)
        x0, y0, x1, y1 = rect
        ref = before[y0:y1, x0:x1]
        return self.wait("hover", lambda f: np.abs(f[y0:y1, x0:x1] - ref).mean() > 2.0, still=False, limit=10)


def rect_stats(frame, expected, rect, mask=None, margin=MARGIN):
    """Mean absolute difference and share of matching pixels over the interior of rect, leaving out
    mask (True = left out)."""
    x0, y0, x1, y1 = rect
    sl = (slice(y0 + margin, y1 - margin), slice(x0 + margin, x1 - margin))
    d = np.abs(frame[sl] - expected[sl])
    keep = np.ones(d.shape[:2], bool) if mask is None else ~mask[sl]
    d = d[keep]
    if d.size == 0:
        return 0.0, 1.0
    return float(d.mean()), float((d.max(axis=1) <= PIXEL_LIMIT).mean())


def matches(stats):
    return stats[0] < MEAN_LIMIT and stats[1] >= SHARE_LIMIT


def check_rect(what, frame, expected, rect, mask=None, others=()):
    """One comparison: rect of frame against the expected image; others are (name, image) that
    must match clearly worse (they tell the right picture from a wrong one)."""
    s = rect_stats(frame, expected, rect, mask)
    details = ["%s: mean difference %.1f (limit %.0f), %.0f%% of the pixels match (need %.0f%%)"
               % (what, s[0], MEAN_LIMIT, 100 * s[1], 100 * SHARE_LIMIT)]
    ok = matches(s)
    for name, other in others:
        # Judged on the pixels where the two pictures differ clearly (for labels on a shared
        # background these are few, and a mean over the whole rectangle would hide them).
        n, share = telling_share(frame, expected, other, rect, mask)
        details.append("  against %s instead: %.0f%% of the %d pixels that tell them apart side with %s"
                       % (name, 100 * share, n, what))
        if n < 20 or share < TELLING_SHARE:
            ok = False
            details.append("  -> the screen does not show %s rather than %s here" % (what, name))
    return ok, details


def telling_share(frame, expected, other, rect, mask=None, margin=MARGIN):
    """Number of interior pixels of rect where expected and other differ by more than TELLING_DIFF,
    and the share of them that are closer to expected on the screen."""
    x0, y0, x1, y1 = rect
    sl = (slice(y0 + margin, y1 - margin), slice(x0 + margin, x1 - margin))
    telling = np.abs(expected[sl] - other[sl]).max(axis=2) > TELLING_DIFF
    if mask is not None:
        telling &= ~mask[sl]
    n = int(telling.sum())
    if n == 0:
        return 0, 0.0
    de = np.abs(frame[sl] - expected[sl]).sum(axis=2)[telling]
    do = np.abs(frame[sl] - other[sl]).sum(axis=2)[telling]
    return n, float((de < do).mean())


class Pictures:
    def __init__(self, data):
        p = lambda n: os.path.join(data, n)
        self.background = load_rgba(p(own("splash_screen.png")))[:, :, :3]
        self.buttons = load_rgba(p(own("mainmenu.png")))
        self.title = load_rgba(p("name.png"))
        self.box = load_rgba(p("msgbox.png"))
        self.ok = load_rgba(p("buttonOK.png"))
        self.options = load_rgba(p("options.png"))[:, :, :3]
        self.toggles = load_rgba(p("options_menu.png"))
        bw = self.buttons.shape[1]
        self.button_rects = [(BUTTON_X, BUTTON_Y + ROW * i, BUTTON_X + bw, BUTTON_Y + ROW * (i + 1)) for i in range(5)]
        th, tw = self.title.shape[:2]
        self.title_rect = (TITLE_AT[0], TITLE_AT[1], TITLE_AT[0] + tw, TITLE_AT[1] + th)
        self.toggle_h = self.toggles.shape[0] // 8
        self.menu = self.main_menu()

    def button_row(self, base, row, at):
        bw = self.buttons.shape[1]
        return composite(base, self.buttons, at, (0, ROW * row, bw, ROW * (row + 1)))

    def main_menu(self, rows=(1, 2, 3, 4, 5)):
        img = composite(self.background, self.title, TITLE_AT)
        for i, row in enumerate(rows):
            img = self.button_row(img, row, self.button_rects[i][:2])
        return img

    def menu_mask(self):
        """True on the title and the buttons."""
        m = np.zeros((H, W), bool)
        for x0, y0, x1, y1 in [self.title_rect] + self.button_rects:
            m[y0:y1, x0:x1] = True
        return m

    def toggle_row(self, base, row, at):
        tw = self.toggles.shape[1]
        return composite(base, self.toggles, at, (0, self.toggle_h * row, tw, self.toggle_h * (row + 1)))

    def toggle_rect(self, at):
        return (at[0], at[1], at[0] + self.toggles.shape[1], at[1] + self.toggle_h)


def looks_like_background(frame, expected, keep):
    d = np.abs(frame - expected)[keep]
    return d.mean() < MEAN_LIMIT


def check_main_menu(prog, pics, frame, name):
    """The main menu at rest: background, title, the five buttons."""
    cur = prog.cursor_mask()
    outside = ~pics.menu_mask() & ~cur
    d = float(np.abs(frame - pics.background)[outside].mean())
    report(d < MEAN_LIMIT, "%s: the background outside the title and the buttons is data/splash_screen.png" % name,
           ["mean difference %.1f (limit %.0f)" % (d, MEAN_LIMIT)])
    ok, det = check_rect("title data/name.png at %d,%d" % TITLE_AT, frame, pics.menu, pics.title_rect, cur,
                         [("the bare background", pics.background)])
    report(ok, "%s: the title stands at %d,%d" % (name, *TITLE_AT), det)
    for i, label in enumerate(BUTTONS):
        rect = pics.button_rects[i]
        others = []
        for row in range(6):
            if row != i + 1:
                others.append(("row %d" % row, pics.button_row(pics.background, row, rect[:2])))
        others.append(("the bare background", pics.background))
        # One button row's distance from the menu's own drawing.
        ok, det = check_rect("row %d of data/mainmenu.png" % (i + 1), frame, pics.menu, rect, cur, others)
        report(ok, "%s: the %s button is drawn at (%d,%d)-(%d,%d)" % (name, label, *rect), det)


def check_tint(prog, pics, before, after, index, what):
    """The hovered button's opaque pixels are the untinted ones times the tint; the others are
    unchanged."""
    x0, y0, x1, y1 = pics.button_rects[index]
    alpha = pics.buttons[ROW * (index + 1):ROW * (index + 2), :, 3]
    opaque = np.zeros((H, W), bool)
    opaque[y0:y1, x0:x1] = alpha == 255
    # Interior only: away from the rectangle's border, the alpha edges and the cursor.
    inner = opaque.copy()
    for dy, dx in ((-2, 0), (2, 0), (0, -2), (0, 2)):
        inner &= np.roll(opaque, (dy, dx), axis=(0, 1))
    inner[:y0 + MARGIN] = inner[y1 - MARGIN:] = False
    inner[:, :x0 + MARGIN] = inner[:, x1 - MARGIN:] = False
    inner &= ~prog.cursor_mask()
    bright = inner & (before.min(axis=2) >= 40)
    n = int(bright.sum())
    if n < 200:
        return report(False, "%s: too few bright opaque pixels (%d) to measure the tint" % (what, n))
    ratio = np.median(after[bright] / before[bright], axis=0)
    ok = bool(np.all(np.abs(ratio - TINT) < 0.05))
    details = ["median after/before over %d opaque pixels: (%.3f, %.3f, %.3f); tint (%.3f, %.3f, %.3f)"
               % (n, *ratio, *TINT)]
    for j, label in enumerate(BUTTONS):
        if j == index:
            continue
        s = rect_stats(after, before, pics.button_rects[j], prog.cursor_mask())
        if s[0] > 3.0:
            ok = False
            details.append("the %s button changed too (mean difference %.1f)" % (label, s[0]))
    return report(ok, what, details)


def menu_at_rest(prog, pics, limit=None):
    """Waits for the main menu at rest: background in place and nothing moving."""
    keep_bg = ~pics.menu_mask()
    return prog.wait("main menu", lambda f: looks_like_background(f, pics.background, keep_bg & ~prog.cursor_mask())
                     and rect_stats(f, pics.menu, pics.button_rects[4], prog.cursor_mask())[0] < MEAN_LIMIT,
                     limit=limit)


def quit_with_box(prog, pics, menu, shots):
    """Quit, the confirmation box, OK. Returns after the press on OK."""
    hovered = prog.dwell(QUIT_AT, pics.button_rects[4], menu)
    if hovered is None:
        report(False, "quit: the quit button did not react to the mouse at %d,%d within 10 s" % QUIT_AT)
    prog.press()
    bx, by = BOX_AT
    bh, bw = pics.box.shape[:2]
    box_rect = (bx, by, bx + bw, by + bh)
    expected = composite(menu, pics.box, BOX_AT)
    expected = composite(expected, pics.ok, OK_AT)
    frame = prog.wait("quit box", lambda f: rect_stats(f, expected, box_rect)[0] < 2 * MEAN_LIMIT, limit=15)
    if frame is None:
        frame = prog.grab()
        prog.save(frame, shots[0])
        report(False, "quit box: no box at %d,%d within 15 s of the press on quit at %d,%d" % (*BOX_AT, *QUIT_AT),
               ["screenshot %s" % os.path.join(prog.out, shots[0])])
        return False
    prog.save(frame, shots[0])
    ok, det = check_rect("data/msgbox.png", frame, expected, box_rect, None, [("no box", menu)])
    report(ok, "quit box: data/msgbox.png is drawn at (%d,%d)-(%d,%d)" % box_rect, det)
    oh, ow = pics.ok.shape[:2]
    ok_rect = (OK_AT[0], OK_AT[1], OK_AT[0] + ow, OK_AT[1] + oh)
    ok, det = check_rect("data/buttonOK.png", frame, expected, ok_rect, None,
                         [("the bare box", composite(menu, pics.box, BOX_AT))])
    report(ok, "quit box: its OK button is drawn at (%d,%d)-(%d,%d)" % ok_rect, det)
    # Its question: text drawn over the box picture between the box's top and its OK button.
    band = (slice(by + 40, OK_AT[1] - 4), slice(bx + 8, bx + bw - 8))
    text = int((np.abs(frame[band] - expected[band]).max(axis=2) > 60).sum())
    report(text >= 100, "quit box: it shows its lines of text", ["%d pixels differ from the bare box picture" % text])

    hovered = prog.dwell(OK_CLICK, ok_rect, frame)
    if hovered is None:
        report(False, "quit box: its OK button did not react to the mouse at %d,%d within 10 s" % OK_CLICK)
    prog.press()
    print("      pressed OK at %d,%d" % OK_CLICK)
    return True


def scenario_menu(prog, pics):
    prog.move(NEUTRAL)
    menu = menu_at_rest(prog, pics)
    if menu is None:
        frame = prog.grab()
        prog.save(frame, "menu_timeout.png")
        report(False, "main menu: not at rest on the screen within %.0f s" % prog.timeout,
               ["screenshot %s" % os.path.join(prog.out, "menu_timeout.png")])
        check_main_menu(prog, pics, frame, "main menu")
        return
    print("      main menu at rest; screenshot %s" % prog.save(menu, "menu.png"))
    check_main_menu(prog, pics, menu, "main menu")

    # The hover tint on the quick battle button, mouse at its right end (the cursor covers that part).
    pos = (975, 355)
    hovered = prog.dwell(pos, pics.button_rects[0], menu)
    if hovered is None:
        report(False, "hover: nothing changed on the quick battle button within 10 s of the mouse at %d,%d" % pos)
    else:
        time.sleep(0.2)
        hovered = prog.grab()
        prog.save(hovered, "menu_hover.png")
        check_tint(prog, pics, menu, hovered, 0, "hover: the quick battle button under the mouse at %d,%d is "
                   "redrawn tinted, the others are not" % pos)
    quit_with_box(prog, pics, menu, ["quit_box.png"])


def scenario_options(prog, pics):
    prog.move(NEUTRAL)
    menu = menu_at_rest(prog, pics)
    if menu is None:
        prog.save(prog.grab(), "menu_timeout.png")
        report(False, "main menu: not at rest on the screen within %.0f s" % prog.timeout)
        return
    if prog.dwell(OPTIONS_AT, pics.button_rects[3], menu) is None:
        report(False, "options: the options button did not react to the mouse at %d,%d within 10 s" % OPTIONS_AT)
    prog.press()

    fs_rect, snd_rect = pics.toggle_rect(FULLSCREEN_AT), pics.toggle_rect(SOUND_AT)
    toggles = np.zeros((H, W), bool)
    for x0, y0, x1, y1 in (fs_rect, snd_rect):
        toggles[y0:y1, x0:x1] = True
    prog.move(NEUTRAL)
    screen = prog.wait("options screen", lambda f: looks_like_background(f, pics.options, ~toggles & ~prog.cursor_mask()),
                       limit=15)
    if screen is None:
        prog.save(prog.grab(), "options_timeout.png")
        report(False, "options: the options screen (data/options.png) did not show within 15 s of the press at %d,%d"
               % OPTIONS_AT)
        return
    print("      options screen; screenshot %s" % prog.save(screen, "options.png"))
    d = float(np.abs(screen - pics.options)[~toggles & ~prog.cursor_mask()].mean())
    report(d < MEAN_LIMIT, "options: the screen shows data/options.png", ["mean difference %.1f" % d])

    def toggle_check(frame, rect, at, row, other, label):
        ok, det = check_rect("row %d of data/options_menu.png" % row, frame, pics.toggle_row(pics.options, row, at),
                             rect, prog.cursor_mask(), [("row %d" % other, pics.toggle_row(pics.options, other, at))])
        return report(ok, "options: the %s toggle at (%d,%d)-(%d,%d) shows row %d" % (label, *rect, row), det)

    toggle_check(screen, fs_rect, FULLSCREEN_AT, 1, 0, "full screen (off)")
    toggle_check(screen, snd_rect, SOUND_AT, 6, 7, "sound (on)")

    if prog.dwell(SOUND_CLICK, snd_rect, screen) is None:
        report(False, "options: the sound toggle did not react to the mouse at %d,%d within 10 s" % SOUND_CLICK)
    prog.press()
    prog.move(NEUTRAL)
    off = pics.toggle_row(pics.options, 7, SOUND_AT)
    frame = prog.wait("sound off", lambda f: rect_stats(f, off, snd_rect, prog.cursor_mask())[0] < MEAN_LIMIT, limit=10)
    shot = frame if frame is not None else prog.grab()
    print("      after the press on the sound toggle; screenshot %s" % prog.save(shot, "options_sound_off.png"))
    toggle_check(shot, snd_rect, SOUND_AT, 7, 6, "sound (now off)")
    toggle_check(shot, fs_rect, FULLSCREEN_AT, 1, 0, "full screen (still off)")

    if prog.dwell(BACK_CLICK, BACK_RECT, shot) is None:
        report(False, "options: the back button did not react to the mouse at %d,%d within 10 s" % BACK_CLICK)
    prog.press()
    prog.move(NEUTRAL)
    menu = menu_at_rest(prog, pics, limit=15)
    if menu is None:
        prog.save(prog.grab(), "back_timeout.png")
        report(False, "back: the main menu did not come back within 15 s of the press at %d,%d" % BACK_CLICK)
        return
    report(True, "back: the main menu is back, at rest")
    quit_with_box(prog, pics, menu, ["quit_box_after_options.png"])


def press_main_menu_button(prog, pics, at, index, label):
    """Waits for the main menu at rest and presses button `index` at `at` once it shows the hover.
    False (reported) when the menu did not come to rest."""
    prog.move(NEUTRAL)
    menu = menu_at_rest(prog, pics)
    if menu is None:
        prog.save(prog.grab(), "menu_timeout.png")
        report(False, "main menu: not at rest on the screen within %.0f s" % prog.timeout)
        return False
    if prog.dwell(at, pics.button_rects[index], menu) is None:
        report(False, "%s: the button did not react to the mouse at %d,%d within 10 s" % (label, *at))
    prog.press()
    prog.move(NEUTRAL)
    return True


def read_previews(data):
    """(name, first player colour as RGB) of the quick battle maps, in list order."""
    maps = []
    while True:
        folder = os.path.join(data, "QuickBattle", "map%d" % len(maps))
        try:
            preview = open(os.path.join(folder, "preview.txt"), "rb").read().decode("latin-1")
            players = open(os.path.join(folder, "playerinfo.txt"), "rb").read().decode("latin-1")
        except OSError:
            return maps
        lines = preview.replace("\r", "\n").split("\n")
        name = next(l[5:] for l in lines if l.startswith("Name:"))
        colours = next(l for l in players.replace("\r", "\n").split("\n") if l.upper().startswith("PLAYERSCOLORS:"))
        hexa = colours.split(":", 1)[1].split(",")[0]
        maps.append((name, tuple(int(hexa[i:i + 2], 16) for i in (0, 2, 4))))


def pixel_near(frame, xy, want, tol=3):
    got = frame[xy[1], xy[0]]
    return bool(np.all(np.abs(got - np.array(want, float)) <= tol)), "pixel %d,%d is (%d,%d,%d), expected (%d,%d,%d)" % (
        xy[0], xy[1], *got, *want)


def caption(win):
    out = subprocess.run(["xdotool", "getwindowname", str(win)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=10).stdout
    return out.decode("latin-1").strip()


def quick_battle_layout(a):
    """The quick battle menu's backdrop, its overlay and the two composed, as the data draws them."""
    grey = np.full((H, W, 3), QB_GREY)
    backdrop = composite(grey, load_rgba(os.path.join(a.data, own("quickbattleMenu1.png"))), (0, 0))
    overlay = load_rgba(os.path.join(a.data, own("quickbattleMenu2.png")))
    return grey, backdrop, overlay, composite(backdrop, overlay, (0, 0))



def open_quick_battle(prog, pics, layout):
    """From the main menu at rest, a press on its quick battle button; the menu's screen, or None."""
    if not press_main_menu_button(prog, pics, QB_BUTTON, 0, "quick battle"):
        return None
    rect = QB_BUTTONS["start"]
    screen = prog.wait("quick battle menu", lambda f: rect_stats(f, layout, rect)[0] < MEAN_LIMIT
                       and pixel_near(f, QB_GREY_AT, (QB_GREY,) * 3)[0], limit=20)
    if screen is None:
        prog.save(prog.grab(), "quickbattle_timeout.png")
        report(False, "quick battle: the menu did not show within 20 s of the press at %d,%d" % QB_BUTTON)
        return None
    print("      quick battle menu; screenshot %s" % prog.save(screen, "quickbattle.png"))
    return screen


def start_quick_battle(prog, pics, a):
    """The quick battle menu opened from the main menu and Start pressed on its first map; false
    when the menu did not come."""
    if open_quick_battle(prog, pics, quick_battle_layout(a)[3]) is None:
        return False
    prog.dwell(START_AT, QB_BUTTONS["start"], prog.grab())
    prog.press()
    prog.move(NEUTRAL)
    return True


def scenario_quickbattle(prog, pics, a):
    maps = read_previews(a.data)
    if not maps:
        return report(False, "quick battle: the data has no quick battle map")
    n = len(maps)
    offset = max(0, 256 - 30 * n)
    row_y = lambda k: 83 + offset + 30 * k
    p = lambda name: os.path.join(a.data, name)
    grey, backdrop, overlay, layout = quick_battle_layout(a)
    screen = open_quick_battle(prog, pics, layout)
    if screen is None:
        return

    # The backdrop and the buttons where the layout puts them.
    for label, rect in QB_BUTTONS.items():
        ok, det = check_rect("data/quickbattleMenu2.png over data/quickbattleMenu1.png", screen, layout, rect,
                             prog.cursor_mask(), [("the bare backdrop", backdrop)])
        report(ok, "quick battle: the %s button at (%d,%d)-(%d,%d)" % (label, *rect), det)
    # Exact pixels: the window grey, the selected map's dark row, a row of another map, the gap
    # between a row's two boxes, the first player's colour in its grey frame.
    checks = [("the list window's grey", (700, 100), (QB_GREY,) * 3),
              ("the selected map's name box (map 0, row 0)", (820, row_y(0) + 3), (0.2 * 255,) * 3),
              ("the selected map's players box", (942, row_y(0) + 22), (0.2 * 255,) * 3),
              ("the gap between the two boxes of row 0", (835, row_y(0) + 13), (QB_GREY,) * 3),
              ("the first player's colour swatch", (58, 505), maps[0][1]),
              ("the swatch's grey frame", (34, 491), (0.5 * 255,) * 3)]
    if n > 1:
        checks.append(("another map's name box (row 1)", (820, row_y(1) + 3), (0.5 * 255,) * 3))
    for what, xy, want in checks:
        ok, det = pixel_near(screen, xy, want)
        report(ok, "quick battle: %s" % what, [det])
    report(caption(a.window) == maps[0][0], "quick battle: the window caption is the map's name %r" % maps[0][0],
           ["caption %r" % caption(a.window)])

    # The preview: the loaded map's background scaled into the preview window (480 x 360 at 32, 37).
    sea = np.asarray(Image.open(p("QuickBattle/map0/1024x768/background.jpg")).convert("RGB").resize(
        (480, 360), Image.BILINEAR), dtype=np.float64)
    expected = grey.copy()
    expected[37:397, 32:512] = sea
    # The sea is a pale colour: it is told from the window's grey by the mean, not pixel by pixel.
    ok, det = check_rect("the scaled background of map 0", screen, expected, PREVIEW_SEA)
    off_grey = rect_stats(screen, grey, PREVIEW_SEA)[0]
    det.append("mean difference from the bare grey %.1f (must be above %.0f)" % (off_grey, MEAN_LIMIT))
    report(ok and off_grey > MEAN_LIMIT, "quick battle: the preview window shows map 0's background, scaled", det)

    # A real press on each other map's row, the last one last.
    shot = screen
    for k in range(1, n):
        pos = (700, row_y(k) + 13)
        row = (560, row_y(k), 945, row_y(k) + 26)
        if prog.dwell(pos, row, shot) is None:
            report(False, "quick battle: the row of map %d did not react to the mouse at %d,%d within 10 s" % (k, *pos))
        prog.press()
        prog.move(NEUTRAL)
        chosen = prog.wait("map %d chosen" % k, lambda f: pixel_near(f, (820, row_y(k) + 3), (51, 51, 51))[0]
                           and pixel_near(f, (58, 505), maps[k][1])[0] and caption(a.window) == maps[k][0], limit=20)
        shot = chosen if chosen is not None else prog.grab()
        print("      after the press on the row of map %d; screenshot %s" % (k, prog.save(shot, "quickbattle_map%d.png" % k)))
        for what, xy, want in [("its row is drawn as the selected one", (820, row_y(k) + 3), (51, 51, 51)),
                               ("the first player's colour is the new map's", (58, 505), maps[k][1]),
                               ("the row of the map before is no longer the selected one", (820, row_y(k - 1) + 3),
                                (0.5 * 255,) * 3)]:
            ok, det = pixel_near(shot, xy, want)
            report(ok, "choose map %d: %s" % (k, what), [det])
        report(caption(a.window) == maps[k][0], "choose map %d: the window caption is its name %r" % (k, maps[k][0]),
               ["caption %r" % caption(a.window)])
    k = n - 1

    # The grid: unit strength (row 3), cell 1 (Normal) is the chosen one, drawn white; press High.
    cell = lambda c: (700 + 100 * c, 659, 800 + 100 * c, 679)
    whites = lambda f, c: int((f[cell(c)[1]:cell(c)[3], cell(c)[0]:cell(c)[2]].min(axis=2) > 225).sum())
    report(whites(shot, 1) >= 30 and whites(shot, 2) < 5, "grid: the chosen unit strength (Normal) is drawn white, "
           "High is not", ["white pixels: Normal %d, High %d" % (whites(shot, 1), whites(shot, 2))])
    hi = (950, 669)
    prog.dwell(hi, cell(2), shot)
    prog.press()
    prog.move(NEUTRAL)
    level = prog.wait("unit strength High", lambda f: whites(f, 2) >= 30 and whites(f, 1) < 5, limit=10)
    report(level is not None, "grid: after the press at %d,%d High is the chosen unit strength" % hi,
           ["white pixels: Normal %d, High %d" % (whites(prog.grab(), 1), whites(prog.grab(), 2))])

    # Start: hovered it is tinted, pressed the game's frame draws the chosen map.
    start = QB_BUTTONS["start"]
    before = prog.grab()
    hovered = prog.dwell((600, 712), start, before)
    if hovered is not None:
        time.sleep(0.2)
        hovered = prog.grab()
        tinted = composite(layout, overlay * np.array([*TINT, 1.0]), (0, 0))
        ok, det = check_rect("the start button tinted", hovered, tinted, start, prog.cursor_mask(), [("untinted", layout)])
        report(ok, "start: the hovered start button is drawn again in the hover tint", det)
    prog.press()
    prog.move(NEUTRAL)
    game = np.asarray(Image.open(p("QuickBattle/map%d/1024x768/background.jpg" % k)).convert("RGB"), dtype=np.float64)
    # The regions are drawn over it, tinted, and the current player's pulse: the background is
    # compared outside them, and the frame is never still.
    sea = outside_regions(read_map(a.data, k)[0])
    frame = prog.wait("the game's frame", lambda f: looks_like_background(f, game, sea), still=False, limit=20)
    shot = frame if frame is not None else prog.grab()
    print("      after the press on start; screenshot %s" % prog.save(shot, "quickbattle_game.png"))
    d = float(np.abs(shot - game)[sea].mean())
    report(frame is not None, "start: the game's frame shows map %d's background (data/QuickBattle/map%d) outside "
           "its regions" % (k, k), ["mean difference %.1f (limit %.0f)" % (d, MEAN_LIMIT)])
    report(caption(a.window) == maps[k][0], "start: the window caption is still %r" % maps[k][0],
           ["caption %r" % caption(a.window)])
    saved = os.path.join(os.path.dirname(os.path.abspath(a.data)), "save", "QuickBattle", "map%d" % k, "preview.txt")
    try:
        text = open(saved, "rb").read()
    except OSError:
        text = b""
    report(b"\rUnitStrength:High\r" in text, "start: save/QuickBattle/map%d/preview.txt holds the chosen level" % k,
           ["content %r" % text[:200]])


# The campaign screen at 1024 x 768: the faction drawing (data/Campaign/drawing.svg: background,
# realm_k.png at its place drawn at 0.3, 0.6 while hovered), the banner centred at y 27; in the map
# phase the campaign's picture, the mini map in (325, 32)-(965, 512), list row i filled from x 315
# to 495 and y 563 + 30 i to 589 + 30 i (0.2 grey for the chosen map, 0.5 for the others), start
# at (555, 705)-(755, 737).
CAMPAIGN_BUTTON = (844, 408)
REALMS = [(74, 114), (503, 129), (80, 294)]
REALM_ANCHORS = [(380, 236), (715, 375), (317, 451)]
CAMPAIGN_BACK = (31, 11, 231, 43)
MINI_MAP = (325, 32, 965, 512)
CAMPAIGN_START = (555, 705, 755, 737)


def campaign_row_pixel(i):
    return (318, 576 + 30 * i)


def composite_alpha(base, picture, at, alpha):
    faded = picture.copy()
    faded[:, :, 3] *= alpha
    return composite(base, faded, at)


def closer(what, frame, right, wrong, wrong_name, rect, mask=None):
    """For pictures told apart by a fading rather than by telling pixels: the rectangle's mean
    difference from the right image is small and clearly below the one from the wrong image."""
    dr, dw = rect_stats(frame, right, rect, mask)[0], rect_stats(frame, wrong, rect, mask)[0]
    ok = dr < MEAN_LIMIT / 3 and dw > 2 * dr + 4
    return ok, ["%s: mean difference %.1f (limit %.0f); from %s %.1f (must exceed %.1f)"
                % (what, dr, MEAN_LIMIT / 3, wrong_name, dw, 2 * dr + 4)]


def read_campaign_maps(data, c):
    names = []
    while True:
        try:
            preview = open(os.path.join(data, "Campaign", "menu%d_map%d" % (c, len(names)), "preview.txt"),
                           "rb").read().decode("latin-1")
        except OSError:
            return names
        names.append(next(l[5:] for l in preview.replace("\r", "\n").split("\n") if l.startswith("Name:")))


def scenario_campaign(prog, pics, a, c):
    p = lambda name: os.path.join(a.data, "Campaign", name)
    maps = read_campaign_maps(a.data, c)
    if len(maps) < 2:
        return report(False, "campaign %d: the data has %d maps of it, the scenario needs two" % (c, len(maps)))
    bg = load_rgba(p("background.jpg"))[:, :, :3]
    realms = [load_rgba(p("realm_%d.png" % k)) for k in range(3)]
    banner = load_rgba(p("select_your_faction.png"))
    banner_at = ((W - banner.shape[1]) // 2, 27)

    def faction_map(hovered):
        img = bg
        for k in range(3):
            img = composite_alpha(img, realms[k], REALMS[k], 0.6 if k == hovered else 0.3)
        return composite(img, banner, banner_at)

    rest, lit = faction_map(None), faction_map(c)
    everywhere = np.ones((H, W), bool)

    if not press_main_menu_button(prog, pics, CAMPAIGN_BUTTON, 1, "campaign"):
        return False
    screen = prog.wait("faction map", lambda f: looks_like_background(f, rest, everywhere & ~prog.cursor_mask()),
                       limit=30)
    shot = screen if screen is not None else prog.grab()
    print("      faction map; screenshot %s" % prog.save(shot, "campaign%d_factions.png" % c))
    if screen is None:
        return report(False, "campaign: the faction map with the centred banner did not show within 30 s")
    ok, det = check_rect("the drawing with every realm at 0.3 and the banner", screen, rest, (0, 0, W, H),
                         prog.cursor_mask(), [("the main menu", pics.menu)])
    ok2, det2 = closer("the realms at 0.3", screen, rest, composite(bg, banner, banner_at), "the bare background",
                       (74, 114, 944, 611), prog.cursor_mask())
    ok, det = ok and ok2, det + det2
    report(ok, "campaign: the faction map shows the drawing's background, the three realms and the banner", det)

    # Hovered, the realm is drawn brighter; pressed, its campaign opens.
    hovered = prog.dwell(REALM_ANCHORS[c], (REALMS[c][0], REALMS[c][1], REALMS[c][0] + realms[c].shape[1],
                                            REALMS[c][1] + realms[c].shape[0]), screen)
    if hovered is not None:
        time.sleep(0.2)
        hovered = prog.grab()
        x0, y0 = REALMS[c]
        rect = (x0, y0, x0 + realms[c].shape[1], y0 + realms[c].shape[0])
        ok, det = closer("realm %d at 0.6" % c, hovered, lit, rest, "realm %d at 0.3" % c, rect, prog.cursor_mask())
        report(ok, "campaign %d: the realm under the mouse is drawn brighter" % c, det)
        prog.save(hovered, "campaign%d_hover.png" % c)
    else:
        report(False, "campaign %d: the realm did not react to the mouse at %d,%d within 10 s" % (c, *REALM_ANCHORS[c]))
    prog.press()
    prog.move(NEUTRAL)

    picture = load_rgba(p("campaign%d.png" % c))[:, :, :3]
    scaled = np.asarray(Image.open(p("menu%d_map0/1024x768/background.jpg" % c)).convert("RGB").resize(
        (640, 480), Image.BILINEAR), dtype=np.float64)
    with_map = picture.copy()
    with_map[MINI_MAP[1]:MINI_MAP[3], MINI_MAP[0]:MINI_MAP[2]] = scaled
    phase = prog.wait("map phase", lambda f: rect_stats(f, picture, CAMPAIGN_BACK)[0] < MEAN_LIMIT
                      and pixel_near(f, campaign_row_pixel(0), (51, 51, 51))[0] and caption(a.window) == maps[0],
                      limit=30)
    shot = phase if phase is not None else prog.grab()
    print("      map phase; screenshot %s" % prog.save(shot, "campaign%d_maps.png" % c))
    if phase is None:
        return report(False, "campaign %d: the map phase did not show within 30 s of the press" % c,
                      ["caption %r" % caption(a.window)])
    ok, det = check_rect("data/Campaign/campaign%d.png" % c, phase, picture, CAMPAIGN_BACK, prog.cursor_mask())
    report(ok, "campaign %d: the campaign's picture with its back button" % c, det)
    n, share = telling_share(phase, with_map, picture, MINI_MAP)
    report(n >= 1000 and share >= TELLING_SHARE, "campaign %d: the mini map shows map 0 (data/Campaign/menu%d_map0)"
           % (c, c), ["%.0f%% of the %d pixels that tell the map from the campaign picture side with the map"
                      % (100 * share, n)])
    for what, xy, want in [("row 0 is the chosen map", campaign_row_pixel(0), (51, 51, 51)),
                           ("row 1, open by the progress file, is listed", campaign_row_pixel(1), (127.5,) * 3)]:
        ok, det = pixel_near(phase, xy, want)
        report(ok, "campaign %d: %s" % (c, what), [det])
    ok, det = pixel_near(phase, campaign_row_pixel(2), picture[campaign_row_pixel(2)[1], campaign_row_pixel(2)[0]], 8)
    report(ok, "campaign %d: row 2, not open, is not drawn" % c, [det])
    report(caption(a.window) == maps[0], "campaign %d: the window caption is map 0's name %r" % (c, maps[0]),
           ["caption %r" % caption(a.window)])

    # A real press on row 1 chooses map 1.
    pos = (400, 576 + 30)
    if prog.dwell(pos, (325, 593, 510, 619), phase) is None:
        report(False, "campaign %d: row 1 did not react to the mouse at %d,%d within 10 s" % (c, *pos))
    prog.press()
    prog.move(NEUTRAL)
    chosen = prog.wait("map 1 chosen", lambda f: pixel_near(f, campaign_row_pixel(1), (51, 51, 51))[0]
                       and caption(a.window) == maps[1], limit=20)
    shot = chosen if chosen is not None else prog.grab()
    print("      after the press on row 1; screenshot %s" % prog.save(shot, "campaign%d_map1.png" % c))
    report(chosen is not None, "campaign %d: the press on row 1 chose map 1 %r (its row dark, the caption its name)"
           % (c, maps[1]), ["caption %r" % caption(a.window)])

    # Start: the game's frame draws map 1.
    if prog.dwell((650, 720), CAMPAIGN_START, shot) is None:
        report(False, "campaign %d: the start button did not react to the mouse within 10 s" % c)
    prog.press()
    prog.move(NEUTRAL)
    game = np.asarray(Image.open(p("menu%d_map1/1024x768/background.jpg" % c)).convert("RGB"), dtype=np.float64)
    # As in the quick battle: the regions are drawn over the background and pulse, and the
    # in-game interface frames the map, so it is compared outside both; the frame is never still.
    sea = outside_regions(read_map(a.data, 1, p("menu%d_map1" % c))[0])
    frame = prog.wait("the game's frame", lambda f: looks_like_background(f, game, sea), still=False, limit=30)
    shot = frame if frame is not None else prog.grab()
    print("      after the press on start; screenshot %s" % prog.save(shot, "campaign%d_game.png" % c))
    report(frame is not None, "campaign %d: start reaches the game's frame drawing map 1 (data/Campaign/menu%d_map1)"
           % (c, c), ["mean difference %.1f outside its regions (limit %.0f)"
                      % (float(np.abs(shot - game)[sea].mean()), MEAN_LIMIT)])
    report(caption(a.window) == maps[1], "campaign %d: the window caption is still %r" % (c, maps[1]),
           ["caption %r" % caption(a.window)])

def region_units(data, k):
    """How many units each region of quick battle map k starts with (its units: list)."""
    units, region = {}, None
    text = open(os.path.join(data, "QuickBattle", "map%d" % k, "regions.txt"), "rb").read().decode("latin-1")
    for line in text.replace("\r", "\n").split("\n"):
        if line.startswith("Region:"):
            region = int(line[7:])
        elif line.startswith("units:") and region is not None:
            units[region] = len([v for v in line[6:].split(",") if v.strip()])
    return units


def read_map(data, k, folder=None):
    """Map k of the quick battle (or the map in `folder`, a campaign's): each region's picture
    rectangle on the drawing of the layout in use, its owner (-1: none) and the regions its own connection
    list names."""
    folder = folder or os.path.join(data, "QuickBattle", "map%d" % k)
    svg = open(os.path.join(folder, MAPS, "drawing.svg"), encoding="latin-1").read()
    rects = {int(m.group(1)): tuple(int(m.group(i)) for i in (2, 3, 4, 5)) for m in re.finditer(
        r'id="grey_(\d+)" x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)"', svg)}
    owners, region = {}, None
    for line in open(os.path.join(folder, "regions.txt"), "rb").read().decode("latin-1").replace("\r", "\n").split("\n"):
        if line.startswith("Region:"):
            region = int(line[7:])
            owners[region] = -1
        elif line.startswith("Player:") and region is not None:
            owners[region] = int(line[7:])
    links = {}
    for line in open(os.path.join(folder, "connections.txt"), "rb").read().decode("latin-1").replace("\r", "\n").split("\n"):
        if ":" in line and line.split(":")[0].isdigit():
            links[int(line.split(":")[0])] = [int(v) for v in line.split(":")[1].split(",") if v.strip().isdigit()]
    return rects, owners, links


def outside_regions(rects):
    """True outside every region picture's rectangle and the in-game interface around the map."""
    sea = np.ones((H, W), bool)
    for x, y, w, h in rects.values():
        sea[y:y + h, x:x + w] = False
    return sea & ~interface_areas()


def interface_areas():
    """The in-game interface with three status lines and the side panel shown: the players
    panel's strip, the status bar's three strips, the side panel with its backdrop's margin, the
    two scroll arrows."""
    m = np.zeros((H, W), bool)
    m[:37, :] = True
    m[H - 3 * 37:, :] = True
    m[:, PANEL_LEFT:] = True
    m[H // 2 - 50:H // 2 - 18, 10:42] = True
    m[H // 2 - 50:H // 2 - 18, RIGHT_ARROW_X:RIGHT_ARROW_X + 32] = True
    return m


def mode_button(k):
    """Where the region view's move-mode button k (entrenched, normal, forced march) is pressed."""
    x, step, dx, y = MODE_BUTTONS
    return (x + step * k + dx, y)


def mode_label(k):
    """Where the picture of move-mode button k is drawn."""
    x, step, dx, y = MODE_LABELS
    return (x + step * k + dx, y)


def check_interface(prog, a, frame, what):
    """The in-game interface of the 1024 x 768 layout: the players panel and the status bar on
    status.png's strip, the side panel's warehouse backdrop from interface1024x768.png, the
    end-turn button white."""
    strip = np.asarray(Image.open(os.path.join(a.data, "status.png")).convert("RGB"), dtype=np.float64)
    panel = np.asarray(Image.open(os.path.join(a.data, "interface1024x768.png")).convert("RGB"), dtype=np.float64)
    expected = frame.copy()
    expected[:37, :] = strip[:37, :W]
    expected[H - 37:, :PANEL_LEFT] = strip[:37, :PANEL_LEFT]
    # The warehouse backdrop: x from 10 + 380 in the picture, drawn 52 left of the panel.
    expected[:, PANEL_LEFT:] = panel[:H, 390:390 + W - PANEL_LEFT]
    checks = [("the players panel's strip between the recruits and the kills", (578, 2, 605, 35)),
              ("the status bar's strip right of the messages", (450, H - 30, 700, H - 3)),
              ("the side panel's warehouse backdrop", (860, 300, 1000, 500))]
    for label, rect in checks:
        ok, det = check_rect(label, frame, expected, rect, prog.cursor_mask())
        report(ok, "%s: %s at (%d,%d)-(%d,%d)" % (what, label, *rect), det)
    x0, y0, x1, y1 = END_TURN
    white = frame[y0 + 2:y1 - 2, x0 + 2:x0 + 14]
    report(float(white.mean()) > 235, "%s: the end-turn button is white at (%d,%d)-(%d,%d)" % (what, *END_TURN),
           ["mean %.1f at its left end" % float(white.mean())])


def end_turn_press(prog, at):
    """A player's press on the end-turn button."""
    prog.xdo("windowfocus", prog.window)
    prog.move(at)
    time.sleep(0.3)
    prog.press()
    prog.move(NEUTRAL)


def log_lines(work, pattern=None):
    """The lines of the program's log (test.log, KELVARN_TEST_LOG), those that hold the pattern."""
    name = os.path.join(work, "test.log")
    if not os.path.exists(name):
        return []
    text = open(name, "rb").read().decode("latin-1")
    return [l for l in text.splitlines() if pattern is None or re.search(pattern, l)]


def wait_log(work, pattern, limit, prog, after=0):
    """Waits (bounded) for a line of the log beyond its first `after` lines that holds the pattern;
    returns the lines from `after` up to that one, or [] when none came, and the time waited."""
    start = time.monotonic()
    while time.monotonic() - start < limit and prog.alive():
        lines = log_lines(work)[after:]
        for i, line in enumerate(lines):
            if re.search(pattern, line):
                return lines[:i + 1], time.monotonic() - start
        time.sleep(0.05)
    return [], time.monotonic() - start


def computer_turn(prog, work, round_, phase, next_phase, next_round):
    """After the human's turn ends by a press on the end-turn button: the computer's turn in
    `phase` and its paced actions until the human's turn in `next_phase` comes."""
    mark = len(log_lines(work))
    end_turn_press(prog, ((END_TURN[0] + END_TURN[2]) // 2, (END_TURN[1] + END_TURN[3]) // 2))
    lines, t = wait_log(work, r"Turns: player 1's turn \(round %d, %s phase\)" % (round_, phase), 10, prog, mark)
    report(bool(lines), "turns: a press on the end-turn button ends the human's %s turn; the computer player 1's "
           "comes" % phase, lines[-1:] or ["no line after %.1f s" % t])
    if not lines:
        return
    mark += len(lines)
    lines, t = wait_log(work, r"Turns: player 0's turn \(round %d, %s phase\)" % (next_round, next_phase), 90, prog,
                        mark)
    acts = [l for l in lines if "Turns: computer player 1 " in l]
    report(bool(lines) and len(acts) >= 2, "turns: the computer takes its %s turn by its pace (%d paced actions in "
           "%.1f s), then the human's %s turn comes" % (phase, len(acts), t, next_phase),
           (acts[:2] + lines[-1:]) or ["no line after %.1f s" % t])


def region_change(a_frame, b_frame, rect):
    x, y, w, h = rect
    return float(np.abs(a_frame[y:y + h, x:x + w] - b_frame[y:y + h, x:x + w]).mean())


def scenario_ingame(prog, pics, a):
    """A started quick battle on map 0: its map drawn over the background, a region hovered and one
    selected by the real mouse, the human's turn ended by the end-turn button, the computer's turn
    taken at its pace, and a real double click from the human's active region on a region that
    lists it reaching the order."""
    work = os.path.dirname(os.path.abspath(a.data))
    rects, owners, links = read_map(a.data, 0)
    centre = lambda k: (rects[k][0] + rects[k][2] // 2, rects[k][1] + rects[k][3] // 2)
    if not start_quick_battle(prog, pics, a):
        return
    game = np.asarray(Image.open(os.path.join(a.data, "QuickBattle/map0/1024x768/background.jpg")).convert("RGB"),
                      dtype=np.float64)
    sea = outside_regions(rects)
    frame = prog.wait("the game's map", lambda f: looks_like_background(f, game, sea), still=False, limit=20)
    shot = frame if frame is not None else prog.grab()
    print("      the started game; screenshot %s" % prog.save(shot, "ingame_start.png"))
    report(frame is not None, "map: outside the regions and the interface the frame is map 0's background",
           ["mean difference %.1f" % float(np.abs(shot - game)[sea].mean())])
    # The side panel slides in over the first frames (the scroll arrows pulse for ever, so the
    # screen is never still): the interface is judged a second later.
    time.sleep(1.0)
    check_interface(prog, a, prog.grab(), "interface")
    tinted = [k for k in rects if owners.get(k, -1) >= 0 and region_change(shot, game, rects[k]) > 6.0]
    owned = [k for k in rects if owners.get(k, -1) >= 0]
    report(sorted(tinted) == sorted(owned), "map: every owned region is drawn tinted over the background",
           ["owned %s, tinted %s" % (owned, tinted)])

    # Nobody holds anything to place in round 0 (the stocks start empty): its placement turns pass
    # at once, to the human's move turn.
    lines, t = wait_log(work, r"Turns: player 0's turn \(round 0, move phase\)", 10, prog)
    report(bool(lines), "turns: round 0's placement turns pass at once, to the human's move turn", lines[-1:] or
           ["no line after %.1f s" % t])

    human = sorted(k for k in owned if owners[k] == 0)
    other = sorted(k for k in owned if owners[k] != 0)
    unowned = sorted(k for k in rects if owners.get(k, -1) < 0)
    # Hover: the stacks fan out round the anchor of the region under the mouse.
    target = next((k for k in unowned if any(s in links.get(k, []) for s in human)), None)
    if target is None:
        return report(False, "map 0 has no unowned region that lists one of the human player's regions")
    before = prog.grab()
    x, y, w, h = rects[target]
    hovered = prog.dwell(centre(target), (x, y, x + w, y + h), before)
    if hovered is not None:
        time.sleep(0.5)
        hovered = prog.grab()
    print("      mouse on region %d; screenshot %s" % (target, prog.save(hovered if hovered is not None else prog.grab(),
                                                                         "ingame_hover.png")))
    report(hovered is not None, "hover: region %d's drawing changes under the mouse at %d,%d" % (target, *centre(target)))

    # Select: a press on the other player's region draws it at full strength instead of 0.6.
    pick = other[0]
    prog.move(NEUTRAL)
    time.sleep(0.3)
    before = prog.grab()
    prog.move(centre(pick))
    time.sleep(0.3)
    prog.press()
    prog.move(NEUTRAL)
    time.sleep(0.5)
    after = prog.grab()
    print("      press on region %d; screenshot %s" % (pick, prog.save(after, "ingame_select.png")))
    x, y, w, h = rects[pick]
    strength = lambda f: float(np.abs(f[y:y + h, x:x + w] - game[y:y + h, x:x + w]).mean())
    report(strength(after) > strength(before) * 1.2, "select: the pressed region %d is drawn stronger" % pick,
           ["difference from the background %.1f before, %.1f after" % (strength(before), strength(after))])

    # A real double click on the region: the order goes from the active region to it.
    prog.move(centre(target))
    time.sleep(0.4)
    for step in ("mousedown", "mouseup", "mousedown", "mouseup"):
        prog.xdo(step, 1)
        time.sleep(0.06)
    prog.move(NEUTRAL)
    lines, t = wait_log(work, r"FightManager: attack from region \d+ to region %d$" % target, 5, prog)
    source = int(re.search(r"from region (\d+)", lines[-1]).group(1)) if lines else -1
    report(source in human and source in links.get(target, []), "order: the double click on region %d gives the "
           "order from the human's active region, which region %d lists" % (target, target),
           lines[-1:] or ["no order line after %.1f s" % t])
    print("      after the double click; screenshot %s" % prog.save(prog.grab(), "ingame_order.png"))
    # Its two units leave one at home: a single attacker fights no round, and the target holds.
    lines, t = wait_log(work, r"FightManager: region %d (held|is player \d+'s)$" % target, 5, prog)
    report(bool(lines), "order: the fight on region %d is played out to its end" % target,
           lines[-1:] or ["no end of the order after %.1f s" % t])

    # The human's turns end by the end-turn button; the computer's by its pace.
    computer_turn(prog, work, 0, "move", "placement", 1)
    print("      round 1, the human's placement turn; screenshot %s" % prog.save(prog.grab(), "ingame_round1.png"))
    computer_turn(prog, work, 1, "placement", "move", 1)


def scenario_gameover(prog, pics, a):
    """A quick battle on map 0 whose regions (the caller's fixture) all belong to the human player:
    the game is over as soon as it starts, with the winner's lines, and stays over."""
    work = os.path.dirname(os.path.abspath(a.data))
    rects, owners, links = read_map(a.data, 0)
    if not start_quick_battle(prog, pics, a):
        return
    lines, t = wait_log(work, r"Turns: the game is over", 20, prog)
    print("      the started game; screenshot %s" % prog.save(prog.grab(), "gameover.png"))
    report(bool(lines) and all(o == 0 for o in owners.values()),
           "game over: a map whose every region is the human's is won at once (%.1f s after Start)" % t,
           lines[-1:] or ["no line after %.1f s" % t, "owners %s" % owners])
    if lines:
        winner = re.search(r'over: "([^"]*)" "([^"]*)"', lines[-1])
        report(winner is not None and winner.group(1) != "", "game over: the window's first line is the message "
               "table's winner text", lines[-1:])
    # The game stays over: while it is, the end-turn button ends no turn.
    mark = len(log_lines(work))
    end_turn_press(prog, ((END_TURN[0] + END_TURN[2]) // 2, (END_TURN[1] + END_TURN[3]) // 2))
    passed, t = wait_log(work, r"Turns: player 1's turn", 3, prog, mark)
    report(not passed and len(log_lines(work, r"Turns: the game is over")) == 1,
           "game over: it stays over, and the end-turn button passes no turn meanwhile",
           passed[-1:] or ["no turn passed in %.1f s" % t])

    # The end-of-game window in the common box layout: the box centred across the screen and
    # above the middle, its lines at H / 4 + 30 k in the end text colour, OK at box + (30, 200).
    bh, bw = pics.box.shape[:2]
    oh, ow = pics.ok.shape[:2]
    bx, by = (W - bw) // 2, (H - 2 * bh) // 2
    okx, oky = bx + 30, by + 200
    box_rect, ok_rect = (bx, by, bx + bw, by + bh), (okx, oky, okx + ow, oky + oh)
    prog.move(NEUTRAL)
    time.sleep(0.5)
    frame = prog.grab()
    print("      the end-of-game window; screenshot %s" % prog.save(frame, "gameover_window.png"))
    # The box and its button are opaque inside their margins: what lies under them does not show.
    bare = composite(frame, pics.box, (bx, by))
    expected = composite(bare, pics.ok, (okx, oky))
    lines_mask = np.zeros((H, W), bool)
    lines_mask[H // 4 - 4:H // 4 + 60 + 30, :] = True
    ok, det = check_rect("data/msgbox.png", frame, expected, box_rect, lines_mask | prog.cursor_mask())
    report(ok, "end-of-game window: data/msgbox.png is drawn at (%d,%d)-(%d,%d)" % box_rect, det)
    ok, det = check_rect("data/buttonOK.png", frame, expected, ok_rect, prog.cursor_mask(), [("the bare box", bare)])
    report(ok, "end-of-game window: its OK button is drawn at (%d,%d)-(%d,%d)" % ok_rect, det)
    band = (slice(H // 4 - 4, H // 4 + 60), slice(bx + 8, bx + bw - 8))
    changed = np.abs(frame[band] - expected[band]).max(axis=2) > 60
    gold = np.abs(frame[band] - TINT * 255).max(axis=2) < 40
    report(int(changed.sum()) >= 100 and int((changed & gold).sum()) >= 30,
           "end-of-game window: its lines are drawn in the end text colour",
           ["%d pixels differ from the box picture, %d of them in (%.0f, %.0f, %.0f)"
            % (int(changed.sum()), int((changed & gold).sum()), *(TINT * 255))])

    # A real press on OK leaves the quick battle for the main menu.
    click = (okx + ow // 2, oky + oh // 2)
    hovered = prog.dwell(click, ok_rect, frame)
    report(hovered is not None, "end-of-game window: its OK button lights under the mouse at %d,%d" % click)
    prog.press()
    prog.move(NEUTRAL)
    menu = menu_at_rest(prog, pics, limit=30)
    if menu is None:
        shot = prog.save(prog.grab(), "gameover_after_ok.png")
        report(False, "end-of-game window: no main menu within 30 s of the press on OK", ["screenshot %s" % shot])
        return
    print("      back at the main menu; screenshot %s" % prog.save(menu, "gameover_menu.png"))
    check_main_menu(prog, pics, menu, "main menu after the game")
    quit_with_box(prog, pics, menu, ["gameover_quit.png"])


def scenario_ingame800(prog, pics, a):
    """The program at 800 x 600: Quick battle from the main menu, Start on map 0, the small
    layout's interface on the screen, and the end-turn button passing the turn."""
    work = os.path.dirname(os.path.abspath(a.data))
    if not start_quick_battle(prog, pics, a):
        return
    x1, bar = END_TURN[0], END_TURN[1]
    game = prog.wait("the game at 800 x 600", lambda f: float(f[bar + 2:bar + 18, x1 + 2:x1 + 14].mean()) > 235,
                     still=False, limit=30)
    time.sleep(1.0)  # the side panel's slide-in
    shot = prog.grab()
    print("      the started game; screenshot %s" % prog.save(shot, "ingame800_start.png"))
    report(game is not None, "interface: the end-turn button is white from x %d at y %d, left of the side panel"
           % (x1, bar), ["mean %.1f" % float(shot[bar + 2:bar + 18, x1 + 2:x1 + 14].mean())])
    strip = np.asarray(Image.open(os.path.join(a.data, "status.png")).convert("RGB"), dtype=np.float64)
    expected = shot.copy()
    expected[:37, :] = strip[:37, :W]
    # Between the name and the kills on the row's first line nothing is written.
    ok, det = check_rect("the players panel's strip", shot, expected, (150, 2, 370, 17), prog.cursor_mask())
    report(ok, "interface: the players panel's strip at the top", det)
    panel = np.asarray(Image.open(os.path.join(a.data, "interface800x600.png")).convert("RGB"), dtype=np.float64)
    expected[:, PANEL_LEFT:] = panel[:H, WAREHOUSE_BACKDROP:WAREHOUSE_BACKDROP + W - PANEL_LEFT]
    ok, det = check_rect("the side panel's warehouse backdrop", shot, expected, (700, 150, 790, 450),
                         prog.cursor_mask())
    report(ok, "interface: the side panel's warehouse backdrop of the small layout", det)
    mark = len(log_lines(work))
    end_turn_press(prog, ((END_TURN[0] + END_TURN[2]) // 2, bar + 10))
    lines, t = wait_log(work, r"Turns: player 1's turn", 10, prog, mark)
    report(bool(lines), "turns: a press on the end-turn button at 800 x 600 passes the turn",
           lines[-1:] or ["no line after %.1f s" % t])
    time.sleep(0.5)
    print("      after the end of the turn; screenshot %s" % prog.save(prog.grab(), "ingame800_turn.png"))


# The warehouse page of the 1024 x 768 layout with the side panel shown (the first shop icon
# SHOP_ICON, the first waiting item WAITING_ITEM and the shop tabs' halves UNITS_TAB_HALF, a press
# on which shows the cards, and CARDS_TAB_HALF are the layout's): the first waiting unit's icon
# (x, y, w, h) and where a description is drawn.
WAITING_CELL = (826 + 5, 30, 55, 55)
DESCRIPTION = (850, 470, 1010, 630)


def real_double_click(prog, at):
    """Two quick presses at `at`, as a player's double click."""
    prog.move(at)
    time.sleep(0.4)
    for step in ("mousedown", "mouseup", "mousedown", "mouseup"):
        prog.xdo(step, 1)
        time.sleep(0.06)


def hover_shot(prog, at, before, name, what):
    """The mouse on `at` until the description area changes from `before`; the frame then, saved as
    `name`, or None when it did not change."""
    hovered = prog.dwell(at, DESCRIPTION, before)
    if hovered is not None:
        time.sleep(0.3)
        hovered = prog.grab()
    print("      mouse on %s; screenshot %s" % (what, prog.save(hovered if hovered is not None else prog.grab(), name)))
    return hovered


def press_at(prog, at):
    """A player's press at `at`, the mouse then back at rest."""
    prog.move(at)
    time.sleep(0.3)
    prog.press()
    prog.move(NEUTRAL)
    time.sleep(0.5)


def scenario_shops(prog, pics, a):
    """A started quick battle on map 0 played to the human's first placement turn with something
    to spend: the unit shop's first icon hovered (its description drawn), bought by a real double
    click (seen in the log) and shown waiting in the warehouse; the cards tab shown by a press on
    the shop tabs, its first icon hovered; the units tab back, and a press on the waiting unit
    placing it on the selected region (seen in the log)."""
    work = os.path.dirname(os.path.abspath(a.data))
    if not start_quick_battle(prog, pics, a):
        return
    lines, t = wait_log(work, r"Turns: player 0's turn \(round 0, move phase\)", 20, prog)
    report(bool(lines), "turns: the game starts and reaches the human's move turn", lines[-1:] or
           ["no line after %.1f s" % t])
    if not lines:
        return
    computer_turn(prog, work, 0, "move", "placement", 1)
    if not log_lines(work, r"Turns: player 0's turn \(round 1, placement phase\)"):
        return
    time.sleep(1.0)  # the panel shows the warehouse for the placement phase
    prog.move(NEUTRAL)
    time.sleep(0.5)
    idle = prog.grab()
    print("      the human's placement turn; screenshot %s" % prog.save(idle, "shops_idle.png"))
    hovered = hover_shot(prog, SHOP_ICON, idle, "shops_units.png", "the first unit icon")
    report(hovered is not None, "unit shop: the first icon's description is drawn while the mouse is on it at %d,%d"
           % SHOP_ICON)

    mark = len(log_lines(work))
    real_double_click(prog, SHOP_ICON)
    lines, t = wait_log(work, r"Shop: player 0 (buys|is refused) unit type 0$", 5, prog, mark)
    report(bool(lines) and "buys" in lines[-1], "unit shop: a double click on the first icon buys that type",
           lines[-1:] or ["no purchase line after %.1f s" % t])
    prog.move(NEUTRAL)
    time.sleep(0.5)
    bought = prog.grab()
    print("      after the purchase; screenshot %s" % prog.save(bought, "shops_bought.png"))
    report(region_change(idle, bought, WAITING_CELL) > 6.0, "warehouse: the bought unit waits in the first cell",
           ["difference %.1f" % region_change(idle, bought, WAITING_CELL)])

    # The cards tab and back.
    press_at(prog, UNITS_TAB_HALF)
    cards = prog.grab()
    report(region_change(bought, cards, (826, 20, 180, 600)) > 3.0, "warehouse: a press on the units tab shows the "
           "cards tab", ["difference %.1f" % region_change(bought, cards, (826, 20, 180, 600))])
    card_hover = hover_shot(prog, SHOP_ICON, cards, "shops_cards.png", "the first card icon")
    report(card_hover is not None, "card shop: the first icon's description is drawn while the mouse is on it")
    press_at(prog, CARDS_TAB_HALF)

    mark = len(log_lines(work))
    press_at(prog, WAITING_ITEM)
    lines, t = wait_log(work, r"Warehouse: player 0 (places|may not place) waiting unit 0 on region -?\d+$", 5, prog,
                        mark)
    report(bool(lines) and "places" in lines[-1], "warehouse: a press on the waiting unit places it on the "
           "selected region", lines[-1:] or ["no placement line after %.1f s" % t])
    print("      after the placement; screenshot %s" % prog.save(prog.grab(), "shops_placed.png"))


def orange_pixels(frame, box):
    """Pixels of the explosion's fire colours (bright orange) inside box (x1, y1, x2, y2)."""
    x1, y1, x2, y2 = (max(0, box[0]), max(0, box[1]), min(W, box[2]), min(H, box[3]))
    area = frame[y1:y2, x1:x2]
    r, g, b = area[:, :, 0], area[:, :, 1], area[:, :, 2]
    return int(((r > 200) & (g > 90) & (g < 200) & (b < 110) & (r - b > 120)).sum())


def scenario_battle(prog, pics, a):
    """A quick battle on map 0 left to its computer player: the human's turns end by the end-turn button,
    and within a bounded time the computer's attacks are played out with the explosion drawn over
    the attacked region, and one of them takes a region, which is then drawn in its new owner's
    colour."""
    work = os.path.dirname(os.path.abspath(a.data))
    rects, owners, links = read_map(a.data, 0)
    if not start_quick_battle(prog, pics, a):
        return
    game = np.asarray(Image.open(os.path.join(a.data, "QuickBattle/map0/1024x768/background.jpg")).convert("RGB"),
                      dtype=np.float64)
    sea = outside_regions(rects)
    frame = prog.wait("the game's map", lambda f: looks_like_background(f, game, sea), still=False, limit=20)
    if frame is None:
        return report(False, "battle: the game's map did not come")
    box = lambda k: (rects[k][0] + rects[k][2] // 2 - 100, rects[k][1] + rects[k][3] // 2 - 100,
                     rects[k][0] + rects[k][2] // 2 + 100, rects[k][1] + rects[k][3] // 2 + 100)
    calm = {k: orange_pixels(game, box(k)) for k in rects}  # what the map itself holds of those colours
    before = {}       # region: a frame from before the attack on it
    exploding = None  # (region, orange pixels, frame)
    taken = None      # (region, new owner, frame before, frame after)
    seen = 0
    attacked = {}
    turn = 0
    deadline = time.monotonic() + 150
    last = prog.grab()
    while time.monotonic() < deadline and prog.alive() and (exploding is None or taken is None):
        lines = log_lines(work)
        for line in lines[seen:]:
            m = re.search(r"Turns: player (\d+)'s turn", line)
            if m:
                turn = int(m.group(1))
            m = re.search(r"FightManager: attack from region (\d+) to region (\d+)$", line)
            if m and turn != 0:
                attacked[int(m.group(2))] = True
                before.setdefault(int(m.group(2)), last)
            m = re.search(r"FightManager: region (\d+) is player (\d+)'s$", line)
            if m and taken is None and attacked.get(int(m.group(1))) and int(m.group(2)) != 0:
                k = int(m.group(1))
                time.sleep(0.4)
                taken = (k, int(m.group(2)), before.get(k, last), prog.grab())
        seen = len(lines)
        if turn == 0:
            end_turn_press(prog, ((END_TURN[0] + END_TURN[2]) // 2, (END_TURN[1] + END_TURN[3]) // 2))
            wait_log(work, r"Turns: player [1-9]\d*'s turn", 5, prog, seen)
            continue
        last = prog.grab()
        for k in attacked:
            n = orange_pixels(last, box(k)) - calm[k]
            if n > 300 and (exploding is None or n > exploding[1]):
                exploding = (k, n, last)
        time.sleep(0.03)
    if exploding is not None:
        print("      the explosion over region %d; screenshot %s" % (exploding[0], prog.save(exploding[2],
                                                                                       "battle_explosion.png")))
    report(exploding is not None, "battle: a computer's attack is played out with the explosion drawn over the "
           "attacked region", ["%d attacks seen" % len(attacked)] if exploding is None else
           ["region %d: %d fire-coloured pixels more than the map holds there" % (exploding[0], exploding[1])])
    if taken is not None:
        k, owner, old, new = taken
        print("      region %d taken by player %d; screenshot %s" % (k, owner, prog.save(new, "battle_taken.png")))
        change = region_change(old, new, rects[k])
        report(change > 3.0, "battle: region %d taken by player %d is drawn in its new colour" % (k, owner),
               ["mean change of its rectangle %.1f" % change])
    else:
        report(False, "battle: no computer attack took a region in the time given")


def scenario_regionview(prog, pics, a, small=False):
    """A started quick battle on map 0 in the human's move turn (at 1024 x 768, or 800 x 600 when
    `small`): a press on one of the human's regions shows the region view in the side panel, on
    its own backdrop with the move-mode buttons and the normal one lit; after a press on the
    entrenched button the region, pressed again, shows that one lit instead."""
    work = os.path.dirname(os.path.abspath(a.data))
    rects, owners, links = read_map(a.data, 0)
    if not start_quick_battle(prog, pics, a):
        return
    # The region view's move-mode buttons, its backdrop's x in the interface picture and where
    # the backdrop is drawn.
    source, left = REGION_BACKDROP, PANEL_LEFT
    centre = lambda k: (rects[k][0] + rects[k][2] // 2, rects[k][1] + rects[k][3] // 2)
    lines, t = wait_log(work, r"Turns: player 0's turn \(round 0, move phase\)", 30, prog)
    report(bool(lines), "turns: the human's move turn comes", lines[-1:] or ["no line after %.1f s" % t])
    time.sleep(1.0)  # the side panel's slide-in
    human = sorted(k for k in rects if owners.get(k, -1) == 0)
    if not human:
        return report(False, "map 0 gives the human player no region")
    pick = human[0]
    end_turn_press(prog, centre(pick))  # a plain press, as on the end-turn button
    time.sleep(0.8)
    shot = prog.grab()
    name = "regionview800" if small else "regionview"
    print("      region %d selected; screenshot %s" % (pick, prog.save(shot, name + ".png")))

    picture = "interface%dx%d.png" % (W, H)
    panel = np.asarray(Image.open(os.path.join(a.data, picture)).convert("RGB"), dtype=np.float64)
    backdrop = shot.copy()
    backdrop[:, left:] = panel[:H, source:source + W - left]
    area = (MODE_BUTTONS[0] + 20, 250, W - 10, 360)
    ok, det = check_rect("the region view's backdrop", shot, backdrop, area, prog.cursor_mask())
    report(ok, "region view: its backdrop fills the side panel at (%d,%d)-(%d,%d)" % area, det)

    # The 800 x 600 layout draws its own smaller buttons, 47 apart from 10 right of the view's x.
    enm = load_rgba(os.path.join(a.data, own("ENM.png")))
    cw, ch = enm.shape[1] // 3, enm.shape[0] // 2
    cell_x, cell_y = (lambda k: mode_label(k)[0]), mode_label(0)[1]

    def buttons(lit):
        out = backdrop
        for k in range(3):
            out = composite(out, enm, (cell_x(k), cell_y), (cw * k, 0, cw * (k + 1), ch))
        return composite(out, enm, (cell_x(lit), cell_y), (cw * lit, ch, cw * (lit + 1), 2 * ch))

    two = (cell_x(0), cell_y, cell_x(1) + cw, cell_y + ch)
    ok, det = closer("the normal button", shot, buttons(1), buttons(0), "the entrenched one lit", two,
                     prog.cursor_mask())
    report(ok, "region view: the move-mode buttons, the normal one lit", det)

    # Entrenching spends the region's turn, and the map moves on to the player's next region:
    # pressed again, the entrenched region shows its new mode.
    end_turn_press(prog, mode_button(0))
    time.sleep(0.6)
    end_turn_press(prog, centre(pick))
    time.sleep(0.8)
    after = prog.grab()
    print("      entrenched pressed, region %d pressed again; screenshot %s" % (pick, prog.save(
        after, name + "_entrenched.png")))
    ok, det = closer("the entrenched button", after, buttons(0), buttons(1), "the normal one lit", two,
                     prog.cursor_mask())
    report(ok, "region view: after a press on the entrenched button the region shows it lit", det)


def key_press(prog, key):
    """A player's key press to the focused window: down, held over several frames (also on a
    loaded machine), up."""
    prog.xdo("windowfocus", prog.window)
    prog.xdo("keydown", key)
    time.sleep(0.3)
    prog.xdo("keyup", key)


def click_at(prog, pos):
    """A press at pos after a short dwell, held over several frames, the mouse then back at rest."""
    prog.move(pos)
    time.sleep(0.3)
    prog.xdo("mousedown", 1)
    time.sleep(0.3)
    prog.xdo("mouseup", 1)
    prog.move(NEUTRAL)


def press_for_line(prog, work, pos, pattern, after, tries=3, limit=4):
    """Presses at pos, held over several frames, until a line of the log beyond its first `after`
    lines holds the pattern: a loaded machine may draw so few frames that a press falls between
    two. Returns the lines up to that one ([] when none came) and the number of presses."""
    for n in range(1, tries + 1):
        click_at(prog, pos)
        lines, _ = wait_log(work, pattern, limit, prog, after)
        if lines:
            return lines, n
    return [], tries


def pass_round0_placement(prog, work):
    """Round 0's placement turns pass at once (the stocks start empty): the human's move turn."""
    lines, t = wait_log(work, r"Turns: player 0's turn \(round 0, move phase\)", 15, prog)
    return report(bool(lines), "turns: round 0's placement turns pass at once, to the human's move turn",
                  lines[-1:] or ["no line after %.1f s" % t])


def end_human_turns(prog, work, done, limit, what):
    """Ends each of the human's turns with the end-turn button (the computers play theirs by their
    pace) until done(lines, seen) gives a value other than None or the time runs out; returns that
    value (None on time out)."""
    deadline = time.monotonic() + limit
    seen, turn, pressed_at, press_time = 0, 0, -1, 0.0
    while time.monotonic() < deadline and prog.alive():
        lines = log_lines(work)
        result = done(lines, seen)
        if result is not None:
            return result
        for line in lines[seen:]:
            m = re.search(r"Turns: player (\d+)'s turn", line)
            if m:
                turn = int(m.group(1))
        # One press per turn of the human's: a turn kept by a starting delivery needs one more.
        if turn == 0 and (pressed_at != len(lines) or time.monotonic() - press_time > 3):
            end_turn_press(prog, ((END_TURN[0] + END_TURN[2]) // 2, (END_TURN[1] + END_TURN[3]) // 2))
            pressed_at, press_time = len(lines), time.monotonic()
        seen = len(lines)
        time.sleep(0.1)
    report(False, "%s: not within %.0f s of ending the human's turns" % (what, limit))
    return None


# The step-by-step fight window at 1024 x 768: the grey backdrop over (0, 0)-(1000, 750), the
# buttons' labels on their red (green: End Sequence) rectangles from y DETAIL_TOP (34) to 20 below
# (DETAIL_NEXT, DETAIL_VALID, DETAIL_STOP, DETAIL_END).


def backdrop_share(frame, under, mask):
    """The share of pixels (x < 760, y 60..740, outside mask) that show the window's backdrop, grey
    (0.5) at 0.75 over what was under it."""
    want = 0.25 * under + 0.75 * 127.5
    d = np.abs(frame - want).max(axis=2)
    keep = np.zeros((H, W), bool)
    keep[60:740, 0:760] = True
    keep &= ~mask
    return float((d[keep] < 14).mean())


def button_colour_pixels(frame, at, colour):
    """Pixels of the button's rectangle (its first 30 x 20) in the pure colour."""
    x, y = at
    area = frame[y + 1:y + 19, x + 1:x + 30]
    return int((np.abs(area - np.array(colour, float)).max(axis=2) < 30).sum())


def shift_double_click(prog, at):
    """Shift held through a real double click at `at` (the step-by-step fight window's order)."""
    prog.xdo("windowfocus", prog.window)
    prog.move(at)
    time.sleep(0.4)
    prog.xdo("keydown", "shift")
    time.sleep(0.1)
    for step in ("mousedown", "mouseup", "mousedown", "mouseup"):
        prog.xdo(step, 1)
        time.sleep(0.06)
    time.sleep(0.1)
    prog.xdo("keyup", "shift")
    prog.move(NEUTRAL)


def open_fight_window(prog, work, source, at_source, target, at_target):
    """A press on region `source` (at `at_source`; it becomes the order's source once its single
    click fires), then Shift held through a real double click on region `target`: the step-by-step
    window opens on the fight between them. The frame before the double click, or None (reported)
    when the window did not open."""
    click_at(prog, at_source)
    time.sleep(1.0)  # the single click's delay, then the side panel at rest
    before = prog.grab()
    shift_double_click(prog, at_target)
    lines, t = wait_log(work, r"FightDetails: opened on region %d against region %d" % (source, target), 5, prog)
    report(bool(lines), "fight window: a press on region %d, then Shift + double click on region %d opens the "
           "step-by-step window on the fight between them" % (source, target),
           lines[-1:] or ["no line after %.1f s" % t] + log_lines(work, "FightDetails")[-1:])
    return before if lines else None


def settle_fight_window(prog, work, mark, shots):
    """In the open step-by-step window: Next until the fight has ended (each press applies the
    shown round and computes the next), then End Sequence on green settles it (Valid when it did
    not end). Screenshots shots_round2.png and shots_ended.png. The log's length after the
    settling."""
    ended, presses = None, 0
    while ended is None and presses < 40 and prog.alive():
        lines, n = press_for_line(prog, work, (DETAIL_NEXT[0] + 15, DETAIL_NEXT[1] + 10),
                                  r"FightDetails: (round \d+ computed|the fight has ended)", mark)
        presses += 1
        if not lines:
            report(False, "fight window: %d presses on Next gave no round" % n)
            break
        mark += len(lines)
        if "ended" in lines[-1]:
            ended = lines[-1]
        elif presses == 1:
            time.sleep(0.4)
            print("      after a press on Next; screenshot %s" % prog.save(prog.grab(), shots + "_round2.png"))
    report(ended is not None, "fight window: Next plays the rounds until the fight ends (%d presses)" % presses,
           [ended] if ended else [])
    if ended is not None:
        time.sleep(0.5)
        shot = prog.grab()
        print("      the fight ended in the window; screenshot %s" % prog.save(shot, shots + "_ended.png"))
        green = button_colour_pixels(shot, DETAIL_END, (0, 255, 0))
        report(green >= 100, "fight window: End Sequence is drawn on green once the fight has ended",
               ["green pixels %d" % green])
        settled, n = press_for_line(prog, work, (DETAIL_END[0] + 15, DETAIL_END[1] + 10),
                                    r"FightDetails: settled by End Sequence", mark)
    else:
        settled, n = press_for_line(prog, work, (DETAIL_VALID[0] + 15, DETAIL_VALID[1] + 10),
                                    r"FightDetails: settled by Valid", mark)
    report(bool(settled), "fight window: the press settles the fight and closes the window",
           settled[-1:] or ["no line after %d presses" % n])
    return mark


def scenario_fightwindow(prog, pics, a):
    """A quick battle on map 0: the human attacks with Shift + double click, the step-by-step window
    opens over the map, Next plays its rounds until the fight ends, End Sequence (or Valid)
    settles it, the window closes and the fight's outcome is played out on the map."""
    work = os.path.dirname(os.path.abspath(a.data))
    rects, owners, links = read_map(a.data, 0)
    centre = lambda k: (rects[k][0] + rects[k][2] // 2, rects[k][1] + rects[k][3] // 2)
    if not start_quick_battle(prog, pics, a):
        return
    if not pass_round0_placement(prog, work):
        return
    human = sorted(k for k in rects if owners.get(k, -1) == 0)
    units = region_units(a.data, 0)
    # The source: the human's region with the most units; the target: the weakest region of
    # another owner (or none) that lists it.
    source = max(human, key=lambda k: (units.get(k, 0), -k))
    targets = sorted((k for k in rects if owners.get(k, -1) != 0 and source in links.get(k, [])),
                     key=lambda k: (units.get(k, 0), k))
    if not targets:
        return report(False, "map 0 has no region that lists the human's region %d" % source)
    target = targets[0]
    time.sleep(1.0)
    before = open_fight_window(prog, work, source, centre(source), target, centre(target))
    if before is None:
        prog.save(prog.grab(), "fightwindow_not_open.png")
        return
    mark = len(log_lines(work))
    time.sleep(0.6)
    opened = prog.grab()
    print("      the step-by-step window; screenshot %s" % prog.save(opened, "fightwindow_open.png"))
    share = backdrop_share(opened, before, prog.cursor_mask())
    report(share > 0.5, "fight window: its grey backdrop lies over the map", ["%.0f%% of the pixels left of x 760 show "
           "the grey at 0.75 over the map (need 50%%)" % (100 * share)])
    reds = {name: button_colour_pixels(opened, at, (255, 0, 0)) for name, at in
            (("Next", DETAIL_NEXT), ("Valid", DETAIL_VALID), ("Stop", DETAIL_STOP))}
    green = button_colour_pixels(opened, DETAIL_END, (0, 255, 0))
    report(all(n >= 100 for n in reds.values()) and green < 20, "fight window: Next, Valid and Stop on red at y %d, "
           "no End Sequence while the fight runs" % DETAIL_TOP,
           ["red pixels %s, green pixels at End Sequence %d" % (reds, green)])
    # The two columns' titles on white: "attacking" at x 30 and "defender" at x 780, y 50 to 70.
    whites = [int((opened[52:68, x + 2:x + 40].min(axis=2) > 235).sum()) for x in (30, 780)]
    report(all(n >= 60 for n in whites), "fight window: the attacker's and the defender's columns are drawn",
           ["white title pixels at x 30 and x 780: %s" % whites])
    mark = settle_fight_window(prog, work, mark, "fightwindow")
    outcome, t = wait_log(work, r"FightManager: region %d (held|is player \d+'s)$" % target, 15, prog, mark)
    losses = [l for l in outcome if "is settled" in l]
    report(bool(outcome) and bool(losses), "fight window: the settled fight is played out on the map to its end",
           (losses + outcome[-1:]) or ["no end of the fight after %.1f s" % t])
    time.sleep(0.8)
    after = prog.grab()
    print("      after the fight; screenshot %s" % prog.save(after, "fightwindow_after.png"))
    share = backdrop_share(after, before, prog.cursor_mask())
    report(share < 0.2, "fight window: closed, the map shows again", ["%.0f%% of the pixels still look like its "
           "backdrop" % (100 * share)])
    if outcome and "is player 0's" in outcome[-1]:
        change = region_change(before, after, rects[target])
        report(change > 3.0, "fight window: region %d, taken, is drawn in the human's colour" % target,
               ["mean change of its rectangle %.1f" % change])
    elif outcome:
        report(True, "fight window: region %d held; the attack used up the source's order" % target)


# The in-game menu at 1024 x 768: data/maxi_msg_box.png (900 x 650) centred, six labels of
# data/messbox_text.png (200 x 40 each) from (bx + 45, by + 130); player p's cell of the event
# panels at (bx + 250 + 200 (p % 3), by + 130 + 300 (p / 3)), one line per event 30 pixels apart.
def menu_geometry(a):
    box = load_rgba(os.path.join(a.data, "maxi_msg_box.png"))
    labels = load_rgba(os.path.join(a.data, "messbox_text.png"))
    bh, bw = box.shape[:2]
    bx, by = (W - bw) // 2, (H - bh) // 2
    lw, lh = labels.shape[1], labels.shape[0] // 6
    button = lambda k: (bx + 45 + lw // 2, by + 130 + lh * k + lh // 2)
    cell = lambda p: (bx + 250 + 200 * (p % 3), by + 130 + 300 * (p // 3))
    return box, (bx, by), button, cell


def text_pixels(frame, bare, x, y, width=180, height=18):
    """Pixels of the band from (x, y) that differ clearly from the bare box: its text."""
    band = (slice(y, y + height), slice(x, x + width))
    return int((np.abs(frame[band] - bare[band]).max(axis=2) > 60).sum())


def red_text_pixels(frame, x, y, width=180, height=18):
    area = frame[y:y + height, x:x + width]
    r, g, b = area[:, :, 0], area[:, :, 1], area[:, :, 2]
    return int(((r - g > 50) & (r - b > 50)).sum())


def panel_lines(frame, bare, cell, players, rows=4):
    """The number of text pixels of each player's cell, line by line (0 the name)."""
    return {p: [text_pixels(frame, bare, cell(p)[0], cell(p)[1] + 30 * n) for n in range(rows)] for p in players}


def open_menu_panel(prog, button, k, name, what):
    click_at(prog, button(k))
    time.sleep(0.6)
    shot = prog.grab()
    print("      %s; screenshot %s" % (what, prog.save(shot, name)))
    return shot


def scenario_briefs(prog, pics, a):
    """A quick battle on map 0: Escape opens the in-game menu on the map briefing; its
    reinforcements panel lists each player's two turn reinforcements under the player's name, the
    objectives panel only the names (the map has no victory event); the human's turns are ended
    until its first reinforcement, resources, is delivered (the players panel's figures and the
    status bar change meanwhile); then the reinforcements panel shows that event faded."""
    work = os.path.dirname(os.path.abspath(a.data))
    if not start_quick_battle(prog, pics, a):
        return
    if not pass_round0_placement(prog, work):
        return
    box, (bx, by), button, cell = menu_geometry(a)
    time.sleep(1.0)
    game = prog.grab()
    bare = composite(game, box, (bx, by))
    key_press(prog, "Escape")
    time.sleep(0.8)
    shot = briefing = prog.grab()
    print("      the in-game menu; screenshot %s" % prog.save(shot, "briefs_menu.png"))
    bh, bw = box.shape[:2]
    ok, det = check_rect("data/maxi_msg_box.png", shot, bare, (bx + 250, by + 300, bx + 850, by + 600),
                         prog.cursor_mask(), [("the map", game)])
    report(ok, "menu: Escape opens the in-game menu's box at (%d,%d)" % (bx, by), det)
    name_px = text_pixels(shot, bare, bx + 250, by + 130, 400)
    brief_px = sum(text_pixels(shot, bare, bx + 250, by + 180 + 20 * i, 600) for i in range(3))
    report(name_px >= 80 and brief_px >= 400, "menu: the briefing shows the map's name and its brief",
           ["text pixels: name %d, brief %d" % (name_px, brief_px)])

    players = (0, 1)
    shot = open_menu_panel(prog, button, 1, "briefs_reinforcements.png", "the reinforcements panel")
    lines = panel_lines(shot, bare, cell, players)
    report(all(lines[p][0] >= 60 and lines[p][1] >= 40 and lines[p][2] >= 40 and lines[p][3] < 10 for p in players),
           "reinforcements: each player's name and its two turn reinforcements' briefs, nothing more",
           ["text pixels per line (name first): %s" % lines])
    # The brief's lines reach beyond the two players' cells: what lies there is the brief's.
    brief_right = lambda f: sum(text_pixels(f, bare, bx + 650, by + 180 + 18 * i, 200) for i in range(2))
    report(brief_right(shot) < 20 <= brief_right(briefing), "reinforcements: the briefing is no longer shown",
           ["text pixels right of the cells where the brief's lines run: %d, on the briefing %d"
            % (brief_right(shot), brief_right(briefing))])
    shot = open_menu_panel(prog, button, 2, "briefs_objectives.png", "the objectives panel")
    lines = panel_lines(shot, bare, cell, players, 2)
    report(all(lines[p][0] >= 60 and lines[p][1] < 10 for p in players),
           "objectives: only the players' names (map 0 has no victory event)", ["text pixels per line: %s" % lines])
    click_at(prog, button(3))
    time.sleep(0.6)
    shot = prog.grab()
    closed = rect_stats(shot, bare, (bx + 250, by + 300, bx + 850, by + 600), prog.cursor_mask())[0]
    report(closed > MEAN_LIMIT, "menu: close takes the box away", ["mean difference from the box %.1f" % closed])

    # The players panel (the resources' figures) and the status bar, before and while delivering.
    panel = (0, 0, W, 37)
    status = (0, H - 3 * 37, 680, H)
    quiet = prog.grab()

    def delivered(lines, seen):
        for i, line in enumerate(lines[seen:]):
            if re.search(r"Events: player 0's reinforcement \d+ is delivered: resources", line):
                return seen + i, line, prog.grab()
        return None

    found = end_human_turns(prog, work, delivered, 200, "delivery: the human's resources reinforcement")
    if found is None:
        return
    at, line, during = found
    print("      while the reinforcement is delivered; screenshot %s" % prog.save(during, "briefs_delivering.png"))
    report(True, "delivery: the human's turn reinforcement of resources starts", [line])
    done, t = wait_log(work, r"Events: the delivery is complete", 10, prog, at)
    report(bool(done), "delivery: the resources arrive one by one and the delivery ends",
           done[-1:] or ["no end after %.1f s" % t])
    time.sleep(0.3)
    after = prog.grab()
    print("      after the delivery; screenshot %s" % prog.save(after, "briefs_delivered.png"))
    changed = lambda f, g, r: float(np.abs(f[r[1]:r[3], r[0]:r[2]] - g[r[1]:r[3], r[0]:r[2]]).mean())
    # The resources arrive while it runs, so the players panel's figures have moved on from the
    # frame before the turns were ended. The frame taken as the delivery's first line came may
    # already show it done on a loaded machine (a delivery of a few figures lasts well under a
    # second), so the change from that frame is only reported.
    report(changed(after, quiet, panel) > 0.3, "delivery: the players panel's figures count the resources in",
           ["mean change of the players panel since the menu closed %.2f, from the delivery's start to its "
            "end %.2f; of the status bar since the menu closed %.2f"
            % (changed(after, quiet, panel), changed(after, during, panel), changed(during, quiet, status))])

    # The event is decided and its reinforcement came: the panel shows it faded in red.
    lines_now = log_lines(work)
    turn_now = 0
    for l in lines_now:
        m = re.search(r"Turns: player (\d+)'s turn", l)
        if m:
            turn_now = int(m.group(1))
    if turn_now != 0:
        return report(False, "delivery: the human no longer has the turn after its delivery")
    key_press(prog, "Escape")
    time.sleep(0.6)
    shot = open_menu_panel(prog, button, 1, "briefs_reinforcements_after.png", "the reinforcements panel again")
    x0, y0 = cell(0)
    reds = [red_text_pixels(shot, x0, y0 + 30 * n) for n in (1, 2)]
    report(reds[0] >= 20 and reds[1] < 5, "reinforcements: the delivered event is drawn faded in red, the one to "
           "come still in black", ["red pixels: line 1 %d, line 2 %d" % tuple(reds)])
    # The computer's event of the same turn is reached too, but its reinforcement comes only at the
    # end of its own turn: still black.
    x1, y1 = cell(1)
    other = (red_text_pixels(shot, x1, y1 + 30), text_pixels(shot, bare, x1, y1 + 30))
    report(other[0] < 5 and other[1] >= 40, "reinforcements: the computer's reached event, its reinforcement "
           "still to come, stays black", ["player 1's line 1: %d red pixels of %d text pixels" % other])
    click_at(prog, button(3))


def message_text(data, key):
    text = open(os.path.join(data, "msgbox.txt"), "rb").read().decode("latin-1")
    for line in text.replace("\r", "\n").split("\n"):
        if line.startswith(key + ":"):
            return line[len(key) + 1:]
    return None


def scenario_campaignwin(prog, pics, a):
    """The first campaign from the campaign screen with no progress yet: its first map started from
    the list, the human's turns ended by the end-turn button until the map's turn victory; the
    end-of-game window shows the victory, its OK goes back to the campaign's list, where the second
    map is now open."""
    work = os.path.dirname(os.path.abspath(a.data))
    p = lambda name: os.path.join(a.data, "Campaign", name)
    maps = read_campaign_maps(a.data, 0)
    if len(maps) < 2:
        return report(False, "campaign 0: the data has %d maps of it, the scenario needs two" % len(maps))
    if not press_main_menu_button(prog, pics, CAMPAIGN_BUTTON, 1, "campaign"):
        return
    time.sleep(2.0)  # the faction map and its banner slide in
    prog.move(REALM_ANCHORS[0])
    time.sleep(0.5)
    prog.press()
    prog.move(NEUTRAL)
    picture = load_rgba(p("campaign0.png"))[:, :, :3]
    phase = prog.wait("map phase", lambda f: rect_stats(f, picture, CAMPAIGN_BACK)[0] < MEAN_LIMIT
                      and pixel_near(f, campaign_row_pixel(0), (51, 51, 51))[0], limit=30)
    shot = phase if phase is not None else prog.grab()
    print("      map phase; screenshot %s" % prog.save(shot, "campaignwin_maps.png"))
    if phase is None:
        return report(False, "campaign 0: the map phase did not show within 30 s of the press")
    ok, det = pixel_near(phase, campaign_row_pixel(1), picture[campaign_row_pixel(1)[1], campaign_row_pixel(1)[0]], 8)
    report(ok, "campaign 0: without progress only map 0 is listed (row 1 not drawn)", [det])
    if prog.dwell((650, 720), CAMPAIGN_START, phase) is None:
        report(False, "campaign 0: the start button did not react to the mouse within 10 s")
    prog.press()
    prog.move(NEUTRAL)
    rects = read_map(a.data, 0, p("menu0_map0"))[0]
    game = np.asarray(Image.open(p("menu0_map0/1024x768/background.jpg")).convert("RGB"), dtype=np.float64)
    frame = prog.wait("the game's frame", lambda f: looks_like_background(f, game, outside_regions(rects)),
                      still=False, limit=30)
    shot = frame if frame is not None else prog.grab()
    print("      the first campaign map; screenshot %s" % prog.save(shot, "campaignwin_game.png"))
    if not report(frame is not None, "campaign 0: start reaches the game on map 0 %r" % maps[0]):
        return

    # Its objectives, the hold-out victory among them, in the in-game menu.
    if pass_round0_placement(prog, work):
        box, (bx, by), button, cell = menu_geometry(a)
        time.sleep(1.0)
        bare = composite(prog.grab(), box, (bx, by))
        key_press(prog, "Escape")
        time.sleep(0.6)
        shot = open_menu_panel(prog, button, 2, "campaignwin_objectives.png", "the objectives panel")
        lines = panel_lines(shot, bare, cell, (0, 1, 2), 4)
        # Player 0: conquer Thornbury, the turn victory; player 1: conquer its goal and the turn
        # victory of 30 turns; player 2 none.
        report(lines[0][1] >= 40 and lines[0][2] >= 40 and lines[0][3] < 10 and lines[1][1] >= 40 and
               lines[1][2] >= 40 and lines[2][1] < 10, "objectives: each player's victory objectives under its name",
               ["text pixels per line (name first): %s" % lines])
        click_at(prog, button(3))
        time.sleep(0.4)

    winner, victory = message_text(a.data, "WINNER"), message_text(a.data, "TURN_ECLAPSED_VICTORY")
    over = end_human_turns(prog, work, lambda lines, seen: next(
        (l for l in lines if "Turns: the game is over" in l), None), 240, "campaign 0: the end of the map")
    if over is None:
        prog.save(prog.grab(), "campaignwin_timeout.png")
        return
    report('over: "%s" "%s"' % (winner, victory) in over, "game over: map 0 is won on its turn victory", [over])

    bh, bw = pics.box.shape[:2]
    oh, ow = pics.ok.shape[:2]
    bx, by = (W - bw) // 2, (H - 2 * bh) // 2
    okx, oky = bx + 30, by + 200
    ok_rect = (okx, oky, okx + ow, oky + oh)
    prog.move(NEUTRAL)
    time.sleep(0.8)
    frame = prog.grab()
    print("      the end-of-game window; screenshot %s" % prog.save(frame, "campaignwin_window.png"))
    bare = composite(frame, pics.box, (bx, by))
    ok, det = check_rect("data/buttonOK.png", frame, composite(bare, pics.ok, (okx, oky)), ok_rect,
                         prog.cursor_mask(), [("the bare box", bare)])
    report(ok, "end-of-game window: its OK button is drawn at (%d,%d)-(%d,%d)" % ok_rect, det)
    band = (slice(H // 4 - 4, H // 4 + 60), slice(bx + 8, bx + bw - 8))
    gold = np.abs(frame[band] - TINT * 255).max(axis=2) < 40
    report(int(gold.sum()) >= 60, "end-of-game window: the victory's lines in the end text colour",
           ["%d pixels in (%.0f, %.0f, %.0f)" % (int(gold.sum()), *(TINT * 255))])

    click = (okx + ow // 2, oky + oh // 2)
    report(prog.dwell(click, ok_rect, frame) is not None, "end-of-game window: its OK lights under the mouse")
    prog.press()
    prog.move(NEUTRAL)
    back = prog.wait("the campaign's list", lambda f: rect_stats(f, picture, CAMPAIGN_BACK)[0] < MEAN_LIMIT
                     and pixel_near(f, campaign_row_pixel(1), (127.5,) * 3)[0], limit=30)
    shot = back if back is not None else prog.grab()
    print("      back at the campaign's list; screenshot %s" % prog.save(shot, "campaignwin_list.png"))
    report(back is not None, "campaign 0: OK goes back to the campaign's list, with map 1 %r now listed" % maps[1],
           [pixel_near(shot, campaign_row_pixel(1), (127.5,) * 3)[1]])


def driver_arguments(ap):
    """The options every driver of the program takes: where its client area is, its data and
    output folders, its process, screen and window, and the time a screen may take to come."""
    ap.add_argument("--origin", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--pid", type=int)
    ap.add_argument("--screen")
    ap.add_argument("--display")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--window", default="")
    ap.add_argument("--layout", type=int, choices=sorted(screen_layouts.LAYOUTS), default=1024,
                    help="the screen layout the program plays in (its options' width)")
    return ap


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("scenario", choices=["menu", "options", "quickbattle", "campaign0", "campaign1", "campaign2",
                                         "ingame", "ingame800", "gameover", "battle", "regionview", "regionview800",
                                         "shops", "fightwindow", "briefs", "campaignwin"])
    a = driver_arguments(ap).parse_args()
    use_layout(800 if a.scenario.endswith("800") else a.layout)
    prog = Program(a)
    pics = Pictures(a.data)
    if pics.buttons.shape[0] != 6 * ROW:
        print("menu_drive: data/%s does not hold six rows of %d" % (own("mainmenu.png"), ROW), file=sys.stderr)
        return 2
    if a.scenario == "quickbattle":
        scenario_quickbattle(prog, pics, a)
    elif a.scenario in ("campaign0", "campaign1", "campaign2"):
        scenario_campaign(prog, pics, a, int(a.scenario[-1]))
    elif a.scenario == "ingame":
        scenario_ingame(prog, pics, a)
    elif a.scenario == "gameover":
        scenario_gameover(prog, pics, a)
    elif a.scenario == "battle":
        scenario_battle(prog, pics, a)
    elif a.scenario == "ingame800":
        scenario_ingame800(prog, pics, a)
    elif a.scenario.startswith("regionview"):
        scenario_regionview(prog, pics, a, a.scenario == "regionview800")
    elif a.scenario == "shops":
        scenario_shops(prog, pics, a)
    elif a.scenario in ("fightwindow", "briefs", "campaignwin"):
        {"fightwindow": scenario_fightwindow, "briefs": scenario_briefs,
         "campaignwin": scenario_campaignwin}[a.scenario](prog, pics, a)
    else:
        {"menu": scenario_menu, "options": scenario_options}[a.scenario](prog, pics)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
