#!/usr/bin/env bash
# Builds the browser playground into build/web/ (or the folder given): the engine
# compiled to WebAssembly with emscripten in build-wasm/, then the page, its worker
# and the editor bundled with esbuild. Installs the Debian packages it needs when
# they are missing; the npm packages come from web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=${1:-build/web}
wasm_dir=${ZORVIC_WASM_BUILD_DIR:-build-wasm}

# Each tool's Debian package, installed only when the tool is not on PATH: a Node.js
# or an emscripten from elsewhere is used as it is.
packages=()
for tool in emcc:emscripten node:nodejs npm:npm cmake:cmake make:make python3:python3; do
    command -v "${tool%%:*}" > /dev/null || packages+=("${tool#*:}")
done
scripts/install-packages.sh "${packages[@]}"

# Debian's emcc finds its acorn through NODE_PATH when another Node.js comes first.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# One build at a time: the normal build (through CMake) and a direct call may overlap,
# and two links into one folder leave a script and a module that do not match.
mkdir -p "$wasm_dir"
exec 9> "$wasm_dir/.build-lock"
flock 9

if [ ! -f "$wasm_dir/CMakeCache.txt" ]; then
    emcmake cmake -S web -B "$wasm_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$wasm_dir" -j"$(nproc)"

# npm ci only when the lock file changed since the packages were installed.
if [ ! -f web/node_modules/.package-lock.json ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund)
fi

mkdir -p "$out_dir"
node web/build.mjs "$out_dir"
cp "$wasm_dir/zorvic_engine.js" "$wasm_dir/zorvic_engine.wasm" "$out_dir/"
echo "Built the playground in $out_dir"
