#!/usr/bin/env bash
# Runs one command (normally "run.sh ... exec TEST.exe") with a sound set-up of its own, so that
# the sound tests under Wine neither depend on nor disturb the machine's audio:
#
#   sound-env.sh none COMMAND...     no audio back end answers: PulseAudio unreachable, ALSA's
#                                    default a card that does not exist. DirectSound finds no device.
#   sound-env.sh capture COMMAND...  a private PulseAudio with one null sink (44100 Hz, stereo,
#                                    16-bit) that paces playback in real time; its monitor is
#                                    recorded raw (s16le, stereo, 44100 Hz) into a file whose Windows
#                                    path the program finds in KELVARN_SOUND_CAPTURE.
#
# Everything lives in a temporary folder that is removed at the end, with the processes started
# here. Every wait is bounded. Exit status: the command's, or 3 when the set-up failed.
set -uo pipefail

mode=${1:-}; shift || true
[ $# -ge 1 ] || { echo "usage: sound-env.sh none|capture COMMAND..." >&2; exit 2; }

log() { echo "sound-env: $*" >&2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarn-sound.XXXXXX") || exit 3
pulse_pid=""
parec_pid=""
cleanup() {
  local p
  for p in $parec_pid $pulse_pid; do
    kill "$p" 2>/dev/null || continue
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A home of our own: its ~/.asoundrc points ALSA at a missing card, so that nothing reaches a
# real device through ALSA; PulseAudio clients never start a daemon by themselves.
export HOME="$work/home"
mkdir -p "$HOME"
cat > "$HOME/.asoundrc" <<'EOF'
pcm.!default { type hw card 63 }
ctl.!default { type hw card 63 }
EOF
export XDG_RUNTIME_DIR="$work/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export PULSE_CLIENTCONFIG="$work/client.conf"
echo "autospawn = no" > "$PULSE_CLIENTCONFIG"
export PULSE_SERVER="unix:$work/pulse.socket"
unset PULSE_SINK PULSE_SOURCE

case "$mode" in
  none) ;;
  capture)
    command -v pulseaudio >/dev/null && command -v parec >/dev/null ||
      { log "FAILED: pulseaudio and parec are needed (packages pulseaudio, pulseaudio-utils)"; exit 3; }
    sink=kelvarn_capture
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
      --high-priority=no --log-target=file:"$work/pulse.log" \
      -L "module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.socket" \
      </dev/null >/dev/null 2>&1 &
    pulse_pid=$!
    ready=""
    for _ in $(seq 1 100); do
      if pactl info >/dev/null 2>&1; then ready=1; break; fi
      kill -0 "$pulse_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$ready" ] || { log "FAILED: PulseAudio did not start"; cat "$work/pulse.log" >&2 2>/dev/null; exit 3; }
    pactl set-default-sink "$sink" >/dev/null 2>&1

    capture="$work/capture.raw"
    parec -d "$sink.monitor" --format=s16le --rate=44100 --channels=2 --latency-msec=20 --raw \
      </dev/null >"$capture" 2>"$work/parec.log" &
    parec_pid=$!
    # Recording has begun once the first bytes arrive.
    for _ in $(seq 1 100); do
      [ -s "$capture" ] && break
      kill -0 "$parec_pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -s "$capture" ] || { log "FAILED: parec records nothing"; cat "$work/parec.log" >&2; exit 3; }
    KELVARN_SOUND_CAPTURE="Z:$(echo "$capture" | tr / '\\')"
    export KELVARN_SOUND_CAPTURE
    ;;
  *) echo "usage: sound-env.sh none|capture COMMAND..." >&2; exit 2 ;;
esac

"$@"
exit $?
