#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those
# that are missing (so a second run costs a second, not a download). The
# tests of window order and keys also run on a private X server (Xvfb) with
# a window manager (openbox), typing through the X test extension (libXtst).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsimpleini-dev libsqlite3-dev fonts-dejavu-core
  qt6-translations-l10n
  libgtest-dev libgmock-dev
  poppler-utils
  xvfb openbox libx11-dev libxtst-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
