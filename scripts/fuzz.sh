#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each for SECONDS (default 60),
# starting from the committed seeds, the examples and the test programs.
#   scripts/fuzz.sh 3600     fuzz each target for an hour
# Crashes are written to build-fuzz/findings/; the corpus grows in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build="$PWD/build-fuzz" # absolute: fuzz_include changes folder

scripts/install-packages.sh clang libclang-rt-14-dev cmake make

CXX=clang++ cmake -S . -B "$build" -DZORVIC_FUZZ=ON -DZORVIC_BUILD_IDE=OFF \
    -DZORVIC_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_tokenize fuzz_run fuzz_include

# The plain evaluation, checked against the planned one, recurses deeply.
ulimit -s unlimited 2>/dev/null || ulimit -s 524288 2>/dev/null || true

# Findings of an earlier round are not this round's.
rm -rf "$build/findings"
mkdir -p "$build/findings"
for target in fuzz_tokenize fuzz_run fuzz_include; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    case $target in
        fuzz_include) seeds=(fuzz/corpus/include) ;;
        *) seeds=(fuzz/corpus/run examples tests/programs) ;;
    esac
    seed_files=()
    for s in "${seeds[@]}"; do
        while IFS= read -r -d '' f; do seed_files+=("$f"); done \
            < <(find "$s" -type f \( -name '*.zv' -o -path 'fuzz/corpus/*' \) -print0)
    done
    cp -f "${seed_files[@]}" "$corpus"/ 2>/dev/null || true
    echo "== $target: $seconds s"
    "$build/fuzz/$target" "$corpus" -dict="$PWD/fuzz/zorvic.dict" -max_total_time="$seconds" \
        -max_len=4096 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$build/findings/$target-" \
        -print_final_stats=1 2>&1 | grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|==[0-9]+==|SUMMARY|artifact)' || true
    if ls "$build/findings/$target-"* >/dev/null 2>&1; then
        echo "$target found a problem: see $build/findings/"
        exit 1
    fi
done
