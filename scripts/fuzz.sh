#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a while from its seed corpus. New inputs go to a scratch folder; a crash leaves
# its input in the current folder and fails the run.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset linux-fuzz
cmake --build --preset linux-fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run() {
  local target=$1 seeds=$2
  mkdir -p "$scratch/$target"
  echo "Fuzzing $target for $seconds s"
  local status=0
  build/linux-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 "$scratch/$target" "$seeds" >"$scratch/$target.log" 2>&1 || status=$?
  grep -E 'DONE|stat::number_of_executed_units' "$scratch/$target.log" || true
  if [ "$status" -ne 0 ]; then tail -n 60 "$scratch/$target.log"; fi
  return "$status"
}
run exports_fuzzer tone_library/tests/fuzz/corpus/exports
run str_to_float_def_fuzzer tone_window/tests/fuzz/corpus/str_to_float_def
