#!/usr/bin/python3
"""Writes Kelvarn's default data folder.

    /usr/bin/python3 tools/datagen/generate.py [--out DIR] [--contact [DIR]]

--out      the data folder to (re)write; default: data/ at the top of the work tree
--contact  also write contact sheets of every screen picture and map drawing, into DIR
           (default: build/contact/ at the top of the work tree); never into the data folder

The same sources always give the same bytes: every random choice is seeded and no file
carries a time stamp."""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import GeneratorError, Output  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))


def _prepare(out_dir):
    """Empties the target folder, refusing folders that do not look like a data folder."""
    if os.path.exists(out_dir):
        entries = os.listdir(out_dir)
        if entries and "options.txt" not in entries and "msgbox.txt" not in entries:
            raise GeneratorError("refusing to clear %s: it does not look like a data folder"
                                 % out_dir)
        shutil.rmtree(out_dir)
    os.makedirs(out_dir)


def generate(out_dir, contact_dir=None, log=print):
    import campaigns
    import content
    import font
    import mapfiles
    import mapart
    import mapbuild
    import screens
    import sounds
    import texts
    out_dir = os.path.abspath(out_dir)
    if contact_dir and os.path.abspath(contact_dir).startswith(out_dir + os.sep):
        raise GeneratorError("contact sheets must not go into the data folder")
    _prepare(out_dir)
    out = Output(out_dir)
    t0 = time.time()
    texts.write(out)
    out.write_png("font.png", font.make_font_png())
    log("texts and font: done")
    backdrop = None
    folders = []
    for spec in content.all_maps():
        quick = spec.folder.startswith("QuickBattle/")
        geo, owners, big = mapfiles.write_map(out, spec, quick)
        folders.append(spec.folder)
        if spec.folder == "QuickBattle/map2":
            backdrop = mapart.background(geo, spec.seed)       # the world, without a title
        log("%s: %d regions, %d players" % (spec.folder, len(geo.regions), len(spec.players)))
    campaigns.write(out)
    log("campaign screen: done")
    screens.write(out, backdrop)
    log("screens: done")
    sounds.write(out)
    log("sounds: done")
    size = sum(os.path.getsize(os.path.join(dp, f)) for dp, _, fs in os.walk(out_dir) for f in fs)
    log("data folder %s: %d files, %.1f MB, %.0f s" % (out_dir, len(out.written), size / 1e6,
                                                        time.time() - t0))
    if contact_dir:
        import contact
        sheets = contact.write(out_dir, contact_dir, folders)
        log("contact sheets: %d in %s" % (len(sheets), contact_dir))
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description="Writes Kelvarn's default data folder.")
    ap.add_argument("--out", default=os.path.join(ROOT, "data"))
    ap.add_argument("--contact", nargs="?", const=os.path.join(ROOT, "build", "contact"),
                    default=None)
    args = ap.parse_args(argv)
    try:
        generate(args.out, args.contact)
    except GeneratorError as exc:
        print("datagen: error: %s" % exc, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
