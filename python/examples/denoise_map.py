"""Denoise a synthetic Raman map on all cores, then on a two-process Dask cluster.

    python3 denoise_map.py [--size 100] [--out denoise_map_output]

Makes a seeded size x size x 1501 map (two phases with bands at 1001 and
520/1450 cm^-1 on a fluorescence background, shot noise), denoises it with a
progress bar, writes a before/after plot of one pixel and images of the
1001 cm^-1 band before and after (PNG files, matplotlib's Agg backend), and
denoises the same map through denoise_dask on a local cluster of two worker
processes, printing whether both results are bit-equal.
"""

import argparse
import time
from pathlib import Path

import numpy as np

import wavelet_smooth

SHIFT = np.linspace(200.0, 1700.0, wavelet_smooth.SAMPLES)  # cm^-1, 1 cm^-1 apart
MARKER_BAND = 1001.0  # cm^-1, the band whose intensity the images show


def lorentzian(center, half_width):
    return 1.0 / (1.0 + ((SHIFT - center) / half_width) ** 2)


def synthetic_map(size, seed=2024):
    """size x size x 1501 counts: phase A (band at 1001 cm^-1) in two blobs,
    phase B (520 and 1450 cm^-1) elsewhere, on a fluorescence background that
    drifts across the map, with Poisson noise."""
    rng = np.random.default_rng(seed)
    row, column = np.mgrid[0:size, 0:size] / max(size - 1, 1)
    blobs = (np.exp(-((row - 0.3) ** 2 + (column - 0.35) ** 2) / 0.02)
             + 0.7 * np.exp(-((row - 0.7) ** 2 + (column - 0.65) ** 2) / 0.01))
    phase_a = np.clip(blobs, 0.0, 1.0)
    phase_b = 1.0 - phase_a
    fluorescence = 300.0 + 200.0 * column + 100.0 * row

    background = np.exp(-(SHIFT - 200.0) / 900.0)
    band_a = 250.0 * lorentzian(MARKER_BAND, 4.0) + 60.0 * lorentzian(1602.0, 8.0)
    band_b = 150.0 * lorentzian(520.0, 5.0) + 90.0 * lorentzian(1450.0, 12.0)
    counts = (fluorescence[..., None] * background + phase_a[..., None] * band_a
              + phase_b[..., None] * band_b + 50.0)
    return rng.poisson(counts).astype(np.float64)


def band_height(spectra):
    """Height of the marker band above the straight line between its flanks."""
    def mean_near(center):
        return spectra[..., np.abs(SHIFT - center) <= 5.0].mean(axis=-1)
    peak = spectra[..., np.abs(SHIFT - MARKER_BAND) <= 3.0].max(axis=-1)
    return peak - 0.5 * (mean_near(MARKER_BAND - 25.0) + mean_near(MARKER_BAND + 25.0))


def save_figures(noisy, denoised, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    pixel = np.unravel_index(np.argmax(band_height(denoised)), denoised.shape[:2])
    figure, axes = plt.subplots(figsize=(9, 4.5), layout="constrained")
    axes.plot(SHIFT, noisy[pixel], color="0.6", linewidth=0.8, label="measured")
    axes.plot(SHIFT, denoised[pixel], color="C3", linewidth=1.2, label="denoised")
    axes.set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
             title=f"pixel {pixel[0]}, {pixel[1]}")
    axes.legend()
    figure.savefig(out / "pixel_before_after.png", dpi=120)
    plt.close(figure)

    before, after = band_height(noisy), band_height(denoised)
    limits = dict(vmin=min(before.min(), after.min()), vmax=max(before.max(), after.max()))
    figure, axes = plt.subplots(1, 2, figsize=(10, 4.5), layout="constrained")
    for panel, image, title in zip(axes, (before, after), ("measured", "denoised")):
        shown = panel.imshow(image, cmap="viridis", **limits)
        panel.set(title=f"{MARKER_BAND:.0f} cm$^{{-1}}$ band height, {title}",
                  xticks=[], yticks=[])
    figure.colorbar(shown, ax=axes, shrink=0.8, label="counts")
    figure.savefig(out / "band_image.png", dpi=120)
    plt.close(figure)


def denoise_on_cluster(noisy):
    import dask.array as da
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        lazy = wavelet_smooth.denoise_dask(da.from_array(noisy, chunks=(10, -1, -1)))
        return lazy.compute()


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    arguments.add_argument("--size", type=int, default=100, help="map of SIZE x SIZE pixels")
    arguments.add_argument("--out", type=Path, default=Path("denoise_map_output"),
                           help="folder for the figures")
    options = arguments.parse_args()
    options.out.mkdir(parents=True, exist_ok=True)

    noisy = synthetic_map(options.size)
    print(f"map: {noisy.shape[0]} x {noisy.shape[1]} pixels x {noisy.shape[2]} samples")

    started = time.perf_counter()
    denoised = wavelet_smooth.denoise(noisy, progress=True)
    seconds = time.perf_counter() - started
    print(f"denoise: {noisy.shape[0] * noisy.shape[1] / seconds:.0f} spectra/s on all cores")

    save_figures(noisy, denoised, options.out)
    print(f"figures: {options.out / 'pixel_before_after.png'}, {options.out / 'band_image.png'}")

    on_cluster = denoise_on_cluster(noisy)
    same = np.array_equal(on_cluster.view(np.uint64), denoised.view(np.uint64))
    print(f"denoise_dask on a two-process cluster, bit-equal to denoise: {'yes' if same else 'NO'}")
    return 0 if same else 1


if __name__ == "__main__":
    raise SystemExit(main())
