"""Shared fixtures: seeded synthetic spectra, the bundled example spectrum and
reference results from lone library calls (tests/reference_denoise.c, whose
path WAVELET_SMOOTH_REFERENCE gives; the CMake build and tools/test-all.sh
set it)."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import wavelet_smooth

PROJECT_DIR = Path(__file__).resolve().parents[2]
EXAMPLE_CSV = PROJECT_DIR / "data" / "example" / "raman_example.csv"
SAMPLES = wavelet_smooth.SAMPLES


def pytest_report_header(config):
    return f"wavelet_smooth {wavelet_smooth.__version__} from {Path(wavelet_smooth.__file__).parent}"


def synthetic_spectra(count, samples=SAMPLES, seed=0):
    """count Raman-like spectra: Lorentzian bands on a sloping fluorescence
    background with noise growing as the square root of the intensity."""
    rng = np.random.default_rng(seed)
    position = np.linspace(0.0, 1.0, samples)
    spectra = np.empty((count, samples))
    for row in spectra:
        background = rng.uniform(200, 800) + rng.uniform(-150, 150) * position
        background += rng.uniform(100, 600) * np.exp(-position / rng.uniform(0.15, 0.6))
        bands = np.zeros(samples)
        for _ in range(rng.integers(3, 8)):
            center, width = rng.uniform(0.05, 0.95), rng.uniform(0.002, 0.02)
            bands += rng.uniform(50, 2000) / (1.0 + ((position - center) / width) ** 2)
        clean = background + bands
        row[:] = clean + rng.normal(0.0, 1.0, samples) * np.sqrt(clean)
    return spectra


@pytest.fixture(scope="session")
def example_spectrum():
    table = np.loadtxt(EXAMPLE_CSV, delimiter=",", skiprows=1)
    return table[:, 1].copy()


@pytest.fixture(scope="session")
def reference_program():
    path = os.environ.get("WAVELET_SMOOTH_REFERENCE")
    if not path:
        pytest.fail("WAVELET_SMOOTH_REFERENCE must name the reference_denoise program "
                    "(built by CMake as build/host/python/reference_denoise)")
    return path


@pytest.fixture(scope="session")
def reference(reference_program, tmp_path_factory):
    """reference(rows) -> (denoised, baseline_free): lone raman_denoise calls;
    reference(rows, shift) or rows of another length -> (denoised, None): lone
    raman_denoise_any_length calls."""
    folder = tmp_path_factory.mktemp("reference")

    def run(rows, shift=None):
        rows = np.ascontiguousarray(rows, dtype=np.float64)
        count, samples = rows.shape
        request, answer = folder / "in.bin", folder / "out.bin"
        with open(request, "wb") as file:
            np.array([samples, count, shift is not None], dtype=np.int64).tofile(file)
            if shift is not None:
                np.ascontiguousarray(shift, dtype=np.float64).tofile(file)
            rows.tofile(file)
        subprocess.run([reference_program, str(request), str(answer)], check=True)
        values = np.fromfile(answer, dtype=np.float64)
        if samples == SAMPLES and shift is None:
            denoised, baseline_free = values.reshape(2, count, samples)
            return denoised, baseline_free
        return values.reshape(count, samples), None

    return run


def assert_same_bits(actual, expected):
    """Equal shapes and equal IEEE bit patterns (NaN signs and payloads too)."""
    actual, expected = np.asarray(actual), np.asarray(expected)
    assert actual.dtype == np.float64 and expected.dtype == np.float64
    assert actual.shape == expected.shape
    differing = np.ascontiguousarray(actual).view(np.uint64) != \
        np.ascontiguousarray(expected).view(np.uint64)
    assert not differing.any(), f"{differing.sum()} of {differing.size} values differ"
