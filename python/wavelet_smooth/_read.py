"""Reading spectrum files with the reader library (libwavelet_smooth_io)."""

import errno
import os
from dataclasses import dataclass
from typing import List, Optional

import numpy as np

from . import _reader

__all__ = ["SpectrumFile", "SpectrumFileError", "read"]

_SEPARATORS = {None: 0, ",": 1, "comma": 1, ";": 2, "semicolon": 2, "tab": 3, "blank": 4}
_DECIMALS = {None: 0, ".": 1, "point": 1, ",": 2, "comma": 2}
_LAYOUTS = {"auto": 0, "columns": 1, "long": 2, "wide": 3}
# The command-line options in the reader's messages, as keyword arguments.
_OPTION_NAMES = {"--axis-column": "axis_column=", "--columns": "columns=", "--layout": "layout=",
                 "--separator": "separator=", "--decimal": "decimal="}


class SpectrumFileError(ValueError):
    """A file the reader cannot place: broken, ambiguous, of an unread form.

    The message says where (``FILE:LINE:COLUMN``), why, and what makes the
    file readable.
    """


@dataclass(frozen=True)
class SpectrumFile:
    """What :func:`read` found in a file.

    Attributes
    ----------
    spectra : ndarray of float64, shape (count, samples)
        The spectra, one per row, samples in the file's order. Missing values
        (empty fields, NA, N/A, NaN, -, --) are NaN; infinities stay.
    axis : ndarray of float64, shape (samples,), or None
        The axis (Raman shift, wavenumber, wavelength or pixel) in the file's
        order, NaN where missing; None for a single column of intensities.
    names : list of str
        A name per spectrum: its header name, a map point's ``"X=... Y=..."``,
        a label, or a made-up ``"spectrum K"``.
    axis_name, axis_unit, intensity_unit : str
        The axis column's header name and unit, and the unit of the
        intensities (from the header names or a units line); ``""`` where the
        file has none.
    axis_kind : str
        ``"raman shift"``, ``"wavenumber"``, ``"wavelength"``, ``"pixel"``,
        ``"other"`` (an axis of a kind the file does not say) or ``"none"``.
    positions : ndarray of float64, shape (count, 2), or None
        X and Y of each spectrum of a map (NaN where absent); None otherwise.
    layout : str
        ``"one column"``, ``"columns"``, ``"long"``, ``"wide"``, ``"jcamp"``
        or ``"spc"``.
    notes : list of str
        How the file was read, where worth saying (a layout found from the
        structure, the axis among several axis columns, a column that looks
        like an axis but is taken as a spectrum).
    header : list of list of str
        The header lines above the table, split into fields as written.
    """

    spectra: np.ndarray
    axis: Optional[np.ndarray]
    names: List[str]
    axis_name: str
    axis_unit: str
    intensity_unit: str
    axis_kind: str
    positions: Optional[np.ndarray]
    layout: str
    notes: List[str]
    header: List[List[str]]


def _choice(name, value, choices):
    if value not in choices:
        shown = ", ".join(repr(c) for c in choices if c is not None)
        raise ValueError(f"{name} must be one of {shown} (or None), not {value!r}")
    return choices[value]


def _columns_text(name, value):
    """A column choice as the reader's list: numbers from 1 and names."""
    if value is None:
        return ""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} takes a column name, a number from 1 or a list of them, not {value!r}")
    if isinstance(value, (int, np.integer)):
        if value < 1:
            raise ValueError(f"{name} counts columns from 1, not {value}")
        return str(int(value))
    if isinstance(value, str):
        if not value:
            raise ValueError(f"{name} must not be empty")
        return value
    if name == "columns":
        try:
            items = list(value)
        except TypeError:
            items = None
        if items:
            return ",".join(_columns_text(name, item) for item in items)
    raise TypeError(f"{name} takes a column name, a number from 1{' or a list of them' if name == 'columns' else ''}, "
                    f"not {value!r}")


def _keyword_names(message):
    for option, keyword in _OPTION_NAMES.items():
        message = message.replace(option + " ", keyword).replace(option, keyword.rstrip("="))
    return message


def read(path, *, separator=None, decimal=None, layout="auto", axis_column=None, columns=None):
    """Read the spectra of a spectrum file, as the command-line tool reads them.

    Text tables (``,`` ``;`` tab or blank separated, decimal point or comma,
    metadata and comment lines around the table, UTF-8, Latin-1 or UTF-16),
    JCAMP-DX (``##XYDATA=(X++(Y..Y))``, ``##XYPOINTS=(XY..XY)``) and Galactic
    SPC files (new format). The values are those ``wavelet-smooth`` denoises,
    bit for bit.

    Parameters
    ----------
    path : str or os.PathLike
        The file.
    separator : {None, ',', ';', 'tab', 'blank'}, optional
        The column separator (also ``'comma'``, ``'semicolon'``), when more
        than one would read the file; None tries them all.
    decimal : {None, '.', ','}, optional
        The decimal mark (also ``'point'``, ``'comma'``); None tries both.
    layout : {'auto', 'columns', 'long', 'wide'}, optional
        How the table holds its spectra: columns of spectra beside axis
        columns, a map in long format (X, Y, shift, intensity rows), one
        spectrum per row under a row of shifts. ``'auto'`` finds it from the
        header names and the structure.
    axis_column : str or int, optional
        The axis column, by header name or number from 1 (a text of digits
        is a number). Default: by name
        (Raman shift, then wavenumber, wavelength, pixel), else the first.
    columns : str, int or sequence of them, optional
        The spectrum columns, by number from 1, ranges (``"5-7"``) or names;
        the others are left out. Default: every column that is no axis.

    Returns
    -------
    SpectrumFile
        The spectra as a ``(count, samples)`` array, the axis, the names and
        units, map positions, and how the file was read.

    Raises
    ------
    FileNotFoundError, IsADirectoryError, PermissionError, OSError
        The file cannot be read.
    SpectrumFileError
        The reader cannot place the content (a ValueError); the message says
        where, why and what to do.
    ValueError
        An option outside its values, or one naming a column the file does
        not have.
    TypeError
        An option of the wrong type.

    Examples
    --------
    >>> f = wavelet_smooth.read("export.csv")                     # doctest: +SKIP
    >>> denoised = wavelet_smooth.denoise(f.spectra, f.axis)      # doctest: +SKIP
    """
    path = os.fspath(path)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    if not isinstance(path, str):
        raise TypeError(f"path must be a str or os.PathLike, not {type(path).__name__}")
    options = dict(
        separator=_choice("separator", separator, _SEPARATORS),
        decimal=_choice("decimal", decimal, _DECIMALS),
        layout=_choice("layout", layout, _LAYOUTS),
        axis_column=_columns_text("axis_column", axis_column),
        columns=_columns_text("columns", columns),
    )
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, "a folder, not a spectrum file", path)
    if not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, os.strerror(errno.ENOENT), path)
    found = _reader.read_file(path, **options)
    if isinstance(found, tuple):
        status, message = found
        if status == _reader.BAD_INPUT:
            raise SpectrumFileError(_keyword_names(message))
        if status == _reader.BAD_OPTION:
            raise ValueError(_keyword_names(message))
        if status == _reader.OUT_OF_MEMORY:
            raise MemoryError(message)
        if not os.access(path, os.R_OK):
            raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), path)
        raise OSError(message)
    found["notes"] = [_keyword_names(note) for note in found["notes"]]
    return SpectrumFile(**found)
