#!/usr/bin/python3
"""Band-shape limits of the spike detector (src/despike/constants.h).

For a gap of w = 1, 2, 3 samples and the four samples on each side, a model
fitted to the surroundings predicts the gap.  A real band makes the excess
E_j = x_j - prediction_j at most some multiple of the model's misfit rho on
the surroundings.  This program finds those multiples, max E / rho and
min E / rho over the gaps where every E_j > 0, for bands of at least a given
width (full width at half maximum, in samples):

  single bands   pseudo-Voigt profiles (Gaussian ... Lorentzian in steps of
                 0.1) at 41 sub-sample positions, every gap position; the
                 supremum, raised by 3 %;
  band pairs     two overlapping pseudo-Voigt bands (widths up to 8 and 30,
                 height ratio 1/20 .. 20, of either sign for the neighbour
                 model, centres up to two widths apart); the largest of a
                 seeded random search of 100,000 pairs, raised by 20 %.

Models: "cubic" (least-squares cubic, the spectrum alone) and "line" (a
straight line plus a scaled neighbour spectrum; the band-shaped part of the
difference is what remains after the line, so a line is fitted to it).

Usage: tools/despike/band_limits.py [--pairs 100000]   (about three minutes)
Prints C++ initialisers for constants.h.  Needs numpy.
"""

import argparse

import numpy as np

OUTSIDE = 4
WIDTHS = (1, 2, 3)
NARROWEST = (2.0, 2.5, 3.0, 4.0)


def profile(t, fwhm, eta):
    sigma = fwhm / 2.3548200450309493
    return eta / (1.0 + (2.0 * t / fwhm) ** 2) + (1.0 - eta) * np.exp(-t * t / (2.0 * sigma * sigma))


def model(w, degree):
    """Prediction weights for the gap and the residual projector of the
    surroundings for a polynomial of the given degree in t."""
    outside = np.r_[np.arange(-OUTSIDE, 0), np.arange(w, w + OUTSIDE)].astype(float)
    centre = (w - 1) / 2.0
    v = np.vander(outside - centre, degree + 1)
    g = np.vander(np.arange(w) - centre, degree + 1)
    pinv = np.linalg.pinv(v)
    return g @ pinv, np.eye(2 * OUTSIDE) - v @ pinv, 2 * OUTSIDE - (degree + 1)


def ratios(x, w, weights):
    """max E / rho and min E / rho over all gaps of x with every E > 0."""
    predict, residual, dof = weights
    windows = np.lib.stride_tricks.sliding_window_view(x, 2 * OUTSIDE + w)
    around = np.concatenate([windows[:, :OUTSIDE], windows[:, OUTSIDE + w:]], axis=1)
    excess = windows[:, OUTSIDE:OUTSIDE + w] - around @ predict.T
    rho = np.sqrt(((around @ residual.T) ** 2).sum(axis=1) / dof)
    scale = np.abs(x).max()
    ok = (excess.min(axis=1) > 0) & (excess.max(axis=1) > 1e-6 * scale) & (rho > 1e-9 * scale)
    if not ok.any():
        return 0.0, 0.0
    return (excess.max(axis=1)[ok] / rho[ok]).max(), (excess.min(axis=1)[ok] / rho[ok]).max()


def single_band_limits(narrowest, degree):
    t = np.arange(-80, 81, dtype=float)
    weights = {w: model(w, degree) for w in WIDTHS}
    top = {w: [0.0, 0.0] for w in WIDTHS}
    for eta in np.linspace(0.0, 1.0, 11):
        for position in np.linspace(-0.5, 0.5, 41):
            x = profile(t - position, narrowest, eta)
            for w in WIDTHS:
                high, low = ratios(x, w, weights[w])
                top[w] = [max(top[w][0], high), max(top[w][1], low)]
    return {w: (1.03 * top[w][0], 1.03 * top[w][1]) for w in WIDTHS}


def pair_limits(narrowest, degree, pairs, signed, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(-70, 71, dtype=float)
    weights = {w: model(w, degree) for w in WIDTHS}
    top = {w: [0.0, 0.0] for w in WIDTHS}
    for _ in range(pairs):
        first = np.exp(rng.uniform(np.log(narrowest), np.log(8.0)))
        second = np.exp(rng.uniform(np.log(narrowest), np.log(30.0)))
        eta1, eta2 = rng.uniform(), rng.uniform()
        position = rng.uniform(-0.5, 0.5)
        offset = rng.uniform(-2.0, 2.0) * max(first, second)
        ratio = np.exp(rng.uniform(np.log(0.05), np.log(20.0)))
        if signed:
            ratio *= rng.choice([-1.0, 1.0])
        x = profile(t - position, first, eta1) + ratio * profile(t - position - offset, second, eta2)
        for w in WIDTHS:
            high, low = ratios(x, w, weights[w])
            top[w] = [max(top[w][0], high), max(top[w][1], low)]
    return {w: (1.2 * top[w][0], 1.2 * top[w][1]) for w in WIDTHS}


def monotone(rows):
    """A wider narrowest band can never allow more: carry the smaller value
    down the table."""
    for k in range(1, len(rows)):
        for w in WIDTHS:
            rows[k][w] = tuple(min(a, b) for a, b in zip(rows[k][w], rows[k - 1][w]))
    return rows


def initialisers(name, rows):
    print("inline constexpr %s[] = {" % name)
    for narrowest, row in zip(NARROWEST, rows):
        high = ", ".join("%.3g" % row[w][0] for w in WIDTHS)
        low = ", ".join("%.3g" % row[w][1] for w in WIDTHS)
        print("    {%.1f, {%s}, {%s}}," % (narrowest, high, low))
    print("};")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pairs", type=int, default=100000)
    args = parser.parse_args()
    initialisers("ShapeLimits kCubicLimits",
                 monotone([single_band_limits(f, 3) for f in NARROWEST]))
    initialisers("ShapeLimits kNeighbourLimits",
                 monotone([single_band_limits(f, 1) for f in NARROWEST]))
    initialisers("PairLimits kCubicPairLimits",
                 monotone([pair_limits(f, 3, args.pairs, False, 1 + k) for k, f in enumerate(NARROWEST)]))


if __name__ == "__main__":
    main()
