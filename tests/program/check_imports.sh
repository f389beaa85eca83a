#!/usr/bin/env bash
# Checks that every program and library the game ships needs only DLLs that Windows itself has.
# Wine brings its own copies of libraries such as zlib1.dll, so a program that imports one starts
# under Wine and fails on a Windows PC; this reads the import tables instead.
#
# usage: check_imports.sh OBJDUMP BIN_DIR REQUIRED_EXE...
# Checks every .exe and .dll directly in BIN_DIR; each REQUIRED_EXE must be among them.
set -uo pipefail
objdump=$1 bin=$2; shift 2

# DLLs of Windows itself, and our own software-renderer library. Lower case.
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comdlg32.dll comctl32.dll imm32.dll version.dll shlwapi.dll ws2_32.dll msvcrt.dll winmm.dll
  opengl32.dll glu32.dll ddraw.dll d3d9.dll dsound.dll dinput8.dll skarnel.dll "
allowed=" $(echo $allowed) "

status=0
mapfile -t files < <(find "$bin" -maxdepth 1 -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
for want in "$@"; do
  found=""
  for f in "${files[@]}"; do [ "$f" -ef "$want" ] && found=1; done
  [ -n "$found" ] || { echo "FAILED: $want is not in $bin"; status=1; }
done
[ ${#files[@]} -gt 0 ] || { echo "FAILED: no program or library in $bin"; exit 1; }

for f in "${files[@]}"; do
  if ! dump=$("$objdump" -p "$f" 2>&1); then
    echo "FAILED: $objdump cannot read $f: $dump"; status=1; continue
  fi
  mapfile -t dlls < <(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: *//p' | tr -d '\r')
  # A program without KERNEL32 means the table was not read, not that it needs nothing.
  if ! printf '%s\n' "${dlls[@]}" | grep -qix 'kernel32.dll'; then
    echo "FAILED: $(basename "$f"): no KERNEL32.dll among its imports (${dlls[*]:-none}): import table not read"
    status=1; continue
  fi
  bad=()
  for d in "${dlls[@]}"; do
    case "$allowed" in *" ${d,,} "*) ;; *) bad+=("$d") ;; esac
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "FAILED: $(basename "$f") imports ${bad[*]}, which Windows does not ship"
    status=1
  else
    echo "ok: $(basename "$f"): ${dlls[*]}"
  fi
done
exit $status
