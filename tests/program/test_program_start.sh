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

if [ $# -ne 5 ]; then
  echo "usage: $0 RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR" >&2
  exit 2
fi
run_sh=$1 state=$2 exe_src=$3 data_src=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
py=/usr/bin/python3
start_limit=${KELVARN_START_TIMEOUT:-90}
splash_limit=${KELVARN_SPLASH_TIMEOUT:-60}
close_limit=${KELVARN_CLOSE_TIMEOUT:-30}
frame_seconds=3

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note() { echo "      $*"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
elapsed_below() { awk -v a="$1" -v b="$(now)" -v l="$2" 'BEGIN { exit !(b - a < l) }'; }

runner="" pid="" own_setup=0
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
cleanup() {
  local p
  # Only what this script started: the game process, the runner and the runner's children.
  if [ -n "$runner" ] && kill -0 "$runner" 2>/dev/null; then
    for p in $(leftover_pids) $(pgrep -P "$runner" 2>/dev/null) "$runner"; do kill -KILL "$p" 2>/dev/null; done
    wait "$runner" 2>/dev/null
  fi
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

for tool in xdotool xwd "$py"; do
  command -v "$tool" >/dev/null || { fail "missing tool: $tool"; finish; }
done

# --- The program folder: the program and the default data ---------------------------------------
rm -rf "$work" && mkdir -p "$work" || { fail "cannot make $work"; finish; }
work=$(cd "$work" && pwd)
exe="$work/kelvarn.exe"
cp "$exe_src" "$exe" && cp -r "$data_src" "$work/data" || { fail "cannot copy the program and its data"; finish; }
options="$work/data/options.txt"
[ -f "$options" ] || { fail "the default data has no options.txt"; finish; }
# An old time stamp, so that any rewrite shows even when it writes the same bytes.
touch -d '2001-02-03 04:05:06' "$options"
cp -p "$options" "$work/options.before"
stamp_before=$(stat -c %Y.%i "$options")

# --- The display and the prefix of the fixture ----------------------------------------------------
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

# --- 1. Start, window, caption, splash ------------------------------------------------------------
started=$(now)
# The runner bounds the whole run; the checks below have their own, shorter bounds.
KELVARN_WINE_TIMEOUT=$((start_limit + splash_limit + close_limit + 60)) \
  bash "$run_sh" --state "$state" exec "$exe" >"$work/run.log" 2>&1 </dev/null &
runner=$!

while [ -z "$pid" ] && kill -0 "$runner" 2>/dev/null && elapsed_below "$started" "$start_limit"; do
  pid=$(program_pids | head -n 1)
  [ -n "$pid" ] || sleep 0.05
done
win=""
while [ -n "$pid" ] && [ -z "$win" ] && [ -d "/proc/$pid" ] && elapsed_below "$started" "$start_limit"; do
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$win" ] || sleep 0.1
done
if [ -z "$win" ]; then
  if ! kill -0 "$runner" 2>/dev/null; then
    wait "$runner"; rc=$?
    fail "start: the program ended (exit code $rc) after $(since "$started") s without showing a window"
  else
    fail "start: no visible window of the program within $start_limit s (process ${pid:-not found})"
  fi
  finish
fi
caption=$(xdotool getwindowname "$win" 2>/dev/null)
if [ "$caption" = "Kelvarn" ]; then
  pass "start: window 0x$(printf %x "$win") captioned \"Kelvarn\" appeared $(since "$started") s after the start"
else
  fail "start: the program's window is captioned \"$caption\", not \"Kelvarn\""
fi

# The client area: Wine draws the frame of the unmanaged window itself, with equal borders on the
# left, right and bottom and the caption bar on top. The default options ask for 1024 x 768.
eval "$(xdotool getwindowgeometry --shell "$win")"
border=$(( (WIDTH - 1024) / 2 ))
caption_h=$(( HEIGHT - 768 - 2 * border ))
if [ "$border" -lt 0 ] || [ "$border" -gt 16 ] || [ "$caption_h" -lt 0 ] || [ "$caption_h" -gt 64 ]; then
  fail "splash: the window is ${WIDTH}x${HEIGHT} at $X,$Y; that does not hold a 1024 x 768 client area"
else
  cx=$((X + border)) cy=$((Y + border + caption_h))
  watch=$("$py" "$here/splash_watch.py" ${screen_file:+--screen "$screen_file"} --display "$display" \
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
# Real key presses (XTEST) to the program's window once it has the focus, as a player's. Keys sent
# to the window as synthetic events (xdotool key --window) close it too, but their releases reach
# no window once it is gone, and the next program started under the same wineserver was seen to
# quit by itself a moment after its splash. The test runs alone, so no other window can take the
# focus in between.
key_errors=$(timeout 10 xdotool windowfocus --sync "$win" 2>&1)
focus=$(xdotool getwindowfocus 2>/dev/null)
[ "$focus" = "$win" ] || note "the window did not take the focus (focus is on ${focus:-nothing}) ${key_errors}"
key_errors+=$(timeout 10 xdotool key alt+F4 2>&1)
closing=$(now)
while kill -0 "$runner" 2>/dev/null && elapsed_below "$closing" "$close_limit"; do sleep 0.05; done
if kill -0 "$runner" 2>/dev/null; then
  fail "close: the program was still running $close_limit s after Alt+F4 (hang at close)"
  [ -n "$key_errors" ] && note "xdotool: $key_errors"
  cleanup; runner=""
else
  wait "$runner"; rc=$?
  runner=""
  if [ "$rc" -eq 0 ]; then
    pass "close: ended $(since "$closing") s after Alt+F4 with exit code 0"
  else
    fail "close: ended $(since "$closing") s after Alt+F4 with exit code $rc"
  fi
fi

# --- 4. The options file --------------------------------------------------------------------------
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

# --- 5. Nothing of the program left running -------------------------------------------------------
gone_start=$(now)
left=$(leftover_pids)
while [ -n "$left" ] && elapsed_below "$gone_start" 10; do sleep 0.1; left=$(leftover_pids); done
if [ -z "$left" ]; then
  pass "leftovers: no process of the program is running"
else
  fail "leftovers: still running: $(for p in $left; do tr -s '\0' ' ' <"/proc/$p/cmdline"; echo -n "(pid $p) "; done)"
  for p in $left; do kill -KILL "$p" 2>/dev/null; done
fi

finish
