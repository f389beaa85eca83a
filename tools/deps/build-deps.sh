#!/usr/bin/env bash
# Cross-builds the static Windows libraries from Debian's source packages.
# usage: build-deps.sh WORK PREFIX TOOLCHAIN NAME="VER1 VER2 ..." ...
# Each NAME is tried at its listed versions in order (newest first): a version whose files
# cannot be downloaded falls back to the next one. PREFIX/.versions records what was built.
# Every source is unpacked with Debian's patches applied, so the Windows program carries the same
# fixes as the native libraries the tests use; an unpack that leaves a patch out fails
# (debian-sources.sh).
set -euo pipefail
work=$1 prefix=$2 toolchain=$3; shift 3
mkdir -p "$work" "$prefix"
: > "$prefix/.versions"
jobs=$(nproc)

cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVARN_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
# shellcheck source=debian-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/debian-sources.sh"
parse_wanted "$@"

zlib_args=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
  -DZLIB_USE_STATIC_LIBS=ON)
jpeg_args=(-DCMAKE_SYSTEM_PROCESSOR=AMD64)
build_libraries

# GoogleTest from the sources Debian's googletest package installs.
cm /usr/src/googletest "$work/b-gtest" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON
echo "googletest $(dpkg-query -W -f='${Version}' googletest)" >> "$prefix/.versions"

# The program links these statically: an exported CMake config or pkg-config file that names an
# import library (such as zlib's libz.dll.a) would bring a DLL that Windows lacks back into it.
if leaks=$(grep -rlE '\.dll\.a\b' "$prefix/lib" --include='*.cmake' --include='*.pc'); then
  echo "build-deps: these files name an import library instead of a static one:" >&2
  echo "$leaks" >&2
  exit 1
fi
