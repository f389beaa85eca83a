#!/usr/bin/env bash
# Runs the real game program under Wine on the default data and plays its menus with the mouse:
#
#   test_program_menus.sh menu    RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     the main menu at rest after the splash and the slide-in (background, title, the five
#     buttons where the layout puts them, compared with the data pictures), the hover tint of a
#     button, Quit -> the confirmation box -> OK ends the program with exit code 0; the options
#     file is left alone.
#   test_program_menus.sh options RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Options -> the options screen, a press on the sound toggle switches its drawing to "sound
#     off", Back -> the main menu, Quit -> OK ends the program with exit code 0; data/options.txt
#     is then rewritten with sound_on:FALSE and every other line as before.
#   test_program_menus.sh quickbattle RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> the quick battle menu checked against its layout, each map chosen by a
#     press on its row, a level chosen, Start -> the game's frame drawing that map; then Alt+F4
#     ends the program with exit code 0. A level press marks the options changed: the file is
#     written back at exit, with the same options.
#   test_program_menus.sh campaign0|campaign1|campaign2 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     with a progress file that opens the campaign's second map: Campaign -> the faction map, the
#     campaign's realm hovered and pressed -> its map list, mini map and picture, a press on the
#     second map's row, Start -> the game's frame drawing that map; then Alt+F4 ends the program.
#     Neither the options nor the progress file are written.
#   test_program_menus.sh ingame  RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0 -> its map drawn (owned regions tinted) inside the in-game
#     interface, a region hovered and one selected by the mouse, the human's turn ended by a
#     press on the end-turn button, the computer's turn passing by its pace, a real double click
#     giving the order (seen in its log); then Alt+F4 ends the program with exit code 0.
#   test_program_menus.sh ingame800 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     The options ask for 800 x 600: Quick battle -> Start on map 0 -> the small layout's
#     interface on the screen, and a press on the end-turn button passing the turn; then Alt+F4
#     ends the program with exit code 0.
#   test_program_menus.sh gameover RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     The copied data's map 0 given wholly to the human player; Quick battle -> Start: the game
#     is over at once with the winner's lines (seen in the log) and stays over; the end-of-game
#     window on the screen, a press on its OK -> the main menu again; Quit -> OK ends the program.
#   test_program_menus.sh battle  RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0, the human's turns ended by the end-turn button and the
#     computer left to play: its attacks played out with the explosion drawn over the attacked
#     region, a region it takes drawn in its colour; then Alt+F4 ends the program with exit code 0.
#   test_program_menus.sh regionview|regionview800 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0 (at 800 x 600 for regionview800): a press on one of the
#     human's regions shows its page in the side panel with the normal move mode lit; the
#     entrenched button pressed, the region pressed again shows entrenched lit; then Alt+F4.
#   test_program_menus.sh shops   RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0, played to the human's first placement turn: a unit bought
#     by a double click on the shop's first icon, the cards tab shown and hovered, the waiting
#     unit placed by a press (both seen in the log); then Alt+F4 ends the program.
#   test_program_menus.sh fightwindow RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0, Shift + double click on a region next to the human's: the
#     step-by-step fight window, Next through its rounds, End Sequence settling the fight, the
#     window closed and the fight's end in the log; then Alt+F4.
#   test_program_menus.sh briefs RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     Quick battle -> Start on map 0, Escape: the map briefing, the reinforcements and the
#     objectives panels; the human's turns ended until its resources reinforcement is delivered
#     (log and players panel), then that event faded in the reinforcements panel; then Alt+F4.
#   test_program_menus.sh campaignwin RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     No campaign progress: Campaign -> the first campaign -> Start on its first map, its
#     objectives panel, the human's turns ended until the map's turn victory, the end-of-game
#     window's OK -> the campaign's list with the second map open, and the progress file saying
#     so; then Alt+F4.
#
# The screen checks and the mouse are driven by menu_drive.py; the program folder, the fixture,
# the start and the end are the shared pieces of program_lib.sh. Screenshots (PNG) are left in
# WORK_DIR. Prints PASS/FAIL per check; exits non-zero when any check fails.
#
# Environment (seconds): KELVARN_START_TIMEOUT (window appears, default 90), KELVARN_MENU_TIMEOUT
# (the main menu comes to rest, default 60), KELVARN_CLOSE_TIMEOUT (default 30).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
scenario_arguments "menu|options|quickbattle|campaign0|campaign1|campaign2|ingame|ingame800|gameover|battle|regionview|regionview800|shops|fightwindow|briefs|campaignwin" "$@"
in_game="ingame ingame800 gameover battle regionview regionview800 shops fightwindow briefs campaignwin"

prepare_program
case $scenario in
  campaign?)
    # The player has won the campaign's first map: its second one is open.
    progress_dir="$work/save/Campaign/menu${scenario#campaign}"
    progress_text=$'current_map:1\rmax_map:4\r---\r'
    mkdir -p "$progress_dir" && printf '%s' "$progress_text" >"$progress_dir/preview.txt"
    ;;
esac

# The in-game scenarios read the program's log (the turns, the orders) from test.log.
case " $in_game " in *" $scenario "*) export KELVARN_TEST_LOG="Z:$work/test.log" ;; esac
# The small layout: the options ask for 800 x 600, and that file is then the one left alone.
if [ "$scenario" = ingame800 ] || [ "$scenario" = regionview800 ]; then
  ask_for_screen 800 600
fi
# A map already won: every region of the copied map 0 is the first (human) player's.
if [ "$scenario" = gameover ]; then
  "$py" - "$work/data/QuickBattle/map0/regions.txt" <<'EOF'
import sys
path = sys.argv[1]
blocks = open(path, "rb").read().decode("latin-1").split("---")
out = []
for block in blocks:
    lines = [l for l in block.split("\r") if not l.startswith("Player:")]
    if any(l.startswith("Region:") for l in lines):
        at = next(i for i, l in enumerate(lines) if l.startswith("Region:"))
        lines.insert(at + 1, "Player:0")
    out.append("\r".join(lines))
open(path, "wb").write("---".join(out).encode("latin-1"))
EOF
fi

# The driver ends with the press on the quit box's OK button, or in the game after Start (or
# earlier, on a failure that leaves nothing more to do); its own waits are bounded, and so is the
# driver as a whole: longer where turns are played until something comes.
driver_limit=$((2 * menu_limit + 90))
case $scenario in briefs | campaignwin) driver_limit=$((2 * menu_limit + 330)) ;; esac
# The runner bounds the whole run: start, menu, the driver, the close.
open_program "$start_limit" $((start_limit + driver_limit + close_limit + 30))
run_driver menu_drive.py "$driver_limit" "$scenario"

case $scenario in
  menu | options | gameover) wait_program_end "$close_limit" "the press on the quit box's OK button" ;;
  # The game (or the campaign screen it went back to) is closed as a player would.
  *) close_by_alt_f4 "in the game" ;;
esac

if [ -n "${progress_dir:-}" ]; then
  check_options_untouched
  if [ "$(cat "$progress_dir/preview.txt" 2>/dev/null)" = "$progress_text" ]; then
    pass "progress: save/Campaign/menu${scenario#campaign}/preview.txt is as the player's wins left it"
  else
    fail "progress: save/Campaign/menu${scenario#campaign}/preview.txt changed although no map was won"
  fi
elif [ "$scenario" = menu ]; then
  check_options_untouched
elif [ "$scenario" = campaignwin ]; then
  check_options_untouched
  progress="$work/save/Campaign/menu0/preview.txt"
  if [ "$(head -c 13 "$progress" 2>/dev/null)" = $'current_map:1' ]; then
    pass "progress: save/Campaign/menu0/preview.txt opens the campaign's second map"
  else
    fail "progress: save/Campaign/menu0/preview.txt does not open the second map after the first was won"
    note "content: $(od -c "$progress" 2>/dev/null | head -n 2 | tr '\n' ' ')"
  fi
elif case " $in_game " in *" $scenario "*) true ;; *) false ;; esac; then
  check_options_untouched
elif [ "$scenario" = quickbattle ]; then
  if cmp -s "$work/options.before" "$options"; then
    pass "options: data/options.txt holds the options as before"
  else
    fail "options: data/options.txt changed although only a map's level was chosen"
  fi
else
  # One option changed: the file is written back at exit, with sound off and the rest as before.
  if [ ! -f "$options" ]; then
    fail "options: data/options.txt is gone after the run"
  else
    diffs=$("$py" - "$work/options.before" "$options" <<'EOF'
import sys
def read(p):
    lines = open(p, "rb").read().replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    return dict(l.decode("latin-1").split(":", 1) for l in lines if b":" in l)
before, after = read(sys.argv[1]), read(sys.argv[2])
want = dict(before, sound_on="FALSE")
for k in sorted(set(want) | set(after)):
    if want.get(k) != after.get(k):
        print("%s: %r, expected %r" % (k, after.get(k), want.get(k)))
EOF
)
    if [ "$(stat -c %Y.%i "$options")" = "$stamp_before" ]; then
      fail "options: data/options.txt was not rewritten although the sound option changed"
    elif [ -n "$diffs" ]; then
      fail "options: data/options.txt does not hold sound_on:FALSE with every other option as before"
      while IFS= read -r line; do note "$line"; done <<<"$diffs"
    else
      pass "options: data/options.txt was rewritten with sound_on:FALSE, every other option as before"
    fi
  fi
fi

check_leftovers
finish
