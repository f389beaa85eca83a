#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) for building and testing Kelvarn:
#   1. installs the Debian packages the builds, tests and data tools need;
#   2. makes deb-src entries from the machine's own apt sources;
#   3. cross-builds the static Windows libraries (libpng, libjpeg-turbo, libogg, libvorbis,
#      tinyxml2, openjpeg, GoogleTest) from Debian's patched sources into a cache outside the
#      work tree, keyed by the versions and the recipe;
#   4. builds the same libraries and zlib from the same sources for the fuzz build, natively with
#      clang's fuzzing instrumentation and ASan and UBSan, into the same cache.
# Idempotent: on a ready machine it only checks and prints the caches it uses. When apt's lists
# are missing or stale (no source versions known, or the listed ones cannot be downloaded) and a
# complete cache of the same recipe exists, it warns and uses that cache.
#
# Environment:
#   KELVARN_DEPS_CACHE   cache root (default /var/cache/kelvarn-deps)
#   KELVARN_SKIP_APT=1   do not touch apt (for machines prepared by other means)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
cache_root=${KELVARN_DEPS_CACHE:-/var/cache/kelvarn-deps}
step="start"

fail() { echo "setup: FAILED at step '$step': $*" >&2; exit 1; }
trap 'rc=$?; [ $rc -eq 0 ] || echo "setup: FAILED at step '"'"'$step'"'"' (exit $rc)" >&2' EXIT
say() { echo "setup: $*"; }
warn() { echo "setup: WARNING: $*" >&2; }

packages=(
  # builds
  cmake ninja-build g++ pkg-config dpkg-dev nasm
  # the fuzz targets: clang and its sanitizer and libFuzzer runtimes
  clang-14 libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  # native libraries and test frameworks
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev libtinyxml2-dev libogg-dev
  libvorbis-dev libgtest-dev googletest libbenchmark-dev
  # running the Windows program headless
  wine64 xvfb xdotool x11-apps xauth imagemagick pulseaudio pulseaudio-utils
  # data tools and checks
  python3 python3-pil python3-numpy sox vorbis-tools libjpeg-turbo-progs libopenjp2-tools
  fonts-ebgaramond fonts-linuxlibertine fonts-dejavu-core librsvg2-bin
)

# --- 1. Debian packages -----------------------------------------------------------------------
if [ "${KELVARN_SKIP_APT:-0}" != 1 ]; then
  step="apt packages"
  [ "$(id -u)" = 0 ] || fail "run as root (apt-get install is needed)"
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${#missing[@]} Debian packages: ${missing[*]}"
    apt-get update -qq || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
      >/tmp/kelvarn-apt.log 2>&1 || { tail -20 /tmp/kelvarn-apt.log >&2; fail "apt-get install failed (log: /tmp/kelvarn-apt.log)"; }
  fi

  # --- 2. deb-src entries, made from this machine's own sources -------------------------------
  step="deb-src entries"
  src_list=/etc/apt/sources.list.d/kelvarn-deb-src.sources
  if [ ! -f "$src_list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
    elif [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > /etc/apt/sources.list.d/kelvarn-deb-src.list
      touch "$src_list"
    else
      fail "no apt sources found to derive deb-src entries from"
    fi
    # Without fresh lists a complete cache still serves (step 3 decides).
    apt-get update -qq || warn "apt-get update (with deb-src) failed"
  fi
fi

# --- 3. and 4. Library caches -----------------------------------------------------------------
# Every version of each source package apt knows, newest first.
declare -A candidates
unknown=()
for l in libpng1.6 libjpeg-turbo libogg libvorbis tinyxml2 openjpeg2 zlib; do
  v=$(apt-cache showsrc "$l" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV | uniq | tr '\n' ' ' || true)
  [ -n "$v" ] && candidates[$l]=$v || unknown+=("$l")
done

# cached_prefix KIND RECIPE: prints the newest complete cache of KIND built by RECIPE, whatever
# its versions.
cached_prefix() {
  local kind=$1 recipe=$2 d best="" newest=0 t
  for d in "$cache_root/$kind"-*; do
    [ -L "$d" ] && continue
    [ -f "$d/.complete" ] && [ "$(cat "$d/.recipe" 2>/dev/null)" = "$recipe" ] || continue
    t=$(stat -c %Y "$d/.complete")
    [ "$t" -ge "$newest" ] && { newest=$t; best=$d; }
  done
  [ -n "$best" ] && echo "$best"
}

# library_cache KIND LINK WHAT SCRIPT TOOLCHAIN RECIPE LIB...: makes sure a complete cache of the
# libraries LIB... built by SCRIPT with TOOLCHAIN exists in $cache_root/KIND-<key>, the key made
# of the newest versions apt knows and RECIPE (what makes a build besides the versions), and
# points $cache_root/LINK at it. With apt's lists missing or stale it falls back to the newest
# complete cache of the same recipe.
library_cache() {
  local kind=$1 link=$2 what=$3 script=$4 toolchain=$5 recipe=$6; shift 6
  local libs=("$@") missing=() l key="" prefix="" work fallback
  step="$what: versions"
  for l in "${libs[@]}"; do [ -n "${candidates[$l]:-}" ] || missing+=("$l"); done
  if [ ${#missing[@]} -gt 0 ]; then
    prefix=$(cached_prefix "$kind" "$recipe") ||
      fail "apt knows no source package ${missing[*]} (deb-src entries missing? run apt-get update), and no complete cache of this recipe is in $cache_root"
    warn "apt knows no source package ${missing[*]} (apt lists missing or stale): using the cache $prefix"
  else
    for l in "${libs[@]}"; do key+="$l-$(echo "${candidates[$l]}" | awk '{print $1}')_"; done
    key+="$recipe"
    key=$(echo "$key" | tr -c 'A-Za-z0-9._+\n-' '_')
    prefix="$cache_root/$kind-$(echo "$key" | sha256sum | cut -c1-16)"
  fi

  if [ -f "$prefix/.complete" ]; then
    say "$what ready in $prefix"
    cat "$prefix/.versions"
  else
    step="$what: building"
    say "building $what into $prefix"
    mkdir -p "$cache_root"
    work=$(mktemp -d "$cache_root/build.XXXXXX")
    rm -rf "$prefix"
    local spec_args=()
    for l in "${libs[@]}"; do spec_args+=("$l=${candidates[$l]}"); done
    if bash "$script" "$work" "$prefix" "$toolchain" "${spec_args[@]}"; then
      rm -rf "$work"
      echo "$key" > "$prefix/.key"
      echo "$recipe" > "$prefix/.recipe"
      touch "$prefix/.complete"
      say "built:"; cat "$prefix/.versions"
    elif fallback=$(cached_prefix "$kind" "$recipe"); then
      # Stale lists name versions whose files are gone: an older build of this recipe serves.
      rm -rf "$prefix" "$work"
      warn "building $what failed (see above); using the cache $fallback"
      prefix=$fallback
      cat "$prefix/.versions"
    else
      fail "building $what failed (work folder kept: $work)"
    fi
  fi
  ln -sfn "$prefix" "$cache_root/$link"
}

# The files' contents only: a recipe must not depend on where the tree is checked out. The
# sources are Debian's, with Debian's patches applied: the recipe says so.
recipe_of() { cat "$here/deps/debian-sources.sh" "$top/cmake/KelvarnLibraryCache.cmake" "$@" | sha256sum | cut -c1-12; }

# --- 3. Windows libraries, cross-built ---------------------------------------------------------
gtest_ver=$(dpkg-query -W -f='${Version}' googletest)
mingw_ver=$(x86_64-w64-mingw32-g++-posix -dumpversion)
win_toolchain=$top/cmake/mingw-w64-x86_64.cmake
library_cache win64 current "Windows libraries" "$here/deps/build-deps.sh" "$win_toolchain" \
  "debian-patched_gtest-$gtest_ver-gcc$mingw_ver-$(recipe_of "$here/deps/build-deps.sh" "$win_toolchain")" \
  libpng1.6 libjpeg-turbo libogg libvorbis tinyxml2 openjpeg2

# --- 4. The fuzz build's libraries, instrumented ---------------------------------------------------
clang_ver=$(clang-14 -dumpversion)
fuzz_toolchain=$top/cmake/clang-fuzz.cmake
library_cache fuzz fuzz-current "instrumented libraries of the fuzz build" "$here/deps/build-fuzz-deps.sh" \
  "$fuzz_toolchain" "debian-patched_clang$clang_ver-$(recipe_of "$here/deps/build-fuzz-deps.sh" "$fuzz_toolchain")" \
  zlib libpng1.6 libjpeg-turbo libogg libvorbis tinyxml2 openjpeg2

step="done"
say "ready. Windows libraries: $cache_root/current; the fuzz build's: $cache_root/fuzz-current"
