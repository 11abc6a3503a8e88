#!/usr/bin/env bash
# Installs every Debian package the build and the tests need (only those missing),
# then configures and builds the project in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++ make cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libqscintilla2-qt6-dev
    fonts-dejavu-core xvfb xauth twm
    clang libclang-rt-14-dev
    libedit-dev python3 shared-mime-info desktop-file-utils dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${ZORVIC_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZORVIC_CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
