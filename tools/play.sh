#!/usr/bin/env bash
# Sets the machine up, builds the Windows program and starts the game on the default data.
# With a display ($DISPLAY answers) the game opens its window there and runs until it is closed.
# Without one it runs for a few seconds on a virtual display, saves a screenshot of the splash
# and one of the main menu, closes the window as a player would (Alt+F4) and says where the
# screenshots are.
#
# Environment: KELVARN_PLAY_SECONDS (default 10) for the headless run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
top=$(pwd)
bash tools/setup.sh
bash tools/build.sh windows
exe=build/windows/bin/kelvarn.exe
run=tools/wine/run.sh
state=build/windows/wine

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "play: starting Kelvarn on $DISPLAY"
  KELVARN_WINE_TIMEOUT=0 exec bash "$run" --state "$state" exec "$exe"
fi

seconds=${KELVARN_PLAY_SECONDS:-10}
shot="$top/build/windows/kelvarn-screenshot.png"
splash="$top/build/windows/kelvarn-splash.png"
bash "$run" --state "$state" setup >/dev/null
trap 'bash "$run" --state "$state" teardown' EXIT
display=$(cat "$state/display")
echo "play: no display; running Kelvarn for $seconds s on the virtual display $display"
KELVARN_WINE_TIMEOUT=$((seconds + 60)) bash "$run" --state "$state" exec "$exe" 2>"$top/build/windows/kelvarn-run.log" &
game=$!
# The splash shows while the game loads: catch it once the window is there.
for _ in $(seq 1 150); do
  DISPLAY=$display xdotool search --name '^Kelvarn' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
DISPLAY=$display xwd -root -silent | convert xwd:- "$splash"
sleep "$seconds"
DISPLAY=$display xwd -root -silent | convert xwd:- "$shot"
# Close the window the way a player does; the game then shuts down and writes its options.
win=$(DISPLAY=$display xdotool search --name '^Kelvarn' 2>/dev/null | head -1 || true)
if [ -n "$win" ]; then
  DISPLAY=$display xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  DISPLAY=$display xdotool key alt+F4 2>/dev/null || true
fi
for _ in $(seq 1 50); do kill -0 $game 2>/dev/null || break; sleep 0.2; done
if kill -0 $game 2>/dev/null; then
  echo "play: the game did not close within 10 s of Alt+F4; stopping it"
  kill $game 2>/dev/null || true
fi
wait $game 2>/dev/null && rc=0 || rc=$?
echo "play: the game ended with exit code $rc"
echo "play: screenshots saved as $splash (the splash) and $shot (after $seconds s)"
