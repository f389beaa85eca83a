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
import warnings

# numpy chooses the code of its float functions (exp, log, sin, cos, power) by the processor, and
# each code has its own last bits: the committed data had a level of a pixel here and there that
# another machine did not make. So the data is computed with numpy's AVX2 and FMA3 code on every
# machine: its AVX-512 code is switched off before numpy is loaded (a machine without AVX-512
# warns that it cannot be switched off, which is meant), and a processor without AVX2 or FMA3 is
# refused. The C library's exp, sin and pow likewise take their FMA code wherever FMA3 is there.
AVX512 = ("AVX512F AVX512CD AVX512ER AVX512PF AVX5124FMAPS AVX5124VNNIW AVX512VPOPCNTDQ AVX512VL "
          "AVX512BW AVX512DQ AVX512VNNI AVX512IFMA AVX512VBMI AVX512VBMI2 AVX512BITALG AVX512_KNL "
          "AVX512_KNM AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL")
os.environ["NPY_DISABLE_CPU_FEATURES"] = AVX512
with warnings.catch_warnings():
    warnings.simplefilter("ignore", RuntimeWarning)
    import numpy  # noqa: E402,F401

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import GeneratorError, Output  # noqa: E402


def _check_processor():
    """The processor runs numpy's AVX2 and FMA3 code, and nothing wider, as the data was made."""
    from numpy.core._multiarray_umath import __cpu_features__ as has
    missing = [f for f in ("AVX2", "FMA3") if not has.get(f)]
    if missing:
        raise GeneratorError("this processor lacks %s: numpy's float functions would give other "
                             "last bits than the committed data was made with" % " and ".join(missing))
    wide = [f for f in has if f.startswith("AVX512") and has[f]]
    if wide:
        raise GeneratorError("numpy still uses %s: NPY_DISABLE_CPU_FEATURES was not taken"
                             % " ".join(wide))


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
    _check_processor()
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
