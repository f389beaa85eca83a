#!/usr/bin/env bash
# Runs the real game program under Wine on the default data and checks, as a player would see it:
#   1. it starts, opens a window captioned "Kelvarn" and shows the splash in its client area,
#   2. it keeps running its frames,
#   3. Alt+F4 to its window ends it cleanly (exit code 0) within a bound,
#   4. data/options.txt beside it is left alone when no option changed (same bytes, not rewritten),
#   5. no process of the program is left behind.
#
#   test_program_start.sh RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#
# The program and the default data are copied into WORK_DIR, so the run neither depends on nor
# touches the options of the build's own program folder. The Wine prefix and the display are the
# ones the wine fixture prepared in STATE_DIR (set up here, and torn down again, when no fixture
# is active). The screen is read from the framebuffer file of the fixture's Xvfb, or with xwd when
# the display is someone else's. Prints PASS/FAIL per check; exits non-zero when any check fails.
#
# Environment (seconds): KELVARN_START_TIMEOUT (window appears, default 90), KELVARN_SPLASH_TIMEOUT
# (default 60), KELVARN_CLOSE_TIMEOUT (default 30).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
program_arguments "$@"
frame_seconds=3
splash_limit=${KELVARN_SPLASH_TIMEOUT:-60}

prepare_program

# --- 1. Start, window, caption, splash ------------------------------------------------------------
# The runner bounds the whole run; the checks below have their own, shorter bounds.
start_program "$start_limit" $((start_limit + splash_limit + close_limit + 60))
caption=$(xdotool getwindowname "$win" 2>/dev/null)
if [ "$caption" = "Kelvarn" ]; then
  pass "start: window 0x$(printf %x "$win") captioned \"Kelvarn\" appeared $(since "$started") s after the start"
else
  fail "start: the program's window is captioned \"$caption\", not \"Kelvarn\""
fi

if ! client_origin; then
  fail "splash: the window is $win_geometry; that does not hold a 1024 x 768 client area"
else
  watch=$("$py" "$program_dir/splash_watch.py" ${screen_file:+--screen "$screen_file"} --display "$display" \
    --origin "$cx,$cy" --size 1024,768 --first "$work/data/splash1.jpg" --second "$work/data/splash2.jpg" \
    --pid "$pid" --timeout "$splash_limit" 2>&1)
  wrc=$?
  if [ $wrc -eq 0 ]; then
    pass "splash: the client area at $cx,$cy shows data/splash2.jpg"
  else
    fail "splash: the client area at $cx,$cy did not show data/splash2.jpg"
  fi
  while IFS= read -r line; do note "$line"; done <<<"$watch"
fi

# --- 2. Frames keep running -----------------------------------------------------------------------
# Over a few seconds the process stays alive, keeps its window, and keeps using processor time
# (a frame loop that is stuck in a wait, or dead, does not).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
t0=$(ticks "$pid")
watch_start=$(now)
alive=1
while elapsed_below "$watch_start" "$frame_seconds"; do
  [ -d "/proc/$pid" ] || { alive=0; break; }
  sleep 0.1
done
t1=$(ticks "$pid")
if [ "$alive" = 1 ] && [ -n "$t1" ] && xdotool getwindowname "$win" >/dev/null 2>&1; then
  used=$((t1 - t0))
  if [ "$used" -ge 5 ]; then
    pass "frames: still running after $(since "$started") s, ${used} cpu ticks used in the last $frame_seconds s"
  else
    fail "frames: alive, but used only $used cpu ticks in $frame_seconds s: the frame loop is not running"
  fi
elif [ "$alive" = 1 ] && [ -n "$t1" ]; then
  fail "frames: the program is running but its window 0x$(printf %x "$win") is gone"
else
  if kill -0 "$runner" 2>/dev/null; then sleep 1; fi
  if kill -0 "$runner" 2>/dev/null; then
    fail "frames: the game process $pid ended within $frame_seconds s of the splash"
  else
    wait "$runner"; rc=$?; runner=""
    fail "frames: the program ended by itself within $frame_seconds s of the splash, exit code $rc"
  fi
  finish
fi

# --- 3. Close with Alt+F4 -------------------------------------------------------------------------
focused_key alt+F4
wait_program_end "$close_limit" "Alt+F4" || { [ -n "$key_errors" ] && note "xdotool: $key_errors"; }

# --- 4. The options file --------------------------------------------------------------------------
check_options_untouched

# --- 5. Nothing of the program left running -------------------------------------------------------
check_leftovers

finish
