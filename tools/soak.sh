#!/usr/bin/env bash
# The long soak: the Windows program plays the fixture game GAMES times in a row under Wine
# (default 30) with no input. From the second game to the last, what the engine holds (pictures,
# texels, texture names, sounds and their buffers and threads) must stay exactly the same, and the
# process's memory and handles within a bound for the layers below the engine
# (tests/program/test_program_fixture.sh soak). Builds the Windows program first.
# The figures of every game are printed; the run's folder is build/windows/soak.
# Each game is bounded to KELVARN_GAME_TIMEOUT seconds (default 120).
#
#   bash tools/soak.sh [GAMES]
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
games=${1:-30}
bash tools/build.sh windows >/dev/null || { echo "soak: the Windows build FAILED" >&2; exit 1; }
# A Wine prefix and display of its own (set up and torn down by the run), so that a test run of
# the windows preset meanwhile neither tears down the soak's prefix nor shares its screen.
exec bash tests/program/test_program_fixture.sh soak tools/wine/run.sh build/windows/wine-soak \
  build/windows/bin/kelvarn.exe data build/windows/soak "$games"
