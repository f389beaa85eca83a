#!/usr/bin/env bash
# Cross-builds the static Windows libraries from Debian's source packages.
# usage: build-deps.sh WORK PREFIX TOOLCHAIN NAME="VER1 VER2 ..." ...
# Each NAME is tried at its listed versions in order (newest first): a version whose files
# cannot be downloaded falls back to the next one. PREFIX/.versions records what was built.
# Every source is unpacked with Debian's patches applied, so the Windows program carries the same
# fixes as the native libraries the tests use; an unpack that leaves a patch out fails.
set -euo pipefail
work=$1 prefix=$2 toolchain=$3; shift 3
mkdir -p "$work" "$prefix"
: > "$prefix/.versions"
jobs=$(nproc)

applied_patches() { # applied_patches SRC -> prints "N Debian patches applied"; fails when one is missing
  local dir=$1 series=$1/debian/patches/series want have
  if [ ! -s "$series" ]; then echo "no Debian patches"; return 0; fi
  want=$(grep -cvE '^[[:space:]]*(#|$)' "$series" || true)
  have=0
  [ -f "$dir/.pc/applied-patches" ] && have=$(grep -cvE '^[[:space:]]*$' "$dir/.pc/applied-patches" || true)
  if [ "$have" != "$want" ]; then
    echo "only $have of its $want Debian patches were applied"; return 1
  fi
  echo "$want Debian patches applied"
}

fetch() { # fetch NAME "VERSIONS" -> prints the unpacked source folder
  local name=$1 versions=$2 v dir
  for v in $versions; do
    dir="$work/src-$name"
    rm -rf "$dir" "$work/dl-$name"; mkdir -p "$work/dl-$name"
    if (cd "$work/dl-$name" && apt-get source --download-only -qq "$name=$v" >/dev/null 2>&1); then
      (cd "$work/dl-$name" && dpkg-source -x ./*.dsc "$dir" >"$work/unpack-$name.log" 2>&1) \
        || { cat "$work/unpack-$name.log" >&2; echo "build-deps: unpacking $name $v failed" >&2; return 1; }
      local patches
      patches=$(applied_patches "$dir") || { echo "build-deps: $name $v: $patches" >&2; return 1; }
      echo "$name $v ($patches)" >> "$prefix/.versions"
      echo "build-deps: $name $v ($patches)" >&2
      echo "$dir"
      return 0
    fi
    echo "build-deps: $name $v could not be downloaded; trying the previous version" >&2
  done
  echo "build-deps: no version of $name could be downloaded" >&2
  return 1
}

cm() { # cm SRC BUILD [cmake args...]
  local src=$1 b=$2; shift 2
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVARN_DEPS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$b.log" 2>&1 \
    || { tail -30 "$b.log" >&2; echo "build-deps: configuring $(basename "$src") failed" >&2; return 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 \
    || { tail -30 "$b.log" >&2; echo "build-deps: building $(basename "$src") failed" >&2; return 1; }
}

declare -A want
for a in "$@"; do want[${a%%=*}]=${a#*=}; done

zlib=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_USE_STATIC_LIBS=ON)

s=$(fetch libpng1.6 "${want[libpng1.6]}")
cm "$s" "$work/b-png" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

s=$(fetch libjpeg-turbo "${want[libjpeg-turbo]}")
cm "$s" "$work/b-jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DCMAKE_SYSTEM_PROCESSOR=AMD64

s=$(fetch libogg "${want[libogg]}")
cm "$s" "$work/b-ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF

s=$(fetch libvorbis "${want[libvorbis]}")
cm "$s" "$work/b-vorbis" -DOgg_ROOT="$prefix" -DBUILD_TESTING=OFF

s=$(fetch tinyxml2 "${want[tinyxml2]}")
cm "$s" "$work/b-tinyxml2" -Dtinyxml2_BUILD_TESTING=OFF

s=$(fetch openjpeg2 "${want[openjpeg2]}")
cm "$s" "$work/b-openjpeg" -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF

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
