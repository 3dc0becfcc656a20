#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarvelo need, when missing.
# Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpng-dev libdeflate-dev libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin libimagequant-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils xclip
  fontconfig fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  shared-mime-info desktop-file-utils libglib2.0-bin
  python3-gi gir1.2-gnomedesktop-3.0 bubblewrap python3-pil
  at-spi2-core gir1.2-atspi-2.0
  dpkg-dev lintian appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
