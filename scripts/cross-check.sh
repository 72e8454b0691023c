#!/usr/bin/env bash
# The Linux and Windows builds must write the same tone files to the byte.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
checked=0
while read -r frequency duration amplitude kind; do
  name="$frequency-$duration-$amplitude-$kind.wav"
  build/linux/bin/save_tone "$out/linux-$name" "$frequency" "$duration" "$amplitude" "$kind"
  (cd "$out" && wine "$OLDPWD/build/windows/bin/save_tone.exe" "windows-$name" "$frequency" "$duration" "$amplitude" "$kind")
  if ! cmp -s "$out/linux-$name" "$out/windows-$name"; then
    echo "DIFFERENT: $frequency Hz, $duration s, amplitude $amplitude, $kind"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
done <<'CASES'
440 3 1 decaying
440 1 0.5 steady
440.5 1 1 steady
27.5 10 1 decaying
4186.01 2.3 -0.8 decaying
12345.678 1 0.25 steady
21999.9 0.3 1 decaying
1000000 1 1 decaying
123456789.123 0.5 1 decaying
1e15 0.2 1 decaying
1e23 0.1 1 decaying
-880 1 1 steady
CASES
echo "tone files compared: $((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
