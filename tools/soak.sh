#!/usr/bin/env bash
# The long soak: the Windows program plays the fixture game GAMES times in a row under Wine
# (default 30) with no input, and its memory and handles are checked flat from the second game
# to the last (tests/program/test_program_fixture.sh soak). Builds the Windows program first.
# The figures of every game are printed; the run's folder is build/windows/soak.
#
#   bash tools/soak.sh [GAMES]
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
games=${1:-30}
bash tools/build.sh windows >/dev/null || { echo "soak: the Windows build FAILED" >&2; exit 1; }
# Each game is given two minutes of bound; the fixture's games take seconds.
exec bash tests/program/test_program_fixture.sh soak tools/wine/run.sh build/windows/wine \
  build/windows/bin/kelvarn.exe data build/windows/soak "$games"
