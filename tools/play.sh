#!/usr/bin/env bash
# Sets the machine up, builds the Windows program and starts the game on the default data.
# With a display ($DISPLAY answers) the window opens there; without one the game runs for a
# few seconds on a virtual display and a screenshot is saved.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
bash tools/build.sh windows
exe=build/windows/bin/kelvarn.exe
if [ ! -f "$exe" ]; then
  echo "play: the game program is not built yet (only the engine and its tests exist so far)."
  echo "play: run tools/test.sh to build and test what exists."
  exit 0
fi
exec bash tools/wine/run.sh --state build/windows/wine exec "$exe"
