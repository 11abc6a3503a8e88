#!/bin/sh
# Takes docs/ide-screenshot.png: the demo program in the editor window and its
# output after F5, on a virtual X server with twm for the title bars.
# Needs xvfb, xauth and twm; run from anywhere, with the build folder as $1
# (default: build).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tool="$build/ide/zorvic_ide_screenshot"
xvfb-run -a -s "-screen 0 1200x700x24" sh -c \
    "twm -f '$here/twmrc' 2>/dev/null & sleep 1; exec '$tool' '$here/demo.zv' '$root/docs/ide-screenshot.png'"
