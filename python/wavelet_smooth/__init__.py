"""Denoising of Raman spectra with libwavelet_smooth_jni.

The same bit-reproducible pipeline as the library's C, Java and command-line
interfaces, for numpy arrays of any shape (:func:`denoise`, on every core,
optionally despiking first and reporting on each spectrum), for dask arrays
on any dask scheduler, a dask.distributed cluster included
(:func:`denoise_dask`), cosmic-ray spike removal alone (:func:`despike`,
with :func:`narrowest_band` telling the band it keeps), and spectrum files
(text tables, JCAMP-DX, SPC) read as the command-line tool reads them
(:func:`read`).

``SAMPLES`` (1501) is the length the fixed pipeline works on; ``MIN_SAMPLES``
the fewest samples a spectrum of any other length may have.

>>> import numpy as np, wavelet_smooth
>>> spectrum = np.loadtxt("raman_example.csv", delimiter=",", skiprows=1)[:, 1]  # doctest: +SKIP
>>> denoised = wavelet_smooth.denoise(spectrum)                                 # doctest: +SKIP
>>> f = wavelet_smooth.read("export.txt")                                       # doctest: +SKIP
>>> denoised = wavelet_smooth.denoise(f.spectra, f.axis)                        # doctest: +SKIP
"""

from . import _core
from ._dask import denoise_dask
from ._denoise import MIN_SAMPLES, SAMPLES, denoise
from ._despike import despike, narrowest_band
from ._read import SpectrumFile, SpectrumFileError, read

__version__ = _core.version()
__all__ = ["MIN_SAMPLES", "SAMPLES", "SpectrumFile", "SpectrumFileError", "denoise", "denoise_dask", "despike",
           "narrowest_band", "read", "__version__"]
