#!/usr/bin/env bash
# Sets up and builds the project, then runs the whole test suite: in the normal
# build, then the browser playground's tests, again in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer (leak checks included), and finally a short fuzzing
# round over every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$jobs"

# The browser playground: the engine built to WebAssembly must print what the native
# ConsoleZorvic prints, under Node.js and in the page in headless Chromium.
command -v chromium > /dev/null || scripts/install-packages.sh chromium
scripts/build-web.sh build/web
(cd web && CONSOLE_ZORVIC="$PWD/../build/console/ConsoleZorvic" npm test)

# The sanitizer build also runs plans by the switch that compilers without computed
# goto get, so that the suite checks both ways of dispatching.
ZORVIC_BUILD_DIR=build-asan ZORVIC_CMAKE_ARGS="-DZORVIC_SANITIZE=ON -DZORVIC_SWITCH_DISPATCH=ON" \
    scripts/setup.sh
# The plain evaluation that every test program is checked against recurses deeply.
ulimit -s unlimited 2>/dev/null || true
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

scripts/fuzz.sh "${ZORVIC_FUZZ_SECONDS:-30}"
