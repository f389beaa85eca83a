#!/usr/bin/env bash
# The release zip as a Windows player gets it:
#   1. it holds one folder, Kelvarn, with kelvarn.exe, skarnel.dll and the data folder (every file
#      of the default data, byte for byte) and nothing else;
#   2. unpacked into an empty folder, its program and library import only DLLs that Windows has;
#   3. with a fresh Wine prefix (made for this run, as on a PC that never ran the game) and a
#      display of its own, the unpacked program starts, reaches the main menu (checked against
#      the data's pictures, screenshot menu.png) and Quit -> OK ends it with exit code 0, its
#      options file left alone and nothing of it left running.
#
#   test_program_release.sh RUN_SH ZIP DATA_DIR OBJDUMP WORK_DIR
#
# The prefix is removed again at the end; the screenshots stay in WORK_DIR. Prints PASS/FAIL per
# check; exits non-zero when any check fails.
#
# Environment (seconds): KELVARN_START_TIMEOUT (window appears, default 90), KELVARN_MENU_TIMEOUT
# (the main menu comes to rest, default 60), KELVARN_CLOSE_TIMEOUT (default 30).
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: $0 RUN_SH ZIP DATA_DIR OBJDUMP WORK_DIR" >&2
  exit 2
fi
run_sh=$1 zip=$2 data_src=$3 objdump=$4 work=$5
start_limit=${KELVARN_START_TIMEOUT:-90}
menu_limit=${KELVARN_MENU_TIMEOUT:-60}
close_limit=${KELVARN_CLOSE_TIMEOUT:-30}
source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"

require_tools
[ -f "$zip" ] || { fail "release: $zip is not there (cmake --build --preset windows --target release)"; finish; }
rm -rf "$work" && mkdir -p "$work/unpacked" || { fail "cannot make $work"; finish; }
work=$(cd "$work" && pwd)
# A prefix and a display of this run's own, never the fixture's: the prefix is new, and the
# game finds nothing there that an earlier run left.
state="$work/wine"
unset DISPLAY
trap 'cleanup; rm -rf "$state/prefix" "$state/fb"' EXIT

# --- 1. What the zip holds ------------------------------------------------------------------------
contents=$("$py" - "$zip" "$data_src" <<'PY'
import os, sys, zipfile
zip_path, data = sys.argv[1:]
want = {"Kelvarn/kelvarn.exe": None, "Kelvarn/skarnel.dll": None}
for folder, _, names in os.walk(data):
    for name in names:
        path = os.path.join(folder, name)
        want["Kelvarn/data/" + os.path.relpath(path, data).replace(os.sep, "/")] = path
with zipfile.ZipFile(zip_path) as z:
    bad = z.testzip()
    if bad:
        print("FAIL: zip: the entry %s is damaged" % bad)
    names = [i.filename for i in z.infolist() if not i.filename.endswith("/")]
    extra = sorted(set(names) - set(want))
    missing = sorted(set(want) - set(names))
    differ = [n for n, p in sorted(want.items()) if p and n in names and z.read(n) != open(p, "rb").read()]
    for what, lst in (("holds what is not the release's", extra), ("lacks", missing),
                      ("holds other bytes than the default data for", differ)):
        if lst:
            print("FAIL: zip: it %s %d file(s): %s" % (what, len(lst), ", ".join(lst[:5])))
    if not (extra or missing or differ or bad):
        print("PASS: zip: Kelvarn/ holds kelvarn.exe, skarnel.dll and the %d files of the default data, nothing else"
              % (len(want) - 2))
PY
)
echo "$contents"
failures=$((failures + $(grep -c '^FAIL' <<<"$contents")))

# --- 2. Unpacked into an empty folder; only Windows' own DLLs -------------------------------------
if "$py" -m zipfile -e "$zip" "$work/unpacked" 2>"$work/unzip.log"; then
  pass "unpack: $(basename "$zip") unpacked into an empty folder"
else
  fail "unpack: $(cat "$work/unzip.log")"; finish
fi
exe="$work/unpacked/Kelvarn/kelvarn.exe"
options="$work/unpacked/Kelvarn/data/options.txt"
if imports=$(bash "$program_dir/check_imports.sh" "$objdump" "$work/unpacked/Kelvarn" "$exe" \
  "$work/unpacked/Kelvarn/skarnel.dll" 2>&1); then
  pass "imports: the unpacked program and library need only DLLs that Windows ships"
else
  fail "imports: the unpacked release needs more than Windows has"
fi
while IFS= read -r line; do note "$line"; done <<<"$imports"

# --- 3. A fresh prefix: start, main menu, Quit ----------------------------------------------------
[ -f "$options" ] || { fail "the release has no data/options.txt"; finish; }
touch -d '2001-02-03 04:05:06' "$options"
cp -p "$options" "$work/options.before"
stamp_before=$(stat -c %Y.%i "$options")
export KELVARN_TEST_LOG="Z:$work/test.log"
attach_fixture
[ "$own_setup" = 1 ] && [ -f "$state/prefix/system.reg" ] &&
  pass "prefix: a new Wine prefix was made for this run in $state/prefix" ||
  fail "prefix: no fresh Wine prefix of this run's own"

start_program "$start_limit" $((start_limit + 2 * menu_limit + close_limit + 120))
pass "start: window 0x$(printf %x "$win") appeared $(since "$started") s after the start"
if ! client_origin; then
  fail "start: the window is $win_geometry; that does not hold a 1024 x 768 client area"
  finish
fi
release_mouse_button
timeout $((2 * menu_limit + 90)) "$py" "$program_dir/menu_drive.py" menu --origin "$cx,$cy" \
  --data "$work/unpacked/Kelvarn/data" --out "$work" --pid "$pid" ${screen_file:+--screen "$screen_file"} \
  --display "$display" --timeout "$menu_limit" --window "$win" >"$work/drive.log" 2>&1
drc=$?
cat "$work/drive.log"
failures=$((failures + $(grep -c '^FAIL' "$work/drive.log")))
if [ $drc -gt 1 ] || { [ $drc -eq 1 ] && ! grep -q '^FAIL' "$work/drive.log"; }; then
  fail "driver: menu_drive.py ended with exit code $drc"
fi
wait_program_end "$close_limit" "the press on the quit box's OK button"
# The machine has no sound card: the sound device's refusals are expected, any other failure is not.
if [ ! -s "$work/test.log" ]; then
  fail "log: the program wrote no log to $work/test.log"
elif grep 'FAILED' "$work/test.log" | grep -qv ': Sound: '; then
  fail "log: the program logged failures"
  grep 'FAILED' "$work/test.log" | grep -v ': Sound: ' | head -n 5 | while IFS= read -r line; do note "$line"; done
else
  pass "log: the program logged no failure but the missing sound device's"
fi
check_options_untouched
check_leftovers
finish
