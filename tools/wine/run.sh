#!/usr/bin/env bash
# Runs Windows programs of the project under Wine, headless.
#
#   run.sh [--state DIR] setup          prepare the prefix, start a virtual display and wineserver
#   run.sh [--state DIR] exec EXE ARGS  run one program (bounded in time); prepares and tears
#                                       down around itself when no setup is active
#   run.sh [--state DIR] teardown       stop wineserver and the display that setup started
#
# DIR (default build/windows/wine) holds the private prefix and the state of the display.
# Environment: KELVARN_WINE_TIMEOUT (seconds, default 60), KELVARN_WINE_DESKTOP=WxH (run inside
# Wine's virtual desktop, for fullscreen modes), DISPLAY (used when it answers), KELVARN_WINE64
# and KELVARN_WINESERVER (Wine's 64-bit loader and its server, when they are not where a Wine
# package puts them).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state="$here/../../build/windows/wine"
if [ "${1:-}" = --state ]; then state=$2; shift 2; fi
cmd=${1:-}; shift || true
mkdir -p "$state"
state=$(cd "$state" && pwd)
prefix="$state/prefix"
log() { echo "wine-run: $*" >&2; }

# Wine's programs lie where its packaging puts them: on PATH, in the library folder of
# distribution packages (Debian's wine64 package has nothing on PATH), or under /opt for the
# builds Wine itself publishes. The 64-bit loader is called directly: the generic launcher
# complains about a missing 32-bit Wine. Newer Wine has one loader for both, named wine.
wine_dirs=(/usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine /usr/libexec/wine
  /opt/wine-stable/bin /opt/wine-devel/bin /opt/wine-staging/bin /usr/local/bin /usr/bin)
find_wine_program() { # find_wine_program NAME... -> path of the first one found
  local name dir
  for name in "$@"; do
    command -v "$name" 2>/dev/null && return 0
    for dir in "${wine_dirs[@]}"; do
      [ -x "$dir/$name" ] && { echo "$dir/$name"; return 0; }
    done
  done
  return 1
}
wine=${KELVARN_WINE64:-$(find_wine_program wine64 wine)} ||
  { log "FAILED: Wine's loader (wine64) not found; set KELVARN_WINE64"; exit 3; }
wineserver=${KELVARN_WINESERVER:-}
if [ -z "$wineserver" ]; then
  # The server that belongs to the loader first: two Wine versions cannot share a prefix.
  for candidate in "$(dirname "$wine")/wineserver" "$(dirname "$wine")/wineserver64"; do
    [ -x "$candidate" ] && { wineserver=$candidate; break; }
  done
  [ -n "$wineserver" ] || wineserver=$(find_wine_program wineserver wineserver64) ||
    { log "FAILED: wineserver not found; set KELVARN_WINESERVER"; exit 3; }
fi

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

display_answers() { # display_answers :N
  local n=${1#:}; n=${n%%.*}
  [ -S "/tmp/.X11-unix/X$n" ] && xdpyinfo_like "$1"
}
xdpyinfo_like() { DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1; }

make_prefix() {
  [ -f "$prefix/system.reg" ] && [ -f "$prefix/.kelvarn-ready" ] && return 0
  log "creating Wine prefix in $prefix"
  rm -rf "$prefix"
  timeout 120 "$wine" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
  local r=(
    'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' Debugger REG_SZ ""
    'HKCU\Software\Wine\Direct3D' VideoMemorySize REG_SZ 256
  )
  local i
  for ((i = 0; i < ${#r[@]}; i += 4)); do
    timeout 60 "$wine" reg add "${r[i]}" /v "${r[i+1]}" /t "${r[i+2]}" /d "${r[i+3]}" /f \
      </dev/null >/dev/null 2>&1 || { log "FAILED to set ${r[i]}\\${r[i+1]}"; return 1; }
  done
  "$wineserver" -w
  touch "$prefix/.kelvarn-ready"
}

set_desktop() { # virtual desktop on or off, as KELVARN_WINE_DESKTOP asks
  local want=${KELVARN_WINE_DESKTOP:-} have=""
  [ -f "$state/desktop" ] && have=$(cat "$state/desktop")
  [ "$want" = "$have" ] && return 0
  if [ -n "$want" ]; then
    "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f </dev/null >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$want" /f </dev/null >/dev/null 2>&1
  else
    "$wine" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f </dev/null >/dev/null 2>&1
  fi
  "$wineserver" -k; "$wineserver" -w
  echo "$want" > "$state/desktop"
}

running() { # running PID: alive and not yet a zombie waiting to be reaped
  local st
  st=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)
  [ -n "$st" ] && [ "$st" != Z ]
}

# our_server N: prints the pid of the X server that holds display :N when it is the Xvfb started
# for this state folder (its lock file names it, and it draws into our framebuffer folder).
our_server() {
  local owner args
  owner=$(tr -dc 0-9 <"/tmp/.X$1-lock" 2>/dev/null)
  [ -n "$owner" ] || return 1
  args=$(tr '\0' ' ' <"/proc/$owner/cmdline" 2>/dev/null)
  case "$args" in *" -fbdir $state/fb"*) echo "$owner" ;; *) return 1 ;; esac
}

start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo_like "$DISPLAY"; then
    echo "$DISPLAY" > "$state/display"; rm -f "$state/xvfb.pid"; return 0
  fi
  local n started owner
  for n in $(seq 90 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    mkdir -p "$state/fb"
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -fbdir "$state/fb" </dev/null >"$state/xvfb.log" 2>&1 9>&- &
    started=$!
    # Another run may have picked the same free number a moment before: the display that answers
    # then is not ours (our server gives up), and sharing it would mix both runs' windows, focus
    # and mouse. Only our own server counts; else the next number is tried.
    local t
    for t in $(seq 1 150); do
      if xdpyinfo_like ":$n" && owner=$(our_server "$n"); then
        echo "$owner" > "$state/xvfb.pid"; echo ":$n" > "$state/display"; return 0
      fi
      running "$started" || break
      sleep 0.1
    done
    kill "$started" 2>/dev/null; wait "$started" 2>/dev/null
  done
  log "FAILED to start Xvfb (see $state/xvfb.log)"; return 1
}

setup() {
  exec 9>"$state/lock"; flock -w 150 9 || { log "FAILED: $state/lock is held by another run"; return 1; }
  make_prefix || { log "FAILED to create the Wine prefix"; return 1; }
  start_display || return 1
  export DISPLAY=$(cat "$state/display")
  set_desktop
  # Wine's background processes would inherit our output and keep ctest waiting: start them
  # detached, once, and keep wineserver alive until teardown.
  setsid "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-
  setsid "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
  touch "$state/active"
  log "ready (prefix $prefix, display $DISPLAY)"
}

teardown() {
  exec 9>"$state/lock"; flock -w 150 9 || { log "FAILED: $state/lock is held by another run"; return 1; }
  "$wineserver" -k >/dev/null 2>&1
  timeout 20 "$wineserver" -w >/dev/null 2>&1
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$state/active" "$state/display"
}

run_program() {
  local exe=$1; shift
  local limit=${KELVARN_WINE_TIMEOUT:-60}
  export DISPLAY=$(cat "$state/display")
  timeout -k 5 "$limit" "$wine" "$exe" "$@" </dev/null
  local rc=$?
  case $rc in
    0) ;;
    124|137) log "FAILED: $(basename "$exe") did not finish within $limit s and was stopped" ;;
    5|1000|3221225477) log "FAILED: $(basename "$exe") crashed (exit code $rc)" ;;
    *) [ $rc -ge 128 ] && log "FAILED: $(basename "$exe") ended by signal $((rc - 128))" ;;
  esac
  return $rc
}

case "$cmd" in
  setup) setup ;;
  teardown) teardown ;;
  exec)
    [ $# -ge 1 ] || { log "usage: run.sh exec EXE [ARGS]"; exit 2; }
    if [ -f "$state/active" ]; then
      run_program "$@"
    else
      setup >/dev/null || exit 1
      run_program "$@"; rc=$?
      teardown
      exit $rc
    fi
    ;;
  *) echo "usage: run.sh [--state DIR] setup|exec EXE [ARGS]|teardown" >&2; exit 2 ;;
esac
