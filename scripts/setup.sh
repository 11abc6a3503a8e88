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
    libedit-dev python3 shared-mime-info desktop-file-utils dpkg-dev file lintian
)

scripts/install-packages.sh "${packages[@]}"

build_dir=${ZORVIC_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZORVIC_CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
