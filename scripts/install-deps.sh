#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Imbrica needs to build, test and run, skipping those present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libsleef-dev libcli11-dev libpng-dev libheif-dev
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pybind11-dev python3-dev python3-numpy python3-pytest
  python3-venv python3-setuptools python3-wheel python3-build
  python3-distributed python3-dask python3-pandas
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev lintian
  ffmpeg libheif-examples
  acl
  # The window through AT-SPI under a virtual display (tests/app/atspi_choices.py), and
  # xdotool to make the window 800 x 600 there.
  xvfb dbus at-spi2-core python3-pyatspi libqt6dbus6 qt6-qpa-plugins xdotool
)
# The peer benchmarks (PeerBench, the peer rows of VexelBench) build only where OpenCV is
# found; IMBRICA_PEER_BENCH=1 installs it too, and the Python peer for bench/python.
if [ "${IMBRICA_PEER_BENCH:-0}" = 1 ]; then
  packages+=(libopencv-dev python3-opencv)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
