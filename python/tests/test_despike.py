"""despike, and denoise with despike= and return_report=, against lone calls
of the library through ctypes: bits, masks and report fields, shapes and
axes, scenes, threads, errors."""

import sys

import numpy as np
import pytest

import wavelet_smooth
from conftest import (REPORT_FIELDS, SAMPLES, assert_same_bits, check_status, cpu_after_ctrl_c,
                      cpu_seconds, estimated_bands, lone_despike, lone_with_report, scene_despike,
                      synthetic_spectra)

ALONE, SEQUENCE, MAP = 1, 2, 3


def with_spikes(rows, seed):
    """rows with a spike of one sample and one of two samples in each, tens
    of noise levels high, away from the ends."""
    rng = np.random.default_rng(seed)
    spiked = np.array(rows, dtype=np.float64)
    samples = spiked.shape[-1]
    for row in spiked.reshape(-1, samples):
        noise = np.sqrt(np.median(np.abs(row)))
        one, two = rng.choice(np.arange(20, samples - 20, 7), 2, replace=False)
        row[one] += 80 * noise
        row[two:two + 2] += (70 * noise, 50 * noise)
    return spiked


def one_sample_scene(count, samples=SAMPLES, seed=0):
    """count spectra of one sample: the same bands and background at
    intensities growing by 3 % from spectrum to spectrum, each with its own
    noise, and spikes."""
    rng = np.random.default_rng(seed)
    base = synthetic_spectra(1, samples=samples, seed=seed)[0]
    rows = np.array([base * (1 + 0.03 * k) + rng.normal(0.0, 1.0, samples) * np.sqrt(base)
                     for k in range(count)])
    return with_spikes(rows, seed)


def assert_same_report(report, expected):
    assert set(report) == set(REPORT_FIELDS)
    for name in REPORT_FIELDS:
        values = np.asarray(report[name])
        if values.dtype == np.float64:
            assert_same_bits(values, expected[name])
        else:
            assert np.array_equal(values.astype(np.int64), expected[name]), name


class TestDespikeAlone:
    @pytest.mark.parametrize("threads", [1, 3, 0])
    def test_each_row_is_one_lone_call(self, library, threads):
        rows = with_spikes(synthetic_spectra(7, seed=31), seed=31)
        expected, expected_mask, _ = lone_despike(library, rows)
        despiked, mask = wavelet_smooth.despike(rows, threads=threads)
        assert_same_bits(despiked, expected)
        assert mask.dtype == np.bool_ and np.array_equal(mask, expected_mask)
        assert mask.any(), "the fixture's spikes should be found"

    def test_only_replaced_samples_change(self, library):
        rows = with_spikes(synthetic_spectra(5, seed=32), seed=32)
        despiked, mask = wavelet_smooth.despike(rows)
        assert_same_bits(despiked[~mask], rows[~mask])
        assert (despiked[mask] < rows[mask]).all()

    @pytest.mark.parametrize("band", [2.0, 3.7, 4.0])
    def test_narrowest_band(self, library, band):
        rows = with_spikes(synthetic_spectra(3, seed=33), seed=33)
        despiked, mask = wavelet_smooth.despike(rows, narrowest_band=band)
        expected, expected_mask, _ = lone_despike(library, rows, band)
        assert_same_bits(despiked, expected)
        assert np.array_equal(mask, expected_mask)

    def test_other_lengths(self, library):
        rows = with_spikes(synthetic_spectra(4, samples=600, seed=34), seed=34)
        assert_same_bits(wavelet_smooth.despike(rows)[0], lone_despike(library, rows)[0])

    def test_input_left_unchanged(self):
        rows = with_spikes(synthetic_spectra(2, seed=35), seed=35)
        original = rows.copy()
        rows.setflags(write=False)
        wavelet_smooth.despike(rows)
        assert_same_bits(rows, original)


def lone_bands(library, rows):
    """(band, width, at) of raman_denoise_despike_narrowest_band for the rows."""
    rows = np.ascontiguousarray(rows, dtype=np.float64)
    count = rows.shape[0]
    band, width, at = np.empty(count), np.empty(count), np.empty(count, dtype=np.int64)
    check_status(library.raman_denoise_despike_narrowest_band(rows, count, rows.shape[1], band,
                                                              width.ctypes.data, at.ctypes.data))
    return band, width, at


def two_lines(fwhm, seed):
    """Two Gaussian bands of the given width, 2000 high, at samples 400 and
    900.3 on a flat background with noise of standard deviation 3."""
    i = np.arange(SAMPLES)
    clean = 100.0 + sum(2000.0 * 2.0 ** (-(2.0 * (i - c) / fwhm) ** 2) for c in (400.0, 900.3))
    return clean + np.random.default_rng(seed).normal(0.0, 3.0, SAMPLES)


class TestNarrowestBand:
    def test_each_spectrum_is_the_library_estimate(self, library):
        rows = with_spikes(synthetic_spectra(6, seed=36), seed=36)
        band, width, at = wavelet_smooth.narrowest_band(rows)
        expected_band, expected_width, expected_at = lone_bands(library, rows)
        assert_same_bits(band, expected_band)
        assert_same_bits(width, expected_width)
        assert at.dtype == np.int64 and np.array_equal(at, expected_at)
        assert_same_bits(wavelet_smooth.narrowest_band(rows)[0], estimated_bands(library, rows))

    # The band kept is 0.9 of the narrowest band's width rounded down to
    # 1.5, 2, 2.5 or 3; a band below 2.2 samples counts only with another.
    @pytest.mark.parametrize("fwhm, kept", [(5.0, 3.0), (2.5, 2.0), (1.8, 1.5)])
    def test_bands_of_known_width(self, fwhm, kept):
        band, width, at = wavelet_smooth.narrowest_band(two_lines(fwhm, seed=37))
        assert band == kept
        assert abs(width - fwhm) < 0.5
        assert at in (400, 900)

    def test_noise_alone_keeps_the_default(self):
        band, width, at = wavelet_smooth.narrowest_band(np.random.default_rng(38).normal(100.0, 3.0, SAMPLES))
        assert (band, width, at) == (2.0, 0.0, -1)

    def test_shapes_and_axes(self, library):
        rows = np.stack([two_lines(5.0, 39), two_lines(2.5, 40), two_lines(1.8, 41)])
        expected = lone_bands(library, rows)
        cube = np.moveaxis(np.stack([rows, rows]), -1, 1)  # (2, samples, 3)
        got = wavelet_smooth.narrowest_band(cube, axis=1)
        for values, wanted in zip(got, expected):
            assert values.shape == (2, 3) and values.dtype == wanted.dtype
            assert np.array_equal(values, np.stack([wanted, wanted]))
        assert all(np.ndim(v) == 0 for v in wavelet_smooth.narrowest_band(rows[0]))
        assert all(v.shape == (0,) for v in wavelet_smooth.narrowest_band(np.empty((0, SAMPLES))))


# name: (shape of the array, axis holding the samples)
LAYOUTS = {
    "one spectrum": ((SAMPLES,), -1),
    "stack, samples first": ((SAMPLES, 3), 0),
    "map, samples in the middle": ((2, SAMPLES, 3), 1),
    "no spectra": ((0, SAMPLES), 1),
}


@pytest.mark.parametrize("shape, axis", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_shapes_and_axes(library, shape, axis):
    moved = np.moveaxis(np.empty(shape), axis, -1).shape
    count = int(np.prod(moved[:-1]))
    rows = with_spikes(synthetic_spectra(count, seed=36), seed=36)
    y = np.moveaxis(rows.reshape(moved), -1, axis)
    despiked, mask = wavelet_smooth.despike(y, axis=axis)
    denoised, report = wavelet_smooth.denoise(y, axis=axis, despike=True, return_report=True)
    assert despiked.shape == mask.shape == denoised.shape == shape
    assert all(values.shape == moved[:-1] for values in report.values())
    if count:
        expected, expected_mask, _ = lone_despike(library, rows)
        assert_same_bits(np.moveaxis(despiked, axis, -1).reshape(rows.shape), expected)
        assert np.array_equal(np.moveaxis(mask, axis, -1).reshape(rows.shape), expected_mask)
        expected_denoised, expected_report = lone_with_report(library, rows, despike=ALONE)
        assert_same_bits(np.moveaxis(denoised, axis, -1).reshape(rows.shape), expected_denoised)
        assert_same_report({name: values.reshape(-1) for name, values in report.items()},
                           expected_report)


@pytest.mark.parametrize("samples", [SAMPLES, 1024])
@pytest.mark.parametrize("scene, map_width", [(False, None), ("sequence", None), ("map", 2)])
def test_no_spectra_in_every_mode(samples, scene, map_width):
    empty = np.empty((0, samples))
    despiked, mask = wavelet_smooth.despike(empty, scene=scene, map_width=map_width)
    denoised, report = wavelet_smooth.denoise(empty, despike=True, scene=scene, map_width=map_width,
                                              return_report=True)
    assert despiked.shape == mask.shape == denoised.shape == empty.shape
    assert all(values.shape == (0,) for values in report.values())


# name: (batch shape, scene, map_width, the library's map width: 0 a sequence)
SCENES = {
    "a sequence": ((6,), "sequence", None, 0),
    "True on a stack: a sequence": ((6,), True, None, 0),
    "a map from the array's shape": ((2, 3), "map", None, 3),
    "True on rows and columns: a map": ((3, 2), True, None, 2),
    "a map of a stack, width given": ((7,), "map", 3, 3),
    "a sequence of a map's spectra": ((2, 3), "sequence", None, 0),
    "a map of one row, the widest: a sequence": ((5,), "map", 2**63 - 1, 0),
}


@pytest.mark.parametrize("batch, scene, map_width, width", SCENES.values(), ids=SCENES.keys())
def test_scenes(library, batch, scene, map_width, width):
    count = int(np.prod(batch))
    rows = one_sample_scene(count, seed=37)
    expected, expected_mask, expected_spikes = scene_despike(library, rows, width)
    y = rows.reshape(batch + (SAMPLES,))

    despiked, mask = wavelet_smooth.despike(y, scene=scene, map_width=map_width)
    assert_same_bits(despiked.reshape(rows.shape), expected)
    assert np.array_equal(mask.reshape(rows.shape), expected_mask)
    assert expected_mask.any(), "the fixture's spikes should be found"

    # denoise despikes the same scene, then denoises and reports each spectrum.
    denoised, report = wavelet_smooth.denoise(y, despike=True, scene=scene, map_width=map_width,
                                              return_report=True, threads=2)
    expected_denoised, expected_report = lone_with_report(library, expected)
    expected_report["spikes_removed"] = expected_spikes
    expected_report["narrowest_band"] = estimated_bands(library, rows)
    assert_same_bits(denoised.reshape(rows.shape), expected_denoised)
    assert_same_report({name: values.reshape(-1) for name, values in report.items()},
                       expected_report)


def _unequal_shift(samples):
    pixel = np.linspace(0.0, 1.0, samples)
    return 150.0 + 1500.0 * pixel + 300.0 * pixel ** 2


# name: (samples, shift or None)
ANY_LENGTH = {
    "1024 equally spaced": (1024, None),
    "1340 on a detector axis": (1340, _unequal_shift(1340)),
    "1501 on a descending axis": (SAMPLES, _unequal_shift(SAMPLES)[::-1].copy()),
    "2048 equally spaced": (2048, None),
}


class TestAnyLength:
    @pytest.mark.parametrize("samples, shift", ANY_LENGTH.values(), ids=ANY_LENGTH.keys())
    @pytest.mark.parametrize("threads", [1, 3, 0])
    def test_alone_equals_lone_calls(self, library, samples, shift, threads):
        rows = with_spikes(synthetic_spectra(5, samples=samples, seed=samples), seed=samples)
        denoised, report = wavelet_smooth.denoise(rows, shift, despike=True, return_report=True,
                                                  threads=threads)
        expected, expected_report = lone_with_report(library, rows, shift, despike=ALONE)
        assert_same_bits(denoised, expected)
        assert_same_report(report, expected_report)
        assert expected_report["spikes_removed"].any()

    @pytest.mark.parametrize("samples, shift", ANY_LENGTH.values(), ids=ANY_LENGTH.keys())
    def test_a_sequence_is_despiked_in_ascending_shift_order(self, library, samples, shift):
        rows = one_sample_scene(4, samples=samples, seed=38)
        descending = shift is not None and shift[1] < shift[0]
        ascending = rows[:, ::-1] if descending else rows
        despiked, _, spikes = scene_despike(library, ascending)
        despiked = np.ascontiguousarray(despiked[:, ::-1] if descending else despiked)
        expected, expected_report = lone_with_report(library, despiked, shift)
        expected_report["spikes_removed"] = spikes
        expected_report["narrowest_band"] = estimated_bands(library, ascending)
        denoised, report = wavelet_smooth.denoise(rows, shift, despike=True, scene="sequence",
                                                  return_report=True, threads=3)
        assert_same_bits(denoised, expected)
        assert_same_report(report, expected_report)


class TestReportWithoutDespiking:
    def test_same_denoised_bits_and_no_spikes(self, library, reference):
        rows = with_spikes(synthetic_spectra(4, seed=39), seed=39)
        expected, expected_baseline_free = reference(rows, exact=True)
        denoised, baseline_free, report = wavelet_smooth.denoise(
            rows, return_baseline_free=True, return_report=True)
        assert_same_bits(denoised, expected)
        assert_same_bits(baseline_free, expected_baseline_free)
        assert_same_report(report, lone_with_report(library, rows, exact=True)[1])
        # The default edge rule, with its own figures.
        denoised, report = wavelet_smooth.denoise(rows, return_report=True)
        assert_same_bits(denoised, reference(rows)[0])
        assert_same_report(report, lone_with_report(library, rows)[1])
        assert not report["spikes_removed"].any()

    def test_other_lengths(self, library, reference):
        rows = synthetic_spectra(3, samples=700, seed=40)
        denoised, report = wavelet_smooth.denoise(rows, return_report=True)
        assert_same_bits(denoised, reference(rows)[0])
        assert_same_report(report, lone_with_report(library, rows)[1])

    def test_nan_flag(self, library):
        rows = synthetic_spectra(3, seed=41)
        rows[1, 500] = np.nan
        report = wavelet_smooth.denoise(rows, despike=True, return_report=True)[1]
        assert report["has_nan"].tolist() == [False, True, False]
        assert_same_report(report, lone_with_report(library, rows, despike=ALONE)[1])


def test_baseline_free_of_the_despiked_spectra(library, reference):
    rows = with_spikes(synthetic_spectra(3, seed=42), seed=42)
    despiked = lone_despike(library, rows)[0]
    denoised, baseline_free, _ = wavelet_smooth.denoise(rows, despike=True,
                                                        return_baseline_free=True,
                                                        return_report=True)
    expected, expected_baseline_free = reference(despiked, exact=True)
    assert_same_bits(denoised, expected)
    assert_same_bits(baseline_free, expected_baseline_free)


def test_scene_progress_counts_spectra(monkeypatch, capsys):
    monkeypatch.setitem(sys.modules, "tqdm", None)
    monkeypatch.setitem(sys.modules, "tqdm.auto", None)
    wavelet_smooth.denoise(one_sample_scene(4, seed=43), despike=True, scene=True, progress=True)
    assert capsys.readouterr().err.endswith("denoise: 4/4 spectra (100%)\n")


def test_progress_of_a_scene_of_any_length_runs_once_to_the_end(monkeypatch):
    """Despiking a scene of 1024-sample spectra, then denoising them: one
    progress run from 0 to the count over both stages, never going back."""
    seen = []

    class Recorder:
        def update_to(self, done, total):
            seen.append((done, total))

        def close(self):
            pass

    monkeypatch.setattr(wavelet_smooth._progress, "_new_display", lambda total: Recorder())
    rows = one_sample_scene(200, samples=1024, seed=46)
    wavelet_smooth.denoise(rows, despike=True, scene="sequence", progress=True, threads=2)
    done = [d for d, _ in seen]
    assert all(total == 200 for _, total in seen)
    assert done == sorted(done) and done[-1] == 200


SCENE_CALLS = {
    "despike a sequence": lambda rows: wavelet_smooth.despike(rows, scene="sequence", threads=2),
    "narrowest band of each spectrum": lambda rows: wavelet_smooth.narrowest_band(rows),
    "denoise, despiking a sequence of 1024 samples":
        lambda rows: wavelet_smooth.denoise(rows, despike=True, scene="sequence", threads=2),
}


@pytest.mark.parametrize("call", SCENE_CALLS.values(), ids=SCENE_CALLS.keys())
def test_ctrl_c_stops_a_long_scene(library, call):
    """SIGINT while a scene of 15,000 spectra is despiked (some 20 s of work
    on two threads) raises KeyboardInterrupt within about a relay interval
    and a spectrum's work, not once the whole scene is done: the work done
    after the signal is a small share of the whole scene's (estimated from
    a part of it); the next call is unharmed."""
    rows = np.tile(one_sample_scene(50, samples=1024, seed=45), (300, 1))
    part = rows[:300]
    whole = cpu_seconds(lambda: call(part)) * len(rows) / len(part)
    after = cpu_after_ctrl_c(lambda: call(rows))
    assert after < whole / 4, \
        f"{after:.1f} s of CPU time after SIGINT, of some {whole:.0f} s for the whole scene"
    assert_same_bits(wavelet_smooth.despike(rows[:3], scene="sequence")[0],
                     scene_despike(library, rows[:3])[0])


def test_dask_despikes_each_spectrum_as_denoise_does():
    da = pytest.importorskip("dask.array")
    rows = with_spikes(synthetic_spectra(6, seed=44), seed=44).reshape(2, 3, SAMPLES)
    lazy = wavelet_smooth.denoise_dask(da.from_array(rows, chunks=(1, 2, SAMPLES)), despike=True,
                                       narrowest_band=3.0)
    assert_same_bits(lazy.compute(scheduler="threads"),
                     wavelet_smooth.denoise(rows, despike=True, narrowest_band=3.0))


# name: (call, exception type, words the message must hold)
def _errors():
    stack = synthetic_spectra(2, seed=1)
    cube = synthetic_spectra(8, seed=1).reshape(2, 2, 2, SAMPLES)
    despike, denoise = wavelet_smooth.despike, wavelet_smooth.denoise
    return {
        "band below 2": (lambda: despike(stack, narrowest_band=1.5), ValueError, "at least 2"),
        "band NaN": (lambda: despike(stack, narrowest_band=float("nan")), ValueError,
                     "narrowest_band"),
        "band infinite": (lambda: denoise(stack, despike=True, narrowest_band=np.inf), ValueError,
                          "narrowest_band"),
        "band not a number": (lambda: despike(stack, narrowest_band="wide"), TypeError,
                              "narrowest_band"),
        "unknown scene": (lambda: despike(stack, scene="ring"), ValueError, "'ring'"),
        "True on three batch axes": (lambda: despike(cube, scene=True), ValueError,
                                     "one or two dimensions"),
        "map of a stack without width": (lambda: despike(stack, scene="map"), ValueError,
                                         "give map_width"),
        "map width zero": (lambda: despike(stack, scene="map", map_width=0), ValueError,
                           "at least 1"),
        "map width not an integer": (lambda: despike(stack, scene="map", map_width=2.5),
                                     TypeError, "map_width"),
        "map width without a map": (lambda: despike(stack, map_width=2), ValueError,
                                    "scene='map'"),
        "too short to despike": (lambda: despike(np.ones((2, 8))), ValueError, "8 samples"),
        "too short for a band estimate": (lambda: wavelet_smooth.narrowest_band(np.ones(8)), ValueError,
                                          "8 samples"),
        "scene without despike": (lambda: denoise(stack, scene="sequence"), ValueError,
                                  "despike=True"),
        "band without despike": (lambda: denoise(stack, narrowest_band=3.0), ValueError,
                                 "despike=True"),
        "negative threads": (lambda: despike(stack, threads=-2), ValueError, "-2"),
        "threads beyond a C int": (lambda: despike(stack, threads=2**40), ValueError,
                                   "up to 2147483647"),
        "map width beyond int64": (lambda: despike(stack, scene="map", map_width=2**63), ValueError,
                                   "at most 2**63 - 1"),
        "complex": (lambda: despike(stack.astype(complex)), TypeError, "complex"),
        "axis out of range": (lambda: despike(stack, axis=3), ValueError, "axis 3"),
        "turning shift, despiking a scene": (
            lambda: denoise(one_sample_scene(2, 700), np.r_[np.arange(699.0), 5.0], despike=True,
                            scene=True),
            ValueError, "700 samples on the given shift"),
    }


ERRORS = _errors()


@pytest.mark.parametrize("call, kind, words", ERRORS.values(), ids=ERRORS.keys())
def test_errors(call, kind, words):
    with pytest.raises(kind) as raised:
        call()
    assert words in str(raised.value)
