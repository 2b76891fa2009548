#!/usr/bin/env python3
"""Reading spectrum files: the reader library against numpy.loadtxt, and the
command-line tool's whole run split into reading and writing against
denoising.

    reader_benchmark.py --build BUILD_DIR [--work DIR] [--repeats N] [--quick]

Writes two files into DIR (made when missing, default a temporary folder):
  table.csv   10,000 spectra of 1501 samples beside their shift column
              (1501 rows of 10,001 numbers, 9 significant digits);
  map.txt     a map in long format of 1000 points of 1015 shifts (about
              10^6 rows of X, Y, shift and intensity, tab-separated).
Then, side by side in one run, interleaved, each REPEATS times:
  - wavelet_smooth.read and numpy.loadtxt on each file (the ratio of their
    medians: loadtxt's time over read's, above 1 when read is faster);
  - the tool on table.csv (its whole run, every CPU) and reader_read_write
    (BUILD_DIR/bench/reader_read_write: the same reading and the same
    writing of the table, through the reader library's C interface, the
    denoising left out), and the share of reading and writing in the run.
Prints the medians and the ratios with their spread (lowest and highest
ratio of single runs).  The machine is shared: read ratios, not seconds.
--quick: a tenth of the spectra and points, 2 repeats (a smoke run).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np


def write_files(work, spectra, points):
    rng = np.random.default_rng(20250102)
    shifts = np.linspace(150.0, 1650.0, 1501)
    table = work / "table.csv"
    with open(table, "w") as out:
        out.write("shift," + ",".join(f"s{k + 1}" for k in range(spectra)) + "\n")
        values = rng.normal(1000.0, 30.0, (1501, spectra))
        for i in range(1501):
            out.write(f"{shifts[i]:.9g}," + ",".join(f"{v:.9g}" for v in values[i]) + "\n")
    long_map = work / "map.txt"
    axis = np.linspace(100.0, 1800.0, 1015)
    with open(long_map, "w") as out:
        out.write("#X\t#Y\t#Wave\t#Intensity\n")
        for p in range(points):
            x, y = (p % 40) * 2.5, (p // 40) * 2.5
            intensities = rng.normal(5000.0, 50.0, 1015)
            out.write("".join(f"{x:g}\t{y:g}\t{axis[j]:.9g}\t{intensities[j]:.9g}\n" for j in range(1015)))
    return table, long_map


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def ratio_text(numerators, denominators):
    ratios = [n / d for n, d in zip(numerators, denominators)]
    return (f"{statistics.median(numerators) / statistics.median(denominators):.2f} "
            f"({min(ratios):.2f}-{max(ratios):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, type=Path, help="a CMake build tree with the Python package")
    parser.add_argument("--work", type=Path, help="where the files go (default: a temporary folder)")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import wavelet_smooth

    spectra, points, repeats = (1000, 100, 2) if args.quick else (10_000, 1000, args.repeats)
    with tempfile.TemporaryDirectory() as scratch:
        work = args.work or Path(scratch)
        work.mkdir(parents=True, exist_ok=True)
        table, long_map = write_files(work, spectra, points)
        print(f"table: {spectra} spectra of 1501 samples, {table.stat().st_size / 1e6:.0f} MB; "
              f"map: {points} points of 1015 shifts, {long_map.stat().st_size / 1e6:.0f} MB")

        cases = [("table", table, dict(delimiter=",", skiprows=1)),
                 ("map", long_map, dict(delimiter="\t", skiprows=1))]
        read_times = {name: [] for name, _, _ in cases}
        loadtxt_times = {name: [] for name, _, _ in cases}
        for _ in range(repeats):
            for name, path, loadtxt in cases:
                read_times[name].append(timed(lambda: wavelet_smooth.read(path)))
                loadtxt_times[name].append(timed(lambda: np.loadtxt(path, **loadtxt)))
        for name, _, _ in cases:
            print(f"{name}: wavelet_smooth.read {statistics.median(read_times[name]):.3f} s, numpy.loadtxt "
                  f"{statistics.median(loadtxt_times[name]):.3f} s: loadtxt / read = "
                  f"{ratio_text(loadtxt_times[name], read_times[name])}")

        tool = args.build / "tools" / "wavelet-smooth"
        read_write = args.build / "bench" / "reader_read_write"
        output = work / "table.denoised.csv"
        whole, reading = [], []
        for _ in range(repeats):
            whole.append(timed(lambda: subprocess.run([str(tool), "-o", str(output), str(table)], check=True,
                                                      stderr=subprocess.DEVNULL)))
            reading.append(timed(lambda: subprocess.run([str(read_write), str(table), str(output)], check=True)))
        denoising = [w - r for w, r in zip(whole, reading)]
        print(f"the tool on table: {statistics.median(whole):.3f} s in all, reading and writing "
              f"{statistics.median(reading):.3f} s, denoising {statistics.median(denoising):.3f} s: "
              f"reading and writing / denoising = {ratio_text(reading, denoising)}")


if __name__ == "__main__":
    main()
