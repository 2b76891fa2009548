"""Throughput of wavelet_smooth.denoise against common Python denoisers.

    tools/setup-debian.sh python3-scipy python3-pywt
    PYTHONPATH=build/host/python /usr/bin/python3 python/bench/bench_denoise.py

Denoises one stack of spectra (default 10^4 x 1501: the seeded 100 x 100 map
of examples/denoise_map.py) with
  - wavelet_smooth.denoise on one thread and on every CPU,
  - the same on the first 1024 samples of each spectrum (any-length batch),
  - scipy.signal.savgol_filter (9 points, order 2), in a Python loop over
    the spectra and on the whole stack at once (axis=-1),
  - a PyWavelets soft-threshold denoiser (sym4, 4 levels, universal
    threshold from the finest details' median absolute value) in a Python
    loop and on the whole stack at once (wavedec along axis -1, one
    threshold per spectrum),
  - the same threshold on the undecimated transform (swtn/iswtn along the
    last axis, the stack padded to 1504 samples), on the whole stack;
each timed --repeat times in interleaved rounds (the machine is shared and
noisy: the ratios of one run are what to compare); prints the median
spectra per second as a Markdown table, with the threads each used (numpy,
scipy and PyWavelets run on the calling thread).  Not a test: nothing is
asserted.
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


def universal_threshold(finest, samples):
    """One threshold per spectrum (rows of `finest`, the level-1 details)."""
    sigma = np.median(np.abs(finest), axis=-1, keepdims=True) / 0.6745
    return sigma * np.sqrt(2.0 * np.log(samples))


def soft(coefficients, threshold):
    return np.sign(coefficients) * np.maximum(np.abs(coefficients) - threshold, 0.0)


def savgol_whole(stack):
    from scipy.signal import savgol_filter
    return savgol_filter(stack, 9, 2, axis=-1)


def pywavelets_whole(stack):
    import pywt
    coefficients = pywt.wavedec(stack, "sym4", level=4, axis=-1)
    threshold = universal_threshold(coefficients[-1], stack.shape[-1])
    shrunk = [coefficients[0]] + [soft(c, threshold) for c in coefficients[1:]]
    return pywt.waverec(shrunk, "sym4", axis=-1)[:, :stack.shape[-1]]


def pywavelets_undecimated_whole(stack):
    import pywt
    samples = stack.shape[-1]
    padded = np.pad(stack, ((0, 0), (0, -samples % 16)), mode="symmetric")
    coefficients = pywt.swtn(padded, "sym4", level=4, axes=(-1,), trim_approx=True)
    threshold = universal_threshold(coefficients[-1]["d"], samples)
    shrunk = [coefficients[0]] + [{"d": soft(c["d"], threshold)} for c in coefficients[1:]]
    return pywt.iswtn(shrunk, "sym4", axes=(-1,))[:, :samples]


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
        "scipy savgol_filter(9, 2), Python loop, 1 thread": lambda: savgol_loop(stack),
        "scipy savgol_filter(9, 2, axis=-1), whole stack, 1 thread": lambda: savgol_whole(stack),
        "PyWavelets wavedec sym4 level-4 soft threshold, Python loop, 1 thread":
            lambda: pywavelets_loop(stack),
        "PyWavelets wavedec sym4 level-4 soft threshold, whole stack, 1 thread":
            lambda: pywavelets_whole(stack),
        "PyWavelets swtn (undecimated) sym4 level-4 soft threshold, whole stack, 1 thread":
            lambda: pywavelets_undecimated_whole(stack),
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
