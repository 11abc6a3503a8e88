#!/usr/bin/env bash
# Serves the playground on 127.0.0.1 and prints its address, building it first with
# scripts/build-web.sh when the folder has none.
# Usage: scripts/serve-web.sh [PORT [FOLDER]]; port 0 takes any free port.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
dir=${2:-build/web}
command -v python3 > /dev/null || scripts/install-packages.sh python3
# Built first when it is not there yet (its output goes to standard error, so that
# the address stays the first line of standard output).
[ -f "$dir/index.html" ] || scripts/build-web.sh "$dir" >&2
exec python3 - "$port" "$dir" <<'PY'
import functools, http.server, sys

port, folder = int(sys.argv[1]), sys.argv[2]

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(('127.0.0.1', port),
                                         functools.partial(Handler, directory=folder))
print(f'Serving {folder} at http://127.0.0.1:{server.server_port}/', flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
