#!/usr/bin/env python3
"""Packs the release a Windows player unpacks and starts: one folder, Kelvarn\\, holding
kelvarn.exe, skarnel.dll (the software renderer loads it from the program's folder) and the
default data folder. The program links everything else statically, so nothing more is needed.

    make_release.py OUT_ZIP KELVARN_EXE SKARNEL_DLL DATA_DIR

The zip is the same bytes for the same inputs: entries in sorted order, one fixed time stamp
(SOURCE_DATE_EPOCH when set), fixed permissions. It is written beside OUT_ZIP first and moved
into place whole, so an interrupted build never leaves a half zip that looks finished.
"""
import os
import sys
import time
import zipfile

TOP = "Kelvarn"


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch and epoch.isdigit():
        # Zip time stamps start in 1980.
        return time.gmtime(max(int(epoch), 315532800))[:6]
    return (2026, 1, 1, 0, 0, 0)


def release_files(exe, dll, data):
    """(name in the zip, file on disk) for everything the release holds, sorted by name."""
    files = [(TOP + "/kelvarn.exe", exe), (TOP + "/skarnel.dll", dll)]
    for folder, dirs, names in os.walk(data):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, data).replace(os.sep, "/")
            files.append((TOP + "/data/" + rel, path))
    return sorted(files)


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out, exe, dll, data = argv[1:]
    for what, path in (("program", exe), ("software renderer library", dll)):
        if not os.path.isfile(path):
            print("make_release: FAILED: the %s %s is missing" % (what, path), file=sys.stderr)
            return 1
    if not os.path.isfile(os.path.join(data, "options.txt")):
        print("make_release: FAILED: %s is not the data folder (no options.txt)" % data, file=sys.stderr)
        return 1
    stamp = entry_time()
    partial = out + ".partial"
    try:
        with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            for name, path in release_files(exe, dll, data):
                info = zipfile.ZipInfo(name, stamp)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                with open(path, "rb") as f:
                    z.writestr(info, f.read())
        os.replace(partial, out)
    except OSError as e:
        print("make_release: FAILED: %s" % e, file=sys.stderr)
        if os.path.exists(partial):
            os.remove(partial)
        return 1
    with zipfile.ZipFile(out) as z:
        entries = z.infolist()
    print("make_release: %s: %d files, %.1f MB packed" % (out, len(entries), os.path.getsize(out) / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
