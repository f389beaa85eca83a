#!/usr/bin/python3
"""Compares the screen tours of two builds pixel by pixel (frontend_screen_tour_test's frames).

    /usr/bin/python3 tools/compare_tours.py DIR_A DIR_B

DIR_A and DIR_B are the tour folders of two builds (build/windows/tour1024 of each, the test run
once in each build). Prints each frame's differing pixels, their bounding box and the largest
channel difference; exits 0 when every frame of A is in B and equal, 1 otherwise.
"""
import os
import sys

import numpy as np
from PIL import Image


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    a_dir, b_dir = argv[1], argv[2]
    names = sorted(n for n in os.listdir(a_dir) if n.endswith(".png"))
    if not names:
        print("compare_tours: no frames in %s" % a_dir, file=sys.stderr)
        return 2
    same = True
    for name in names:
        other = os.path.join(b_dir, name)
        if not os.path.exists(other):
            print("%s: missing in %s" % (name, b_dir))
            same = False
            continue
        a = np.asarray(Image.open(os.path.join(a_dir, name)).convert("RGB")).astype(int)
        b = np.asarray(Image.open(other).convert("RGB")).astype(int)
        if a.shape != b.shape:
            print("%s: %s against %s" % (name, a.shape, b.shape))
            same = False
            continue
        diff = np.abs(a - b).max(axis=2)
        ys, xs = np.nonzero(diff)
        if len(xs):
            same = False
            print("%s: %d pixels differ in (%d, %d)-(%d, %d), by up to %d" % (name, len(xs), xs.min(), ys.min(),
                                                                               xs.max(), ys.max(), diff.max()))
        else:
            print("%s: identical" % name)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
