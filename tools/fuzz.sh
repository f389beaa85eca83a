#!/usr/bin/env bash
# Builds the fuzz preset and runs fuzz targets, each over its seed corpus (tests/fuzz/corpus/<t>/)
# and the inputs of its past findings (tests/fuzz/regressions/<t>/), which are replayed first.
# New inputs a run finds go to build/fuzz/corpus/<t>/ (kept between runs, never into the tree);
# a finding (crash, sanitizer report, leak, or an input slower than the timeout) is written to
# build/fuzz/findings/<t>/ and fails the run. Prints one line per target: executions, findings.
#
#   bash tools/fuzz.sh [--seconds N] [--runs N] [--parallel P] [--timeout S] [--seeds-only] [--no-build] [target...]
#
# Default: every target for 10 seconds, 4 at a time; with --runs, that many executions (bounded
# in time too when --seconds is also given). Targets are named without "fuzz_"
# (image_png, regions, save_units, ...; --list names them all). --timeout: the seconds an input
# may take before it counts as a hang (default 1). --seeds-only: the kept corpus of past runs is
# neither replayed nor added to (the brief runs of the test command, whose time must not grow
# with every long run).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
top=$PWD
seconds=""
runs=""
parallel=4
timeout=1
build=1
seeds_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --seeds-only) seeds_only=1; shift ;;
    --no-build) build=0; shift ;;
    --list) build=0; list=1; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

bin="$top/build/fuzz/fuzz"
if [ "$build" = 1 ]; then
  bash tools/build.sh fuzz >/dev/null || { echo "fuzz: building the fuzz preset FAILED" >&2; exit 1; }
fi
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do [ -x "$f" ] && targets+=("${f##*/fuzz_}"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $bin (build the fuzz preset)" >&2; exit 1; }
if [ "${list:-0}" = 1 ]; then printf '%s\n' "${targets[@]}"; exit 0; fi
[ -n "$runs$seconds" ] || seconds=10
export KELVARN_TEST_DATA="${KELVARN_TEST_DATA:-$top/data}"
export LSAN_OPTIONS="suppressions=$top/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The third-party libraries' UBSan reports are recoverable (cmake/clang-fuzz.cmake): each is a
# finding here too, but for those known in Debian's code that tests/fuzz/ubsan.supp names.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$top/tests/fuzz/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# run_one TARGET: one libFuzzer run; prints "TARGET: N executions, K findings" and fails on a finding.
run_one() {
  local t=$1 exe="$bin/fuzz_$1"
  local work="$top/build/fuzz/corpus/$t" found="$top/build/fuzz/findings/$t" log="$top/build/fuzz/logs/$t.log"
  [ -x "$exe" ] || { echo "$t: no program $exe FAILED"; return 1; }
  if [ "$seeds_only" = 1 ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarn-fuzz-$t.XXXXXX")
    trap 'rm -rf "$work"' RETURN
  fi
  mkdir -p "$work" "$found" "$(dirname "$log")"
  local dirs=("$work")
  for d in "$top/tests/fuzz/corpus/$t" "$top/tests/fuzz/regressions/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  local bound=()
  [ -n "$runs" ] && bound+=(-runs="$runs")
  [ -n "$seconds" ] && bound+=(-max_total_time="$seconds")
  local before
  before=$(find "$found" -type f | wc -l)
  "$exe" "${bound[@]}" -timeout="$timeout" -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$found/" \
    "${dirs[@]}" >"$log" 2>&1
  local rc=$?
  local execs
  execs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log" | tail -1)
  local after
  after=$(find "$found" -type f | wc -l)
  local new=$((after - before))
  if [ $rc -ne 0 ] && [ $new -eq 0 ]; then new=1; fi
  if [ $new -gt 0 ]; then
    echo "$t: ${execs:-?} executions, $new findings FAILED (log: $log, inputs: $found)"
    grep -a -m3 -E 'ERROR|SUMMARY|runtime error|fuzz:' "$log" | sed 's/^/    /'
    return 1
  fi
  echo "$t: ${execs:-?} executions, 0 findings"
}
export -f run_one
export top bin seconds runs seeds_only timeout

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
