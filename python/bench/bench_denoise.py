"""Throughput of wavelet_smooth.denoise against common Python denoisers.

    tools/setup-debian.sh python3-scipy python3-pywt
    PYTHONPATH=build/host/python /usr/bin/python3 python/bench/bench_denoise.py

Denoises one stack of spectra (default 10^4 x 1501: the seeded 100 x 100 map
of examples/denoise_map.py) with
  - wavelet_smooth.denoise on one thread and on every CPU,
  - the same on the first 1024 samples of each spectrum (any-length batch),
  - a Python loop over scipy.signal.savgol_filter (9 points, order 2),
  - a Python loop over a PyWavelets soft-threshold denoiser (sym4, 4 levels,
    universal threshold from the finest details' median absolute value),
each timed --repeat times in interleaved rounds (the machine is shared and
noisy: the ratios of one run are what to compare); prints the median
spectra per second as a Markdown table.  Not a test: nothing is asserted.
"""

import argparse
import os
import statistics
import sys
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "examples"))
from denoise_map import synthetic_map  # noqa: E402  (the example's seeded map)

import wavelet_smooth  # noqa: E402

# A detector-sized length for the any-length rows.
SHORT_SAMPLES = 1024


def savgol_loop(stack):
    from scipy.signal import savgol_filter
    return np.array([savgol_filter(spectrum, 9, 2) for spectrum in stack])


def pywavelets_loop(stack):
    import pywt

    def one(spectrum):
        coefficients = pywt.wavedec(spectrum, "sym4", level=4)
        sigma = np.median(np.abs(coefficients[-1])) / 0.6745
        threshold = sigma * np.sqrt(2.0 * np.log(spectrum.size))
        shrunk = [coefficients[0]] + [pywt.threshold(c, threshold, "soft")
                                      for c in coefficients[1:]]
        return pywt.waverec(shrunk, "sym4")[:spectrum.size]

    return np.array([one(spectrum) for spectrum in stack])


def methods(stack):
    """name -> call denoising the whole stack (or its first SHORT_SAMPLES
    samples of each spectrum: the any-length batch)."""
    cpus = os.cpu_count()
    short = np.ascontiguousarray(stack[:, :SHORT_SAMPLES])
    return {
        "wavelet_smooth.denoise, 1 thread": lambda: wavelet_smooth.denoise(stack, threads=1),
        f"wavelet_smooth.denoise, all {cpus} threads": lambda: wavelet_smooth.denoise(stack),
        f"wavelet_smooth.denoise, first {SHORT_SAMPLES} samples, 1 thread":
            lambda: wavelet_smooth.denoise(short, threads=1),
        f"wavelet_smooth.denoise, first {SHORT_SAMPLES} samples, all {cpus} threads":
            lambda: wavelet_smooth.denoise(short),
        "scipy savgol_filter(9, 2), loop": lambda: savgol_loop(stack),
        "PyWavelets sym4 level-4 soft threshold, loop": lambda: pywavelets_loop(stack),
    }


def main():
    arguments = argparse.ArgumentParser(description="Throughput of wavelet_smooth.denoise")
    arguments.add_argument("--size", type=int, default=100,
                           help="map of SIZE x SIZE spectra (default 100: 10^4 spectra)")
    arguments.add_argument("--repeat", type=int, default=3, help="rounds (default 3)")
    options = arguments.parse_args()

    stack = synthetic_map(options.size).reshape(-1, wavelet_smooth.SAMPLES)
    count = stack.shape[0]
    timed = methods(stack)
    seconds = {name: [] for name in timed}
    for _ in range(options.repeat):
        for name, method in timed.items():
            started = time.perf_counter()
            method()
            seconds[name].append(time.perf_counter() - started)

    print(f"{count} spectra x {stack.shape[1]} samples, median of {options.repeat} rounds, "
          f"wavelet_smooth {wavelet_smooth.__version__}\n")
    print("| method | spectra/s | time per spectrum |")
    print("|---|---:|---:|")
    for name, runs in seconds.items():
        median = statistics.median(runs)
        print(f"| {name} | {count / median:,.0f} | {1e3 * median / count:.3f} ms |")


if __name__ == "__main__":
    main()
