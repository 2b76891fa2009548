"""denoise against lone library calls: bits, shapes and axes, conversions,
NaN rows, progress, threads and the GIL."""

import sys
import threading
import warnings

import numpy as np
import pytest

import wavelet_smooth
from conftest import SAMPLES, assert_same_bits, cpu_after_ctrl_c, cpu_seconds, synthetic_spectra


class TestSameBitsAsTheLibrary:
    def test_bundled_example(self, example_spectrum, reference):
        # The intermediate is the pipeline's own: return_baseline_free
        # implies the exact edge rule.
        expected, expected_baseline_free = reference(example_spectrum[np.newaxis], exact=True)
        denoised, baseline_free = wavelet_smooth.denoise(example_spectrum,
                                                         return_baseline_free=True)
        assert_same_bits(denoised, expected[0])
        assert_same_bits(baseline_free, expected_baseline_free[0])

    @pytest.mark.parametrize("threads", [1, 2, 7, 0])
    def test_seeded_stack_at_every_thread_count(self, reference, threads):
        stack = synthetic_spectra(23, seed=14)
        expected, expected_baseline_free = reference(stack, exact=True)
        denoised, baseline_free = wavelet_smooth.denoise(stack, threads=threads,
                                                         return_baseline_free=True)
        assert_same_bits(denoised, expected)
        assert_same_bits(baseline_free, expected_baseline_free)

    @pytest.mark.parametrize("threads", [1, 0])
    def test_edge_rules(self, reference, threads):
        # Mirrored margins by default, for 1501 samples too; exact=True gives
        # raman_denoise's bits, whose ends differ.
        stack = synthetic_spectra(5, seed=21)
        mirrored = wavelet_smooth.denoise(stack, threads=threads)
        exact = wavelet_smooth.denoise(stack, threads=threads, exact=True)
        assert_same_bits(mirrored, reference(stack)[0])
        assert_same_bits(exact, reference(stack, exact=True)[0])
        assert (mirrored[:, :5] != exact[:, :5]).all()
        short = stack[:, :1024]
        assert_same_bits(wavelet_smooth.denoise(short, exact=True), reference(short, exact=True)[0])
        assert_same_bits(wavelet_smooth.denoise(short), reference(short)[0])

    def test_input_left_unchanged(self):
        stack = synthetic_spectra(3, seed=2)
        original = stack.copy()
        stack.setflags(write=False)
        wavelet_smooth.denoise(stack, return_baseline_free=True)
        assert_same_bits(stack, original)


# name: (shape of the array, axis holding the samples)
LAYOUTS = {
    "one spectrum": ((SAMPLES,), -1),
    "stack": ((4, SAMPLES), -1),
    "map": ((2, 3, SAMPLES), -1),
    "stack, samples first": ((SAMPLES, 4), 0),
    "map, samples in the middle": ((2, SAMPLES, 3), 1),
    "map, negative axis": ((SAMPLES, 2, 2), -3),
    "no spectra": ((0, SAMPLES), 1),
    "map without rows": ((3, 0, SAMPLES), 2),
}


@pytest.mark.parametrize("shape, axis", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_shapes_and_axes(reference, shape, axis):
    count = int(np.prod(shape)) // SAMPLES
    rows = synthetic_spectra(count, seed=5)
    samples = np.moveaxis(rows.reshape(np.moveaxis(np.empty(shape), axis, -1).shape), -1, axis)
    expected = reference(rows, exact=True)[0] if count else np.empty((0, SAMPLES))

    denoised, baseline_free = wavelet_smooth.denoise(samples, axis=axis,
                                                     return_baseline_free=True)

    assert denoised.shape == shape and baseline_free.shape == shape
    assert_same_bits(np.moveaxis(denoised, axis, -1).reshape(-1, SAMPLES), expected)


def _fortran_order(stack):
    return np.asfortranarray(stack)


def _every_other_spectrum(stack):
    doubled = np.repeat(stack, 2, axis=0)
    return doubled[::2]


def _reversed_samples_reversed_back(stack):
    return stack[:, ::-1].copy()[:, ::-1]


def _float32(stack):
    return stack.astype(np.float32)


def _integers(stack):
    return np.rint(stack).astype(np.int32)


def _nested_lists(stack):
    return stack.tolist()


def _object_array(stack):
    return stack.astype(object)


CONVERSIONS = {
    "Fortran order": _fortran_order,
    "strided rows": _every_other_spectrum,
    "negative strides": _reversed_samples_reversed_back,
    "float32": _float32,
    "int32": _integers,
    "nested lists": _nested_lists,
    "object array": _object_array,
}


@pytest.mark.parametrize("convert", CONVERSIONS.values(), ids=CONVERSIONS.keys())
def test_other_layouts_and_dtypes_are_converted(reference, convert):
    stack = synthetic_spectra(3, seed=8)
    given = convert(stack)
    as_float64 = np.array(given, dtype=np.float64)
    assert_same_bits(wavelet_smooth.denoise(given), reference(as_float64)[0])


class TestNaN:
    def test_rows_with_nan_are_nan_and_the_others_unaffected(self, reference):
        stack = synthetic_spectra(5, seed=3)
        expected = reference(stack)[0]
        stack[1, 700] = np.nan
        stack[3, :] = np.nan
        denoised = wavelet_smooth.denoise(stack, threads=2)
        assert np.isnan(denoised[[1, 3]]).all()
        assert_same_bits(denoised[[0, 2, 4]], expected[[0, 2, 4]])


def test_overflowing_sums_warn_why_the_spectra_are_nan(reference):
    """Spectra whose samples sum beyond the largest double come back NaN (the
    pipeline divides by the sum) with a RuntimeWarning that says so; the
    others of the batch are unaffected, and ordinary spectra give none."""
    stack = synthetic_spectra(3, seed=12)
    huge = stack.copy()
    huge[1] *= 1e304  # finite samples, a sum above 1.8e308
    for y, shift in ((huge, None), (huge[:, :1024], np.arange(1024.0))):
        with pytest.warns(RuntimeWarning, match="1 of 3 spectra came back NaN: the sum of their "
                                                "samples overflows"):
            denoised = wavelet_smooth.denoise(y, shift)
        assert np.isnan(denoised[1]).all()
        assert_same_bits(denoised[[0, 2]], reference(y[[0, 2]], shift)[0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        stack[1, 9] = np.nan  # NaN in, NaN out: no overflow to warn of
        wavelet_smooth.denoise(stack)


@pytest.mark.parametrize("exact", [False, True])
def test_spectra_of_zeros_warn_that_they_have_no_scale(reference, exact):
    """A spectrum of zeros has no scale (the pipeline divides by the sum of
    its samples): it comes back NaN with a RuntimeWarning that says why and
    what to do, under either edge rule; the others are unaffected."""
    stack = synthetic_spectra(3, seed=13)
    stack[2] = 0.0
    for y, shift in ((stack, None), (stack[:, :1024], np.arange(1024.0))):
        with pytest.warns(RuntimeWarning, match="1 of 3 spectra of finite samples came back NaN.*sums to zero"):
            denoised = wavelet_smooth.denoise(y, shift, exact=exact)
        assert np.isnan(denoised[2]).all()
        assert_same_bits(denoised[:2], reference(y[:2], shift, exact=exact)[0])


# name: (call, exception type, words the message must hold)
def _errors():
    stack = synthetic_spectra(2, seed=1)
    return {
        "complex": (lambda: wavelet_smooth.denoise(stack.astype(complex)), TypeError,
                    "complex"),
        "strings": (lambda: wavelet_smooth.denoise(stack.astype(str)), TypeError, "dtype"),
        "objects that are not numbers": (
            lambda: wavelet_smooth.denoise(np.array([object()] * SAMPLES)), TypeError,
            "float64"),
        "ragged nesting": (lambda: wavelet_smooth.denoise([[1.0, 2.0], [3.0]]), ValueError,
                           "rectangular"),
        "scalar": (lambda: wavelet_smooth.denoise(3.0), ValueError, "dimension"),
        "axis out of range": (lambda: wavelet_smooth.denoise(stack, axis=2), ValueError,
                              "axis 2"),
        "axis not an integer": (lambda: wavelet_smooth.denoise(stack, axis=1.0), TypeError,
                                "axis"),
        "negative threads": (lambda: wavelet_smooth.denoise(stack, threads=-1), ValueError,
                             "-1"),
        "threads not an integer": (lambda: wavelet_smooth.denoise(stack, threads="4"),
                                   TypeError, "threads"),
        "threads beyond a C int": (lambda: wavelet_smooth.denoise(stack, threads=2**31),
                                   ValueError, "up to 2147483647"),
        "None in an object array": (
            lambda: wavelet_smooth.denoise(np.array([[1.0] * 5 + [None] + [1.0] * 1495] * 2,
                                                    dtype=object)),
            TypeError, "holds None at index (0, 5)"),
        "None in the shift": (
            lambda: wavelet_smooth.denoise(stack, [None] + list(range(1, SAMPLES))), TypeError,
            "shift holds None at index 0"),
        "empty spectral axis": (lambda: wavelet_smooth.denoise(np.empty((3, 0))), ValueError,
                                "empty"),
        "shift of another length": (
            lambda: wavelet_smooth.denoise(stack, np.arange(SAMPLES - 1.0)), ValueError,
            f"{SAMPLES - 1} values"),
        "two-dimensional shift": (
            lambda: wavelet_smooth.denoise(stack, np.ones((1, SAMPLES))), ValueError,
            "one-dimensional"),
        "complex shift": (lambda: wavelet_smooth.denoise(stack, np.ones(SAMPLES, complex)),
                          TypeError, "shift is complex"),
        "baseline-free with a shift": (
            lambda: wavelet_smooth.denoise(stack, np.arange(SAMPLES * 1.0),
                                           return_baseline_free=True),
            ValueError, "return_baseline_free"),
        "baseline-free of another length": (
            lambda: wavelet_smooth.denoise(stack[:, :1024], return_baseline_free=True),
            ValueError, "1024 samples"),
    }


ERRORS = _errors()


@pytest.mark.parametrize("call, kind, words", ERRORS.values(), ids=ERRORS.keys())
def test_errors(call, kind, words):
    with pytest.raises(kind) as raised:
        call()
    assert words in str(raised.value)


class TestProgress:
    def test_plain_line_without_tqdm(self, monkeypatch, capsys, reference):
        monkeypatch.setitem(sys.modules, "tqdm", None)
        monkeypatch.setitem(sys.modules, "tqdm.auto", None)
        stack = synthetic_spectra(4, seed=9)
        denoised = wavelet_smooth.denoise(stack, progress=True)
        assert capsys.readouterr().err.endswith("denoise: 4/4 spectra (100%)\n")
        assert_same_bits(denoised, reference(stack)[0])

    def test_tqdm_bar(self, capsys):
        pytest.importorskip("tqdm", reason="tqdm is not installed: only the plain line shown")
        wavelet_smooth.denoise(synthetic_spectra(4, seed=9), progress=True)
        assert "4/4" in capsys.readouterr().err

    def test_failing_display_cancels_and_raises(self, monkeypatch):
        class Broken(Exception):
            pass

        class FailingDisplay:
            def __init__(self, total):
                pass

            def update_to(self, done, total):
                raise Broken("display gone")

            def close(self):
                pass

        monkeypatch.setattr(wavelet_smooth._progress, "_new_display", FailingDisplay)
        with pytest.raises(Broken):
            wavelet_smooth.denoise(synthetic_spectra(2, seed=9), progress=True)


def test_other_python_threads_run_during_a_batch():
    """A counting thread advances while one long batch runs (the GIL is
    released); without the release it could not count at all meanwhile."""
    stack = np.tile(synthetic_spectra(1, seed=4), (120, 1))
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        before = counted[0]
        wavelet_smooth.denoise(stack, threads=1)
        during = counted[0] - before
    finally:
        stop.set()
        counter.join()
    assert during > 1000


def test_ctrl_c_stops_a_long_batch(reference):
    """SIGINT during a long batch raises KeyboardInterrupt from denoise
    (cancelling the library's batch) long before the batch could have
    finished: the work done after the signal is a small share of the whole
    batch's (estimated from a part of it); the next call is unharmed."""
    stack = np.tile(synthetic_spectra(1, seed=6), (50_000, 1))
    part = stack[:1000]
    whole = cpu_seconds(lambda: wavelet_smooth.denoise(part, threads=2)) * len(stack) / len(part)
    after = cpu_after_ctrl_c(lambda: wavelet_smooth.denoise(stack, threads=2))
    assert after < whole / 4, \
        f"{after:.1f} s of CPU time after SIGINT, of some {whole:.0f} s for the whole batch"
    assert_same_bits(wavelet_smooth.denoise(stack[:2]), reference(stack[:2])[0])


def test_version_is_the_library_version():
    """__version__ (from raman_denoise_version) and, once installed, the
    package's metadata agree with the version header."""
    import re
    from importlib import metadata
    from conftest import PROJECT_DIR
    header = (PROJECT_DIR / "include" / "wavelet_smooth_jni" / "version.h").read_text()
    version = ".".join(re.search(rf"^#define RAMAN_DENOISE_VERSION_{part} +([0-9]+)$",
                                 header, re.M).group(1) for part in ("MAJOR", "MINOR", "PATCH"))
    assert wavelet_smooth.__version__ == version
    try:
        assert metadata.version("wavelet_smooth") == version
    except metadata.PackageNotFoundError:
        pass  # a build tree on PYTHONPATH carries no metadata
