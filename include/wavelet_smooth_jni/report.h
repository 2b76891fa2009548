/*
 * The quality report of a denoised spectrum (raman_denoise_report,
 * raman_denoise_quality_report), and denoising with a report: despiking
 * (optional), denoising and the report in one call, for one 1501-sample
 * spectrum, for a spectrum of any length, and for a batch.
 *
 * Each call gives exactly the bits of its parts called one after the other:
 *   raman_denoise_despike (or, in a batch, raman_denoise_despike_scene over
 *   the whole batch), then raman_denoise (raman_denoise_any_length) on the
 *   despiked spectrum, then raman_denoise_quality_report of the despiked
 *   spectrum and the result, with the spikes removed and the pipeline's own
 *   peak-weight safeguard flag (never -1 here).
 * Unlike raman_denoise, none of them writes into its input.
 */
#ifndef WAVELET_SMOOTH_JNI_REPORT_H
#define WAVELET_SMOOTH_JNI_REPORT_H

#include "api.h"
#include "batch.h"
#include "despike.h"
#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Quality figures of one denoised spectrum. */
typedef struct raman_denoise_report {
  /* raman_denoise_noise_sigma of the input. */
  double noise_sigma;
  /* Peak signal-to-noise of the input: (largest sample - median sample)
   * / noise_sigma, over the finite samples.  +Inf for a positive peak
   * with zero noise, 0 for a flat spectrum without noise. */
  double peak_snr_before;
  /* raman_denoise_noise_sigma of the output: the sample-to-sample noise
   * the denoiser left. */
  double output_noise_sigma;
  /* The same peak signal-to-noise of the output. */
  double peak_snr_after;
  /* As given by the caller: the spikes removed before denoising. */
  int64_t spikes_removed;
  /* Output samples below zero (-0.0 and NaN not counted). */
  int64_t negative_samples;
  /* 1: the pipeline's peak weights were scaled by the largest magnitude of
   * the heavily smoothed signal because it had no positive value; 0: the
   * ordinary scaling; -1: not known to the caller.  The calls of report.h
   * always know it (0 or 1). */
  int32_t peak_weight_safeguard;
  /* 1 if the input or the output holds a NaN, else 0. */
  int32_t has_nan;
} raman_denoise_report;

/* raman_denoise_quality_report
 * Computes: the 1.1 report of one denoised spectrum: the noise
 *   (raman_denoise_noise_sigma) and peak signal-to-noise of the input and of
 *   the output, the negative samples and NaN flag, with the caller's spike
 *   count and safeguard flag copied in.
 * Arguments:
 *   in      the n samples given to the denoiser (after despiking, if it ran:
 *           raman_denoise overwrites its input, so keep a copy).
 *   out     the n denoised samples.
 *   n       at least RAMAN_DENOISE_NOISE_MIN_SAMPLES.
 *   spikes_removed          >= 0, copied into the report.
 *   peak_weight_safeguard   -1, 0 or 1, copied into the report.
 *   report                  written.
 * Aliasing: report must not overlap in or out.
 * Memory: n doubles from the heap for the call.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in, out or report is NULL
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n < RAMAN_DENOISE_NOISE_MIN_SAMPLES
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   spikes_removed negative, or
 *                                      peak_weight_safeguard not -1, 0 or 1
 *   RAMAN_DENOISE_ERROR_TOO_LONG       n doubles beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_quality_report(const double *in, const double *out, int64_t n,
                                         int64_t spikes_removed, int peak_weight_safeguard,
                                         raman_denoise_report *report);

/* Since 1.2: quality figures of one denoised spectrum that mean what they
 * say, each measured against spectra of known truth (the documentation's
 * page "Quality and performance", docs/quality-and-performance.md, gives
 * the accuracy of each).  raman_denoise_report keeps
 * its 1.1 fields and meaning; this struct replaces its output_noise_sigma
 * and peak_snr_after (the output's finest-level noise, which shows almost
 * nothing of the error left in a smooth output) by what the denoiser
 * removed and a warning of distortion.  Filled by raman_denoise_assess and
 * raman_denoise_any_length_with_quality.  Non-finite figures (NaN) when the
 * input or the output holds a NaN or an infinity. */
typedef struct raman_denoise_quality {
  /* Standard deviation of the noise of one sample of the input, typical of
   * the spectrum (for noise that grows with the signal: at the spectrum's
   * median level), from its three finest wavelet levels; noise correlated
   * over neighbouring samples (a spectrum interpolated from detector pixels
   * onto a finer grid) is counted in full. */
  double noise_sigma;
  /* How much of the noise is correlated over neighbouring samples: 1 - (the
   * finest level's estimate for independent noise / noise_sigma)^2; 0 for
   * independent noise, towards 1 when most of it is correlated.  An index. */
  double noise_correlation;
  /* Height of the tallest band of the output above its background (the
   * lower envelope the bands are clipped down to), in the spectrum's
   * units. */
  double peak_height;
  /* peak_height / noise_sigma: the signal-to-noise of the input, which does
   * not grow with the background.  +Inf for a band with zero noise, 0 for a
   * flat spectrum without noise. */
  double peak_snr_before;
  /* What the denoiser removed: the robust standard deviation of input -
   * output (1.4826 times the median absolute deviation). */
  double removed_sigma;
  /* removed_sigma / noise_sigma: about 1 when the denoiser removed the
   * noise and little else, well below 1 when it let noise through (noise
   * correlated over many samples), above 1 when it took signal as well. */
  double removed_to_noise;
  /* Structure in input - output beyond noise: the energy by which the output
   * likely departs from the signal (over the residual's wavelet levels 1-4,
   * the mean square less the robust variance, where positive, summed), in
   * noise variances (noise_sigma^2).  An index. */
  double distortion;
  /* The narrowest band despiking kept: the value given, or for 0 the one
   * estimated from the spectrum (raman_denoise_despike_narrowest_band); 0
   * when the spectrum was not despiked or the caller did not say. */
  double narrowest_band;
  /* As given by the caller: the spikes removed before denoising. */
  int64_t spikes_removed;
  /* Output samples below zero (-0.0 and NaN not counted). */
  int64_t negative_samples;
  /* As in raman_denoise_report: 1 when the pipeline scaled its peak weights
   * by magnitude, 0 when not, -1 not known to the caller. */
  int32_t peak_weight_safeguard;
  /* 1 if the input or the output holds a NaN, else 0. */
  int32_t has_nan;
  /* 1 when distortion exceeds RAMAN_DENOISE_DISTORTION_LIMIT: the output
   * likely departs from the signal by more than the noise; 0 otherwise (and
   * for a spectrum with NaN). */
  int32_t distortion_warning;
  /* Always 0. */
  int32_t reserved;
} raman_denoise_quality;

/* The distortion (in noise variances) above which raman_denoise_quality
 * warns; calibrated on spectra of known truth (docs/quality-and-performance.md). */
#define RAMAN_DENOISE_DISTORTION_LIMIT 0.7

/* Fewest samples raman_denoise_assess looks at: the three finest wavelet
 * levels' filters span 50 samples. */
#define RAMAN_DENOISE_ASSESS_MIN_SAMPLES 64

/* raman_denoise_assess (since 1.2)
 * Computes: the quality figures of 1.2 (raman_denoise_quality) of one
 *   denoised spectrum.  The figures depend on the order of the samples:
 *   give them in ascending axis order (the calls with figures do) for
 *   results that do not depend on how the axis is stored.
 * Arguments:
 *   in      the n samples given to the denoiser (after despiking, if it ran).
 *   out     the n denoised samples.
 *   n       at least RAMAN_DENOISE_ASSESS_MIN_SAMPLES.
 *   spikes_removed          >= 0, copied.
 *   peak_weight_safeguard   -1, 0 or 1, copied.
 *   quality                 written (narrowest_band 0).
 * Aliasing: quality must not overlap in or out.
 * Memory: about 7 n doubles from the heap for the call.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in, out or quality is NULL
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n < RAMAN_DENOISE_ASSESS_MIN_SAMPLES
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   spikes_removed negative, or
 *                                      peak_weight_safeguard not -1, 0 or 1
 *   RAMAN_DENOISE_ERROR_TOO_LONG       the work memory cannot be sized
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_assess(const double *in, const double *out, int64_t n,
                                 int64_t spikes_removed, int peak_weight_safeguard,
                                 raman_denoise_quality *quality);

/* raman_denoise_with_report
 * Computes: one spectrum of 1501 samples despiked (if asked), denoised and
 *   reported on: raman_denoise_despike, then raman_denoise of the despiked
 *   spectrum, then raman_denoise_quality_report of both with the spikes
 *   removed and the pipeline's own safeguard flag.
 * Arguments:
 *   in       1501 samples, read only.
 *   despike  RAMAN_DENOISE_DESPIKE_OFF or RAMAN_DENOISE_DESPIKE_ALONE (one
 *            spectrum has no neighbours to be judged against).
 *   narrowest_band
 *            as for raman_denoise_despike (0: estimated); ignored when
 *            despike is OFF.
 *   out      receives the 1501 denoised samples: what raman_denoise returns
 *            for the despiked spectrum.
 *   mask     NULL, or 1501 bytes: 1 where despiking replaced a sample, else
 *            0 (all 0 when despike is OFF).
 *   report   NULL, or receives the report: the noise and signal-to-noise of
 *            the despiked spectrum and of the result, the spikes removed (0
 *            when despike is OFF), the negative samples of the result,
 *            whether the peak-weight safeguard was used (0 or 1), the NaN
 *            flag.
 * Aliasing: out may be the same array as in (in is read in full first); no
 *   other overlap with in.
 * Memory: about 460 KB from the heap when despiking (freed before the call
 *   returns), and one pipeline workspace as raman_denoise.
 * Threads: re-entrant; calls on several threads run side by side.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   despike neither OFF nor ALONE, or,
 *                                      when despiking, narrowest_band out of
 *                                      range
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_with_report(const double *in, int despike, double narrowest_band,
                                      double *out, uint8_t *mask, raman_denoise_report *report);

/* raman_denoise_any_length_with_report
 * Computes: raman_denoise_with_report for a spectrum of n samples on any
 *   axis: despiking (if asked), then raman_denoise_any_length, then the
 *   report.  The samples are despiked and reported on in ascending axis
 *   order (the storage order reversed for a descending axis), so a
 *   descending axis gives exactly the mirror image of the ascending result,
 *   mask included.  Despiking judges samples by their neighbours in that
 *   order and does not look at the axis values.
 * Arguments:
 *   in, axis, n   as for raman_denoise_any_length.
 *   despike, narrowest_band
 *                 as for raman_denoise_with_report.
 *   out           n denoised samples on the caller's axis.
 *   mask          NULL, or n bytes (1 = replaced by despiking).
 *   report        NULL, or the report over the n samples (despiked input and
 *                 result).  Its peak_weight_safeguard is 1 when the pipeline
 *                 of any of the windows the spectrum was denoised in used
 *                 the safeguard (for equally spaced 1501 samples: of the one
 *                 raman_denoise call), 0 when none did or no window ran (a
 *                 spectrum holding NaN or an infinity comes back all NaN).
 * Aliasing: out may be the same array as in or overlap in or axis in any
 *   way (both are read in full first).
 * Memory: that of raman_denoise_any_length, and about 300 n bytes more when
 *   despiking; all from the heap, freed before the call returns.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER, _TOO_SHORT, _TOO_LONG,
 *     _AXIS_NOT_FINITE, _AXIS_REPEATED, _AXIS_NOT_MONOTONIC
 *                                      in, out, n and the axis, as for
 *                                      raman_denoise_any_length
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   despike neither OFF nor ALONE, or,
 *                                      when despiking, narrowest_band out of
 *                                      range
 *   RAMAN_DENOISE_ERROR_TOO_LONG       n too large for the despiking work
 *                                      memory to be sized
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   an axis too uneven, as for
 *                                      raman_denoise_any_length */
WSJ_API int raman_denoise_any_length_with_report(const double *in, const double *axis, int64_t n,
                                                 int despike, double narrowest_band, double *out,
                                                 uint8_t *mask, raman_denoise_report *report);

/* raman_denoise_any_length_with_quality (since 1.2)
 * Computes: raman_denoise_any_length_with_report under a chosen edge rule,
 *   with the quality figures of 1.2: despiking (if asked), then
 *   raman_denoise_any_length_edges, then raman_denoise_assess of the
 *   despiked spectrum and the result in ascending axis order.  A descending
 *   axis gives exactly the mirror image, mask included, and the same
 *   figures.
 * Arguments:
 *   in, axis, n   as for raman_denoise_any_length.
 *   edges         a raman_denoise_edges (any_length.h): EXACT gives, for
 *                 equally spaced 1501 samples, what raman_denoise gives for
 *                 the despiked spectrum; MIRRORED margins around every
 *                 spectrum.
 *   despike, narrowest_band, out, mask
 *                 as for raman_denoise_any_length_with_report.
 *   quality       NULL, or the figures: spikes_removed, the pipeline's
 *                 safeguard (1 when any window's pipeline used it) and the
 *                 narrowest band despiking kept (0 without despiking) filled
 *                 in.
 * Aliasing: as for raman_denoise_any_length_with_report.
 * Memory: that of raman_denoise_any_length_edges, about 300 n bytes more
 *   when despiking and 8 n doubles more for the figures.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written): those of
 *   raman_denoise_any_length_with_report in its order, with
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT for an edges value that is not a
 *   raman_denoise_edges as well (checked after the axis, before despike).
 *   raman_denoise_any_length_with_options takes edges and the despiking
 *   choice in the options of the batches. */
WSJ_API int raman_denoise_any_length_with_quality(const double *in, const double *axis, int64_t n,
                                                  int edges, int despike, double narrowest_band,
                                                  double *out, uint8_t *mask,
                                                  raman_denoise_quality *quality);

/* raman_denoise_any_length_with_options (since 1.2)
 * Computes: raman_denoise_any_length_with_quality with the despiking choice
 *   and the edge rule passed as the batches take them, in
 *   raman_denoise_batch_options: bit for bit
 *   raman_denoise_any_length_with_quality(in, axis, n, options->edges,
 *   options->despike, options->narrowest_band, out, mask, quality), and
 *   what raman_denoise_any_length_batch_with_quality gives for a batch of
 *   this one spectrum.
 * Arguments:
 *   in, axis, n  as for raman_denoise_any_length.
 *   options      NULL for the defaults (no despiking, exact edges); despike
 *                (OFF or ALONE: one spectrum is no scene), narrowest_band
 *                and edges are read; threads, progress, user and map_width
 *                are not looked at (one spectrum runs on the calling
 *                thread).
 *   out, mask, quality
 *                as for raman_denoise_any_length_with_quality.
 * Aliasing: as for raman_denoise_any_length_with_quality.
 * Memory: as for raman_denoise_any_length_with_quality.
 * Threads: re-entrant; runs on the calling thread.
 * Status codes (in checking order; nothing written): those of
 *   raman_denoise_any_length_with_quality in its order (a scene mode is
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT). */
WSJ_API int raman_denoise_any_length_with_options(const double *in, const double *axis, int64_t n,
                                                  const raman_denoise_batch_options *options,
                                                  double *out, uint8_t *mask,
                                                  raman_denoise_quality *quality);

/* raman_denoise_batch_with_report
 * Computes: raman_denoise_batch (batch.h), with each spectrum's report and
 *   spike mask as well: report k as raman_denoise_with_report gives it for
 *   spectrum k (despiked as options->despike says).  Every result is bit
 *   for bit the same whatever the thread count.  Scene despiking
 *   (options->despike _SEQUENCE or _MAP) judges each spectrum against its
 *   neighbours, in two rounds: the second judges it against the neighbours'
 *   first-round results.  The batch therefore runs twice over the spectra,
 *   on its worker threads both times: first every spectrum's first round,
 *   then each spectrum's second round, its denoising and its report.  The
 *   results are those of raman_denoise_despike_scene over the whole batch,
 *   then each spectrum denoised on its own.
 * Arguments: those of raman_denoise_batch, and
 *   reports  NULL, or count reports (report k for spectrum k).
 *   masks    NULL, or count x 1501 bytes: mask k at masks + 1501 k (1 where
 *            despiking replaced a sample; all 0 without despiking).
 *   Spectrum k of out, baseline_free, reports and masks is written
 *   together, so after a cancelled batch the first *finished of each are
 *   written and the rest untouched.
 * Aliasing: as for raman_denoise_batch; masks and reports must not overlap
 *   the other arrays.
 * Memory: as for raman_denoise_batch (a scene keeps its first round,
 *   13.5 KB per spectrum).
 * Threads: as for raman_denoise_batch.
 * Status codes (in checking order): those of raman_denoise_batch. */
WSJ_API int raman_denoise_batch_with_report(const double *in, int64_t count, double *out,
                                            double *baseline_free,
                                            const raman_denoise_batch_options *options,
                                            raman_denoise_report *reports, uint8_t *masks,
                                            int64_t *finished);

/* raman_denoise_any_length_batch_with_report (since 1.2)
 * Computes: for count spectra of n samples on one axis, what
 *   raman_denoise_batch_with_report gives for 1501-sample spectra:
 *   despiking as options->despike says (alone, or the whole batch as one
 *   scene), then the any-length denoising of each spectrum under
 *   options->edges, then its report.  Each result is bit for bit that of the
 *   parts called one after the other, whatever the thread count:
 *     OFF, ALONE      raman_denoise_any_length_with_report of spectrum k
 *                     alone (exact edges), or with options->edges
 *                     MIRRORED the same steps around
 *                     raman_denoise_any_length_edges;
 *     SEQUENCE, MAP   raman_denoise_despike_scene of the whole batch in
 *                     ascending axis order (each spectrum reversed for a
 *                     descending axis, and its result reversed back), then
 *                     spectrum k as under OFF, its report's spikes_removed
 *                     the scene's count for it.
 * Arguments:
 *   in        count x n samples, spectrum k at in + n k; read only.
 *   axis      NULL (equally spaced) or n positions, shared by every
 *             spectrum, as for raman_denoise_any_length.
 *   n         RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES to
 *             RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES.
 *   count     >= 0; 0 checks the other arguments and writes nothing.
 *   options   NULL for the defaults (every online CPU, no progress, no
 *             despiking, exact edges).  threads, progress, user, despike,
 *             map_width and narrowest_band as for raman_denoise_batch
 *             (batch.h; a scene counts 2 x count progress steps); edges
 *             the edge rule (0: RAMAN_DENOISE_EDGES_EXACT, that of
 *             raman_denoise_any_length; RAMAN_DENOISE_EDGES_MIRRORED, that
 *             of raman_denoise_any_length_edges).
 *   out       count x n denoised samples, spectrum k at out + n k, on the
 *             caller's axis.
 *   reports   NULL, or count reports (report k for spectrum k).
 *   masks     NULL, or count x n bytes: 1 where despiking replaced a
 *             sample (all 0 without despiking).
 *   finished  NULL, or receives the number of spectra finished: always a
 *             prefix 0 .. *finished - 1 (also on error: 0 then); spectrum
 *             k of out, reports and masks is written together, later ones
 *             are not written.
 * Aliasing: the axis is read in full before any result is written, and
 *   spectrum k of in before spectrum k of out, so out may be in itself (the
 *   same pointer).  Other overlaps are not allowed.
 * Memory: per worker, that of a lone raman_denoise_any_length_with_report
 *   (about 8 max(n, 1501) doubles and a pipeline workspace, and 300 n bytes
 *   when despiking); shared, n doubles for an axis that is not equally
 *   spaced, and for a scene about 11 x count x n bytes for its first round (8 x
 *   count x n bytes more for a descending axis); all from the heap for the
 *   call.
 * Threads: as for raman_denoise_batch: the calling thread works too, the
 *   others are started for the call and joined before it returns; a thread
 *   that cannot be started, or whose memory cannot be had, leaves its share
 *   to the others.  Re-entrant.
 * Status codes (in checking order; nothing written unless said):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL (whatever count)
 *   RAMAN_DENOISE_ERROR_TOO_SHORT, _TOO_LONG, _AXIS_NOT_FINITE,
 *     _AXIS_REPEATED, _AXIS_NOT_MONOTONIC
 *                                      n and the axis, as for
 *                                      raman_denoise_any_length (whatever
 *                                      count)
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   options->despike not a
 *                                      raman_denoise_despike_mode; when
 *                                      despiking, narrowest_band out of
 *                                      range; with _MAP, map_width below 1;
 *                                      options->edges not a
 *                                      raman_denoise_edges
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x n doubles, or the work memory
 *                                      of n samples, beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no memory for the shared positions
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   an axis too uneven, as for
 *                                      raman_denoise_any_length (also for an
 *                                      empty batch)
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no memory for a scene's first round,
 *                                      or for even one worker
 *   RAMAN_DENOISE_ERROR_CANCELLED      progress asked to stop and a
 *                                      spectrum was left unfinished (the
 *                                      rule of every batch, batch.h): the
 *                                      first *finished spectra are written. */
WSJ_API int raman_denoise_any_length_batch_with_report(const double *in, const double *axis, int64_t n,
                                                       int64_t count,
                                                       const raman_denoise_batch_options *options,
                                                       double *out, raman_denoise_report *reports,
                                                       uint8_t *masks, int64_t *finished);

/* raman_denoise_any_length_batch_with_quality (since 1.2)
 * Computes: raman_denoise_any_length_batch_with_report with the quality
 *   figures of 1.2 instead of the report: quality k is what
 *   raman_denoise_any_length_with_quality gives for spectrum k (under
 *   options->edges, despiked alone), or, for a scene, what it gives for
 *   spectrum k despiked in the scene, with the scene's spikes_removed and
 *   the narrowest band it kept.
 * Arguments: as for raman_denoise_any_length_batch_with_report, with
 *   qualities  NULL, or count quality records in place of reports.
 * Aliasing: as there.
 * Memory: as there, with 8 n doubles per worker for the figures.
 * Threads: as there.
 * Status codes (in checking order): as there. */
WSJ_API int raman_denoise_any_length_batch_with_quality(const double *in, const double *axis, int64_t n,
                                                        int64_t count,
                                                        const raman_denoise_batch_options *options,
                                                        double *out, raman_denoise_quality *qualities,
                                                        uint8_t *masks, int64_t *finished);

#ifdef __cplusplus
}
#endif

#endif
