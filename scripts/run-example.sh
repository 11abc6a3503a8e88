#!/usr/bin/env bash
# Sets up and builds the project, then runs one Zorvic program (default: the
# binomial table) with the console runner.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh > build-setup.log 2>&1 || { cat build-setup.log; exit 1; }
exec build/console/ConsoleZorvic --no-wait "${1:-examples/binomial.zv}"
