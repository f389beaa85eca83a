#!/usr/bin/python3
"""Watches the game window's client area on an X screen until it shows the second splash picture.

  splash_watch.py --screen FILE|--display :N --origin X,Y --first splash1.jpg --second splash2.jpg
                  --pid PID --timeout SECONDS

The screen is read either from the framebuffer file Xvfb keeps with -fbdir (XWD, read live through
mmap, so samples are cheap and frequent) or, when no such file exists, with `xwd -root`. Each
sample compares a grid of interior pixels of the client area (a margin is left out, so a few
pixels of misplacement or filtered edges do not matter) with the two splash pictures. A sample
"looks like a splash" when its mean difference from the picture is small; which splash it is
comes from the pixels where the two pictures differ most (their text).

Prints one line per splash seen and exits 0 once the second splash was seen, 1 when the time ran
out or the program ended first, 2 on bad input.
"""
import argparse
import os
import sys
import time

import numpy as np
from PIL import Image

from xscreen import Screen

MARGIN = 24        # pixels of the client area's border left out of the comparison
STEP = 4           # grid step of the sampled pixels
MEAN_LIMIT = 28.0  # mean absolute difference (0..255, over all channels) that still "looks like" it
TEXT_DIFF = 90     # summed channel difference that marks a pixel as telling the pictures apart


def load_grid(path, size):
    img = np.asarray(Image.open(path).convert("RGB"), dtype=np.int16)
    w, h = size
    return img[MARGIN:h - MARGIN:STEP, MARGIN:w - MARGIN:STEP]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--screen")
    ap.add_argument("--display")
    ap.add_argument("--origin", required=True)
    ap.add_argument("--size", default="1024,768")
    ap.add_argument("--first", required=True)
    ap.add_argument("--second", required=True)
    ap.add_argument("--pid", type=int)
    ap.add_argument("--timeout", type=float, default=30)
    a = ap.parse_args()
    ox, oy = (int(v) for v in a.origin.split(","))
    size = tuple(int(v) for v in a.size.split(","))
    first, second = load_grid(a.first, size), load_grid(a.second, size)
    # The pixels that tell the two pictures apart: their texts.
    telling = np.abs(first - second).sum(axis=2) > TEXT_DIFF
    if telling.sum() < 50:
        print("splash_watch: the two splash pictures are too alike to tell apart", file=sys.stderr)
        return 2
    screen = Screen(a.screen if a.screen and os.path.exists(a.screen) else None, a.display)

    gh, gw = first.shape[:2]
    start = time.monotonic()
    seen_first = None
    samples = 0
    best = (1e9, None)  # closest mean difference to the second splash, for the failure message
    while True:
        now = time.monotonic() - start
        frame, rgb = screen.grab()
        samples += 1
        region = frame[oy + MARGIN: oy + size[1] - MARGIN: STEP, ox + MARGIN: ox + size[0] - MARGIN: STEP]
        region = region[:, :, rgb]
        if region.shape[:2] != (gh, gw):
            print("splash_watch: the client area at %d,%d (%dx%d) is not inside the screen" % (ox, oy, *size))
            return 2
        region = region.astype(np.int16)
        d1 = float(np.abs(region - first).mean())
        d2 = float(np.abs(region - second).mean())
        if d2 < best[0]:
            best = (d2, float(region.mean()))
        if min(d1, d2) < MEAN_LIMIT:
            t1 = np.abs(region - first).sum(axis=2)[telling]
            t2 = np.abs(region - second).sum(axis=2)[telling]
            share2 = float((t2 < t1).mean())  # share of the telling pixels that side with splash 2
            if share2 < 0.3 and d1 < MEAN_LIMIT and seen_first is None:
                seen_first = now
                print("splash_watch: first splash seen at %.2f s (mean difference %.1f)" % (now, d1))
            elif share2 > 0.7 and d2 < MEAN_LIMIT:
                print("splash_watch: second splash seen at %.2f s (mean difference %.1f, %d%% of the "
                      "text pixels match it; screen brightness %.0f/255; %d samples)"
                      % (now, d2, round(share2 * 100), float(region.mean()), samples))
                if seen_first is None:
                    print("splash_watch: note: the first splash was not caught before it")
                return 0
        if a.pid and not os.path.exists("/proc/%d" % a.pid):
            print("splash_watch: the program ended before the second splash was seen")
            break
        if now > a.timeout:
            print("splash_watch: no second splash within %.0f s" % a.timeout)
            break
        time.sleep(0.002)
    print("splash_watch: closest sample: mean difference %.1f from splash 2 (limit %.0f), brightness %.0f/255;"
          " %d samples" % (best[0], MEAN_LIMIT, best[1] or 0, samples))
    return 1


if __name__ == "__main__":
    sys.exit(main())
