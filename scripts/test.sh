#!/usr/bin/env bash
# Builds and runs every test: the Linux suite natively, the Windows suite under Wine, both inside
# a private desktop (X server, window manager, PulseAudio null sink); a byte-for-byte comparison
# of tone files written by the two builds; the Linux suite again under AddressSanitizer with
# UndefinedBehaviorSanitizer and leak checking, and under ThreadSanitizer; and a short run of each
# fuzzer; then the packages for users and their tests: the Windows ZIP unpacked into an empty
# folder and started under Wine, the Debian package installed into this system with apt-get, run
# and removed again (that test needs root and is skipped without it).
# ONDALIS_FUZZ_SECONDS sets how long each fuzzer runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# Test discovery runs the Windows test programs at build time, so Wine is set up first.
source scripts/wine-env.sh
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

for preset in linux windows linux-asan linux-tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
done

scripts/with-desktop.sh bash -c '
  set -euo pipefail
  ctest --preset linux
  ctest --preset windows
  scripts/cross-check.sh
  ctest --preset linux-asan
  ctest --preset linux-tsan
'
scripts/fuzz.sh "${ONDALIS_FUZZ_SECONDS:-60}"

cpack --preset linux
cpack --preset windows
scripts/with-desktop.sh bash -c '
  set -euo pipefail
  ctest --preset linux-package
  ctest --preset windows-package
'
