#!/usr/bin/env bash
# Builds the documentation site (docs/, Sphinx) in build/docs and prints
# where to open it.  Installs what a fresh Debian machine lacks first.
#   tools/docs.sh
# The site documents this build: the C reference from the headers, the
# Python reference from the package built here, the Javadoc, figures drawn
# from the bundled data by this build's library.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup-debian.sh" cmake make g++ openjdk-17-jdk-headless libfast-float-dev python3-dev python3-numpy \
  python3-pybind11 pybind11-dev python3-sphinx python3-myst-parser furo python3-numpydoc \
  python3-matplotlib

build="$root/build/docs"
mkdir -p "$build"
# Debian's Python: its python3-* packages are the ones installed above.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_TESTS=OFF -DWSJ_BUILD_DOCS=ON \
  -DPython3_EXECUTABLE=/usr/bin/python3 >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target wsj_docs >"$build.build.log" 2>&1 ||
  { cat "$build.build.log"; exit 1; }
echo "documentation: $build/docs/html/index.html"
echo "open it in a browser: file://$build/docs/html/index.html"
