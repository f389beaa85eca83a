#!/usr/bin/env bash
# The real game program under Wine started without what its first screens need:
#
#   test_program_startfail.sh nodata     RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     the program folder holds kelvarn.exe alone: a message box captioned "Kelvarn" comes up, and
#     no game window before it; the log names the data folder and where it looked for it.
#   test_program_startfail.sh badpicture RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     data/mainmenu.png is overwritten with bytes that are no picture: the splash shows, then the
#     box comes up; the log names data\mainmenu.png and its full path.
#
# In both, the box's OK (Return) lets the program end by itself with exit code 1 within a bound,
# nothing of it is left running, and nothing was written into the data folder. The screenshot
# of the box is left in WORK_DIR as box.png. Prints PASS/FAIL per check; exits non-zero when any
# check fails.
#
# Environment (seconds): KELVARN_START_TIMEOUT (default 90), KELVARN_CLOSE_TIMEOUT (default 30).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
scenario_arguments "nodata|badpicture" "$@"

prepare_program
# The Windows form of a path of the program folder, as the program names it.
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
if [ "$scenario" = nodata ]; then
  rm -rf "$work/data"
  want_lines=("Kelvarn cannot start: its data folder is missing." "Looked for the folder: $(winpath "$work/data") ")
else
  yes 'not a picture' | head -c 5000 >"$work/data/mainmenu.png"
  want_lines=("Kelvarn cannot start: the picture data\\mainmenu.png could not be read: the file is damaged or is not a picture."
    "Read from: $(winpath "$work/data/mainmenu.png") ")
fi
# What the folder holds, less the files of the test itself.
listing() { (cd "$work" && find . -mindepth 1 | grep -vxE '\./(test\.log|run\.log|box\.png)' | sort); }
listing_before=$(listing)
export KELVARN_TEST_LOG="Z:$work/test.log"

# --- The box comes up -----------------------------------------------------------------------------
# start_program returns at the first visible window of the program: the box itself without data,
# the game's window (its splash) with a damaged picture.
start_program "$start_limit" $((start_limit + close_limit + 60))
first_win=$win
line=""
while [ -z "$line" ] && kill -0 "$runner" 2>/dev/null && elapsed_below "$started" "$start_limit"; do
  line=$(grep -m1 'Start-up: ' "$work/test.log" 2>/dev/null)
  [ -n "$line" ] || sleep 0.1
done
if [ -z "$line" ]; then
  fail "log: no start-up failure logged within $start_limit s"
  finish
fi
for want in "${want_lines[@]}"; do
  if [[ "$line" == *"$want"* ]]; then pass "log: it says \"$want\""
  else fail "log: the start-up failure does not say \"$want\""; note "$line"; fi
done

# The box: the newest visible window of the program that is not the game's 1024 x 768 one.
box=""
box_wait=$(now)
while [ -z "$box" ] && elapsed_below "$box_wait" 15; do
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -lt 1000 ] && box=$w
  done
  [ -n "$box" ] || sleep 0.1
done
if [ -z "$box" ]; then
  fail "box: no message box of the program on the screen within 15 s of the log line"
  finish
fi
caption=$(xdotool getwindowname "$box" 2>/dev/null)
[ "$caption" = "Kelvarn" ] && pass "box: a message box captioned \"Kelvarn\" is on the screen" ||
  fail "box: the box is captioned \"$caption\", not \"Kelvarn\""
if [ "$scenario" = nodata ]; then
  [ "$first_win" = "$box" ] && pass "box: it is the program's first window: no blank game window came before it" ||
    fail "box: a game window (0x$(printf %x "$first_win")) came before the box"
else
  [ "$first_win" != "$box" ] && pass "box: it came over the game's window, after the splash" ||
    fail "box: the game's window never showed"
fi
sleep 0.5
if [ -n "$screen_file" ]; then convert "xwd:$screen_file" "$work/box.png" 2>/dev/null
else xwd -root -silent -display "$display" | convert xwd:- "$work/box.png" 2>/dev/null; fi
[ -s "$work/box.png" ] && note "screenshot $work/box.png"

# --- OK, and the program ends by itself -------------------------------------------------------------
win=$box
focused_key Return
closing=$(now)
while kill -0 "$runner" 2>/dev/null && elapsed_below "$closing" "$close_limit"; do sleep 0.05; done
if kill -0 "$runner" 2>/dev/null; then
  fail "close: the program was still running $close_limit s after the box's OK"
  stop_program
else
  wait "$runner"; rc=$?; runner=""
  [ "$rc" -eq 1 ] && pass "close: it ended by itself $(since "$closing") s after the box's OK, exit code 1" ||
    fail "close: it ended after the box's OK with exit code $rc, not 1"
fi
listing_after=$(listing)
if [ "$listing_after" = "$listing_before" ]; then
  pass "files: the program folder holds what it held before the start (no data folder made, no file written)"
else
  fail "files: the program folder changed"
  diff <(echo "$listing_before") <(echo "$listing_after") | head -n 10 | while IFS= read -r l; do note "$l"; done
fi
[ "$scenario" = badpicture ] && check_options_untouched
check_leftovers
finish
