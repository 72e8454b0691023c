#!/usr/bin/env bash
# Installs, from Debian's archive, everything the builds, the tests and the desktop tests need.
# Skips the package manager entirely when all of it is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  libgtest-dev googletest libbenchmark-dev
  libsdl2-dev qt6-base-dev qt6-base-dev-tools libgl-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64
  xvfb xauth x11-utils xdotool openbox imagemagick
  pulseaudio pulseaudio-utils sox
  fonts-ipafont-gothic desktop-file-utils locales
  clang libclang-rt-14-dev
  dpkg-dev file appstream
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
