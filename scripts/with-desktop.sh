#!/usr/bin/env bash
# Runs a command inside a small desktop of its own: an X server (Xvfb) with a window manager
# (openbox) and a PulseAudio server whose default sink is a null sink, so that windows get
# focus and activation as on a desktop and played sound can be recorded from the sink's monitor.
# Usage: scripts/with-desktop.sh COMMAND [ARGS...]
set -euo pipefail

runtime=$(mktemp -d /tmp/ondalis-desktop.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${PULSE_SERVER:-}" ]; then pactl exit >/dev/null 2>&1 || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }

openbox >"$runtime/openbox.log" 2>&1 &
pids+=($!)

export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
mkdir -p "$PULSE_RUNTIME_PATH"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
  --load="module-null-sink sink_name=ondalis_sink rate=44100 channels=1" \
  --load="module-always-sink" >"$runtime/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$runtime/pulse.log" >&2; exit 1; }
pactl set-default-sink ondalis_sink
export ONDALIS_SINK_MONITOR=ondalis_sink.monitor

"$@"
