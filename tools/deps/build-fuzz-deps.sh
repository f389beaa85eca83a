#!/usr/bin/env bash
# Builds the static libraries of the fuzz build from Debian's source packages, natively with
# clang-14, libFuzzer's coverage instrumentation and ASan and UBSan (cmake/clang-fuzz.cmake), so
# that the fuzz targets see inside the decoders: every branch a decoder takes guides libFuzzer,
# and every byte it touches is checked.
# usage: build-fuzz-deps.sh WORK PREFIX TOOLCHAIN NAME="VER1 VER2 ..." ...
# The same sources as the Windows libraries (build-deps.sh), with Debian's patches applied, plus
# zlib, which the Windows build takes from Debian's mingw-w64 package. PREFIX/.versions records
# what was built.
set -euo pipefail
work=$1 prefix=$2 toolchain=$3; shift 3
mkdir -p "$work" "$prefix"
: > "$prefix/.versions"
jobs=$(nproc)

# Debian's own choice of build type: no optimisation or assertion flags of the projects' own, only
# the toolchain's.
cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVARN_FUZZ_THIRD_PARTY=ON -DKELVARN_FUZZ_DEPS_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=None -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
# shellcheck source=debian-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/debian-sources.sh"
parse_wanted "$@"

# zlib with its own configure script (Debian's source leaves out the files its CMake build needs),
# given the toolchain file's compiler and flags.
toolchain_value() {
  printf 'include(${TOOLCHAIN})\nmessage("${%s}")\n' "$1" > "$work/value.cmake"
  cmake -DKELVARN_FUZZ_THIRD_PARTY=ON -DTOOLCHAIN="$toolchain" -P "$work/value.cmake" 2>&1
}
s=$(fetch zlib "${want[zlib]}")
(cd "$s" && CC=$(toolchain_value CMAKE_C_COMPILER) CFLAGS="$(toolchain_value CMAKE_C_FLAGS_INIT) -fPIC" \
  LDFLAGS=$(toolchain_value CMAKE_EXE_LINKER_FLAGS_INIT) ./configure --static --prefix="$prefix" &&
  make -j"$jobs" install) >"$work/b-zlib.log" 2>&1 \
  || { tail -30 "$work/b-zlib.log" >&2; echo "build-deps: building zlib failed" >&2; exit 1; }
zlib_args=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
# Without the SIMD code, which is assembly: the sanitizers and the coverage see only compiled C,
# and the C paths of the colour conversion, upsampling and inverse DCT are what the fuzzer steers.
jpeg_args=(-DWITH_SIMD=OFF)
build_libraries

# Every archive must carry the coverage instrumentation and ASan's checks: a library built without
# the toolchain's flags would leave libFuzzer blind and the sanitizer deaf in it again.
for a in "$prefix"/lib/*.a; do
  nm "$a" > "$work/symbols" 2>/dev/null || { echo "build-fuzz-deps: nm cannot read $a" >&2; exit 1; }
  for mark in __sanitizer_cov_ __asan_; do
    if ! grep -q "$mark" "$work/symbols"; then
      echo "build-fuzz-deps: $a carries no $mark instrumentation" >&2
      exit 1
    fi
  done
done
