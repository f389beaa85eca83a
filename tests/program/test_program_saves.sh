#!/usr/bin/env bash
# Runs the real game program under Wine on the default data and meets, as a player, the saves and
# loads it refuses: the L key pressed while a fight is played out, save and quit with the save
# folders filled to the load screen's rows (the fight box tells why and the battle goes on), and
# a damaged save pressed on the load screen (the refusal box, the screen stays). saves_drive.py
# does the playing; the game's log is read from test.log.
#
#   test_program_saves.sh RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#
# Screenshots (PNG) are left in WORK_DIR. Prints PASS/FAIL per check; exits non-zero when any
# check fails.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
program_arguments "$@"

prepare_program
export KELVARN_TEST_LOG="Z:$work/test.log"

driver_limit=$((3 * menu_limit + 420))
open_program "$start_limit" $((start_limit + driver_limit + close_limit + 30))
run_driver saves_drive.py "$driver_limit"
close_by_alt_f4 "on the load screen"
check_options_untouched
check_leftovers
finish
