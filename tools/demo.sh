#!/usr/bin/env bash
# The main job: builds the command-line denoiser, denoises the bundled example
# spectrum and draws input and result into a plot.
# Installs what a fresh Debian machine lacks first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup-debian.sh" cmake make g++ gnuplot-nox libfast-float-dev

build="$root/build/demo"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWSJ_BUILD_TESTS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target wavelet-smooth -j "$(nproc)" >"$build.build.log" 2>&1 ||
  { cat "$build.build.log"; exit 1; }

example="$root/data/example"
out="$build/example"
mkdir -p "$out"
"$build/tools/wavelet-smooth" --plot "$out/example.png" -o "$out/denoised.csv" "$example/raman_example.csv"
"$build/tools/wavelet-smooth" --plot "$out/example.svg" -o /dev/null "$example/raman_example.csv"

# RMS deviation from the noise-free spectrum, before and after.
paste -d, "$example/raman_example.csv" "$out/denoised.csv" "$example/raman_example_clean.csv" |
  awk -F, 'NR > 1 { n++; b += ($2 - $6)^2; a += ($4 - $6)^2 }
           END { printf "RMS deviation from the clean spectrum: %.2f before, %.2f after denoising (%.1fx lower)\n",
                 sqrt(b / n), sqrt(a / n), sqrt(b / n) / sqrt(a / n) }'
echo "denoised spectrum: $out/denoised.csv"
echo "plot: $out/example.png (and $out/example.svg)"
