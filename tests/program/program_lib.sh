# Shared pieces of the tests that run the real game program under Wine (sourced, not run).
#
# The sourcing script sets run_sh, state, exe_src, data_src and work (the arguments every such test
# takes: RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR; program_arguments or scenario_arguments
# reads them), then calls, in this order:
#   prepare_program (or require_tools, make_program_folder, attach_fixture with its own steps
#   between), open_program LIMIT RUN_LIMIT (or start_program and client_origin), ... its own
#   checks, often run_driver ..., wait_program_end LIMIT WHAT (or close_by_alt_f4 WHAT),
#   check_options_untouched or its own options check, check_leftovers, finish.
# Results are printed as PASS/FAIL lines; `finish` exits non-zero when any check failed.
# After sourcing: exe, options (paths in the private program folder), display, screen_file, runner,
# pid, win, cx, cy (client origin on the screen), rc (exit code from wait_program_end).

py=/usr/bin/python3
program_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note() { echo "      $*"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
elapsed_below() { awk -v a="$1" -v b="$(now)" -v l="$2" 'BEGIN { exit !(b - a < l) }'; }

runner="" pid="" win="" own_setup=0 rc=""
# Processes whose program (argv[0]) is our copy of the game: Wine gives the Windows process the
# path it was started with.
program_pids() {
  local d a0
  for d in /proc/[0-9]*; do
    a0=""
    { read -r -d '' a0 <"$d/cmdline"; } 2>/dev/null
    [ "$a0" = "$exe" ] && echo "${d#/proc/}"
  done
}
# Every process that still names our copy of the game: the game, a Wine loader or wrapper for it,
# or a process it started (those carry the Windows form of the path, Z:\...).
leftover_pids() {
  local d args line
  local win_exe="Z:${exe//\//\\}"
  for d in /proc/[0-9]*; do
    [ "${d#/proc/}" = $$ ] && continue
    args=()
    { mapfile -d '' -t args <"$d/cmdline"; } 2>/dev/null
    line=" ${args[*]:-} "
    case ${line,,} in *"${exe,,}"* | *"${win_exe,,}"*) echo "${d#/proc/}" ;; esac
  done
}
# Ends only what this script started: the game process, the runner and the runner's children.
stop_program() {
  local p
  if [ -n "$runner" ] && kill -0 "$runner" 2>/dev/null; then
    for p in $(leftover_pids) $(pgrep -P "$runner" 2>/dev/null) "$runner"; do kill -KILL "$p" 2>/dev/null; done
    wait "$runner" 2>/dev/null
  fi
  runner=""
}
cleanup() {
  stop_program
  if [ "$own_setup" = 1 ]; then bash "$run_sh" --state "$state" teardown >/dev/null 2>&1; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
finish() {
  if [ "$failures" -eq 0 ]; then echo "RESULT: PASS (all checks passed)"; exit 0; fi
  echo "RESULT: FAIL ($failures check(s) failed)"
  if [ -s "$work/run.log" ]; then
    echo "---- program output (Wine's ALSA complaints left out) ----"
    grep -v '^ALSA lib' "$work/run.log" | tail -n 40
  fi
  exit 1
}

# run_bounds: the bounds every run shares, in seconds, from the environment: start_limit (the
# window appears), menu_limit (the main menu comes to rest), close_limit (the program ends).
run_bounds() {
  start_limit=${KELVARN_START_TIMEOUT:-90}
  menu_limit=${KELVARN_MENU_TIMEOUT:-60}
  close_limit=${KELVARN_CLOSE_TIMEOUT:-30}
}

# program_arguments "$@": the arguments of a test of one run, RUN_SH STATE_DIR KELVARN_EXE DATA_DIR
# WORK_DIR; sets run_sh, state, exe_src, data_src and work, and the run_bounds, or prints the
# usage and exits 2.
program_arguments() {
  if [ $# -ne 5 ]; then
    echo "usage: $0 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR" >&2
    exit 2
  fi
  run_sh=$1 state=$2 exe_src=$3 data_src=$4 work=$5
  run_bounds
}

# scenario_arguments "a|b" "$@": the arguments of a test with scenarios, SCENARIO RUN_SH STATE_DIR
# KELVARN_EXE DATA_DIR WORK_DIR; sets scenario, run_sh, state, exe_src, data_src and work, and the
# run_bounds, or prints the usage and exits 2 when they do not fit.
scenario_arguments() {
  local known=$1; shift
  if [ $# -ne 6 ] || [[ "|$known|" != *"|$1|"* ]]; then
    echo "usage: $0 $known RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR" >&2
    exit 2
  fi
  scenario=$1 run_sh=$2 state=$3 exe_src=$4 data_src=$5 work=$6
  run_bounds
}

require_tools() {
  local tool
  for tool in xdotool xwd "$py" "$@"; do
    command -v "$tool" >/dev/null || { fail "missing tool: $tool"; finish; }
  done
}

# The program folder: the program and the default data, so the run neither depends on nor touches
# the options of the build's own program folder. The options file gets an old time stamp, so that
# any rewrite shows even when it writes the same bytes; options.before keeps the original.
make_program_folder() {
  rm -rf "$work" && mkdir -p "$work" || { fail "cannot make $work"; finish; }
  work=$(cd "$work" && pwd)
  exe="$work/kelvarn.exe"
  cp "$exe_src" "$exe" && cp -r "$data_src" "$work/data" || { fail "cannot copy the program and its data"; finish; }
  options="$work/data/options.txt"
  [ -f "$options" ] || { fail "the default data has no options.txt"; finish; }
  touch -d '2001-02-03 04:05:06' "$options"
  cp -p "$options" "$work/options.before"
  stamp_before=$(stat -c %Y.%i "$options")
}

# prepare_program: what a run needs before the program starts: the tools, a program folder of its
# own and the Wine fixture.
prepare_program() {
  require_tools
  make_program_folder
  attach_fixture
}

# ask_for_screen W H: the program folder's options ask for a W x H screen (the default data's
# ask for 1024 x 768), and the client area is looked for at that size; the options file so
# written is the one the checks then expect left alone.
ask_for_screen() {
  client_w=$1 client_h=$2
  sed -i "s/width:1024/width:$1/; s/height:768/height:$2/" "$options"
  touch -d '2001-02-03 04:05:06' "$options"
  cp -p "$options" "$work/options.before"
  stamp_before=$(stat -c %Y.%i "$options")
}

# The display and the prefix of the wine fixture (set up here, and torn down again at exit, when
# no fixture is active). The screen is read from the framebuffer file of the fixture's Xvfb, or
# with xwd when the display is someone else's.
attach_fixture() {
  if [ ! -f "$state/active" ]; then
    echo "no active Wine fixture in $state: setting one up"
    bash "$run_sh" --state "$state" setup >/dev/null || { fail "could not set up Wine in $state"; finish; }
    own_setup=1
  fi
  display=$(cat "$state/display" 2>/dev/null)
  [ -n "$display" ] || { fail "no display recorded in $state/display"; finish; }
  export DISPLAY=$display
  screen_file=""
  # The framebuffer file is live only when the runner started the Xvfb itself.
  [ -f "$state/xvfb.pid" ] && [ -f "$state/fb/Xvfb_screen0" ] && screen_file="$state/fb/Xvfb_screen0"
  echo "display $display, screen read from ${screen_file:-xwd -root}; program folder $work"
}

# start_program LIMIT RUN_LIMIT: starts the program (the runner bounds the whole run to RUN_LIMIT
# seconds) and waits up to LIMIT seconds for its visible window. Sets started, runner, pid, win;
# a window that does not come is a failed check and the end of the test.
start_program() {
  local limit=$1 run_limit=$2
  started=$(now)
  KELVARN_WINE_TIMEOUT=$run_limit bash "$run_sh" --state "$state" exec "$exe" >"$work/run.log" 2>&1 </dev/null &
  runner=$!
  while [ -z "$pid" ] && kill -0 "$runner" 2>/dev/null && elapsed_below "$started" "$limit"; do
    pid=$(program_pids | head -n 1)
    [ -n "$pid" ] || sleep 0.05
  done
  while [ -n "$pid" ] && [ -z "$win" ] && [ -d "/proc/$pid" ] && elapsed_below "$started" "$limit"; do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$win" ] || sleep 0.1
  done
  if [ -z "$win" ]; then
    if ! kill -0 "$runner" 2>/dev/null; then
      wait "$runner"; rc=$?; runner=""
      fail "start: the program ended (exit code $rc) after $(since "$started") s without showing a window"
    else
      fail "start: no visible window of the program within $limit s (process ${pid:-not found})"
    fi
    finish
  fi
}

# The client area: Wine draws the frame of the unmanaged window itself, with equal borders on the
# left, right and bottom and the caption bar on top. The default options ask for 1024 x 768;
# client_w and client_h name another size that the test's options ask for.
# Sets cx, cy (the client area's top-left corner on the screen); returns 1 when the window cannot
# hold that client area.
client_origin() {
  local WIDTH HEIGHT X Y SCREEN WINDOW border caption_h
  eval "$(xdotool getwindowgeometry --shell "$win")"
  border=$(( (WIDTH - ${client_w:-1024}) / 2 ))
  caption_h=$(( HEIGHT - ${client_h:-768} - 2 * border ))
  win_geometry="${WIDTH}x${HEIGHT} at $X,$Y"
  if [ "$border" -lt 0 ] || [ "$border" -gt 16 ] || [ "$caption_h" -lt 0 ] || [ "$caption_h" -gt 64 ]; then
    return 1
  fi
  cx=$((X + border)) cy=$((Y + border + caption_h))
}

# open_program LIMIT RUN_LIMIT: start_program, then the client area found (a window that cannot hold
# it is a failed check and the end of the test) and the mouse button released.
open_program() {
  start_program "$1" "$2"
  pass "start: window 0x$(printf %x "$win") appeared $(since "$started") s after the start"
  if ! client_origin; then
    fail "start: the window is $win_geometry; that does not hold a ${client_w:-1024} x ${client_h:-768} client area"
    finish
  fi
  release_mouse_button
}

# run_driver SCRIPT LIMIT [ARGS...]: runs the Python driver SCRIPT of this folder on the program
# (ARGS first, then the program's place, data, output folder, pid, screen and window), bounded to
# LIMIT seconds, its output in drive.log and on stdout. Each FAIL line is one failed check; an exit
# code above 1, or 1 without a FAIL line, is one more.
run_driver() {
  local script=$1 limit=$2 drc
  shift 2
  timeout "$limit" "$py" "$program_dir/$script" "$@" --origin "$cx,$cy" \
    --data "$work/data" --out "$work" --pid "$pid" ${screen_file:+--screen "$screen_file"} --display "$display" \
    --timeout "$menu_limit" --window "$win" >"$work/drive.log" 2>&1
  drc=$?
  cat "$work/drive.log"
  failures=$((failures + $(grep -c '^FAIL' "$work/drive.log")))
  if [ $drc -gt 1 ] || { [ $drc -eq 1 ] && ! grep -q '^FAIL' "$work/drive.log"; }; then
    fail "driver: $script ended with exit code $drc"
  fi
}

# close_by_alt_f4 WHERE: Alt+F4 to the window, as a player closes it, then wait_program_end.
close_by_alt_f4() {
  focused_key alt+F4
  [ -z "$key_errors" ] || note "xdotool: $key_errors"
  wait_program_end "$close_limit" "Alt+F4 $1"
}

# A press and release at a place of the client area where no screen has anything to press (near
# its bottom-left corner). A test that ends with the press that closes the program leaves that
# button down in the wineserver's state, since its release reaches no window; the next program
# would see the button held and take a click wherever the mouse goes. A release that reaches
# this program's window clears it.
release_mouse_button() {
  xdotool mousemove $((cx + 40)) $((cy + 740)) mousedown 1 2>/dev/null
  sleep 0.15
  xdotool mouseup 1 2>/dev/null
}

# Real key presses (XTEST) to the program's window once it has the focus, as a player's. Keys sent
# to the window as synthetic events (xdotool key --window) reach it too, but when they close it
# their releases reach no window, and the next program started under the same wineserver was seen
# to quit by itself a moment after its splash. The tests run alone, so no other window can take
# the focus in between. Sets key_errors.
focused_key() {
  local focus
  key_errors=$(timeout 10 xdotool windowfocus --sync "$win" 2>&1)
  focus=$(xdotool getwindowfocus 2>/dev/null)
  [ "$focus" = "$win" ] || note "the window did not take the focus (focus is on ${focus:-nothing}) ${key_errors}"
  key_errors+=$(timeout 10 xdotool key "$1" 2>&1)
}

# wait_program_end LIMIT WHAT: waits up to LIMIT seconds (from now) for the program to end after
# WHAT; a PASS needs exit code 0. A program still running then is a hang: it is stopped.
wait_program_end() {
  local limit=$1 what=$2 closing
  closing=$(now)
  rc=""
  while kill -0 "$runner" 2>/dev/null && elapsed_below "$closing" "$limit"; do sleep 0.05; done
  if kill -0 "$runner" 2>/dev/null; then
    fail "close: the program was still running $limit s after $what (hang at close)"
    stop_program
    return 1
  fi
  wait "$runner"; rc=$?
  runner=""
  if [ "$rc" -eq 0 ]; then
    pass "close: ended $(since "$closing") s after $what with exit code 0"
  else
    fail "close: ended $(since "$closing") s after $what with exit code $rc"
  fi
}

check_options_untouched() {
  if [ ! -f "$options" ]; then
    fail "options: data/options.txt is gone after the run"
  elif ! cmp -s "$work/options.before" "$options"; then
    fail "options: data/options.txt changed although no option was changed"
    note "before: $(od -c "$work/options.before" | head -n 3 | tr '\n' ' ')"
    note "after:  $(od -c "$options" | head -n 3 | tr '\n' ' ')"
  elif [ "$(stat -c %Y.%i "$options")" != "$stamp_before" ]; then
    fail "options: data/options.txt was rewritten (same bytes, new time stamp) although no option changed"
  else
    pass "options: data/options.txt is byte-identical and was not rewritten"
  fi
}

check_leftovers() {
  local gone_start left p
  gone_start=$(now)
  left=$(leftover_pids)
  while [ -n "$left" ] && elapsed_below "$gone_start" 10; do sleep 0.1; left=$(leftover_pids); done
  if [ -z "$left" ]; then
    pass "leftovers: no process of the program is running"
  else
    fail "leftovers: still running: $(for p in $left; do tr -s '\0' ' ' <"/proc/$p/cmdline"; echo -n "(pid $p) "; done)"
    for p in $left; do kill -KILL "$p" 2>/dev/null; done
  fi
}
