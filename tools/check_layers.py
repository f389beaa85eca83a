#!/usr/bin/python3
"""Checks that the layers include only downwards: the engine includes nothing of the game or of
the front end (only the rasterizer's public header beside its own), and the game nothing of the
front end.

    /usr/bin/python3 tools/check_layers.py [SOURCE_DIR]

A quoted include is looked for beside the including file, then in the folders the layer may
use; one found only in a higher layer (or nowhere) is a fault. Prints one line per fault; the
exit status is 0 when there is none. Only the standard library is used."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Folders each layer may include from, in the order they are searched after the file's own. The
# engine may name the types of the software rasterizer's public header (it loads the library
# itself at run time).
LAYERS = {"engine": ["engine", "skarnel/include"], "game": ["game", "engine"]}


def faults(root):
    out = []
    for layer, allowed in LAYERS.items():
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        places = [folder] + [os.path.join(root, a) for a in allowed]
                        found = [p for p in places if os.path.isfile(os.path.join(p, target))]
                        inside = [p for p in found
                                  if os.path.realpath(os.path.join(p, target)).startswith(
                                      tuple(os.path.realpath(os.path.join(root, a)) + os.sep for a in allowed))]
                        if not inside:
                            out.append("%s:%d: %s includes \"%s\", which is not in %s" % (
                                os.path.relpath(path, root), number, layer, target, " or ".join(allowed)))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = faults(os.path.abspath(root))
    for line in found:
        print(line)
    print("layer check: %d fault(s)" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
