#!/usr/bin/env bash
# Installs what the benchmarks need (only what is missing), builds the console runner
# and the benchmark programs, then runs bench/run.py with the given options
# (bench/run.sh --help lists them).
#   ZORVIC_BENCH_BUILD_DIR  build directory (default: build-bench in the repository)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIC_BENCH_BUILD_DIR:-$repo/build-bench}
export ZORVIC_BENCH_BUILD_DIR=$build

packages=(g++ make cmake python3 lua5.4 luajit time valgrind libbenchmark-dev)
"$repo/scripts/install-packages.sh" "${packages[@]}"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORVIC_BUILD_IDE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ConsoleZorvic >&2
cmake --build "$build" -j"$(nproc)" --target complex_loop >&2
cmake --build "$build" -j"$(nproc)" --target zorvic_micro >/dev/null 2>&1 || true

python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$repo/bench/run.py" "$@"
