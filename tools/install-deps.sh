#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config mold
  qt6-base-dev libgl-dev libsqlite3-dev libshp-dev libminizip-dev zlib1g-dev libqpdf-dev
  libharfbuzz-dev libharfbuzz-subset0
  fonts-liberation2 libgtest-dev libgmock-dev libbenchmark-dev locales-all
  sqlite3 unzip python3 qpdf poppler-utils gdal-bin proj-bin proj-data geographiclib-tools unrtf
  cups printer-driver-cups-pdf
  desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
