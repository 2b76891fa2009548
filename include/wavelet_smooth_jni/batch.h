/*
 * Batches: many spectra (a Raman map, a time series) on several threads in
 * one call, denoised (raman_denoise_batch; report.h and any_length.h have
 * the others) or despiked only (raman_denoise_despike_batch).
 *
 * Cancellation, the same rule in every batch: a non-zero return from
 * progress stops the spectra not yet started, and the batch returns
 * RAMAN_DENOISE_ERROR_CANCELLED exactly when that left a spectrum
 * unfinished (*finished < count).  A request that comes once every spectrum
 * has started stops nothing: the batch finishes and returns RAMAN_DENOISE_OK
 * with *finished == count.  So RAMAN_DENOISE_OK always means a complete
 * result.
 */
#ifndef WAVELET_SMOOTH_JNI_BATCH_H
#define WAVELET_SMOOTH_JNI_BATCH_H

#include "api.h"
#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Progress of a batch: `done` spectra of `total` are finished.  Called on
 * the thread that called the batch function only, never concurrently with
 * itself, with `done` non-decreasing from call to call; the last call has
 * done == total when the whole batch finished (no call for an empty batch).
 * `user` is the options' user pointer.  Return 0 to go on; any other value
 * cancels the spectra not yet started (see the rule above), and progress is
 * not called again.
 *
 * With scene despiking (RAMAN_DENOISE_DESPIKE_SEQUENCE or _MAP) the batch
 * runs in two steps per spectrum, and progress counts steps: total is
 * 2 x count, done runs up to count while every spectrum gets its first
 * despiking round, then up to 2 x count as spectra are despiked for good
 * (and denoised).  The batch's `finished` still counts spectra: a cancel
 * during the first round, or at its end, leaves none finished. */
typedef int (*raman_denoise_progress_fn)(int64_t done, int64_t total, void *user);

/* Options of a batch (and of raman_denoise_any_length_with_options, which
 * reads the despiking and edge fields).  Zero-initialise the whole struct,
 * then set what you need (C: `raman_denoise_batch_options options = {0};`,
 * C++: `{}`): every field's zero is the default.  An initialiser of the
 * first fields alone, written for older versions, still works (the rest is
 * zero; compilers may warn of the missing fields).
 *
 * Fields are added at the end in later versions, and a call reads only the
 * fields that existed when the call was added: a program built against an
 * older header passes the older, shorter struct, and no call reads beyond
 * it.  The calls of 1.1 (raman_denoise_batch, raman_denoise_batch_with_report,
 * raman_denoise_any_length_batch) read the fields up to narrowest_band; the
 * calls added in 1.2 read edges too.  A field a call does not read has no
 * effect on it. */
typedef struct raman_denoise_batch_options {
  int threads;                         /* worker threads; 0 = every online CPU */
  raman_denoise_progress_fn progress;  /* NULL: no progress calls */
  void *user;                          /* handed to progress */
  /* Despiking before denoising, a raman_denoise_despike_mode: 0
   * (RAMAN_DENOISE_DESPIKE_OFF) none; _ALONE each spectrum on its own;
   * _SEQUENCE or _MAP the whole batch as one scene, each spectrum judged
   * against its neighbours (raman_denoise_despike_scene). */
  int despike;
  /* RAMAN_DENOISE_DESPIKE_MAP: spectra per row of the map (at least 1; the
   * last row may be shorter).  Ignored by the other modes. */
  int64_t map_width;
  /* Narrowest band kept by despiking, as for raman_denoise_despike: 0
   * estimated from each spectrum, else at least 2.  Ignored without
   * despiking. */
  double narrowest_band;
  /* (Since 1.2; read by the calls added in 1.2 only.)  How the any-length
   * calls treat the ends of each spectrum, a raman_denoise_edges
   * (any_length.h): 0 (RAMAN_DENOISE_EDGES_EXACT) the rule of
   * raman_denoise_any_length, RAMAN_DENOISE_EDGES_MIRRORED margins around
   * every spectrum.  The 1501-sample batches compute raman_denoise itself
   * and do not read it. */
  int edges;
} raman_denoise_batch_options;

/* Most threads a batch runs on, whatever options->threads asks for. */
#define RAMAN_DENOISE_MAX_THREADS 1024

/* raman_denoise_batch_threads (since 1.2)
 * Computes: the threads every batch of this header, report.h and
 *   any_length.h runs on for `count` spectra under `options` (the calling
 *   thread among them): options->threads, or every online CPU for 0, at
 *   most one per spectrum (for count >= 1) and at most
 *   RAMAN_DENOISE_MAX_THREADS; at least 1.  Fewer run when threads cannot be
 *   started.  For sizing work handed to batches chunk by chunk.
 * Arguments:
 *   options  NULL for the defaults (every online CPU); only threads is read.
 *   count    >= 0 spectra (0: not bounded by the spectra).
 *   threads  receives the count.
 * Aliasing: none.  Memory: none.  Threads: re-entrant.
 * Status codes (in checking order; nothing written on failure):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   threads is NULL
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0 */
WSJ_API int raman_denoise_batch_threads(const raman_denoise_batch_options *options, int64_t count, int *threads);

/* raman_denoise_batch
 * Computes: raman_denoise of `count` spectra of 1501 samples each, on
 *   several threads, despiked first when options->despike says so (alone,
 *   or the whole batch as one scene); each result is bit for bit what
 *   raman_denoise returns for that spectrum alone (despiked as the mode
 *   says), whatever the thread count.  raman_denoise_batch_with_report
 *   (report.h) is the same batch with each spectrum's report and spike mask.
 * Arguments:
 *   in             count x 1501 samples, spectrum k at in + 1501 k; read
 *                  only.
 *   count          >= 0.
 *   out            count x 1501 results, spectrum k at out + 1501 k.
 *   baseline_free  NULL, or count x 1501 values that receive the normalised,
 *                  baseline-free intermediate raman_denoise leaves in its
 *                  input array.
 *   options        NULL for the defaults (every online CPU, no progress, no
 *                  despiking); the fields as the struct above says (edges
 *                  is not read: every spectrum is raman_denoise's own).
 *   finished       NULL, or receives the number of spectra finished: always
 *                  a prefix 0 .. *finished - 1 of the batch (also on error:
 *                  0 then); later spectra of out and baseline_free are not
 *                  written.
 * Aliasing: out (and likewise baseline_free) may be in itself, the same
 *   pointer: each spectrum is read before anything of it is written.  Other
 *   overlaps between the three arrays are not allowed; out == baseline_free
 *   is refused.
 * Memory: per worker one pipeline workspace (about 440 KB) for the call,
 *   and with despiking about 460 KB of despiking work memory more; scene
 *   despiking keeps every spectrum's first despiking round, 9 x 1501 bytes
 *   (13.5 KB) per spectrum, from the heap for the call.
 * Threads: the calling thread works too; options->threads - 1 threads more
 *   (at most one per spectrum, at most RAMAN_DENOISE_MAX_THREADS in all;
 *   raman_denoise_batch_threads tells how many) are started for the call and
 *   joined before it returns.  A thread that cannot be started, or whose
 *   workspace cannot be had, leaves its share to the others.  Re-entrant:
 *   several batches, and raman_denoise calls, may run at once.
 * Status codes (in checking order; nothing written unless said):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL (whatever count)
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x 1501 doubles exceed the
 *                                      address space (count beyond about
 *                                      7.7e14 on 64-bit systems)
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   out == baseline_free; options->despike not a
 *                                      raman_denoise_despike_mode; with
 *                                      despiking, narrowest_band out of range
 *                                      (as for raman_denoise_despike); with
 *                                      _MAP, map_width below 1
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  not even one workspace could be had,
 *                                      or no memory for the first despiking
 *                                      round of a scene
 *   RAMAN_DENOISE_ERROR_CANCELLED      progress asked to stop and a spectrum
 *                                      was left unfinished: the first
 *                                      *finished spectra are written (none
 *                                      when scene despiking was stopped in
 *                                      its first round). */
WSJ_API int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                                const raman_denoise_batch_options *options, int64_t *finished);

/* raman_denoise_despike_batch
 * Computes: the despiking of `count` spectra of n samples each on several
 *   threads, with progress and cancellation, and nothing else (no
 *   denoising), as options->despike says:
 *     RAMAN_DENOISE_DESPIKE_ALONE     each spectrum on its own: bit for bit
 *                                     what raman_denoise_despike gives;
 *     RAMAN_DENOISE_DESPIKE_SEQUENCE  the batch is one scene, a sequence;
 *     RAMAN_DENOISE_DESPIKE_MAP       the batch is one raster map of rows
 *                                     of map_width;
 *   a scene gives bit for bit what raman_denoise_despike_scene gives for it
 *   (map_width 0 for a sequence).  Every result is the same whatever the
 *   thread count.
 * Arguments:
 *   in        count x n samples, spectrum k at in + n k; read only.
 *   n         at least RAMAN_DENOISE_DESPIKE_MIN_SAMPLES.
 *   count     >= 0; 0 writes nothing and succeeds.
 *   options   not NULL.  despike (OFF refused: a despiking batch has
 *             nothing else to do), narrowest_band and map_width as
 *             raman_denoise_batch takes them; threads, progress and user as
 *             there (a scene counts 2 x count steps); edges is not looked
 *             at (nothing is denoised).
 *   out       count x n samples: in, with every flagged sample replaced.
 *   mask      NULL, or count x n bytes: 1 where a sample was replaced.
 *   spikes    NULL, or count values: the spikes removed from each spectrum.
 *   finished  NULL, or receives the number of spectra finished: always a
 *             prefix 0 .. *finished - 1 (also on error: 0 then); spectrum k
 *             of out, mask and spikes is written together, later ones are
 *             not written.
 * Aliasing: out may be in itself (the same pointer): each spectrum is read
 *   before its result is written, and a scene's second round reads only the
 *   first-round results kept aside.  Other overlaps are not allowed.
 * Memory: about 300 x n bytes of despiking work memory per worker (and n
 *   bytes of flags when mask is NULL), and for a scene about 11 x count x n
 *   bytes for its first round; all from the heap for the call.
 * Threads: as for raman_denoise_batch (the calling thread works too; the
 *   others are started for the call and joined before it returns).
 * Status codes (in checking order; nothing written unless said):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in, out or options is NULL
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   options->despike OFF or not a
 *                                      raman_denoise_despike_mode,
 *                                      narrowest_band out of range, or with
 *                                      _MAP a map_width below 1
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n below the minimum
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x n (or the work memory of n
 *                                      samples) beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no worker could get its work memory,
 *                                      or no memory for a scene's first
 *                                      round
 *   RAMAN_DENOISE_ERROR_CANCELLED      as for raman_denoise_batch. */
WSJ_API int raman_denoise_despike_batch(const double *in, int64_t n, int64_t count,
                                        const raman_denoise_batch_options *options, double *out,
                                        uint8_t *mask, int64_t *spikes, int64_t *finished);

#ifdef __cplusplus
}
#endif

/* The despiking modes that options->despike takes (after the options: the
 * report calls, which despike.h brings along, take them). */
#include "despike.h"

#endif
