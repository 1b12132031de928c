#!/usr/bin/env bash
# Installs what the build, the program and its tests need on Debian 12 (only what is missing),
# and any further Debian packages named as arguments, then configures and builds into ./build
# (with the CMake options in TALLOWMERE_CMAKE_OPTIONS, when given).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev
    libreoffice-impress libreoffice-dev
    xvfb xauth fonts-dejavu-core fonts-liberation2
    fonts-crosextra-carlito fonts-crosextra-caladea
    zlib1g-dev libfontconfig-dev dpkg-dev appstream clang-format
    libgsf-1-dev libzip-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
    slurm-wlm munge parallel jq
    dbus-daemon at-spi2-core python3-pyatspi
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# shellcheck disable=SC2086 # the options are words of their own
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TALLOWMERE_CMAKE_OPTIONS:-}
cmake --build build -j"$(nproc)"
