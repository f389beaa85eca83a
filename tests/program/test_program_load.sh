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

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
program_arguments "$@"

prepare_program

open_program "$start_limit" $((start_limit + 3 * menu_limit + close_limit + 180))
run_driver load_drive.py $((3 * menu_limit + 150))
close_by_alt_f4 "on the load screen"
check_leftovers
finish
