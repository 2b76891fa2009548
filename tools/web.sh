#!/usr/bin/env bash
# Builds the browser page (the library in WebAssembly, on one thread and
# with threads, the JS module, the page with its npm packages) into
# build/wasm/web/site and serves it on
# http://127.0.0.1:8000 (PORT=N for another port), until Ctrl-C.
#   tools/web.sh            build and serve
#   tools/web.sh --build    build only (WSJ_WERROR=ON: warnings are errors)
# Installs what a fresh Debian machine lacks first (Emscripten, Node.js).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup-debian.sh" cmake make python3 emscripten binaryen node-acorn libfast-float-dev
command -v npm >/dev/null || "$root/tools/setup-debian.sh" nodejs npm
# Emscripten's tools run on Node and need Debian's acorn package.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

(cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
build="$root/build/wasm"
threads_build="$root/build/wasm-threads"
mkdir -p "$root/build"
# configure DIR [options]
configure() {
  local dir=$1
  shift
  emcmake cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_TESTS=OFF -DWSJ_BUILD_TOOLS=OFF \
    -DWSJ_WERROR="${WSJ_WERROR:-OFF}" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
}
# The threaded module (every object compiled for shared memory: a tree of
# its own), then the page, the single-thread module and the Node one.
configure "$threads_build" -DWSJ_WASM_THREADS=ON
cmake --build "$threads_build" -j "$(nproc)" --target wsj_web_page_threads
configure "$build" "-DWSJ_WEB_THREADS_LIB=$threads_build/web/lib-threads"
cmake --build "$build" -j "$(nproc)" --target wsj_web_site wsj_web_node
[ "${1:-}" = "--build" ] && exit 0
exec python3 "$root/web/serve.py" --port "${PORT:-8000}" "$build/web/site"
