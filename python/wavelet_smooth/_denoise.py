"""denoise: numpy arrays of spectra through the library's batch entry points."""

import warnings

import numpy as np

from . import _core
from ._arrays import (as_float64, checked_shift, checked_threads, from_rows, spectral_axis,
                      to_rows)
from ._despike import checked_band, despike_mode
from ._progress import progress_report

SAMPLES = _core.SAMPLES
MIN_SAMPLES = _core.ANY_LENGTH_MIN_SAMPLES


def denoise(y, shift=None, *, axis=-1, threads=0, progress=False, exact=False,
            return_baseline_free=False, despike=False, narrowest_band=0.0, scene=False,
            map_width=None, return_report=False):
    """Denoise Raman spectra with the library's fixed, bit-reproducible pipeline.

    Parameters
    ----------
    y : array_like
        Intensities. Axis ``axis`` holds the samples of each spectrum; every
        other axis indexes spectra: a 1-D spectrum, a 2-D stack
        ``(count, samples)``, a 3-D map ``(rows, columns, samples)`` and so
        on. Any real dtype is accepted and converted to float64 (a
        C-contiguous float64 array with the spectra along the last axis is
        used without a copy). ``y`` is never modified.
    shift : array_like, optional
        Raman shift of the samples (1-D, one value per sample, strictly
        ascending or strictly descending). None (the default) means equally
        spaced samples.
    axis : int, optional
        The axis along which the samples of each spectrum lie (default: the
        last).
    threads : int, optional
        Worker threads of the library's batch; 0 (the default) uses every
        online CPU. Results are bit-identical for every thread count.
    progress : bool, optional
        Show a progress bar on standard error (tqdm if installed, else a
        plain line).
    exact : bool, optional
        False (the default): every spectrum gets mirrored margins, so that
        its first samples are not smoothed together with its last (the
        library's mirrored edge rule). True: the library's exact rule, under
        which spectra of exactly 1501 samples without ``shift`` get exactly
        the bits of one ``raman_denoise`` call (whose periodic transforms
        smooth each end together with the other).
    return_baseline_free : bool, optional
        Also return the normalised, baseline-free intermediate
        ``y / sum(y) - baseline``. Available for spectra of exactly 1501
        samples without ``shift``; implies ``exact=True`` (the intermediate
        is that of the pipeline's own call).
    despike : bool, optional
        Remove cosmic-ray spikes before denoising, as :func:`despike` does
        (in ascending ``shift`` order); ``narrowest_band``, ``scene`` and
        ``map_width`` as there (they need ``despike=True``).
    return_report : bool, optional
        Also return the quality figures of every spectrum
        (``raman_denoise_quality``): a dict of numpy arrays, one per field,
        each of the shape of ``y`` without its spectral axis:
        ``noise_sigma`` (the noise of one sample of the spectrum given to
        the denoiser, after despiking; correlated noise counted),
        ``noise_correlation``, ``peak_height`` (the tallest band above the
        background), ``peak_snr_before`` (their ratio), ``removed_sigma``
        (the robust spread of input - result) and ``removed_to_noise``,
        ``distortion`` (structure in input - result beyond noise, in noise
        variances), ``narrowest_band`` (float64), ``distortion_warning``
        (bool: the result likely departs from the signal by more than the
        noise), ``spikes_removed``, ``negative_samples`` (int64),
        ``peak_weight_safeguard`` and ``has_nan`` (bool).  The documentation's
        page "Quality and performance" gives each figure's measured accuracy.

    Returns
    -------
    denoised : numpy.ndarray
        float64, same shape as ``y``, at the input's scale (and on the
        caller's ``shift`` axis).
    baseline_free : numpy.ndarray
        Only with ``return_baseline_free=True``; same shape as ``y`` (of the
        despiked spectra, when despiking).
    report : dict
        Only with ``return_report=True``, last.

    Raises
    ------
    TypeError
        ``y`` or ``shift`` cannot be converted to float64 (complex, strings,
        an object array holding None, ...), or ``axis``/``threads`` is not
        an integer.
    ValueError
        ``threads`` is negative or above 2**31 - 1, ``shift`` does not have one value per
        sample or is not strictly monotonic, the length of the spectra is
        not supported, ``return_baseline_free`` is asked for spectra it
        does not exist for, or a despiking option is out of range or given
        without ``despike=True``.
    numpy.exceptions.AxisError
        ``axis`` is out of range (also a ValueError).
    KeyboardInterrupt
        Ctrl-C stops the batch within about 0.1 s; nothing is returned.

    Warns
    -----
    RuntimeWarning
        Spectra of finite samples came back NaN because the sum of their
        samples overflows (values near 1e308): the pipeline divides by that
        sum. Scale them down by a power of two and the result back up.
        Other spectra of finite samples that came back NaN get a warning
        too; most often they sum to zero (all zeros, say), which leaves the
        pipeline no scale to divide by.

    Notes
    -----
    Every spectrum (at least ``MIN_SAMPLES``, 64, samples) gets exactly the
    bits of one ``raman_denoise_any_length_edges`` call under the chosen
    edge rule: mirrored by default, exact with ``exact=True``.  Under the
    exact rule, spectra of exactly ``SAMPLES`` (1501) samples and no
    ``shift`` get exactly the bits of one ``raman_denoise`` call each (so
    does an equally spaced ``shift`` of 1501 values), the others those of
    ``raman_denoise_any_length``.  A spectrum holding a NaN comes out as
    NaN throughout; the others are unaffected. The GIL is released while
    the library works, so other Python threads keep running.

    With ``despike`` or ``return_report``, every spectrum gets the bits of
    one ``raman_denoise_any_length_with_quality`` call (a scene despiked
    first by one ``raman_denoise_despike_batch`` call, bit for bit
    ``raman_denoise_despike_scene``); without despiking the denoised
    spectra are the same bits as without a report.

    Examples
    --------
    >>> import numpy as np, wavelet_smooth
    >>> stack = np.random.default_rng(1).normal(100.0, 3.0, size=(10, 1501))
    >>> wavelet_smooth.denoise(stack).shape
    (10, 1501)
    """
    samples = as_float64(y, "y")
    axis = spectral_axis(axis, samples.ndim)
    length = samples.shape[axis]
    if length == 0:
        raise ValueError(f"axis {axis} of y is empty: each spectrum needs samples")
    shift = checked_shift(shift, length)
    threads = checked_threads(threads)
    exact = bool(exact) or bool(return_baseline_free)
    edges = _core.EDGES_EXACT if exact else _core.EDGES_MIRRORED
    fixed = exact and length == SAMPLES and shift is None
    if return_baseline_free and not fixed:
        raise ValueError(
            "return_baseline_free needs spectra of exactly "
            f"{SAMPLES} samples and shift=None (got {length} samples"
            f"{'' if shift is None else ' with a shift axis'}); the intermediate exists "
            "only where the fixed pipeline denoises the samples as they are")
    _require_any_length(length)
    band = checked_band(narrowest_band)
    if not despike and (band != 0.0 or scene not in (None, False) or map_width is not None):
        raise ValueError("narrowest_band, scene and map_width need despike=True")
    rows, moved_shape = to_rows(samples, axis)
    mode, width = despike_mode(scene, map_width, moved_shape[:-1]) if despike else \
        (_core.DESPIKE_OFF, 0)
    reports = None
    baseline_free = None
    with progress_report(progress, rows.shape[0]) as report:
        if return_baseline_free:
            # The intermediate is the pipeline's own batch's (its spectra
            # despiked as asked).
            if despike:
                denoised, baseline_free = _core.denoise_fixed_despiked(
                    rows, threads, report, True, mode, width, band)
            else:
                denoised, baseline_free = _core.denoise_fixed(rows, threads, report, True)
        if return_report or (despike and not return_baseline_free):
            # Despiking and the quality figures come with the any-length call,
            # which gives the same results as the batch above, if that ran
            # (its progress was shown).
            denoised, reports = _denoise_any_length_with_report(
                rows, shift, threads, None if return_baseline_free else report, mode, width, band,
                edges)
        elif not return_baseline_free:
            if fixed:
                denoised, _ = _core.denoise_fixed(rows, threads, report, False)
            else:
                denoised = _denoise_any_length(rows, shift, threads, report, edges)
    _warn_of_overflowing_sums(rows, denoised)
    results = [from_rows(denoised, moved_shape, axis)]
    if return_baseline_free:
        results.append(from_rows(baseline_free, moved_shape, axis))
    if return_report:
        results.append({name: values.reshape(moved_shape[:-1]) for name, values in reports.items()})
    return results[0] if len(results) == 1 else tuple(results)


def _warn_of_overflowing_sums(rows, denoised):
    """A RuntimeWarning for the spectra of finite samples that came back NaN
    because a running sum of their samples (left to right, as the pipeline
    sums them) overflows, and one for the other spectra of finite samples
    that came back NaN (most often all zeros: no scale to divide by)."""
    came_back_nan = np.isnan(denoised).any(axis=1)
    if not came_back_nan.any():
        return
    suspects = came_back_nan & np.isfinite(rows).all(axis=1)
    with np.errstate(over="ignore", invalid="ignore"):
        overflowing = ~np.isfinite(np.add.accumulate(rows[suspects], axis=1)).all(axis=1)
    total = rows.shape[0]
    if overflowing.any():
        warnings.warn(f"{int(overflowing.sum())} of {total} spectra came back NaN: the sum of their samples "
                      "overflows (values near 1e308), and the pipeline divides by it; scale them down by a "
                      "power of two (e.g. y * 2.0**-64) and the result back up", RuntimeWarning,
                      stacklevel=3)
    unscaled = (~overflowing).sum()
    if unscaled:
        warnings.warn(f"{int(unscaled)} of {total} spectra of finite samples came back NaN; the pipeline "
                      "scales a spectrum by the sum of its values, so one that sums to zero (all zeros, "
                      "say) has no scale: leave such spectra out", RuntimeWarning, stacklevel=3)


def _on_shift(shift):
    return "" if shift is None else " on the given shift"


def _require_any_length(length):
    if length < MIN_SAMPLES:
        raise ValueError(f"spectra of {length} samples are too short: "
                         f"at least {MIN_SAMPLES} samples are needed")


def _denoise_any_length(rows, shift, threads, report, edges):
    try:
        return _core.denoise_any_length(rows, shift, threads, report, edges)
    except ValueError as error:
        raise ValueError(f"spectra of {rows.shape[1]} samples{_on_shift(shift)}: {error}") from None


def _denoise_any_length_with_report(rows, shift, threads, report, mode, width, band, edges):
    try:
        return _core.denoise_any_length_with_report(rows, shift, threads, report, mode, width, band,
                                                    edges)
    except ValueError as error:
        raise ValueError(f"spectra of {rows.shape[1]} samples{_on_shift(shift)}: {error}") from None
