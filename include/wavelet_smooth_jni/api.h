/*
 * What every public header of libwavelet_smooth_jni needs: the fixed-width
 * integer types, the export attribute and the length of the fixed
 * pipeline's spectra.  The building blocks' own types (real_T, creal_T, the
 * DynArray_* records) are in types.h, for blocks.h.
 */
#ifndef WAVELET_SMOOTH_JNI_API_H
#define WAVELET_SMOOTH_JNI_API_H

#include <stddef.h>
#include <stdint.h>

/* Marks the library's exported names (the library's own build sets it). */
#ifndef WSJ_API
#if defined(WSJ_BUILDING_LIBRARY)
#define WSJ_API __attribute__((visibility("default")))
#else
#define WSJ_API
#endif
#endif

/* Samples in one spectrum of the fixed pipeline (raman_denoise, the batch
 * and the fixed-length building blocks). */
#define RAMAN_DENOISE_SAMPLES 1501

#endif
