/*
 * Status codes of the library's own entry points (batch denoising, any-length
 * denoising, despiking, reports).
 *
 * Every such function returns an int: RAMAN_DENOISE_OK (0) on success, one of
 * the negative codes below on failure.  A failing call writes nothing to its
 * outputs unless its own contract says otherwise (a cancelled batch, for
 * example, keeps the spectra it finished).  None of them aborts on bad input.
 *
 * The numeric building blocks (fft, median, histcounts, ...) keep their
 * plain void interfaces and report nothing.
 */
#ifndef WAVELET_SMOOTH_JNI_STATUS_H
#define WAVELET_SMOOTH_JNI_STATUS_H

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

enum raman_denoise_status {
  RAMAN_DENOISE_OK = 0,
  /* A pointer that must not be null was null. */
  RAMAN_DENOISE_ERROR_NULL_POINTER = -1,
  /* A count of spectra was negative. */
  RAMAN_DENOISE_ERROR_BAD_COUNT = -2,
  /* A thread count was negative. */
  RAMAN_DENOISE_ERROR_BAD_THREADS = -3,
  /* The progress callback asked to stop; the finished spectra are kept. */
  RAMAN_DENOISE_ERROR_CANCELLED = -4,
  /* Fewer samples than the function's documented minimum. */
  RAMAN_DENOISE_ERROR_TOO_SHORT = -5,
  /* More samples (or values in all) than the function's documented maximum. */
  RAMAN_DENOISE_ERROR_TOO_LONG = -6,
  /* The axis holds a NaN or an infinity. */
  RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE = -7,
  /* The axis holds the same value twice in a row. */
  RAMAN_DENOISE_ERROR_AXIS_REPEATED = -8,
  /* The axis is neither strictly ascending nor strictly descending. */
  RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC = -9,
  /* Work memory could not be allocated; nothing was written. */
  RAMAN_DENOISE_ERROR_OUT_OF_MEMORY = -10,
  /* Another argument is outside its documented range. */
  RAMAN_DENOISE_ERROR_BAD_ARGUMENT = -11
};

/* raman_denoise_status_text
 * Computes: a short English description of a status code ("success", "a
 *   pointer argument is null", ...); a fixed text for codes this version
 *   does not know.
 * Arguments:
 *   status  any int.
 * Aliasing: none.
 * Memory: the text is static storage: never free or modify it.
 * Threads: re-entrant.
 * Status codes: none (it returns the text). */
WSJ_API const char *raman_denoise_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif
