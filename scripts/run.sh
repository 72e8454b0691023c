#!/usr/bin/env bash
# Builds the native Linux program and starts it on this desktop. On a machine without a display
# it starts inside a private virtual desktop instead (scripts/with-desktop.sh), where it runs but
# cannot be seen.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/linux/bin/Ondalis
fi
echo "No display: starting Ondalis in a private virtual desktop (close it with Ctrl+C)."
exec scripts/with-desktop.sh build/linux/bin/Ondalis
