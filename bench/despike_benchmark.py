#!/usr/bin/python3
"""Despiking benchmark of libwavelet_smooth_jni on a realistic spike mix.

Adds spikes like those a CCD produces to clean spectra, runs the library's
despiking (through its C interface, with ctypes) and reports:
  - recall: the share of spikes found, where a spike counts as found when
    every sample of it carrying 5 sd or more was flagged; by width, height
    class and place (anywhere, band top, band flank), and for scenes by how
    many neighbouring spectra carry a spike within 8 samples;
  - full removal: the share of spikes >= 50 sd of which no sample carrying
    3 sd or more was left unflagged;
  - false runs per spectrum: flagged runs that hold no spike sample;
  - clear bands changed: bands at least as wide as the narrowest band kept,
    at least 10 sd high and without a spike in their core (within
    max(1, FWHM / 2) of the centre), whose top max(core) changed by more than
    1 % of the band's height; in maps also the local bands (inclusions and
    phase boundaries) apart;
  - cost: despiking time over the time of one raman_denoise call on the same
    spectra, measured side by side in this run (lone calls interleaved call
    by call; a scene against as many denoise calls as it has spectra);
  - the noise estimate raman_denoise_noise_sigma against the true sd of
    white noise.

The mix: widths 1 / 2 / 3 samples in the ratio 60 / 30 / 10 (the middle
sample of a 3-wide spike highest, the other samples 20-100 % of the
highest), heights log-uniform from 5 to 1000 noise sd (the noise sd at the
spike), 40 % placed anywhere, 30 % on band tops (within FWHM / 4 of a
centre), 30 % on band flanks (0.4-1 FWHM from a centre), at least 8 samples
apart, three per spectrum.  Noise: shot plus read noise, variance
read^2 + signal (the signal in photo-electrons over a background of 200 to
2000).  Data sets:
  synthetic    5-15 Gaussian to Lorentzian bands, FWHM 3-30 samples
               (log-uniform), 10-1000 read-noise sd high;
  narrow lines the same with every band of FWHM 1.8-3 samples;
  measured     the measured spectra of tests/data with spikes added (their
               noise is their own: sd from the library's denoised version);
  maps         20 x 20 maps of one sample: bands shared by every spectrum
               with smoothly varying intensity, inclusions (a band present
               in a blob of 2-6 spectra only) and phase boundaries (a band
               present on one side of a line only);
  sequences    64 spectra of one sample with 2 % drift.

Usage: bench/despike_benchmark.py [--library build/host/src/libwavelet_smooth_jni.so]
                                  [--data tests/data] [--seed 1] [--quick]
Prints Markdown tables.  Needs numpy (Debian python3-numpy).
"""

import argparse
import ctypes
import pathlib
import sys
import time

import numpy as np

N = 1501
HEIGHT_CLASSES = ((5.0, 10.0), (10.0, 20.0), (20.0, 50.0), (50.0, 100.0), (100.0, 1000.0))
PLACES = ("anywhere", "band top", "band flank")
FOUND_ABOVE = 5.0     # spike samples carrying this many sd must be flagged to find it
REMOVED_ABOVE = 3.0   # ... and these to remove it fully
WIDTH_ODDS = (0.6, 0.3, 0.1)
PLACE_ODDS = (0.4, 0.3, 0.3)
MEASURED = (
    "mineral_diamond_R050206_532.txt",
    "organic_acetonitrile_renishaw.txt",
    "organic_acetonitrile_wasatch532.txt",
    "pharma_paracetamol_D10_532.txt",
    "pharma_paracetamol_A2_785.txt",
    "bio_chlamy_cc124_horiba785.txt",
    "rock_basalt_ipgp_G2_phase3.txt",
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
        self.despike_seconds = 0.0
        self.denoise_seconds = 0.0
        self.scene_seconds = 0.0
        self.scene_denoise_seconds = 0.0

    @staticmethod
    def _ptr(a, kind=ctypes.c_double):
        return a.ctypes.data_as(ctypes.POINTER(kind))

    def despike(self, x, band=0.0, timed=False):
        x = np.ascontiguousarray(x, dtype=np.float64)
        out = np.empty_like(x)
        mask = np.zeros(x.size, dtype=np.uint8)
        count = np.zeros(1, dtype=np.int64)
        start = time.perf_counter()
        status = self.lib.raman_denoise_despike(self._ptr(x), x.size, band, self._ptr(out),
                                                self._ptr(mask, ctypes.c_uint8),
                                                self._ptr(count, ctypes.c_int64))
        if timed:
            self.despike_seconds += time.perf_counter() - start
            self.denoise_seconds += self.time_denoise(x)
        if status != 0:
            raise RuntimeError("raman_denoise_despike failed: %d" % status)
        return out, mask.astype(bool)

    def despike_scene(self, spectra, map_width, band=0.0):
        spectra = np.ascontiguousarray(spectra, dtype=np.float64)
        count, n = spectra.shape
        out = np.empty_like(spectra)
        mask = np.zeros(spectra.shape, dtype=np.uint8)
        spikes = np.zeros(count, dtype=np.int64)
        start = time.perf_counter()
        status = self.lib.raman_denoise_despike_scene(
            self._ptr(spectra), count, n, map_width, band, self._ptr(out),
            self._ptr(mask, ctypes.c_uint8), self._ptr(spikes, ctypes.c_int64))
        self.scene_seconds += time.perf_counter() - start
        if n == N:
            self.scene_denoise_seconds += sum(self.time_denoise(row) for row in spectra)
        if status != 0:
            raise RuntimeError("raman_denoise_despike_scene failed: %d" % status)
        return out, mask.astype(bool)

    def noise_sigma(self, x):
        x = np.ascontiguousarray(x, dtype=np.float64)
        sigma = np.zeros(1)
        if self.lib.raman_denoise_noise_sigma(self._ptr(x), x.size, self._ptr(sigma)) != 0:
            raise RuntimeError("raman_denoise_noise_sigma failed")
        return sigma[0]

    def denoise(self, x):
        work = np.array(x, dtype=np.float64)
        out = np.empty(N)
        self.lib.raman_denoise(self._ptr(work), self._ptr(out))
        return out

    def time_denoise(self, x):
        work = np.array(x[:N], dtype=np.float64)
        out = np.empty(N)
        start = time.perf_counter()
        self.lib.raman_denoise(self._ptr(work), self._ptr(out))
        return time.perf_counter() - start


# ---- Spectra -------------------------------------------------------------------

def profile(t, fwhm, eta):
    """Pseudo-Voigt of unit height: eta Lorentzian + (1 - eta) Gaussian."""
    sigma = fwhm / 2.3548200450309493
    return eta / (1.0 + (2.0 * t / fwhm) ** 2) + (1.0 - eta) * np.exp(-t * t / (2.0 * sigma * sigma))


class Band:
    """A band: centre, FWHM, height (in photo-electrons), Gaussian-Lorentzian
    mix; `local` marks a band of only part of a map."""

    def __init__(self, centre, fwhm, height, eta, local=False):
        self.centre, self.fwhm, self.height, self.eta, self.local = centre, fwhm, height, eta, local


def random_bands(rng, fwhm_range, read):
    bands = []
    for _ in range(rng.integers(5, 16)):
        fwhm = np.exp(rng.uniform(np.log(fwhm_range[0]), np.log(fwhm_range[1])))
        centre = rng.uniform(20.0, N - 20.0)
        height = read * np.exp(rng.uniform(np.log(10.0), np.log(1000.0)))
        bands.append(Band(centre, fwhm, height, rng.choice([0.0, 1.0, rng.uniform()])))
    return bands


def random_background(rng):
    u = (np.arange(N) - N / 2) / (N / 2)
    c = rng.normal(0.0, 1.0, 4)
    level = np.exp(rng.uniform(np.log(200.0), np.log(2000.0)))
    hump = 0.5 * level * abs(c[3]) * np.exp(-((np.arange(N) - rng.uniform(0, N)) / rng.uniform(150, 500)) ** 2)
    return level * (1.0 + 0.3 * c[0] * u + 0.2 * c[1] * u * u + 0.1 * c[2] * u ** 3) + hump


def render(background, bands, scale=None):
    i = np.arange(N)
    clean = background.copy()
    for k, b in enumerate(bands):
        clean += (b.height if scale is None else scale[k]) * profile(i - b.centre, b.fwhm, b.eta)
    return clean


def shot_and_read(rng, clean, read):
    """Noise of a CCD: shot noise of the signal in photo-electrons plus read noise."""
    sd = np.sqrt(read * read + np.maximum(clean, 0.0))
    return sd * rng.normal(0.0, 1.0, clean.shape), sd


def synthetic(rng, fwhm_range):
    read = rng.uniform(5.0, 15.0)
    bands = random_bands(rng, fwhm_range, read)
    clean = render(random_background(rng), bands)
    noise, sd = shot_and_read(rng, clean, read)
    return clean, noise, sd, bands


def peaks_of(clean, sd, min_prominence=10.0):
    """Bands of a clean measured spectrum: its peaks with a prominence of at
    least min_prominence sd, FWHM from the half-prominence crossings."""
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
        if prominence < min_prominence * sd:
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
        found.append(Band(float(i), hi_edge - lo_edge, prominence, 0.5))
    return found


def measured(lib, path):
    x = np.loadtxt(path)
    clean = lib.denoise(x)
    residual = x - clean
    sd = 1.4826 * np.median(np.abs(residual - np.median(residual)))
    return x, np.full(N, sd), peaks_of(clean, sd)


# ---- Spikes --------------------------------------------------------------------

def add_spikes(rng, bands, sd, count=3):
    """Spike array and spikes (start, width, height in sd, place)."""
    spikes_at = np.zeros(N)
    spikes = []
    taken = np.zeros(N, dtype=bool)
    for _ in range(count):
        for _attempt in range(200):
            place = int(rng.choice(3, p=PLACE_ODDS))
            width = int(rng.choice(3, p=WIDTH_ODDS)) + 1
            if place == 0 or not bands:
                place = 0
                start = int(rng.integers(5, N - 5 - width))
            else:
                b = bands[rng.integers(len(bands))]
                if place == 1:
                    position = b.centre + rng.uniform(-b.fwhm / 4, b.fwhm / 4)
                else:
                    position = b.centre + rng.choice([-1, 1]) * rng.uniform(0.4 * b.fwhm, 1.0 * b.fwhm)
                start = int(round(position)) - int(rng.integers(0, width))
                if start < 5 or start + width > N - 5:
                    continue
            if taken[max(0, start - 8):start + width + 8].any():
                continue
            height = np.exp(rng.uniform(np.log(5.0), np.log(1000.0)))
            values = rng.uniform(0.2, 1.0, width) * height
            values[1 if width == 3 else rng.integers(0, width)] = height
            spikes_at[start:start + width] = values * sd[start:start + width]
            taken[start:start + width] = True
            spikes.append((start, width, height, place))
            break
    return spikes_at, spikes


# ---- Scoring -------------------------------------------------------------------

def runs(flags):
    """(first, last + 1) of every run of True."""
    edges = np.diff(np.concatenate(([0], flags.astype(np.int8), [0])))
    return list(zip(np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)))


def height_class(height):
    for k, (lo, hi) in enumerate(HEIGHT_CLASSES):
        if lo <= height < hi:
            return k
    return len(HEIGHT_CLASSES) - 1


class Score:
    def __init__(self, narrowest):
        self.narrowest = narrowest
        self.spikes = []        # (height class, width, place, near, found, fully removed)
        self.false = 0
        self.spectra = 0
        self.bands = [0, 0]     # shared bands: [counted, changed > 1 %]
        self.local = [0, 0]     # local bands (part of a map only)

    def add(self, x, spikes_at, spikes, bands, y, flags, sd, near=None):
        """near: per sample, how many neighbouring spectra carry a spike
        within 8 samples (scenes only)."""
        self.spectra += 1
        spike_samples = spikes_at > 0
        for first, last in runs(flags):
            self.false += not spike_samples[first:last].any()
        for start, width, height, place in spikes:
            carried = spikes_at[start:start + width] / sd[start:start + width]
            got = flags[start:start + width]
            found = bool(got[carried >= FOUND_ABOVE].all())
            removed = bool(got[carried >= REMOVED_ABOVE].all())
            neighbours = 0 if near is None else int(near[start:start + width].max())
            self.spikes.append((height_class(height), width, place, neighbours, found, removed))
        for b in bands:
            if b.fwhm < self.narrowest or b.height <= 10.0 * sd[int(round(np.clip(b.centre, 0, N - 1)))]:
                continue
            half = max(1.0, b.fwhm / 2.0)
            core = np.arange(int(np.ceil(b.centre - half)), int(np.floor(b.centre + half)) + 1)
            core = core[(core >= 0) & (core < N)]
            if core.size == 0 or spike_samples[core].any():
                continue
            change = abs(y[core].max() - x[core].max()) / b.height
            tally = self.local if b.local else self.bands
            tally[0] += 1
            tally[1] += change > 0.01

    def recall(self, keep=lambda c, w, p, n: True, removed=False):
        chosen = [s for s in self.spikes if keep(*s[:4])]
        if not chosen:
            return float("nan"), 0
        return sum(s[5 if removed else 4] for s in chosen) / len(chosen), len(chosen)


def percent(value):
    return "—" if value != value else "%.1f %%" % (100.0 * value)


def cell(score, keep, removed=False):
    value, count = score.recall(keep, removed)
    return "%s (%d)" % (percent(value), count) if count else "—"


def report(title, score, scene=False):
    print("\n#### %s (%d spectra)\n" % (title, score.spectra))
    print("| spikes >= 10 sd found | >= 20 sd | >= 50 sd fully removed | false runs / spectrum | clear bands changed > 1 % |"
          + (" local bands changed > 1 % |" if scene else ""))
    print("|---|---|---|---|---|" + ("---|" if scene else ""))
    row = "| %s | %s | %s | %.3f | %d of %d (%s) |" % (
        cell(score, lambda c, w, p, n: c >= 1), cell(score, lambda c, w, p, n: c >= 2),
        cell(score, lambda c, w, p, n: c >= 3, removed=True), score.false / max(1, score.spectra),
        score.bands[1], score.bands[0], percent(score.bands[1] / max(1, score.bands[0])))
    if scene:
        row += " %d of %d (%s) |" % (score.local[1], score.local[0], percent(score.local[1] / max(1, score.local[0])))
    print(row)
    print("\n| height (sd) | found | width 1 | width 2 | width 3 | anywhere | band top | band flank | fully removed |")
    print("|---|---|---|---|---|---|---|---|---|")
    for k, (lo, hi) in enumerate(HEIGHT_CLASSES):
        cells = [cell(score, lambda c, w, p, n, K=k: c == K)]
        cells += [cell(score, lambda c, w, p, n, K=k, W=W: c == K and w == W) for W in (1, 2, 3)]
        cells += [cell(score, lambda c, w, p, n, K=k, P=P: c == K and p == P) for P in range(3)]
        cells.append(cell(score, lambda c, w, p, n, K=k: c == K, removed=True))
        print("| %g-%g | %s |" % (lo, hi, " | ".join(cells)))
    print("\n| spikes >= 10 sd, next to bands (top or flank) | found |")
    print("|---|---|")
    print("| all | %s |" % cell(score, lambda c, w, p, n: c >= 1 and p > 0))
    if scene:
        for label, test in (("no neighbour with a spike within 8 samples", lambda n: n == 0),
                            ("one neighbour", lambda n: n == 1), ("two or more", lambda n: n >= 2)):
            print("| %s | %s |" % (label, cell(score, lambda c, w, p, n, T=test: c >= 1 and T(n))))


# ---- Benchmarks ----------------------------------------------------------------

def lone_synthetic(lib, rng, count, fwhm_range, band, narrowest):
    score = Score(narrowest)
    for _ in range(count):
        clean, noise, sd, bands = synthetic(rng, fwhm_range)
        spikes_at, spikes = add_spikes(rng, bands, sd)
        x = clean + noise + spikes_at
        y, flags = lib.despike(x, band, timed=True)
        score.add(x, spikes_at, spikes, bands, y, flags, sd)
    return score


def lone_measured(lib, rng, sets, repeats, band):
    score = Score(2.0)
    for x0, sd, bands in sets:
        for _ in range(repeats):
            spikes_at, spikes = add_spikes(rng, bands, sd)
            x = x0 + spikes_at
            y, flags = lib.despike(x, band)
            score.add(x, spikes_at, spikes, bands, y, flags, sd)
    return score


def smooth_field(rng, rows, cols, kmax):
    r, c = np.meshgrid(np.arange(rows), np.arange(cols), indexing="ij")
    f = np.zeros((rows, cols))
    for _ in range(3):
        kx, ky = rng.uniform(-kmax, kmax, 2)
        f += np.cos(2 * np.pi * (kx * r + ky * c) + rng.uniform(0, 2 * np.pi))
    return f / np.sqrt(1.5)


def scene_neighbours(k, count, map_width):
    """The nearest neighbours: previous and next in a sequence, above, below,
    left and right in a map."""
    if map_width == 0:
        return [j for j in (k - 1, k + 1) if 0 <= j < count]
    column = k % map_width
    found = [j for j in (k - map_width, k + map_width) if 0 <= j < count]
    if column > 0:
        found.append(k - 1)
    if column + 1 < map_width and k + 1 < count:
        found.append(k + 1)
    return found


def scene(rng, rows, cols, kind):
    """rows x cols clean spectra of one scene, their noise sd, each one's
    bands (local bands marked)."""
    read = rng.uniform(5.0, 15.0)
    background = random_background(rng)
    bands = random_bands(rng, (3.0, 30.0), read)
    r, c = np.meshgrid(np.arange(rows), np.arange(cols), indexing="ij")
    amplitudes = []
    for k, b in enumerate(bands):
        if kind == "sequence":
            amplitudes.append(1.0 + 0.02 * smooth_field(rng, rows, cols, 0.05))
            continue
        a = np.exp(0.3 * smooth_field(rng, rows, cols, 0.05))
        if k % 4 == 1:   # an inclusion: a blob of a few spectra
            r0, c0 = rng.uniform(2, rows - 2), rng.uniform(2, cols - 2)
            radius = rng.uniform(0.8, 1.4)
            a = a * (((r - r0) ** 2 + (c - c0) ** 2) <= radius * radius)
            b.local = True
        elif k % 4 == 2:  # a phase boundary
            angle = rng.uniform(0, 2 * np.pi)
            r0, c0 = rng.uniform(0.3, 0.7) * rows, rng.uniform(0.3, 0.7) * cols
            a = a * (((r - r0) * np.cos(angle) + (c - c0) * np.sin(angle)) > 0)
            b.local = True
        amplitudes.append(a)
    tilt = (0.02 if kind == "sequence" else 0.1) * smooth_field(rng, rows, cols, 0.05)
    u = (np.arange(N) - N / 2) / (N / 2)
    spectra, band_lists = [], []
    for row in range(rows):
        for col in range(cols):
            heights = [b.height * a[row, col] for b, a in zip(bands, amplitudes)]
            spectra.append(render(background * (1.0 + tilt[row, col] * u), bands, heights))
            band_lists.append([Band(b.centre, b.fwhm, h, b.eta, b.local) for b, h in zip(bands, heights) if h > 0])
    clean = np.array(spectra)
    noise, sd = shot_and_read(rng, clean, read)
    return clean, noise, sd, band_lists


def scenes(lib, rng, count, kind, band):
    score = Score(2.0)
    rows, cols, width = (1, 64, 0) if kind == "sequence" else (20, 20, 20)
    for _ in range(count):
        clean, noise, sd, band_lists = scene(rng, rows, cols, kind)
        spectra = rows * cols
        made = [add_spikes(rng, band_lists[k], sd[k]) for k in range(spectra)]
        spikes_at = np.array([m[0] for m in made])
        x = clean + noise + spikes_at
        y, flags = lib.despike_scene(x, width, band)
        for k in range(spectra):
            near = np.zeros(N, dtype=int)
            for j in scene_neighbours(k, spectra, width):
                carries = np.zeros(N, dtype=bool)
                for start, w, _, _ in made[j][1]:
                    carries[max(0, start - 8):start + w + 8] = True
                near += carries
            score.add(x[k], spikes_at[k], made[k][1], band_lists[k], y[k], flags[k], sd[k], near)
    return score


def sigma_accuracy(lib, rng, count):
    """The noise estimate (raman_denoise_noise_sigma) against the true sd of
    white noise, on noise alone, on bands and backgrounds, and with spikes."""
    rows = []
    for label in ("noise only", "bands and background", "bands, background and spikes"):
        errors = []
        for _ in range(count):
            true_sigma = np.exp(rng.uniform(np.log(0.1), np.log(100.0)))
            clean, bands = np.zeros(N), []
            if label != "noise only":
                bands = random_bands(rng, (2.0, 30.0), 1.0)
                clean = render(random_background(rng) / 10.0, bands)
            x = (clean + rng.normal(0.0, 1.0, N)) * true_sigma
            if label.endswith("spikes"):
                x = x + add_spikes(rng, bands, np.full(N, true_sigma))[0]
            errors.append(abs(lib.noise_sigma(x) / true_sigma - 1.0))
        errors = np.array(errors)
        rows.append((label, np.mean(errors <= 0.1), np.median(errors), np.percentile(errors, 95), errors.max()))
    print("\n#### Noise sigma (%d spectra each, true sigma 0.1-100, white noise)\n" % count)
    print("| spectra | within 10 % | median error | 95th percentile | largest error |")
    print("|---|---|---|---|---|")
    for label, within, median, p95, largest in rows:
        print("| %s | %s | %s | %s | %s |" % (label, percent(within), percent(median), percent(p95), percent(largest)))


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
    lone, narrow, repeats, maps, sequences = (6, 4, 2, 1, 1) if args.quick else (1000, 400, 60, 6, 6)
    if args.quick:
        maps = 0

    sets = [measured(lib, pathlib.Path(args.data) / name) for name in MEASURED]
    print("### One spectrum alone (`raman_denoise_despike`)")
    report("synthetic, bands FWHM 3-30, narrowest_band 2",
           lone_synthetic(lib, rng, lone, (3.0, 30.0), 2.0, 2.0))
    report("synthetic, bands FWHM 3-30, narrowest_band 3",
           lone_synthetic(lib, rng, lone, (3.0, 30.0), 3.0, 3.0))
    report("synthetic, bands FWHM 3-30, narrowest_band 0 (default)",
           lone_synthetic(lib, rng, lone, (3.0, 30.0), 0.0, 2.0))
    report("narrow lines, FWHM 1.8-3, narrowest_band 0 (default)",
           lone_synthetic(lib, rng, narrow, (1.8, 3.0), 0.0, 1.8))
    report("measured spectra of tests/data, narrowest_band 0 (default)", lone_measured(lib, rng, sets, repeats, 0.0))
    lone_cost = lib.despike_seconds / lib.denoise_seconds
    print("\n### Spectra of one scene (`raman_denoise_despike_scene`)")
    if maps:
        report("20 x 20 maps with inclusions and phase boundaries", scenes(lib, rng, maps, "map", 0.0), scene=True)
    report("sequences of 64", scenes(lib, rng, sequences, "sequence", 0.0), scene=True)
    scene_cost = lib.scene_seconds / lib.scene_denoise_seconds
    print("\n### Cost, in raman_denoise calls of the same spectra (side by side in this run)\n")
    print("| despiking | denoise calls per spectrum |")
    print("|---|---|")
    print("| one spectrum alone (synthetic sets) | %.2f |" % lone_cost)
    print("| scenes (maps and sequences) | %.2f |" % scene_cost)
    sigma_accuracy(lib, rng, 20 if args.quick else 300)
    return 0


if __name__ == "__main__":
    sys.exit(main())
