#!/usr/bin/env bash
# Builds and runs every test: the native build under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Windows build under Wine on a virtual display, and the fuzz targets (clang, libFuzzer), each
# for a few seconds over its seed corpus and past findings. Prints ctest's summary for each build
# and exits non-zero when any build or test fails. Extra arguments go to ctest (e.g. -R font).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
status=0
summary=()
for p in native-asan windows fuzz; do
  if ! bash tools/build.sh "$p"; then
    status=1; summary+=("$p: build FAILED"); continue
  fi
  echo "== test $p"
  log="build/$p/ctest.log"
  ctest --preset "$p" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  line=$(grep -E 'tests passed|tests failed' "$log" | tail -1)
  summary+=("$p: ${line:-no ctest summary}")
  [ "$rc" -eq 0 ] || status=1
done
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
