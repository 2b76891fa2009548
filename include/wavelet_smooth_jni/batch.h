/*
 * Batch denoising: many 1501-sample spectra (a Raman map, a time series) on
 * several threads in one call.
 */
#ifndef WAVELET_SMOOTH_JNI_BATCH_H
#define WAVELET_SMOOTH_JNI_BATCH_H

#include "status.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Progress of a batch: `done` spectra of `total` are finished.  Called on
 * the thread that called the batch function only, never concurrently with
 * itself, with `done` non-decreasing from call to call; the last call has
 * done == total when the whole batch finished (no call for an empty batch).
 * `user` is the options' user pointer.  Return 0 to go on; any other value
 * cancels the spectra not yet started (the batch then returns
 * RAMAN_DENOISE_ERROR_CANCELLED, and progress is not called again). */
typedef int (*raman_denoise_progress_fn)(int64_t done, int64_t total, void *user);

typedef struct raman_denoise_batch_options {
  int threads;                         /* worker threads; 0 = every online CPU */
  raman_denoise_progress_fn progress;  /* NULL: no progress calls */
  void *user;                          /* handed to progress */
} raman_denoise_batch_options;

/* Denoises `count` spectra of 1501 contiguous samples each: spectrum k is
 * in[1501 k .. 1501 k + 1500], its result goes to the same place in out.
 *
 *   in             count x 1501 samples, read only.
 *   out            count x 1501 results, each bit for bit what raman_denoise
 *                  returns for that spectrum alone, whatever the thread count.
 *   baseline_free  NULL, or count x 1501 values that receive the normalised,
 *                  baseline-free intermediate raman_denoise leaves in its
 *                  input array.
 *   options        NULL for the defaults (every online CPU, no progress).
 *   finished       NULL, or receives the number of spectra finished: always
 *                  a prefix 0 .. *finished - 1 of the batch (also on error:
 *                  0 then); later spectra of out and baseline_free are not
 *                  written.
 *
 * Aliasing: out (and likewise baseline_free) may be in itself, the same
 * pointer: each spectrum is read before anything of it is written.  Other
 * overlaps between the three arrays are not allowed; out == baseline_free is
 * rejected.
 *
 * Threads: the calling thread works too; options->threads - 1 threads more
 * (at most one per spectrum, and at most 1024 in all) are started for the
 * call and joined before it returns.  A thread that cannot be started, or
 * whose workspace cannot be allocated, leaves its share to the others.  Each
 * worker holds one pipeline workspace (about 440 KB) for the call.  The
 * function is re-entrant: several batches, and raman_denoise calls, may run
 * at once on different threads.
 *
 * Returns RAMAN_DENOISE_OK, or, writing nothing unless said otherwise:
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL (whatever count);
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0;
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0;
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x 1501 doubles exceed the
 *                                      address space (count beyond about
 *                                      7.7e14 on 64-bit systems);
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   out == baseline_free;
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  not even one workspace could be had;
 *   RAMAN_DENOISE_ERROR_CANCELLED      progress asked to stop before every
 *                                      spectrum was started: the first
 *                                      *finished spectra are written. */
WSJ_API int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                                const raman_denoise_batch_options *options, int64_t *finished);

#ifdef __cplusplus
}
#endif

#endif
