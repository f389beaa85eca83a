# Sourced by the library recipes (build-deps.sh for Windows, build-fuzz-deps.sh for the fuzz
# build): fetching Debian's source packages with their patches applied, one CMake build, and the
# image, sound and XML libraries both builds take. The caller sets: work (scratch folder), prefix
# (install folder), jobs, and cmake_args (what every configure gets: the toolchain, the build type
# and the like).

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

cm() { # cm SRC BUILD [cmake args...]: configures, builds and installs into the prefix
  local src=$1 b=$2; shift 2
  cmake -S "$src" -B "$b" -G Ninja "${cmake_args[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 \
    || { tail -30 "$b.log" >&2; echo "build-deps: configuring $(basename "$src") failed" >&2; return 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 \
    || { tail -30 "$b.log" >&2; echo "build-deps: building $(basename "$src") failed" >&2; return 1; }
}

# want[NAME]: the versions to try of each source package, from the NAME="VER ..." arguments.
declare -A want
parse_wanted() {
  local a
  for a in "$@"; do want[${a%%=*}]=${a#*=}; done
}

# build_libraries: libpng, libjpeg-turbo, libogg, libvorbis, tinyxml2 and OpenJPEG, static, into
# the prefix. The caller sets zlib_args (where zlib is) and jpeg_args (libjpeg-turbo's SIMD).
build_libraries() {
  local s
  s=$(fetch libpng1.6 "${want[libpng1.6]}")
  cm "$s" "$work/b-png" "${zlib_args[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

  s=$(fetch libjpeg-turbo "${want[libjpeg-turbo]}")
  cm "$s" "$work/b-jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF "${jpeg_args[@]}"

  s=$(fetch libogg "${want[libogg]}")
  cm "$s" "$work/b-ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF

  s=$(fetch libvorbis "${want[libvorbis]}")
  cm "$s" "$work/b-vorbis" -DOgg_ROOT="$prefix" -DBUILD_TESTING=OFF

  s=$(fetch tinyxml2 "${want[tinyxml2]}")
  cm "$s" "$work/b-tinyxml2" -Dtinyxml2_BUILD_TESTING=OFF

  s=$(fetch openjpeg2 "${want[openjpeg2]}")
  cm "$s" "$work/b-openjpeg" -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF
}
