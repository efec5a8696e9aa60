#!/usr/bin/env bash
# Installs what building, testing and running UpdateDeck needs on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n
  libssl-dev openssl libcurl4-openssl-dev libjsoncpp-dev
  gsoap libgsoap-dev
  libarchive-dev libdeflate-dev libudev-dev libcpp-httplib-dev libsystemd-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth fonts-wqy-microhei
  at-spi2-core python3-pyatspi dbus-x11
  librsvg2-bin desktop-file-utils appstream dpkg-dev
  libcli11-dev help2man jq
  exfat-fuse exfatprogs fuse3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
