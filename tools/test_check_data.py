#!/usr/bin/python3
"""Tests of tools/check_data.py: the generated data folder passes, and each characteristic
fault, made in a copy of it, makes the checker fail with a line that names it.

    /usr/bin/python3 tools/test_check_data.py [DATA_DIR]
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_data.py")
QB0 = "QuickBattle/map0"


def _path(root, rel):
    return os.path.join(root, *rel.split("/"))


def _rewrite(root, rel, change):
    """Replaces a text file by change(old text); the file is written anew, not edited."""
    p = _path(root, rel)
    with open(p, "rb") as fh:
        text = fh.read().decode("cp1252")
    new = change(text)
    assert new != text, "the breakage changed nothing in %s" % rel
    os.remove(p)
    with open(p, "wb") as fh:
        fh.write(new.encode("cp1252"))


def _remove(rel):
    return lambda root: os.remove(_path(root, rel))


def _resize(rel, size):
    def act(root):
        from PIL import Image
        p = _path(root, rel)
        img = Image.open(p).convert("RGBA").resize(size)
        os.remove(p)
        img.save(p)
    return act


def _replace(rel, old, new, count=1):
    return lambda root: _rewrite(root, rel, lambda t: t.replace(old, new, count))


def _append(rel, text):
    return lambda root: _rewrite(root, rel, lambda t: t + text)


def _swap_types(root):
    _rewrite(root, QB0 + "/playerinfo.txt",
             lambda t: t.replace("PLAYERSTYPES:HUMAN,COMPUTER,", "PLAYERSTYPES:COMPUTER,HUMAN,"))


def _unown_player0(root):
    _rewrite(root, QB0 + "/regions.txt", lambda t: t.replace("Player:0\r", ""))


def _drop_last_layer(root):
    def change(t):
        start = t.rfind(' <g id="layer')
        end = t.find("</g>", start) + len("</g>\n")
        return t[:start] + t[end:]
    _rewrite(root, QB0 + "/1024x768/drawing.svg", change)


def _recase(rel, new_name):
    def act(root):
        p = _path(root, rel)
        os.rename(p, os.path.join(os.path.dirname(p), new_name))
    return act


def _rename_resource(root):
    _rewrite(root, QB0 + "/units_info.txt", lambda t: t.replace("Iron:", "Ore:"))


# (name, breakage, a word the fault line must hold)
CASES = [
    ("catalogue file removed", _remove("bomb.png"), "bomb.png: missing"),
    ("map file removed", _remove(QB0 + "/cards_info.txt"), "cards_info.txt missing"),
    ("picture of the wrong size", _resize("dirs.png", (60, 64)), "must be 64x64"),
    ("font picture of the wrong size", _resize("font.png", (250, 96)), "font.png"),
    ("glyph the font lacks in msgbox", _replace("msgbox.txt", "WINNER:Victory",
                                                "WINNER:Vict_ry"), "the font lacks"),
    ("glyph the font lacks in a region name", _replace(QB0 + "/regions.txt",
                                                       "RegionName:", "RegionName:#"),
     "the font lacks"),
    ("list item without its comma", _replace(QB0 + "/regions.txt", "units:0,1,",
                                             "units:0,1"), "has no ','"),
    ("connection list item without its comma", _replace(QB0 + "/connections.txt",
                                                        ",\r", "\r"), "has no ','"),
    ("connection to a missing region", _replace(QB0 + "/connections.txt", "0:", "0:57,"),
     "does not exist"),
    ("player 0 not human", _swap_types, "must be HUMAN"),
    ("player 0 owns no region", _unown_player0, "player 0 owns no region"),
    ("file over its reader's buffer", _append("options.txt", ("comment " * 30 + "\r") * 10),
     "buffer"),
    ("line feed line ends", _replace("options.txt", "\r", "\n", 3), "line feeds"),
    ("unit icon out of range", _replace(QB0 + "/units_info.txt", "icon:4", "icon:9"),
     "out of range"),
    ("resource names disagree", _rename_resource, "match none of the resources"),
    ("drawing groups differ from regions.txt", _drop_last_layer, "region groups"),
    ("msgbox key missing", _replace("msgbox.txt", "LOSER:", "LOOSER:"), "key LOSER missing"),
    ("player picture named in another case than its file",
     _replace(QB0 + "/playerinfo.txt", "USETEAMS:", "PLAYERSBITMAPS:army.png,ARMY.PNG,\rUSETEAMS:"),
     "'ARMY.PNG', which the map folder does not hold in that case"),
    ("file the code names present in another case", _recase("explosion.png", "Explosion.png"),
     "explosion.png is named by the code"),
    ("victory region owned from the start", _replace("Campaign/menu0_map0/event_info.txt",
                                                     "player:0,region:", "player:1,region:"),
     "starts as the player's"),
]


def run_checker(data):
    proc = subprocess.run([sys.executable, CHECKER, data], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return proc.returncode, proc.stdout


def main(argv):
    data = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(HERE), "data")
    failures = 0
    rc, out = run_checker(data)
    if rc != 0:
        print("FAIL the data folder itself does not pass:\n" + out)
        failures += 1
    else:
        print("ok   the data folder passes")
    with tempfile.TemporaryDirectory() as tmp:
        for name, breakage, expect in CASES:
            copy = os.path.join(tmp, "data")
            shutil.copytree(data, copy)
            try:
                breakage(copy)
                rc, out = run_checker(copy)
                fault_lines = [l for l in out.splitlines() if l.startswith("FAIL")]
                if rc == 0 or not any(expect in l for l in fault_lines):
                    print("FAIL %s: checker exit %d, no fault line holding %r:\n%s"
                          % (name, rc, expect, out[-800:]))
                    failures += 1
                else:
                    print("ok   %s" % name)
            finally:
                shutil.rmtree(copy)
    total = len(CASES) + 1
    print("checker tests: %d passed, %d failed" % (total - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
