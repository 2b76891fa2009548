#!/usr/bin/env bash
# Runs every test of the project in four configurations, the concurrency
# tests in a fifth, the Python package's tests, then the fuzzers:
#   1. aarch64 Linux cross-build (static library too), tests under qemu-user;
#   2. host build with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. host release build with clang (the Android NDK's compiler): the same
#      bits, and kernels as wide as with GCC;
#   4. host build with ThreadSanitizer: only the tests that run the library
#      on several threads at once (label "concurrency"), only their programs
#      built;
#   5. host release build (static library too), including the fingerprint
#      checks against the aarch64 build of step 1 and against two programs
#      built just before it: a static one against musl and a WebAssembly one
#      (Emscripten, run under Node), and the Python package's tests on that
#      build tree;
#   6. the documentation site built with sphinx-build -W on the host build,
#      its references checked against the exported names, its internal links,
#      and every snippet its pages show run as written (tests labelled docs);
#   7. the WebAssembly build of the page (tools/web.sh --build: one thread
#      and threaded), the JS module's tests under Node and the page's in
#      headless Chromium, against the host build's wavelet-smooth; the page's
#      screenshots (web/screenshot.mjs, build/web-screenshots/);
#   8. the Python package installed with pip into a virtual environment, and
#      its tests against the installed package;
#   9. fuzz targets (clang, libFuzzer, ASan + UBSan), each for WSJ_FUZZ_SECONDS
#      (default 30) from its seed corpus; findings are kept under
#      build/fuzz/crashes/ (tests/fuzz/run_fuzzers.sh).
# Every build treats compiler warnings as errors.
# Installs what a fresh Debian machine lacks first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/tools/setup-debian.sh" cmake make g++ binutils googletest \
  g++-aarch64-linux-gnu qemu-user openjdk-17-jdk-headless libbenchmark-dev libfftw3-dev gnuplot-nox \
  pkg-config clang libclang-rt-14-dev llvm \
  python3-dev python3-venv python3-numpy python3-pytest python3-dask python3-distributed \
  python3-pybind11 pybind11-dev python3-tqdm python3-matplotlib \
  libmpfr-dev musl-tools emscripten binaryen node-acorn chromium \
  python3-sphinx python3-myst-parser furo python3-numpydoc man-db groff-base libfast-float-dev
# Emscripten's tools run on Node (any Node; Debian's if none is installed)
# and need Debian's acorn package.
command -v node >/dev/null || "$root/tools/setup-debian.sh" nodejs
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's Python serves Debian's python3-* packages (not whatever is on PATH).
python=/usr/bin/python3

# stage TITLE: starts a stage of the run (=== TITLE), after a line with the
# wall time and CPU time (user + system of every command it waited for) of
# the stage before: what each stage costs, for the time budget.
mkdir -p "$root/build"
stage_title="setup" stage_wall=0 stage_cpu=0
stage() {
  local cpu
  times > "$root/build/times.txt"  # here, not in $( ): a subshell counts only its own children
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } } END { printf "%.0f", s }' \
    "$root/build/times.txt")
  [ -z "$stage_title" ] || echo "--- $stage_title: $((SECONDS - stage_wall)) s, CPU $((cpu - stage_cpu)) s"
  stage_title=$1 stage_wall=$SECONDS stage_cpu=$cpu
  [ -z "$1" ] || echo "=== $1"
}

configure_and_test() {
  local name=$1
  shift
  local dir="$root/build/$name"
  stage "$name: configure and build"
  cmake -S "$root" -B "$dir" -DWSJ_WERROR=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
  stage "$name: test"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

configure_and_test aarch64 -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_STATIC=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
configure_and_test sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWSJ_SANITIZE=ON
configure_and_test clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

tsan="$root/build/tsan"
stage "tsan: configure and build the concurrency tests"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWSJ_TSAN=ON -DWSJ_WERROR=ON \
  >"$tsan.configure.log" 2>&1 ||
  { cat "$tsan.configure.log"; exit 1; }
cmake --build "$tsan" -j "$jobs" --target concurrency_tests
stage "tsan: test"
(cd "$tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" -L concurrency)
# The fingerprint program against other C libraries: static with musl, and
# in WebAssembly with Emscripten's libc (only that program and the library).
configure_and_build_fingerprint() {
  local name=$1
  shift
  local dir="$root/build/$name"
  stage "$name: configure and build the fingerprint program"
  "$@" -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_TESTS=OFF -DWSJ_WERROR=ON \
    >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" --target wsj_fingerprint
}
configure_and_build_fingerprint musl cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-linux-musl.cmake" \
  -DWSJ_BUILD_STATIC=ON
configure_and_build_fingerprint wasm-fingerprint emcmake cmake -DWSJ_BUILD_WEB=OFF

configure_and_test host -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_STATIC=ON -DPython3_EXECUTABLE="$python" \
  -DWSJ_BUILD_DOCS=OFF \
  "-DWSJ_PEER_FINGERPRINT_COMMAND=qemu-aarch64;-L;/usr/aarch64-linux-gnu;$root/build/aarch64/tools/fingerprint" \
  "-DWSJ_MUSL_FINGERPRINT_COMMAND=$root/build/musl/tools/fingerprint" \
  "-DWSJ_WASM_FINGERPRINT_COMMAND=node;--no-experimental-fetch;$root/build/wasm-fingerprint/tools/fingerprint.js"

stage "docs: the site (sphinx-build -W), its references, links and snippets"
# On the host build: its library, command line, Python package and jar.
cmake -S "$root" -B "$root/build/host" -DWSJ_BUILD_DOCS=ON >"$root/build/host.docs.configure.log" 2>&1 ||
  { cat "$root/build/host.docs.configure.log"; exit 1; }
cmake --build "$root/build/host" -j "$jobs" --target wsj_docs
(cd "$root/build/host" && ctest --output-on-failure -j "$jobs" -L docs)

stage "web: WebAssembly build, the JS module under Node, the page in headless Chromium"
# Against the host build's wavelet-smooth: the page's downloads and the
# module's tables must be its bytes.  Screenshots: build/web-tests/.
WSJ_WERROR=ON "$root/tools/web.sh" --build
(cd "$root/web" && WSJ_CLI="$root/build/host/tools/wavelet-smooth" WSJ_WASM_BUILD="$root/build/wasm" \
  node --test tests/unit tests/browser)
# The page's screenshots for the documentation.
WSJ_WASM_BUILD="$root/build/wasm" node "$root/web/screenshot.mjs" "$root/build/web-screenshots"

stage "python: pip install into a virtual environment, test the installed package"
venv="$root/build/python-venv"
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-index --no-build-isolation "$root/python"
# From a folder outside the source tree, so that the installed package is imported.
(cd "$root/build" && WAVELET_SMOOTH_REFERENCE="$root/build/host/python/reference_denoise" \
  WAVELET_SMOOTH_CLI="$root/build/host/tools/wavelet-smooth" "$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests")

stage "fuzz: configure and build"
fuzz_dir="$root/build/fuzz"
cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWSJ_FUZZ=ON -DWSJ_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$fuzz_dir.configure.log" 2>&1 ||
  { cat "$fuzz_dir.configure.log"; exit 1; }
cmake --build "$fuzz_dir" -j "$jobs"
stage "fuzz: run"
"$root/tests/fuzz/run_fuzzers.sh" "$fuzz_dir"
stage ""
echo "=== all configurations passed in $SECONDS s"
