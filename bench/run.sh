#!/usr/bin/env bash
# Installs what the benchmarks need (only what is missing), builds the console runner
# and the benchmark programs, then runs bench/run.py with the given options
# (bench/run.sh --help lists them).
#   ZORVIC_BENCH_BUILD_DIR  build directory (default: build-bench in the repository)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIC_BENCH_BUILD_DIR:-$repo/build-bench}
export ZORVIC_BENCH_BUILD_DIR=$build

packages=(g++ make cmake python3 lua5.4 time valgrind libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORVIC_BUILD_IDE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ConsoleZorvic >&2
# The benchmark targets exist once the top-level CMakeLists.txt adds bench/;
# until then the native yardstick is compiled here with the same flags.
if ! cmake --build "$build" -j"$(nproc)" --target complex_loop >/dev/null 2>&1; then
    echo "bench/ is not part of the CMake build: compiling complex_loop directly" >&2
    mkdir -p "$build/bench"
    "${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra "$repo/bench/native/complex_loop.cpp" \
        -o "$build/bench/complex_loop"
fi
cmake --build "$build" -j"$(nproc)" --target zorvic_micro >/dev/null 2>&1 || true

python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$repo/bench/run.py" "$@"
