#!/usr/bin/env bash
# Runs the real game program under Wine on the default data and plays a whole quick battle with
# the mouse, against the computer, from the main menu to the end-of-game window and back
# (playthrough_drive.py does the playing): the smallest map chosen in the quick battle menu,
# Start, orders, the end-turn button, a save from the in-game menu, the save loaded from the load
# screen and played on to the end of the game, its window's OK, the main menu's Quit and OK.
#
#   test_program_playthrough.sh [--layout 800] RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#
# With --layout 800 the options ask for 800 x 600 and the same game is played in that screen
# layout (the driver takes its places from screen_layouts.py).
#
# Screenshots (PNG) of every stage are left in WORK_DIR. Prints PASS/FAIL per check; exits
# non-zero when any check fails.
#
# Environment (seconds): KELVARN_START_TIMEOUT (window appears, default 90), KELVARN_MENU_TIMEOUT
# (a screen comes, default 60), KELVARN_PLAY_TIMEOUT (the whole game, default 240),
# KELVARN_CLOSE_TIMEOUT (default 30).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
layout=1024
if [ "${1:-}" = --layout ]; then layout=$2; shift 2; fi
case $layout in 1024 | 800) ;; *) echo "$0: --layout is 1024 or 800" >&2; exit 2 ;; esac
program_arguments "$@"
play_limit=${KELVARN_PLAY_TIMEOUT:-240}

require_tools
make_program_folder
[ "$layout" = 800 ] && ask_for_screen 800 600
attach_fixture
# The driver follows the turns and the orders in the program's log.
export KELVARN_TEST_LOG="Z:$work/test.log"

start_program "$start_limit" $((start_limit + 2 * menu_limit + play_limit + close_limit + 60))
pass "start: window 0x$(printf %x "$win") appeared $(since "$started") s after the start"
if ! client_origin; then
  fail "start: the window is $win_geometry; that does not hold a ${client_w:-1024} x ${client_h:-768} client area"
  finish
fi
release_mouse_button

# The driver ends with the press on the quit box's OK button (or earlier, on a failure that leaves
# nothing more to do); its own waits are bounded, and so is the driver as a whole.
timeout $((2 * menu_limit + play_limit)) "$py" "$program_dir/playthrough_drive.py" --origin "$cx,$cy" \
  --data "$work/data" --out "$work" --pid "$pid" ${screen_file:+--screen "$screen_file"} --display "$display" \
  --timeout "$menu_limit" --play "$play_limit" --window "$win" --layout "$layout" >"$work/drive.log" 2>&1
drc=$?
cat "$work/drive.log"
failures=$((failures + $(grep -c '^FAIL' "$work/drive.log")))
if [ $drc -gt 1 ] || { [ $drc -eq 1 ] && ! grep -q '^FAIL' "$work/drive.log"; }; then
  fail "driver: playthrough_drive.py ended with exit code $drc"
fi

if grep -q '^QUIT PRESSED' "$work/drive.log"; then
  wait_program_end "$close_limit" "the press on the quit box's OK button"
else
  # The driver stopped short of the quit box: the window is closed as a player would.
  focused_key alt+F4
  [ -z "$key_errors" ] || note "xdotool: $key_errors"
  wait_program_end "$close_limit" "Alt+F4"
fi
check_options_untouched
check_leftovers
finish
