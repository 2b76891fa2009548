"""Denoising of Raman spectra with libwavelet_smooth_jni.

The same bit-reproducible pipeline as the library's C, Java and command-line
interfaces, for numpy arrays of any shape (:func:`denoise`, on every core)
and for dask arrays on any dask scheduler, a dask.distributed cluster
included (:func:`denoise_dask`).

>>> import numpy as np, wavelet_smooth
>>> spectrum = np.loadtxt("raman_example.csv", delimiter=",", skiprows=1)[:, 1]  # doctest: +SKIP
>>> denoised = wavelet_smooth.denoise(spectrum)                                 # doctest: +SKIP
"""

from . import _core
from ._dask import denoise_dask
from ._denoise import SAMPLES, denoise

__version__ = _core.version()
__all__ = ["SAMPLES", "denoise", "denoise_dask", "__version__"]
