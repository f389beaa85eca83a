#!/usr/bin/env bash
# Runs the real game program under Wine on the default data: a quick battle saved by the game,
# the load screen showing the save, the save loaded by a real press on its row and saved again
# with the same files, and the load screen listing both saves (load_drive.py does the playing).
#
#   test_program_load.sh RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#
# The saves are made with the in-game menu's save and quit button. Screenshots (PNG) are left in WORK_DIR. Prints PASS/FAIL
# per check; exits non-zero when any check fails.
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: $0 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR" >&2
  exit 2
fi
run_sh=$1 state=$2 exe_src=$3 data_src=$4 work=$5
start_limit=${KELVARN_START_TIMEOUT:-90}
menu_limit=${KELVARN_MENU_TIMEOUT:-60}
close_limit=${KELVARN_CLOSE_TIMEOUT:-30}
source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"

require_tools
make_program_folder
attach_fixture

start_program "$start_limit" $((start_limit + 3 * menu_limit + close_limit + 180))
pass "start: window 0x$(printf %x "$win") appeared $(since "$started") s after the start"
if ! client_origin; then
  fail "start: the window is $win_geometry; that does not hold a 1024 x 768 client area"
  finish
fi
release_mouse_button

timeout $((3 * menu_limit + 150)) "$py" "$program_dir/load_drive.py" --origin "$cx,$cy" \
  --data "$work/data" --out "$work" --pid "$pid" ${screen_file:+--screen "$screen_file"} --display "$display" \
  --timeout "$menu_limit" --window "$win" >"$work/drive.log" 2>&1
drc=$?
cat "$work/drive.log"
failures=$((failures + $(grep -c '^FAIL' "$work/drive.log")))
if [ $drc -gt 1 ] || { [ $drc -eq 1 ] && ! grep -q '^FAIL' "$work/drive.log"; }; then
  fail "driver: load_drive.py ended with exit code $drc"
fi

focused_key alt+F4
[ -z "$key_errors" ] || note "xdotool: $key_errors"
wait_program_end "$close_limit" "Alt+F4 on the load screen"
check_leftovers
finish
