"""Argument checks and array layout shared by denoise and denoise_dask.

The library works on rows: count x n float64 samples, C-contiguous.  Any
array whose spectral axis is ``axis`` becomes such rows by moving that axis
last and flattening the others; the result goes back the same way.
"""

import operator

import numpy as np

_KINDS_AS_FLOAT = "biuf"  # bool, signed and unsigned integers, floating point


def _axis_error_type():
    exceptions = getattr(np, "exceptions", None)  # numpy >= 1.25
    return getattr(exceptions, "AxisError", None) or np.AxisError


def float64_dtype_or_raise(dtype, name):
    """Raises TypeError for a dtype whose values cannot become float64."""
    dtype = np.dtype(dtype)
    if dtype.kind in _KINDS_AS_FLOAT or dtype.kind == "O":
        return
    if dtype.kind == "c":
        raise TypeError(
            f"{name} is complex ({dtype}); pass real intensities, "
            f"e.g. np.real({name}) or np.abs({name})")
    raise TypeError(f"{name} has dtype {dtype}, which does not convert to float64; "
                    "pass numeric intensities")


def _none_or_raise(array, name):
    """Raises TypeError where an object array holds None: numpy would make it
    NaN, a missing sample the caller may not have meant."""
    if array.dtype.kind != "O" or array.size == 0:
        return
    is_none = np.frompyfunc(lambda value: value is None, 1, 1)(array).astype(bool)
    if is_none.any():
        where = tuple(int(i) for i in np.argwhere(is_none)[0]) if array.ndim else ()
        at = f" at index {where[0] if len(where) == 1 else where}" if where else ""
        raise TypeError(f"{name} holds None{at}, which is not a number; pass float('nan') "
                        "(np.nan) for a missing sample")


def as_float64(values, name):
    """values as a float64 numpy array (no copy if it already is one)."""
    try:
        array = np.asarray(values)
    except ValueError as error:
        raise ValueError(f"{name} is not a rectangular array of numbers: {error}") from None
    float64_dtype_or_raise(array.dtype, name)
    _none_or_raise(array, name)
    try:
        return array.astype(np.float64, copy=False)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{name} does not convert to float64: {error}") from None


def integer(value, name):
    """value as a Python int (anything with __index__), or a TypeError naming it."""
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def spectral_axis(axis, ndim):
    """axis as a non-negative index into ndim dimensions (numpy's rules)."""
    axis = integer(axis, "axis")
    if ndim == 0:
        raise ValueError("a scalar holds no spectrum: pass an array with at least one dimension")
    if not -ndim <= axis < ndim:
        raise _axis_error_type()(axis, ndim)
    return axis % ndim


# Largest thread count the library takes (a C int; it starts at most 1024).
MOST_THREADS = 2**31 - 1


def checked_threads(threads):
    threads = integer(threads, "threads")
    if not 0 <= threads <= MOST_THREADS:
        raise ValueError(f"threads must be 0 (every CPU) or a count up to {MOST_THREADS} (the "
                         f"library starts at most 1024), got {threads}")
    return threads


def checked_shift(shift, samples):
    """The Raman shift axis as float64 C-contiguous, or None."""
    if shift is None:
        return None
    values = np.ascontiguousarray(as_float64(shift, "shift"))
    if values.ndim != 1:
        raise ValueError(f"shift must be one-dimensional, got shape {values.shape}")
    if values.shape[0] != samples:
        raise ValueError(f"shift has {values.shape[0]} values but each spectrum has "
                         f"{samples} samples; give one shift per sample")
    return values


def to_rows(samples, axis):
    """(rows, moved shape): rows is count x n, C-contiguous, spectra in rows."""
    moved = np.moveaxis(samples, axis, -1)
    rows = np.ascontiguousarray(moved.reshape(-1, moved.shape[-1]))
    return rows, moved.shape


def from_rows(rows, moved_shape, axis):
    return np.moveaxis(rows.reshape(moved_shape), -1, axis)
