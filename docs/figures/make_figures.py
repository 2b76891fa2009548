#!/usr/bin/env python3
"""Makes the documentation's figures from the bundled data with the built
library, so that no figure can go stale:

    make_figures.py --source ROOT --build BUILD --out DIR [NAME...]

ROOT is the source tree (data/example, tests/data, python/examples), BUILD
the build tree (BUILD/python: the Python package; BUILD/docs/pipeline_steps:
the steps of one pipeline run; BUILD/src: the shared library).  Each figure
is DIR/NAME.png; without NAMEs all are made.
"""

import argparse
import ctypes
import importlib.util
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

FIGURES = {}


def figure(function):
    FIGURES[function.__name__.replace("_", "-")] = function
    return function


class Context:
    def __init__(self, source, build, out):
        self.source, self.build, self.out = source, build, out
        sys.path.insert(0, str(build / "python"))
        import wavelet_smooth
        self.ws = wavelet_smooth

    def example(self):
        """The bundled example: shift, measured, noise-free."""
        measured = np.loadtxt(self.source / "data/example/raman_example.csv", delimiter=",",
                              skiprows=1)
        clean = np.loadtxt(self.source / "data/example/raman_example_clean.csv", delimiter=",",
                           skiprows=1)
        return measured[:, 0], measured[:, 1], clean[:, 1]

    def measured(self, name):
        """A measured spectrum of tests/data (1501 samples, 1 cm^-1 apart)
        and its shift axis (first shift from the README of tests/data)."""
        return np.loadtxt(self.source / "tests/data" / name)

    def map_example(self):
        """The map example's module (python/examples/denoise_map.py)."""
        path = self.source / "python/examples/denoise_map.py"
        found = importlib.util.spec_from_file_location("denoise_map", path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        return module

    def library(self):
        """The shared library itself, for calls the package does not offer."""
        return ctypes.CDLL(str(next((self.build / "src").glob("libwavelet_smooth_jni.so.*"))))

    def save(self, figure_object, name):
        figure_object.savefig(self.out / f"{name}.png", dpi=110)
        import matplotlib.pyplot as plt
        plt.close(figure_object)


def plt():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot
    pyplot.rcParams.update({"font.size": 9, "axes.spines.top": False,
                            "axes.spines.right": False, "legend.frameon": False})
    return pyplot


def rms(values):
    return float(np.sqrt(np.mean(np.square(values))))


@figure
def before_after(ctx):
    shift, measured, clean = ctx.example()
    denoised = ctx.ws.denoise(measured)
    pyplot = plt()
    fig, axes = pyplot.subplots(figsize=(8.5, 3.6), layout="constrained")
    axes.plot(shift, measured, color="0.65", linewidth=0.7, label="measured")
    axes.plot(shift, denoised, color="C3", linewidth=1.1, label="denoised")
    axes.plot(shift, clean, color="k", linewidth=0.8, linestyle=(0, (3, 2)), label="noise-free")
    axes.set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
             title="data/example/raman_example.csv: RMS deviation from the noise-free spectrum "
                   f"{rms(measured - clean):.1f} before, {rms(denoised - clean):.1f} after")
    axes.legend(loc="upper left")
    ctx.save(fig, "before-after")


@figure
def residual(ctx):
    shift, measured, clean = ctx.example()
    denoised = ctx.ws.denoise(measured)
    pyplot = plt()
    fig, axes = pyplot.subplots(2, 1, figsize=(8.5, 4.2), sharex=True, layout="constrained")
    axes[0].plot(shift, measured - denoised, color="0.4", linewidth=0.6)
    axes[0].set(ylabel="counts", title="residual: measured − denoised (what was removed)")
    axes[1].plot(shift, denoised - clean, color="C3", linewidth=0.8)
    axes[1].set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
                title="error left: denoised − noise-free")
    for panel in axes:
        panel.axhline(0.0, color="k", linewidth=0.5)
    ctx.save(fig, "residual")


@figure
def map_band_image(ctx):
    """The band images the map example draws (python/examples/denoise_map.py),
    of a smaller map."""
    example = ctx.map_example()
    noisy = example.synthetic_map(40)
    plt()
    with tempfile.TemporaryDirectory() as scratch:
        example.save_figures(noisy, ctx.ws.denoise(noisy), Path(scratch))
        shutil.move(Path(scratch) / "band_image.png", ctx.out / "map-band-image.png")


# Spikes put onto the measured paracetamol spectrum: (first sample, heights
# of its samples above the spectrum).
SPIKES = ((300, (4000.0,)), (457, (1500.0, 5200.0, 2100.0)), (1210, (2600.0, 3300.0)))


@figure
def despike(ctx):
    measured = ctx.measured("pharma_paracetamol_D10_532.txt")
    shift = 200.0 + np.arange(measured.size)
    spiked = measured.copy()
    for start, heights in SPIKES:
        spiked[start:start + len(heights)] += heights
    despiked, replaced = ctx.ws.despike(spiked)
    pyplot = plt()
    fig, axes = pyplot.subplots(1, 2, figsize=(8.5, 3.6), layout="constrained",
                                gridspec_kw={"width_ratios": (2.2, 1)})
    axes[0].plot(shift, spiked, color="0.6", linewidth=0.7, label="measured + 3 cosmic rays")
    axes[0].plot(shift, despiked, color="C0", linewidth=0.8, label="despiked")
    axes[0].plot(shift[replaced], spiked[replaced], "x", color="C3", markersize=4,
                 label="replaced samples")
    axes[0].set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
                title="tests/data/pharma_paracetamol_D10_532.txt with spikes added")
    axes[0].legend(loc="upper left")
    window = slice(SPIKES[1][0] - 22, SPIKES[1][0] + 18)
    axes[1].plot(shift[window], spiked[window], "o-", color="0.6", markersize=2.5, linewidth=0.7,
                 label="measured + spike")
    axes[1].plot(shift[window], ctx.ws.denoise(measured)[window], color="k", linewidth=0.8,
                 linestyle=(0, (3, 2)), label="denoised, no spike added")
    axes[1].plot(shift[window], ctx.ws.denoise(spiked)[window], color="C1", linewidth=1.1,
                 label="denoised, not despiked")
    axes[1].plot(shift[window], ctx.ws.denoise(spiked, despike=True)[window], color="C0",
                 linewidth=1.1, label="despiked, denoised")
    axes[1].set(xlabel="Raman shift (cm$^{-1}$)", title="a 3-sample spike on a flank",
                ylim=(0, 1.45 * spiked[window].max()))
    axes[1].legend(loc="upper right", fontsize=7)
    ctx.save(fig, "despike")


def denoise_edges(ctx, spectrum, edges):
    """raman_denoise_any_length_edges through the library itself."""
    library = ctx.library()
    call = library.raman_denoise_any_length_edges
    pointer = ctypes.POINTER(ctypes.c_double)
    call.argtypes = (pointer, pointer, ctypes.c_int64, ctypes.c_int, pointer)
    call.restype = ctypes.c_int
    spectrum = np.ascontiguousarray(spectrum, dtype=np.float64)
    out = np.empty_like(spectrum)
    status = call(spectrum.ctypes.data_as(pointer), None, spectrum.size, edges,
                  out.ctypes.data_as(pointer))
    if status != 0:
        raise RuntimeError(f"raman_denoise_any_length_edges: status {status}")
    return out


@figure
def edges(ctx):
    measured = ctx.measured("bio_chlamy_cc124_horiba785.txt")
    shift = 200.0 + np.arange(measured.size)
    exact = denoise_edges(ctx, measured, 0)
    mirrored = denoise_edges(ctx, measured, 1)
    pyplot = plt()
    fig, axes = pyplot.subplots(1, 2, figsize=(8.5, 3.4), layout="constrained")
    for panel, part, title in ((axes[0], slice(0, 60), "first 60 samples"),
                               (axes[1], slice(-60, None), "last 60 samples")):
        panel.plot(shift[part], measured[part], "o", color="0.6", markersize=2.5, label="measured")
        panel.plot(shift[part], exact[part], color="C1", linewidth=1.1, label="exact edge rule")
        panel.plot(shift[part], mirrored[part], color="C0", linewidth=1.1,
                   label="mirrored edge rule")
        panel.set(xlabel="Raman shift (cm$^{-1}$)", title=title)
    axes[0].set(ylabel="counts")
    axes[0].legend(loc="best", fontsize=7)
    fig.suptitle("tests/data/bio_chlamy_cc124_horiba785.txt: the ends of a steep fluorescence "
                 "background", fontsize=9)
    ctx.save(fig, "edges")


@figure
def any_length(ctx):
    measured = ctx.measured("organic_acetonitrile_renishaw.txt")
    fine_shift = 800.0 + np.arange(measured.size)
    # 512 detector pixels whose shift grows unevenly, as a spectrometer's
    # calibration gives: the measured spectrum read off at those shifts.
    pixel = np.arange(512) / 511.0
    shift = 830.0 + 1440.0 * (0.85 * pixel + 0.15 * pixel ** 2)
    spectrum = np.interp(shift, fine_shift, measured)
    spectrum = spectrum + np.random.default_rng(7).normal(0.0, 0.02 * spectrum.max(), shift.size)
    denoised = ctx.ws.denoise(spectrum, shift)
    pyplot = plt()
    fig, axes = pyplot.subplots(1, 2, figsize=(8.5, 3.5), layout="constrained",
                                gridspec_kw={"width_ratios": (2.2, 1)})
    axes[0].plot(shift, spectrum, ".", color="0.6", markersize=2.5, label="512 samples")
    axes[0].plot(shift, denoised, color="C3", linewidth=1.0, label="denoised on their axis")
    axes[0].set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
                title="512 samples on an unequally spaced axis")
    axes[0].legend(loc="upper left")
    axes[1].plot(np.arange(511), np.diff(shift), color="0.3")
    axes[1].set(xlabel="pixel", ylabel="step (cm$^{-1}$)", title="axis step")
    ctx.save(fig, "any-length")


@figure
def pipeline_steps(ctx):
    shift, measured, _ = ctx.example()
    program = ctx.build / "docs" / "pipeline_steps"
    column = ctx.out / "pipeline-input.txt"
    np.savetxt(column, measured, fmt="%.17g")
    steps = subprocess.run([str(program), str(column)], check=True, capture_output=True,
                           text=True).stdout
    column.unlink()
    table = np.genfromtxt(steps.splitlines(), delimiter=",", names=True)
    pyplot = plt()
    fig, axes = pyplot.subplots(4, 1, figsize=(8.5, 8.2), sharex=True, layout="constrained")
    axes[0].plot(shift, table["x"], color="0.6", linewidth=0.6, label="x: normalised to unit area")
    axes[0].plot(shift, table["b"], color="C2", linewidth=1.2, label="b: cubic baseline")
    axes[0].set(title="steps 1–2: normalise, estimate the background")
    axes[1].plot(shift, table["s"], color="0.6", linewidth=0.6, label="s = x − b")
    axes[1].plot(shift, table["d"], color="C0", linewidth=0.9, label="d: details shrunk (light)")
    axes[1].set(title="step 3: shrink the wavelet details")
    axes[2].plot(shift, table["d"], color="C0", linewidth=0.7, label="d (light)")
    axes[2].plot(shift, table["r"], color="C1", linewidth=1.0, label="r: smoothed again (heavy)")
    weights = axes[2].twinx()
    weights.plot(shift, table["w"], color="C4", linewidth=0.8, label="w: peak weight")
    weights.set(ylim=(-0.05, 1.05), ylabel="w")
    weights.spines["right"].set_visible(True)
    axes[2].set(title="step 4: smooth again, weigh the peaks")
    axes[3].plot(shift, table["input"], color="0.6", linewidth=0.6, label="input")
    axes[3].plot(shift, table["out"], color="C3", linewidth=1.0,
                 label="out = sum · (b + d·w + r·(1 − w))")
    axes[3].set(xlabel="Raman shift (cm$^{-1}$)", ylabel="counts",
                title="step 5: blend by the weights, add the baseline, restore the scale")
    for panel in axes:
        handles, labels = panel.get_legend_handles_labels()
        if panel is axes[2]:
            extra = weights.get_legend_handles_labels()
            handles, labels = handles + extra[0], labels + extra[1]
        panel.legend(handles, labels, loc="upper right", fontsize=7)
    ctx.save(fig, "pipeline-steps")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("names", nargs="*", metavar="NAME", help=", ".join(FIGURES))
    args = parser.parse_args()
    unknown = [name for name in args.names if name not in FIGURES]
    if unknown:
        parser.error(f"no figure {', '.join(unknown)}; there are {', '.join(FIGURES)}")
    args.out.mkdir(parents=True, exist_ok=True)
    ctx = Context(args.source.resolve(), args.build.resolve(), args.out.resolve())
    for name in args.names or FIGURES:
        FIGURES[name](ctx)
    return 0


if __name__ == "__main__":
    sys.exit(main())
