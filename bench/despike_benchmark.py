#!/usr/bin/python3
"""Despiking and noise-estimate benchmark of libwavelet_smooth_jni.

Adds spikes of known place, width and height to clean spectra, runs the
library's despiking (through its C interface, with ctypes) and reports:
  - recall: the share of spikes removed, where a spike counts as removed when
    every sample of it that carries 5 sigma or more was flagged, by height
    class, width and place (anywhere, band top, band flank);
  - precision: flagged runs that hit a spike / all flagged runs, by the
    height class of the spikes in the spectrum;
  - false detections per spectrum: flagged runs that hold no spike sample;
  - real bands: for bands at least 2 samples wide without a spike in their
    core (within max(1, FWHM/2) of the centre), the change of their height
    max(core) relative to the band height; for bands with a spike in the core,
    how well the despiked top matches the spike-free one;
  - the report's noise sigma against the true sigma of synthetic noise.

Data sets:
  synthetic   5-15 Lorentzian / Gaussian / pseudo-Voigt bands, FWHM 2-30
              samples (log-uniform), heights 10-1000 sigma, on smooth
              backgrounds, white Gaussian noise sigma = 1;
  measured    the measured spectra of tests/data.  They are noisy, so their
              clean version is the library's own denoised output
              (raman_denoise); sigma is 1.4826 * MAD(measured - clean), the
              spikes go onto the measured spectrum itself (its real noise is
              kept), and its bands are the peaks of the clean version with a
              prominence of at least 10 sigma;
  sequence    scenes of 64 spectra sharing their bands (a line scan or
              repeated acquisitions): intensity drifting by 2 %, background
              by 2 %, independent noise;
  map         8 x 8 maps whose band intensities vary smoothly across the map
              (30 % log-normal, correlated over about ten spectra), with one
              band in ten present in part of the map only (a phase boundary
              two to three spectra wide);
  measured sequence
              16 copies of each measured spectrum's clean version with 2 %
              intensity drift and new noise like the measured one: white
              noise at the instrument's own points, resampled linearly onto
              the 1 cm^-1 grid as the data were, with a variance growing with
              the signal as a photon-counting detector's (a + b * clean,
              fitted to the measured residual, median sigma).
Spikes: three per spectrum, width 1-3 samples (the middle sample of a 3-wide
spike is the highest, the others 20-100 % of it), height log-uniform in the
spectrum's class (5-10, 10-20, 20-50, 50-100 sigma), placed at random, on a
band top (within FWHM/4 of a centre) or on a band flank (0.4-1 FWHM from a
centre) with equal odds, at least 8 samples apart.

Usage: bench/despike_benchmark.py [--library build/host/src/libwavelet_smooth_jni.so]
                                  [--data tests/data] [--seed 1] [--quick]
Prints Markdown tables.  Needs numpy (Debian python3-numpy).
"""

import argparse
import ctypes
import pathlib
import sys

import numpy as np

N = 1501
HEIGHT_CLASSES = ((5.0, 10.0), (10.0, 20.0), (20.0, 50.0), (50.0, 100.0))
PLACES = ("anywhere", "band top", "band flank")
REMOVED_ABOVE = 5.0  # spike samples carrying this many sigma must be flagged
# Measured spectra and the spacing (cm^-1) of the instrument's own points
# before their resampling onto the 1 cm^-1 grid (tests/data/README.md).
MEASURED = (
    ("mineral_diamond_R050206_532.txt", 0.48),
    ("organic_acetonitrile_renishaw.txt", 0.95),
    ("organic_acetonitrile_wasatch532.txt", 2.6),
    ("pharma_paracetamol_D10_532.txt", 1.64),
    ("pharma_paracetamol_A2_785.txt", 0.69),
    ("bio_chlamy_cc124_horiba785.txt", 1.66),
    ("rock_basalt_ipgp_G2_phase3.txt", 2.0),
)


# ---- The library ---------------------------------------------------------------

class Library:
    def __init__(self, path):
        self.lib = ctypes.CDLL(str(path))
        d = ctypes.POINTER(ctypes.c_double)
        u8 = ctypes.POINTER(ctypes.c_uint8)
        i64 = ctypes.POINTER(ctypes.c_int64)
        self.lib.raman_denoise_despike.argtypes = [d, ctypes.c_int64, ctypes.c_double, d, u8, i64]
        self.lib.raman_denoise_despike_scene.argtypes = [
            d, ctypes.c_int64, ctypes.c_int64, ctypes.c_int64, ctypes.c_double, d, u8, i64]
        self.lib.raman_denoise_noise_sigma.argtypes = [d, ctypes.c_int64, d]
        self.lib.raman_denoise.argtypes = [d, d]
        self.lib.raman_denoise.restype = None

    @staticmethod
    def _ptr(a, kind=ctypes.c_double):
        return a.ctypes.data_as(ctypes.POINTER(kind))

    def despike(self, x, band=0.0):
        x = np.ascontiguousarray(x, dtype=np.float64)
        out = np.empty_like(x)
        mask = np.zeros(x.size, dtype=np.uint8)
        count = np.zeros(1, dtype=np.int64)
        status = self.lib.raman_denoise_despike(self._ptr(x), x.size, band, self._ptr(out),
                                                self._ptr(mask, ctypes.c_uint8),
                                                self._ptr(count, ctypes.c_int64))
        if status != 0:
            raise RuntimeError("raman_denoise_despike failed: %d" % status)
        return out, mask.astype(bool)

    def despike_scene(self, spectra, map_width, band=0.0):
        spectra = np.ascontiguousarray(spectra, dtype=np.float64)
        count, n = spectra.shape
        out = np.empty_like(spectra)
        mask = np.zeros(spectra.shape, dtype=np.uint8)
        spikes = np.zeros(count, dtype=np.int64)
        status = self.lib.raman_denoise_despike_scene(
            self._ptr(spectra), count, n, map_width, band, self._ptr(out),
            self._ptr(mask, ctypes.c_uint8), self._ptr(spikes, ctypes.c_int64))
        if status != 0:
            raise RuntimeError("raman_denoise_despike_scene failed: %d" % status)
        return out, mask.astype(bool)

    def denoise(self, x):
        work = np.array(x, dtype=np.float64)
        out = np.empty(N)
        self.lib.raman_denoise(self._ptr(work), self._ptr(out))
        return out

    def noise_sigma(self, x):
        x = np.ascontiguousarray(x, dtype=np.float64)
        sigma = np.zeros(1)
        status = self.lib.raman_denoise_noise_sigma(self._ptr(x), x.size, self._ptr(sigma))
        if status != 0:
            raise RuntimeError("raman_denoise_noise_sigma failed: %d" % status)
        return sigma[0]


# ---- Spectra -------------------------------------------------------------------

def profile(t, fwhm, eta):
    """Pseudo-Voigt of unit height: eta Lorentzian + (1 - eta) Gaussian."""
    sigma = fwhm / 2.3548200450309493
    return eta / (1.0 + (2.0 * t / fwhm) ** 2) + (1.0 - eta) * np.exp(-t * t / (2.0 * sigma * sigma))


def random_bands(rng, min_fwhm=2.0):
    bands = []
    for _ in range(rng.integers(5, 16)):
        fwhm = np.exp(rng.uniform(np.log(min_fwhm), np.log(30.0)))
        centre = rng.uniform(20.0, N - 20.0)
        height = np.exp(rng.uniform(np.log(10.0), np.log(1000.0)))
        eta = rng.choice([0.0, 1.0, rng.uniform()])
        bands.append((centre, fwhm, height, eta))
    return bands


def random_background(rng):
    u = (np.arange(N) - N / 2) / (N / 2)
    c = rng.normal(0.0, 1.0, 4)
    hump = 100.0 * abs(c[3]) * np.exp(-((np.arange(N) - rng.uniform(0, N)) / rng.uniform(150, 500)) ** 2)
    return 50.0 * (1.0 + 0.5 * c[0] * u + 0.3 * c[1] * u * u + 0.2 * c[2] * u ** 3) + hump


def synthetic(rng, min_fwhm=2.0):
    """Clean spectrum and its bands (centre, fwhm, height) for noise sigma 1."""
    i = np.arange(N)
    clean = random_background(rng)
    bands = random_bands(rng, min_fwhm)
    for centre, fwhm, height, eta in bands:
        clean = clean + height * profile(i - centre, fwhm, eta)
    return clean, [(c, f, h) for c, f, h, _ in bands]


def smooth_field(rng, rows, cols, kmax):
    r, c = np.meshgrid(np.arange(rows), np.arange(cols), indexing="ij")
    f = np.zeros((rows, cols))
    for _ in range(3):
        kx, ky = rng.uniform(-kmax, kmax, 2)
        f += np.cos(2 * np.pi * (kx * r + ky * c) + rng.uniform(0, 2 * np.pi))
    return f / np.sqrt(1.5)


def scene(rng, rows, cols, kind):
    """count x N clean spectra of one scene and each one's bands."""
    i = np.arange(N)
    u = (i - N / 2) / (N / 2)
    background = random_background(rng)
    bands = random_bands(rng)
    r, c = np.meshgrid(np.arange(rows), np.arange(cols), indexing="ij")
    amplitudes = []
    for _ in bands:
        if kind == "sequence":
            amplitudes.append(np.ones((rows, cols)))
            continue
        a = np.exp(0.3 * smooth_field(rng, rows, cols, 0.05))
        if rng.uniform() < 0.1:
            angle = rng.uniform(0, 2 * np.pi)
            r0, c0 = rng.uniform(0.3, 0.7) * rows, rng.uniform(0.3, 0.7) * cols
            distance = (r - r0) * np.cos(angle) + (c - c0) * np.sin(angle)
            a = a / (1.0 + np.exp(-distance / 0.7))
        amplitudes.append(a)
    if kind == "sequence":
        scale = 1.0 + 0.02 * smooth_field(rng, rows, cols, 0.05)
        tilt = 0.02 * smooth_field(rng, rows, cols, 0.05)
    else:
        scale = np.exp(0.05 * smooth_field(rng, rows, cols, 0.05))
        tilt = 0.1 * smooth_field(rng, rows, cols, 0.05)
    spectra, band_lists = [], []
    for row in range(rows):
        for col in range(cols):
            y = background * scale[row, col] * (1.0 + tilt[row, col] * u)
            listed = []
            for (centre, fwhm, height, eta), a in zip(bands, amplitudes):
                h = height * a[row, col] * scale[row, col]
                y = y + h * profile(i - centre, fwhm, eta)
                listed.append((centre, fwhm, h))
            spectra.append(y)
            band_lists.append(listed)
    return np.array(spectra), band_lists


def peaks_of(clean, sigma, min_prominence=10.0):
    """Peaks of a clean spectrum: (position, FWHM, prominence) with
    prominence >= min_prominence sigma and FWHM >= 2 samples."""
    found = []
    for i in range(1, N - 1):
        if not (clean[i] > clean[i - 1] and clean[i] >= clean[i + 1]):
            continue
        left = i
        while left > 0 and clean[left - 1] <= clean[i]:
            left -= 1
        right = i
        while right < N - 1 and clean[right + 1] <= clean[i]:
            right += 1
        base = max(clean[left:i + 1].min(), clean[i:right + 1].min())
        prominence = clean[i] - base
        if prominence < min_prominence * sigma:
            continue
        half = clean[i] - prominence / 2.0
        lo = i
        while lo > left and clean[lo - 1] > half:
            lo -= 1
        hi = i
        while hi < right and clean[hi + 1] > half:
            hi += 1
        lo_edge = lo - 1 + (half - clean[lo - 1]) / (clean[lo] - clean[lo - 1]) if lo > left else lo
        hi_edge = hi + (clean[hi] - half) / (clean[hi] - clean[hi + 1]) if hi < right else hi
        fwhm = hi_edge - lo_edge
        if fwhm >= 2.0:
            found.append((float(i), fwhm, prominence))
    return found


def measured(lib, path, step):
    """The spectrum, its clean version, sigma, bands, and a noise maker."""
    x = np.loadtxt(path)
    clean = lib.denoise(x)
    residual = x - clean
    sigma = 1.4826 * np.median(np.abs(residual - np.median(residual)))
    # Noise level of a photon-counting detector, variance a + b * signal:
    # fitted to the squared residual by least squares on the clean signal
    # above its minimum (b >= 0), scaled so that its median is sigma.
    signal = clean - clean.min()
    design = np.vstack([np.ones(N), signal]).T
    a, b = np.linalg.lstsq(design, residual ** 2, rcond=None)[0]
    variance = max(a, 0.0) + max(b, 0.0) * signal
    if not np.any(variance > 0):
        variance = np.ones(N)
    level = np.sqrt(variance) * (sigma / np.median(np.sqrt(variance)))

    def noise(rng):
        """Noise of this instrument: white at its own points, resampled
        linearly onto the grid like the data, at the local level."""
        nodes = np.arange(0.0, N + step, step)
        values = rng.normal(0.0, 1.0, nodes.size)
        grid = np.arange(N, dtype=float)
        f = (grid / step) % 1.0
        return level * np.interp(grid, nodes, values) / np.sqrt((1.0 - f) ** 2 + f ** 2)

    return x, clean, sigma, peaks_of(clean, sigma), noise


# ---- Spikes --------------------------------------------------------------------

def add_spikes(rng, bands, sigma, heights, count=3):
    """Spike array and spikes (start, width, height in sigma, place)."""
    spikes_at = np.zeros(N)
    spikes = []
    taken = np.zeros(N, dtype=bool)
    usable = [b for b in bands if b[1] >= 2.0]
    for _ in range(count):
        for _attempt in range(200):
            place = rng.integers(0, 3)
            width = int(rng.integers(1, 4))
            if place == 0 or not usable:
                place = 0
                start = int(rng.integers(5, N - 5 - width))
            else:
                centre, fwhm, _ = usable[rng.integers(len(usable))]
                if place == 1:
                    position = centre + rng.uniform(-fwhm / 4, fwhm / 4)
                else:
                    position = centre + rng.choice([-1, 1]) * rng.uniform(0.4 * fwhm, 1.0 * fwhm)
                start = int(round(position)) - int(rng.integers(0, width))
                if start < 5 or start + width > N - 5:
                    continue
            if taken[max(0, start - 8):start + width + 8].any():
                continue
            height = np.exp(rng.uniform(np.log(heights[0]), np.log(heights[1])))
            values = rng.uniform(0.2, 1.0, width) * height
            values[1 if width == 3 else rng.integers(0, width)] = height
            spikes_at[start:start + width] = values * sigma
            taken[start:start + width] = True
            spikes.append((start, width, height, place))
            break
    return spikes_at, spikes


# ---- Scoring -------------------------------------------------------------------

def runs(flags):
    """(first, last + 1) of every run of True."""
    edges = np.diff(np.concatenate(([0], flags.astype(np.int8), [0])))
    return list(zip(np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)))


class Score:
    def __init__(self):
        self.spikes = {}        # (class, width, place) -> [count, removed]
        self.coincident = [[0, 0], [0, 0]]  # >= 10 sigma, [isolated, coincident]: [count, removed]
        self.bands_coincident = [[0, 0], [0, 0]]  # [isolated, coincident]: [bands, changed > 1 %]
        self.runs = [[0, 0] for _ in HEIGHT_CLASSES]  # per class: [runs, runs on a spike]
        self.false = 0
        self.spectra = 0
        self.bands = 0
        self.bands_changed = 0
        self.worst_change = 0.0
        self.restored = []      # |top after - top without spike| / height, spike-hit bands

    def add(self, height_class, x, spikes_at, spikes, bands, y, flags, sigma, near=None):
        """near: samples within 8 of a spike of a neighbouring spectrum
        (scenes only)."""
        self.spectra += 1
        spike_samples = spikes_at > 0
        if near is None:
            near = np.zeros(N, dtype=bool)
        for first, last in runs(flags):
            on_spike = bool(spike_samples[first:last].any())
            self.runs[height_class][0] += 1
            self.runs[height_class][1] += on_spike
            self.false += not on_spike
        for start, width, height, place in spikes:
            must = spikes_at[start:start + width] >= REMOVED_ABOVE * sigma
            removed = bool(flags[start:start + width][must].all())
            entry = self.spikes.setdefault((height_class, width, place), [0, 0])
            entry[0] += 1
            entry[1] += removed
            if height_class >= 1:
                both = self.coincident[int(near[start:start + width].any())]
                both[0] += 1
                both[1] += removed
        spike_free = x - spikes_at
        for centre, fwhm, height in bands:
            if fwhm < 2.0 or height <= 0.0:
                continue
            half = max(1.0, fwhm / 2.0)
            core = np.arange(int(np.ceil(centre - half)), int(np.floor(centre + half)) + 1)
            core = core[(core >= 0) & (core < N)]
            if core.size == 0:
                continue
            if spike_samples[core].any():
                self.restored.append(abs(y[core].max() - spike_free[core].max()) / height)
                continue
            self.bands += 1
            change = abs(y[core].max() - x[core].max()) / height
            self.worst_change = max(self.worst_change, change)
            self.bands_changed += change > 0.01
            both = self.bands_coincident[int(near[core].any())]
            both[0] += 1
            both[1] += change > 0.01

    def recall(self, keep):
        counted = [v for k, v in self.spikes.items() if keep(*k)]
        total = sum(v[0] for v in counted)
        return (sum(v[1] for v in counted) / total, total) if total else (float("nan"), 0)


def percent(value):
    return "—" if value != value else "%.1f %%" % (100.0 * value)


def report_coincidence(score):
    """Scenes: spikes and bands with and without a spike of a neighbouring
    spectrum within 8 samples."""
    print("\n| spikes >= 10 sigma | removed | bands changed > 1 % |")
    print("|---|---|---|")
    for label, k in (("no spike of a neighbour within 8 samples", 0), ("a neighbour's spike within 8 samples", 1)):
        count, removed = score.coincident[k]
        bands, changed = score.bands_coincident[k]
        print("| %s: %d | %s | %d of %d |" % (label, count, percent(removed / count) if count else "—", changed, bands))


def report(title, score):
    print("\n#### %s (%d spectra)\n" % (title, score.spectra))
    r10, n10 = score.recall(lambda c, w, p: c >= 1)
    print("| spikes >= 10 sigma removed | false detections / spectrum | bands changed > 1 % | worst band change | spike-hit band tops within 1 % / 5 % |")
    print("|---|---|---|---|---|")
    restored = np.array(score.restored) if score.restored else np.array([np.nan])
    print("| %s of %d | %.3f | %d of %d | %s | %s / %s |" % (
        percent(r10), n10, score.false / max(1, score.spectra), score.bands_changed, score.bands,
        percent(score.worst_change), percent(np.mean(restored <= 0.01)), percent(np.mean(restored <= 0.05))))
    print("\n| height (sigma) | removed | width 1 | width 2 | width 3 | anywhere | band top | band flank | precision |")
    print("|---|---|---|---|---|---|---|---|---|")
    for k, (lo, hi) in enumerate(HEIGHT_CLASSES):
        cells = [percent(score.recall(lambda c, w, p: c == k)[0])]
        cells += [percent(score.recall(lambda c, w, p, W=W: c == k and w == W)[0]) for W in (1, 2, 3)]
        cells += [percent(score.recall(lambda c, w, p, P=P: c == k and p == P)[0]) for P in range(3)]
        hits = score.runs[k]
        cells.append(percent(hits[1] / hits[0]) if hits[0] else "—")
        print("| %g-%g | %s |" % (lo, hi, " | ".join(cells)))


# ---- Benchmarks ----------------------------------------------------------------

def single_synthetic(lib, rng, count, band=0.0, min_fwhm=2.0):
    score = Score()
    for k in range(count):
        clean, bands = synthetic(rng, min_fwhm)
        height_class = k % len(HEIGHT_CLASSES)
        spikes_at, spikes = add_spikes(rng, bands, 1.0, HEIGHT_CLASSES[height_class])
        x = clean + rng.normal(0.0, 1.0, N) + spikes_at
        y, flags = lib.despike(x, band)
        score.add(height_class, x, spikes_at, spikes, bands, y, flags, 1.0)
    return score


def single_measured(lib, rng, sets, repeats):
    score = Score()
    for x0, clean, sigma, bands, _ in sets:
        for k in range(repeats):
            height_class = k % len(HEIGHT_CLASSES)
            spikes_at, spikes = add_spikes(rng, bands, sigma, HEIGHT_CLASSES[height_class])
            x = x0 + spikes_at
            y, flags = lib.despike(x)
            score.add(height_class, x, spikes_at, spikes, bands, y, flags, sigma)
    return score


def score_scene(lib, rng, clean, band_lists, sigma, noise, map_width, score):
    count = clean.shape[0]
    classes = [k % len(HEIGHT_CLASSES) for k in range(count)]
    spikes_at, spikes = zip(*[add_spikes(rng, band_lists[k], sigma, HEIGHT_CLASSES[classes[k]])
                             for k in range(count)])
    x = clean + noise + np.array(spikes_at)
    y, flags = lib.despike_scene(x, map_width)
    for k in range(count):
        near = np.zeros(N, dtype=bool)
        for j in scene_neighbours(k, count, map_width):
            for start, width, _, _ in spikes[j]:
                near[max(0, start - 8):start + width + 8] = True
        score.add(classes[k], x[k], spikes_at[k], spikes[k], band_lists[k], y[k], flags[k], sigma, near)


def scene_neighbours(k, count, map_width):
    """The neighbours the library uses: previous and next in a sequence,
    above, below, left and right in a map."""
    if map_width == 0:
        return [j for j in (k - 1, k + 1) if 0 <= j < count]
    column = k % map_width
    found = [j for j in (k - map_width, k + map_width) if 0 <= j < count]
    if column > 0:
        found.append(k - 1)
    if column + 1 < map_width and k + 1 < count:
        found.append(k + 1)
    return found


def scenes_synthetic(lib, rng, scenes, kind):
    score = Score()
    rows, cols, width = (1, 64, 0) if kind == "sequence" else (8, 8, 8)
    for _ in range(scenes):
        clean, band_lists = scene(rng, rows, cols, kind)
        score_scene(lib, rng, clean, band_lists, 1.0, rng.normal(0.0, 1.0, clean.shape), width, score)
    return score


def scenes_measured(lib, rng, sets, copies):
    score = Score()
    for _, clean, sigma, bands, noise_of in sets:
        drift = 1.0 + 0.02 * smooth_field(rng, 1, copies, 0.05)[0]
        spectra = np.array([clean * d for d in drift])
        noise = np.array([noise_of(rng) for _ in range(copies)])
        band_lists = [[(c, f, h * d) for c, f, h in bands] for d in drift]
        score_scene(lib, rng, spectra, band_lists, sigma, noise, 0, score)
    return score


def sigma_accuracy(lib, rng, count):
    """Largest relative error of the report's sigma over synthetic spectra."""
    rows = []
    for label, with_spikes in (("noise only", False), ("bands and background", False),
                               ("bands, background and spikes", True)):
        errors = []
        for _ in range(count):
            true_sigma = np.exp(rng.uniform(np.log(0.1), np.log(100.0)))
            if label == "noise only":
                clean, bands = np.zeros(N), []
            else:
                clean, bands = synthetic(rng)
            x = (clean + rng.normal(0.0, 1.0, N)) * true_sigma
            if with_spikes:
                spikes_at, _ = add_spikes(rng, bands, true_sigma, (5.0, 100.0))
                x = x + spikes_at
            errors.append(lib.noise_sigma(x) / true_sigma - 1.0)
        errors = np.abs(errors)
        rows.append((label, np.mean(errors <= 0.1), np.median(errors), np.percentile(errors, 95),
                     errors.max()))
    print("\n#### Noise sigma of the report (%d spectra each, true sigma 0.1-100)\n" % count)
    print("| spectra | within 10 % | median error | 95th percentile | largest error |")
    print("|---|---|---|---|---|")
    for label, within, median, p95, largest in rows:
        print("| %s | %s | %s | %s | %s |" % (label, percent(within), percent(median), percent(p95),
                                             percent(largest)))


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--library", default=root / "build/host/src/libwavelet_smooth_jni.so")
    parser.add_argument("--data", default=root / "tests/data")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--quick", action="store_true", help="a few spectra of each kind (smoke run)")
    args = parser.parse_args()
    lib = Library(args.library)
    rng = np.random.default_rng(args.seed)
    single, repeats, scenes, copies, sigmas = (8, 4, 1, 8, 8) if args.quick else (400, 60, 6, 16, 300)

    sets = [measured(lib, pathlib.Path(args.data) / name, step) for name, step in MEASURED]
    print("### One spectrum alone (`raman_denoise_despike`)")
    report("synthetic", single_synthetic(lib, rng, single))
    report("measured", single_measured(lib, rng, sets, repeats))
    report("synthetic, every band at least 4 samples wide, narrowest_band = 4",
           single_synthetic(lib, rng, single, band=4.0, min_fwhm=4.0))
    print("\n### Spectra of one scene (`raman_denoise_despike_scene`)")
    for title, score in (("synthetic sequences of 64", scenes_synthetic(lib, rng, scenes, "sequence")),
                         ("synthetic 8 x 8 maps", scenes_synthetic(lib, rng, scenes, "map")),
                         ("measured sequences of %d" % copies, scenes_measured(lib, rng, sets, copies))):
        report(title, score)
        report_coincidence(score)
    sigma_accuracy(lib, rng, sigmas)
    return 0


if __name__ == "__main__":
    sys.exit(main())
