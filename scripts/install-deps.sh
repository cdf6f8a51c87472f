#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again:
# it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build pkg-config clang-format ccache mold
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  fonts-migmix
  uuid-dev
  libcli11-dev
  libcpp-httplib-dev
  mariadb-server mariadb-client libmariadb-dev
  xvfb xauth
  tzdata
  # the stand-in art, sounds and music (GPL-2+), and sox to turn them into WAV
  wesnoth-1.16-data wesnoth-1.16-music
  sox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
