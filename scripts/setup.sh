#!/usr/bin/env bash
# Installs what the suite needs to build and test on Debian 12, and nothing when it is there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
          qt6-base-dev qt6-svg-dev fonts-dejavu-core locales
          dpkg-dev file desktop-file-utils poppler-utils clang libclang-rt-14-dev
          pybind11-dev python3-dev python3-pybind11 python3-numpy python3-pytest python3-matplotlib
          # A real X server with a window manager for the desktop tests and screenshots.
          xvfb openbox xdotool x11-utils xauth imagemagick
          # The frames of the windows, read from the X server by the programs.
          libxcb1-dev)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so that the tests can show that no file depends on it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "setup: could not generate de_DE.UTF-8; the locale test will be skipped"
fi
