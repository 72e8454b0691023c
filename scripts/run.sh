#!/usr/bin/env bash
# Builds the native Linux program and starts it. Until the window is there, it builds the tone
# library and saves a demo tone (440 Hz, decaying over 3 s) as ondalis-demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux

if [ -x build/linux/bin/Ondalis ]; then
  exec build/linux/bin/Ondalis
fi
build/linux/bin/save_tone ondalis-demo.wav 440 3 1
echo "Saved ondalis-demo.wav: 440 Hz, decaying by 60 dB over 3 s."
