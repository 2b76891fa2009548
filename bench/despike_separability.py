#!/usr/bin/python3
"""How far the spikes of the despiking benchmark are from every band.

One spectrum alone can only call a run of samples a spike when no band at
least narrowest_band samples wide explains it as well.  For spikes drawn as
bench/despike_benchmark.py draws them (width 1-3 samples, the middle sample
of a 3-wide spike highest and the others 20-100 % of it, height log-uniform
in each class), on a flat background and without noise, this prints the
misfit that the best straight line plus one band leaves on the window of the
spike and six samples each side, in noise variances (sigma = 1): the
separation that noise then has to be told apart from.  The bands are every
non-negative mix of a Gaussian and a Lorentzian of one centre and full width
at half maximum (from narrowest_band to 40 samples, 60 widths spaced
evenly on a log scale; centres every 0.1 sample up to 2 samples beyond the
window).  The lone-spectrum detector needs a likelihood ratio of 16, 23 or
26 (widths 1, 2, 3) before any allowance; the share of spikes above it
bounds how many a lone spectrum could find even on a flat background.

A second table draws unit noise on the window as well and gives the ideal
test's likelihood ratio (the best band through the whole window against a
straight line through the surroundings, the run free), and the share of
spikes whose ratio stays at or below the detector's threshold: spikes that
no test weighing spike against band at that threshold finds, even where
nothing but a flat background surrounds them, at any height.

Usage: bench/despike_separability.py [--narrowest-band 2] [--count 200] [--seed 2]
Prints a Markdown table.  Needs numpy (Debian python3-numpy).
"""

import argparse
import sys

import numpy as np

SIDE = 6  # samples each side of the run, as the detector's window
HEIGHT_CLASSES = ((10.0, 20.0), (20.0, 50.0), (50.0, 100.0))
NEEDED = (16.0, 23.0, 26.0)  # likelihood ratio by run width, before allowances


def gaussian(u, f):
    return 2.0 ** (-(2.0 * u / f) ** 2)


def lorentzian(u, f):
    return 1.0 / (1.0 + (2.0 * u / f) ** 2)


class BandGrid:
    """Every grid band's two columns over a window of run width w, with the
    straight line projected out, and their Gram matrices."""

    def __init__(self, w, narrowest):
        self.t = np.arange(-SIDE, w + SIDE) - (w - 1) / 2.0
        line = np.vstack([np.ones(self.t.size), self.t]).T
        q, _ = np.linalg.qr(line)
        self.project = np.eye(self.t.size) - q @ q.T
        widths = np.exp(np.linspace(np.log(narrowest), np.log(40.0), 60))
        centres = np.arange(self.t[0] - 2.0, self.t[-1] + 2.0 + 1e-9, 0.1)
        f, c = np.meshgrid(widths, centres, indexing="ij")
        u = self.t[None, :] - c.reshape(-1)[:, None]
        fw = f.reshape(-1)[:, None]
        columns = np.stack([gaussian(u, fw), lorentzian(u, fw)], axis=1)  # (G, 2, m)
        self.columns = columns @ self.project  # the projection is symmetric
        self.gram = np.einsum("gim,gjm->gij", self.columns, self.columns)

    def misfit(self, run, noise=None):
        """Least residual sum of squares of line + one band on the window
        (plus noise: the window's noise samples, added)."""
        y = np.zeros(self.t.size)
        y[SIDE:SIDE + run.size] = run
        if noise is not None:
            y = y + noise
        y = self.project @ y
        yy = y @ y
        b = self.columns @ y  # (G, 2)
        g = self.gram
        det = g[:, 0, 0] * g[:, 1, 1] - g[:, 0, 1] ** 2
        best = yy
        usable = det > 1e-12 * g[:, 0, 0] * g[:, 1, 1]
        h0 = np.where(usable, (g[:, 1, 1] * b[:, 0] - g[:, 0, 1] * b[:, 1]) / np.where(usable, det, 1.0), -1.0)
        h1 = np.where(usable, (g[:, 0, 0] * b[:, 1] - g[:, 0, 1] * b[:, 0]) / np.where(usable, det, 1.0), -1.0)
        both = usable & (h0 >= 0.0) & (h1 >= 0.0)
        if both.any():
            best = min(best, np.min(yy - (h0 * b[:, 0] + h1 * b[:, 1])[both]))
        for k in (0, 1):
            gain = np.maximum(b[:, k], 0.0) ** 2 / g[:, k, k]
            best = min(best, yy - gain.max())
        return max(best, 0.0)


def line_misfit(noise, w):
    """Residual sum of squares of a straight line fitted to the window's
    samples outside the run: the spike model on a flat background."""
    t = np.arange(noise.size, dtype=float)
    outside = np.ones(noise.size, dtype=bool)
    outside[SIDE:SIDE + w] = False
    design = np.vstack([np.ones(outside.sum()), t[outside]]).T
    coefficients, *_ = np.linalg.lstsq(design, noise[outside], rcond=None)
    return float(np.sum((noise[outside] - design @ coefficients) ** 2))


def spike(rng, w, low, high):
    height = np.exp(rng.uniform(np.log(low), np.log(high)))
    values = rng.uniform(0.2, 1.0, w) * height
    values[1 if w == 3 else rng.integers(0, w)] = height
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--narrowest-band", type=float, default=2.0)
    parser.add_argument("--count", type=int, default=200, help="spikes per width and height class")
    parser.add_argument("--seed", type=int, default=2)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    print("Misfit of the best line + band (width >= %g samples) on a spike, noise variances, %d spikes each\n"
          % (args.narrowest_band, args.count))
    print("| width | height (sigma) | median misfit | 10th percentile | above the detector's threshold |")
    print("|---|---|---|---|---|")
    grids = {w: BandGrid(w, args.narrowest_band) for w in (1, 2, 3)}
    for w in (1, 2, 3):
        for low, high in HEIGHT_CLASSES:
            misfits = np.array([grids[w].misfit(spike(rng, w, low, high)) for _ in range(args.count)])
            print("| %d | %g-%g | %.1f | %.1f | %.0f %% |" % (
                w, low, high, np.median(misfits), np.percentile(misfits, 10),
                100.0 * np.mean(misfits > NEEDED[w - 1])))
    # With noise: the likelihood ratio of the ideal test (the best band on
    # the whole window against a line on the surroundings with the run
    # free), as the detector weighs it, on a flat background where nothing
    # else disturbs either model.
    print("\nWith unit noise drawn (%d spikes each): the ideal test's likelihood ratio\n" % args.count)
    print("| width | height (sigma) | median ratio | 1st percentile | below the detector's threshold |")
    print("|---|---|---|---|---|")
    for w in (1, 2, 3):
        for low, high in HEIGHT_CLASSES + ((100.0, 1000.0),):
            ratios = []
            for _ in range(args.count):
                noise = rng.normal(0.0, 1.0, grids[w].t.size)
                ratios.append(grids[w].misfit(spike(rng, w, low, high), noise) - line_misfit(noise, w))
            ratios = np.array(ratios)
            print("| %d | %g-%g | %.1f | %.1f | %.1f %% |" % (
                w, low, high, np.median(ratios), np.percentile(ratios, 1),
                100.0 * np.mean(ratios <= NEEDED[w - 1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
