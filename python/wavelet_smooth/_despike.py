"""despike: cosmic-ray spikes removed from numpy arrays of spectra, and the
despiking choices that denoise shares with it."""

import math

import numpy as np

from . import _core
from ._arrays import as_float64, checked_threads, from_rows, integer, spectral_axis, to_rows

DESPIKE_MIN_SAMPLES = _core.DESPIKE_MIN_SAMPLES
DEFAULT_BAND = _core.DESPIKE_DEFAULT_BAND

_SCENES = ("sequence", "map")
_MOST_MAP_WIDTH = 2**63 - 1  # the library's int64_t


def checked_band(narrowest_band):
    """narrowest_band as a float: 0 (estimated from each spectrum by the
    library) or a finite width of at least 2 samples."""
    try:
        band = float(narrowest_band)
    except (TypeError, ValueError):
        raise TypeError("narrowest_band must be a number of samples, not "
                        f"{type(narrowest_band).__name__}") from None
    if band != 0.0 and not (math.isfinite(band) and band >= DEFAULT_BAND):
        raise ValueError(f"narrowest_band must be 0 (estimated from each spectrum) or a "
                         f"width of at least {DEFAULT_BAND:g} samples, got {narrowest_band!r}")
    return band


def despike_mode(scene, map_width, batch_shape):
    """(mode, map width) of the library for the scene choice of a batch of
    spectra of shape batch_shape (the array's shape without its spectral
    axis)."""
    if scene is None or scene is False:
        if map_width is not None:
            raise ValueError("map_width needs scene='map'")
        return _core.DESPIKE_ALONE, 0
    if scene is True:
        if map_width is not None:
            raise ValueError("map_width needs scene='map' (scene=True takes the width from "
                             "the array's shape)")
        if len(batch_shape) == 2:
            return _core.DESPIKE_MAP, max(batch_shape[1], 1)
        if len(batch_shape) <= 1:
            return _core.DESPIKE_SEQUENCE, 0
        raise ValueError(f"scene=True needs a batch of spectra of one or two dimensions, got "
                         f"{len(batch_shape)} {tuple(batch_shape)}; say scene='sequence', or "
                         "scene='map' with map_width")
    if scene not in _SCENES:
        raise ValueError(f"scene must be False, True, 'sequence' or 'map', got {scene!r}")
    if scene == "sequence":
        if map_width is not None:
            raise ValueError("map_width needs scene='map'")
        return _core.DESPIKE_SEQUENCE, 0
    if map_width is None:
        if len(batch_shape) != 2:
            raise ValueError("scene='map' takes its width from a (rows, columns) batch of spectra; "
                             f"this batch has shape {tuple(batch_shape)}: give map_width")
        return _core.DESPIKE_MAP, max(batch_shape[1], 1)
    width = integer(map_width, "map_width")
    if not 1 <= width <= _MOST_MAP_WIDTH:
        raise ValueError(f"map_width must be at least 1 and at most 2**63 - 1 (any width of at "
                         f"least the number of spectra is one row), got {width}")
    return _core.DESPIKE_MAP, width


def despike(y, *, axis=-1, narrowest_band=0.0, scene=False, map_width=None, threads=0):
    """Remove cosmic-ray spikes from Raman spectra.

    A spike (one to three samples far above the noise, always positive) is
    replaced by a prediction from its surroundings; everything else is
    returned unchanged, bit for bit.

    Parameters
    ----------
    y : array_like
        Intensities, spectra along ``axis`` (any shape and real dtype, as for
        :func:`denoise`), at least 9 samples each. Never modified.
    axis : int, optional
        The axis along which the samples of each spectrum lie (default: the
        last).
    narrowest_band : float, optional
        Full width at half maximum, in samples, of the narrowest real band the
        spectra may hold: no band at least this wide is touched. 0 (the
        default) estimates it from each spectrum (:func:`narrowest_band`
        tells the value kept); other values must be at least 2. A larger
        value finds more spikes, and may cut bands narrower than it.
    scene : {False, True, 'sequence', 'map'}, optional
        False (the default): each spectrum on its own. Otherwise the spectra
        are one scene, and each is judged against its neighbours, which
        finds far more spikes when the spectra are of one sample:
        ``'sequence'`` (a line scan, repeated acquisitions: the spectra
        before and after it, in C order of the other axes), ``'map'`` (a
        raster map: the spectra above, below, left and right; rows of
        ``map_width`` spectra, by default the two other axes of a
        ``(rows, columns, samples)`` array), True (``'map'`` for a
        ``(rows, columns)`` batch, ``'sequence'`` for a stack).
    map_width : int, optional
        With ``scene='map'``: spectra per row of the map (the last row may
        be shorter), counted in C order of the other axes.
    threads : int, optional
        Worker threads (0, the default: every CPU), for spectra on their own
        and for scenes. Results are the same for every count.

    Returns
    -------
    despiked : numpy.ndarray
        float64, same shape as ``y``.
    mask : numpy.ndarray
        bool, same shape: True where a sample was replaced.

    Raises
    ------
    TypeError, ValueError
        As for :func:`denoise`; ValueError for spectra of fewer than 9
        samples, a ``narrowest_band`` out of range, or a scene that does not
        fit the array.
    KeyboardInterrupt
        Ctrl-C stops the despiking (a scene too) within about 0.1 s; nothing
        is returned.

    Notes
    -----
    Samples are despiked in the order they are stored; :func:`denoise` with
    ``despike=True`` and a descending ``shift`` despikes them in ascending
    shift order (reversed). NaN and infinities count as missing: kept as
    they are and never flagged. Each spectrum (each scene) gives exactly the
    bits of one ``raman_denoise_despike`` (``raman_denoise_despike_scene``)
    call, whatever the thread count.

    Examples
    --------
    >>> import numpy as np, wavelet_smooth
    >>> spectrum = np.random.default_rng(1).normal(100.0, 3.0, 1501)
    >>> spectrum[700] += 300.0
    >>> clean, mask = wavelet_smooth.despike(spectrum)
    >>> np.flatnonzero(mask)
    array([700])
    """
    samples = as_float64(y, "y")
    axis = spectral_axis(axis, samples.ndim)
    length = samples.shape[axis]
    if length < DESPIKE_MIN_SAMPLES:
        raise ValueError(f"spectra of {length} samples are too short to despike: at least "
                         f"{DESPIKE_MIN_SAMPLES} samples are needed")
    band = checked_band(narrowest_band)
    threads = checked_threads(threads)
    rows, moved_shape = to_rows(samples, axis)
    mode, width = despike_mode(scene, map_width, moved_shape[:-1])
    despiked, mask = _core.despike(rows, mode, width, band, threads)
    return (from_rows(despiked, moved_shape, axis),
            from_rows(mask.view(np.bool_), moved_shape, axis))


def narrowest_band(y, *, axis=-1):
    """The narrowest band that despiking keeps when ``narrowest_band`` is 0.

    Despiking with ``narrowest_band=0`` (the default of :func:`despike` and
    :func:`denoise`) estimates from each spectrum the narrowest real band it
    holds and touches no band at least that wide. This tells the value kept
    for each spectrum, and the band it came from.

    Parameters
    ----------
    y : array_like
        Intensities, spectra along ``axis`` (any shape and real dtype, as for
        :func:`despike`), at least 9 samples each. Never modified.
    axis : int, optional
        The axis along which the samples of each spectrum lie (default: the
        last).

    Returns
    -------
    band : numpy.ndarray
        float64, the shape of ``y`` without ``axis`` (a scalar for one
        spectrum): the width kept, in samples (1.5, 2, 2.5 or 3; 2 where no
        band is found with confidence).
    width : numpy.ndarray
        float64, same shape: the measured full width at half maximum, in
        samples, of the narrowest band found with confidence that counted (0
        where none).
    at : numpy.ndarray
        int64, same shape: the sample of that band's top along ``axis`` (-1
        where none).

    Raises
    ------
    TypeError, ValueError
        As for :func:`despike`; ValueError for spectra of fewer than 9
        samples.
    KeyboardInterrupt
        Ctrl-C stops the estimate within a few spectra' work; nothing is
        returned.

    Notes
    -----
    Bands found with confidence are local maxima at least 10 noise standard
    deviations above their surroundings whose full width at half that height
    can be measured within 15 samples and which a straight line plus one
    band fits within noise (so a spike is none); the narrowest of them,
    times 0.9, rounded down to 1.5, 2, 2.5 or 3 samples, is kept. One band
    alone narrower than 2.2 samples may be a spike shaped like a band: then
    the next narrowest counts, unless its flanks or tails reach beyond any
    three samples holding its top, as no spike's do. Each value is the bits of
    ``raman_denoise_despike_narrowest_band`` for that spectrum; a scene
    despiked with ``narrowest_band=0`` keeps each spectrum's own.

    Examples
    --------
    >>> import numpy as np, wavelet_smooth
    >>> i = np.arange(1501)
    >>> spectrum = 100.0 + 2000.0 * np.exp(-0.5 * ((i - 700) / (5.0 / 2.3548)) ** 2)
    >>> spectrum += np.random.default_rng(1).normal(0.0, 3.0, i.size)
    >>> band, width, at = wavelet_smooth.narrowest_band(spectrum)
    >>> float(band), int(at)
    (3.0, 700)
    """
    samples = as_float64(y, "y")
    axis = spectral_axis(axis, samples.ndim)
    length = samples.shape[axis]
    if length < DESPIKE_MIN_SAMPLES:
        raise ValueError(f"spectra of {length} samples are too short to despike: at least "
                         f"{DESPIKE_MIN_SAMPLES} samples are needed")
    rows, moved_shape = to_rows(samples, axis)
    band, width, at = _core.narrowest_band(rows)
    batch_shape = moved_shape[:-1]
    return tuple(values.reshape(batch_shape)[()] for values in (band, width, at))
