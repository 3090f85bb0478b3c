#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need, when missing.
# Usage: scripts/install-deps.sh [game|test]
set -euo pipefail
mode=${1:-test}
pkgs=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
      libjpeg62-turbo-dev libfreetype-dev libmp3lame-dev libpng-dev zlib1g-dev)
if [ "$mode" = test ]; then
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev xvfb xdotool x11-utils imagemagick clang libclang-rt-14-dev)
  pkgs+=(openbox)  # a window manager for the full-screen test
  pkgs+=(appstream desktop-file-utils)  # validating the installed desktop entry and metainfo
  pkgs+=(lintian)  # checking the Debian package
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
