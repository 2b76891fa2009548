"""Shared fixtures: seeded synthetic spectra, the bundled example spectrum and
reference results from lone library calls (tests/reference_denoise.c, whose
path WAVELET_SMOOTH_REFERENCE gives; the CMake build and tools/test-all.sh
set it), and the despiking and report calls of the package's own shared
library through ctypes."""

import ctypes
import os
import signal
import subprocess
import threading
import time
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
    """reference(rows, shift=None) -> (denoised, None): lone
    raman_denoise_any_length_edges calls under the mirrored edge rule (the
    package's default); reference(rows, exact=True) -> (denoised,
    baseline_free) for rows of 1501 without shift: lone raman_denoise calls,
    else (denoised, None): lone raman_denoise_any_length calls."""
    folder = tmp_path_factory.mktemp("reference")

    def run(rows, shift=None, exact=False):
        rows = np.ascontiguousarray(rows, dtype=np.float64)
        count, samples = rows.shape
        request, answer = folder / "in.bin", folder / "out.bin"
        edges = EDGES_EXACT if exact else EDGES_MIRRORED
        with open(request, "wb") as file:
            np.array([samples, count, shift is not None, edges], dtype=np.int64).tofile(file)
            if shift is not None:
                np.ascontiguousarray(shift, dtype=np.float64).tofile(file)
            rows.tofile(file)
        subprocess.run([reference_program, str(request), str(answer)], check=True)
        values = np.fromfile(answer, dtype=np.float64)
        if exact and samples == SAMPLES and shift is None:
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


def cpu_seconds(call):
    """The CPU time of the process (every thread) that call() takes."""
    start = time.process_time()
    call()
    return time.process_time() - start


def cpu_after_ctrl_c(call, after=0.3):
    """Sends SIGINT to the main thread `after` seconds into call(), which must
    raise KeyboardInterrupt, and returns the CPU time of the process (every
    thread) from the signal to that.  A loaded machine stretches the wall
    time of the answer but not its work, so the answer is bounded by a share
    of the whole call's work (cpu_seconds of a part of it, scaled).  Python's
    own SIGINT handler is installed meanwhile: a process started in the
    background of a shell script inherits SIGINT ignored, and Python then
    leaves it so."""
    sent = []

    def interrupt():
        sent.append(time.process_time())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    timer = threading.Timer(after, interrupt)
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        with pytest.raises(KeyboardInterrupt):
            timer.start()
            call()
        answered = time.process_time()
    finally:
        timer.join()
        signal.signal(signal.SIGINT, previous)
    return answered - sent[0]


EDGES_EXACT, EDGES_MIRRORED = 0, 1  # raman_denoise_edges


class Quality(ctypes.Structure):
    """raman_denoise_quality of wavelet_smooth_jni/report.h."""
    _fields_ = [("noise_sigma", ctypes.c_double), ("noise_correlation", ctypes.c_double),
                ("peak_height", ctypes.c_double), ("peak_snr_before", ctypes.c_double),
                ("removed_sigma", ctypes.c_double), ("removed_to_noise", ctypes.c_double),
                ("distortion", ctypes.c_double), ("narrowest_band", ctypes.c_double),
                ("spikes_removed", ctypes.c_int64), ("negative_samples", ctypes.c_int64),
                ("peak_weight_safeguard", ctypes.c_int32), ("has_nan", ctypes.c_int32),
                ("distortion_warning", ctypes.c_int32), ("reserved", ctypes.c_int32)]


REPORT_FIELDS = [name for name, _ in Quality._fields_ if name != "reserved"]


@pytest.fixture(scope="session")
def library():
    """The shared library the package runs (beside its extension), through
    ctypes: the despiking and report calls one spectrum (one scene) at a
    time, independent of the package's bindings."""
    found = sorted(Path(wavelet_smooth.__file__).parent.glob("libwavelet_smooth_jni.so*"))
    if not found:
        pytest.fail("no libwavelet_smooth_jni.so beside the wavelet_smooth extension")
    lib = ctypes.CDLL(str(found[0]))
    doubles = np.ctypeslib.ndpointer(np.float64, flags="C_CONTIGUOUS")
    bytes_ = np.ctypeslib.ndpointer(np.uint8, flags="C_CONTIGUOUS")
    counts = np.ctypeslib.ndpointer(np.int64, flags="C_CONTIGUOUS")
    lib.raman_denoise_despike.argtypes = [doubles, ctypes.c_int64, ctypes.c_double, doubles, bytes_,
                                          counts]
    lib.raman_denoise_despike_scene.argtypes = [doubles, ctypes.c_int64, ctypes.c_int64,
                                                ctypes.c_int64, ctypes.c_double, doubles, bytes_,
                                                counts]
    lib.raman_denoise_despike_narrowest_band.argtypes = [doubles, ctypes.c_int64, ctypes.c_int64,
                                                         doubles, ctypes.c_void_p, ctypes.c_void_p]
    lib.raman_denoise_any_length_with_quality.argtypes = [
        doubles, ctypes.c_void_p, ctypes.c_int64, ctypes.c_int, ctypes.c_int, ctypes.c_double,
        doubles, bytes_, ctypes.POINTER(Quality)]
    return lib


def check_status(status):
    assert status == 0, f"library status {status}"


def lone_despike(library, rows, band=0.0):
    """(despiked, mask, spikes): raman_denoise_despike of each row."""
    rows = np.ascontiguousarray(rows, dtype=np.float64)
    despiked, mask = np.empty_like(rows), np.empty(rows.shape, np.uint8)
    spikes = np.empty(rows.shape[0], np.int64)
    for k in range(rows.shape[0]):
        out, flags, count = np.empty(rows.shape[1]), np.empty(rows.shape[1], np.uint8), \
            np.empty(1, np.int64)
        check_status(library.raman_denoise_despike(rows[k].copy(), rows.shape[1], band, out, flags,
                                                   count))
        despiked[k], mask[k], spikes[k] = out, flags, count[0]
    return despiked, mask.astype(bool), spikes


def scene_despike(library, rows, map_width=0, band=0.0):
    """(despiked, mask, spikes): one raman_denoise_despike_scene call."""
    rows = np.ascontiguousarray(rows, dtype=np.float64)
    despiked, mask = np.empty_like(rows), np.empty(rows.shape, np.uint8)
    spikes = np.empty(rows.shape[0], np.int64)
    check_status(library.raman_denoise_despike_scene(rows, rows.shape[0], rows.shape[1], map_width,
                                                     band, despiked, mask, spikes))
    return despiked, mask.astype(bool), spikes


def estimated_bands(library, rows):
    """raman_denoise_despike_narrowest_band of the rows: the band despiking
    with narrowest_band 0 keeps in each."""
    rows = np.ascontiguousarray(rows, dtype=np.float64)
    bands = np.empty(rows.shape[0])
    check_status(library.raman_denoise_despike_narrowest_band(rows, rows.shape[0], rows.shape[1], bands,
                                                              None, None))
    return bands


def lone_with_report(library, rows, shift=None, despike=0, band=0.0, exact=False):
    """(denoised, report fields): raman_denoise_any_length_with_quality of each
    row, under the mirrored edge rule or (exact) the exact one."""
    rows = np.ascontiguousarray(rows, dtype=np.float64)
    denoised = np.empty_like(rows)
    fields = {name: [] for name in REPORT_FIELDS}
    axis = None if shift is None else np.ascontiguousarray(shift, dtype=np.float64)
    for k in range(rows.shape[0]):
        out, mask, report = np.empty(rows.shape[1]), np.empty(rows.shape[1], np.uint8), Quality()
        status = library.raman_denoise_any_length_with_quality(
            rows[k].copy(), None if axis is None else axis.ctypes.data, rows.shape[1],
            EDGES_EXACT if exact else EDGES_MIRRORED, despike, band, out, mask,
            ctypes.byref(report))
        check_status(status)
        denoised[k] = out
        for name in REPORT_FIELDS:
            fields[name].append(getattr(report, name))
    return denoised, {name: np.array(values) for name, values in fields.items()}
