#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# and only those that are missing. Non-interactive; uses sudo when not root.
# emscripten (with nodejs), chromium and python3 build and test the browser edition (web/);
# tinyobjloader's and tinygltf's headers are its model reader's.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libopengl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libpng-dev libxcb1-dev libx11-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core desktop-file-utils
  help2man dpkg-dev fakeroot lintian appstream man-db file
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  libassimp-dev libcairo2-dev libxml2-dev
  colord-data nlohmann-json3-dev libseccomp-dev strace
  clang-14 libclang-rt-14-dev llvm-14
  emscripten nodejs chromium python3 libtinyobjloader-dev libtinygltf-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
