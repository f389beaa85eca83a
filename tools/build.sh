#!/usr/bin/env bash
# Configures and builds one or more of the builds: native, native-asan, windows (default: all).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native native-asan windows)
for p in "${presets[@]}"; do
  echo "== build $p"
  cmake --preset "$p" >/dev/null || { echo "build: configuring $p FAILED" >&2; exit 1; }
  cmake --build --preset "$p" -- -k 0 || { echo "build: building $p FAILED" >&2; exit 1; }
done
