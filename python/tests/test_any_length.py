"""Spectra of other lengths and spectra on a shift axis: denoise equals lone
raman_denoise_any_length calls bit for bit, at every thread count."""


import numpy as np
import pytest

import wavelet_smooth
from conftest import SAMPLES, assert_same_bits, cpu_after_ctrl_c, cpu_seconds, synthetic_spectra

MIN_SAMPLES = wavelet_smooth.MIN_SAMPLES


def _unequal_shift(samples):
    """A spectrometer-like axis: Raman shift growing faster along the detector."""
    pixel = np.linspace(0.0, 1.0, samples)
    return 150.0 + 1500.0 * pixel + 300.0 * pixel ** 2


# name: (samples, shift or None)
CASES = {
    "fewest samples": (MIN_SAMPLES, None),
    "512 pixels": (512, None),
    "1340 pixels on a detector axis": (1340, _unequal_shift(1340)),
    "1501 on a detector axis": (SAMPLES, _unequal_shift(SAMPLES)),
    "1501 on a descending axis": (SAMPLES, _unequal_shift(SAMPLES)[::-1].copy()),
    "2048 pixels": (2048, None),
    "4500 on a detector axis": (4500, _unequal_shift(4500)),
}


@pytest.mark.parametrize("samples, shift", CASES.values(), ids=CASES.keys())
@pytest.mark.parametrize("threads", [1, 2, 7, 0])
def test_equals_lone_calls(reference, samples, shift, threads):
    stack = synthetic_spectra(9, samples=samples, seed=samples)
    assert_same_bits(wavelet_smooth.denoise(stack, shift, threads=threads),
                     reference(stack, shift)[0])


def test_equally_spaced_shift_of_1501_gives_the_fixed_bits(example_spectrum, reference):
    shift = np.arange(200.0, 200.0 + SAMPLES)
    assert_same_bits(wavelet_smooth.denoise(example_spectrum, shift),
                     reference(example_spectrum[np.newaxis])[0][0])


def test_descending_shift_mirrors_ascending():
    stack = synthetic_spectra(3, samples=900, seed=7)
    shift = _unequal_shift(900)
    ascending = wavelet_smooth.denoise(stack, shift)
    descending = wavelet_smooth.denoise(stack[:, ::-1], shift[::-1])
    assert_same_bits(descending, ascending[:, ::-1])


def test_map_with_spectra_first(reference):
    rows = synthetic_spectra(6, samples=700, seed=3)
    cube = np.moveaxis(rows.reshape(2, 3, 700), -1, 0)  # (700, 2, 3)
    denoised = wavelet_smooth.denoise(cube, axis=0)
    assert denoised.shape == cube.shape
    assert_same_bits(np.moveaxis(denoised, 0, -1).reshape(6, 700), reference(rows)[0])


def test_nan_rows(reference):
    stack = synthetic_spectra(4, samples=1024, seed=11)
    expected = reference(stack)[0]
    stack[2, 10] = np.nan
    denoised = wavelet_smooth.denoise(stack)
    assert np.isnan(denoised[2]).all()
    assert_same_bits(denoised[[0, 1, 3]], expected[[0, 1, 3]])


def test_progress_line(monkeypatch, capsys):
    monkeypatch.setitem(__import__("sys").modules, "tqdm", None)
    monkeypatch.setitem(__import__("sys").modules, "tqdm.auto", None)
    wavelet_smooth.denoise(synthetic_spectra(3, samples=800, seed=1), progress=True)
    assert capsys.readouterr().err.endswith("denoise: 3/3 spectra (100%)\n")


def test_ctrl_c_stops_a_long_batch(reference):
    """SIGINT during a long batch on a detector axis raises KeyboardInterrupt
    (cancelling the library's batch) long before the batch could have
    finished: the work done after the signal is a small share of the whole
    batch's (estimated from a part of it); the next call is unharmed."""
    shift = _unequal_shift(1024)
    stack = np.tile(synthetic_spectra(1, samples=1024, seed=6), (20_000, 1))
    part = stack[:400]
    whole = cpu_seconds(lambda: wavelet_smooth.denoise(part, shift, threads=2)) * len(stack) / len(part)
    after = cpu_after_ctrl_c(lambda: wavelet_smooth.denoise(stack, shift, threads=2))
    assert after < whole / 4, \
        f"{after:.1f} s of CPU time after SIGINT, of some {whole:.0f} s for the whole batch"
    assert_same_bits(wavelet_smooth.denoise(stack[:2], shift), reference(stack[:2], shift)[0])


def _shift_with(samples, change):
    shift = np.arange(float(samples))
    change(shift)
    return shift


# name: (samples, shift, words the ValueError must hold)
ERRORS = {
    "too short": (MIN_SAMPLES - 1, None, f"at least {MIN_SAMPLES}"),
    "repeated shift value": (600, _shift_with(600, lambda s: s.__setitem__(5, s[4])),
                             "repeats"),
    "shift turning back": (600, _shift_with(600, lambda s: s.__setitem__(300, 0.5)),
                           "neither ascending nor descending"),
    "NaN in the shift": (600, _shift_with(600, lambda s: s.__setitem__(7, np.nan)), "NaN"),
    "infinite shift": (SAMPLES, _shift_with(SAMPLES, lambda s: s.__setitem__(0, -np.inf)),
                       "infinity"),
}


@pytest.mark.parametrize("samples, shift, words", ERRORS.values(), ids=ERRORS.keys())
def test_errors(samples, shift, words):
    stack = synthetic_spectra(2, samples=samples, seed=1)
    with pytest.raises(ValueError) as raised:
        wavelet_smooth.denoise(stack, shift)
    assert words in str(raised.value) and f"{samples} samples" in str(raised.value)


@pytest.mark.parametrize("samples, shift, words", ERRORS.values(), ids=ERRORS.keys())
def test_dask_refuses_at_call_time(samples, shift, words):
    da = pytest.importorskip("dask.array")
    with pytest.raises(ValueError) as raised:
        wavelet_smooth.denoise_dask(da.ones((2, samples)), shift)
    assert words in str(raised.value)


def test_dask_equals_denoise():
    da = pytest.importorskip("dask.array")
    stack = synthetic_spectra(6, samples=2100, seed=2)
    shift = _unequal_shift(2100)
    lazy = wavelet_smooth.denoise_dask(da.from_array(stack, chunks=(2, 1000)), shift)
    assert_same_bits(lazy.compute(scheduler="threads"), wavelet_smooth.denoise(stack, shift))
