"""denoise_dask: lazy denoising of dask arrays, block by block.

Each block holds whole spectra (the spectral axis is one chunk) and is
denoised by a module-level function that workers import by name, so a
dask.distributed cluster needs nothing but this package installed on every
worker.
"""

import math

import numpy as np

from ._arrays import checked_shift, float64_dtype_or_raise, spectral_axis
from ._denoise import denoise


def denoise_dask(darray, shift=None, *, axis=-1, exact=False, despike=False, narrowest_band=0.0):
    """Denoise the spectra of a dask array lazily, on any dask scheduler.

    Parameters
    ----------
    darray : dask.array.Array or array_like
        Intensities, spectra along ``axis`` (other array types are wrapped
        with ``dask.array.asarray``). The spectral axis is rechunked into
        one chunk; the other axes keep their chunks.
    shift : array_like, optional
        Raman shift of the samples, as for :func:`denoise`.
    axis : int, optional
        The axis along which the samples of each spectrum lie (default: the
        last).
    exact : bool, optional
        The edge rule, as for :func:`denoise` (default: mirrored margins).
    despike, narrowest_band : optional
        Remove cosmic-ray spikes first, each spectrum on its own, as
        :func:`denoise` does. Scenes (spectra judged against their
        neighbours) and the quality report are not offered here: a block
        does not see the neighbours in other blocks, and the report has
        another shape; call :func:`denoise` on the blocks for them.

    Returns
    -------
    dask.array.Array
        float64, same shape as ``darray``; nothing is computed until the
        caller computes it. Each block equals :func:`denoise` of that block
        bit for bit, so the result does not depend on the chunking.

    Raises
    ------
    TypeError, ValueError
        At call time, for the same arguments :func:`denoise` refuses, and
        for a spectral axis of unknown length.

    Notes
    -----
    Each block is denoised on one thread (``threads=1``): the parallelism
    comes from the scheduler (threads or worker processes). Workers of a
    dask.distributed cluster import ``wavelet_smooth`` themselves.

    Examples
    --------
    >>> import dask.array as da, wavelet_smooth
    >>> cube = da.random.RandomState(1).normal(100.0, 3.0, size=(20, 20, 1501),
    ...                                        chunks=(5, 20, 1501))
    >>> wavelet_smooth.denoise_dask(cube).compute().shape
    (20, 20, 1501)
    """
    import dask.array as da
    from dask.base import tokenize

    if not isinstance(darray, da.Array):
        darray = da.asarray(darray)
    float64_dtype_or_raise(darray.dtype, "darray")
    axis = spectral_axis(axis, darray.ndim)
    length = darray.shape[axis]
    if isinstance(length, float) and math.isnan(length):
        raise ValueError(f"the length of axis {axis} is unknown; call compute_chunk_sizes() first")
    if length == 0:
        raise ValueError(f"axis {axis} of darray is empty: each spectrum needs samples")
    shift = checked_shift(shift, length)
    despike = bool(despike)
    exact = bool(exact)
    _refuse_early(length, shift, despike, narrowest_band)
    spectra = darray.rechunk({axis: -1})
    name = "denoise-" + tokenize(spectra, shift, axis, exact, despike, narrowest_band)
    return spectra.map_blocks(_denoise_block, shift=shift, axis=axis, exact=exact, despike=despike,
                              narrowest_band=narrowest_band, name=name, dtype=np.float64,
                              meta=np.empty((0,) * darray.ndim, dtype=np.float64))


def _refuse_early(length, shift, despike, narrowest_band):
    """Raises now what every block would raise at compute time (the library
    checks the length, the shift and the despiking choice before it looks at
    the spectra)."""
    denoise(np.empty((0, length)), shift, threads=1, despike=despike,
            narrowest_band=narrowest_band)


def _denoise_block(block, shift, axis, exact, despike, narrowest_band):
    return denoise(block, shift, axis=axis, threads=1, exact=exact, despike=despike,
                   narrowest_band=narrowest_band)
