#!/usr/bin/env bash
# Maps the window's Japanese Gothic font, which Wine does not carry, to IPA P Gothic (Debian
# package fonts-ipafont-gothic) in the current Wine prefix, so that the window is laid out with a
# font of the design's metrics. Safe to run again.
set -euo pipefail
[ -n "$(fc-list IPAPGothic 2>/dev/null)" ] || {
  echo "IPA P Gothic is not installed (fonts-ipafont-gothic)" >&2
  exit 1
}
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
# regedit reads UTF-16 files with a byte order mark; the value name is the font's Japanese name.
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} >"$reg"
# The prefix's server holds the value from here on and writes it to the prefix when it ends.
wine regedit /S "$(winepath -w "$reg")"
