#!/usr/bin/env bash
# Builds both presets and runs every test suite: Linux natively, Windows under Wine, both inside
# a private desktop (X server, window manager, PulseAudio null sink); then compares tone files
# written by the two builds byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# Test discovery runs the Windows test programs at build time, so Wine is set up first.
source scripts/wine-env.sh
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

cmake --preset linux
cmake --build --preset linux
cmake --preset windows
cmake --build --preset windows

scripts/with-desktop.sh bash -c '
  set -euo pipefail
  ctest --preset linux
  ctest --preset windows
  scripts/cross-check.sh
'
