#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the screenshots need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config
  qt6-base-dev qt6-pdf-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libsqlitecpp-dev libsqlite3-dev nlohmann-json3-dev libssl-dev libbenchmark-dev
  fonts-noto-core fonts-material-design-icons-iconfont
  # fuzzing (make fuzz)
  clang libclang-rt-14-dev
  # checks on the produced files
  poppler-utils qpdf
  # looking at the application
  xvfb xauth imagemagick xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
