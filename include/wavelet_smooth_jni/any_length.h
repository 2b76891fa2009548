/*
 * Denoising of spectra of any length, on any monotonic axis: one at a time
 * (raman_denoise_any_length, raman_denoise_any_length_edges) or many of one
 * length and axis on several threads (raman_denoise_any_length_batch).
 *
 * The fixed pipeline (raman_denoise, 1501 equally spaced samples) does the
 * work; these functions bring the caller's samples to it and its results back
 * onto the caller's own axis:
 *
 *   - The samples are taken in ascending axis order (a descending axis is
 *     read back to front, and the result written back to front), so the
 *     result depends only on the (axis value, sample) pairs, not on the
 *     direction in which they are stored.
 *   - The samples are brought onto an equally spaced grid of m points:
 *       n >= 1401  m = n: the samples themselves when they are equally
 *                  spaced, else a natural cubic spline through them onto n
 *                  equally spaced points over the axis range;
 *       n <  1401  m = min(3 (n - 1) + 1, 1401): a natural cubic spline onto
 *                  m equally spaced points, at most three times finer.
 *   - The grid gets margins: its mirror image about the chord through its
 *     first and last point (so a straight line continues exactly and peaks
 *     stay upright), at least 50 points on each side and enough to fill a
 *     1501-point window; none for equally spaced samples of exactly 1501.
 *   - The grid with its margins is denoised:
 *       1501 points  by one raman_denoise: for equally spaced samples of
 *                    exactly 1501, exactly its bits (for a descending axis,
 *                    exactly the reversed bits of raman_denoise on the
 *                    reversed samples);
 *       more         in overlapping windows of 1501 points at the grid's own
 *                    spacing (neighbours overlap by at least 512), each
 *                    denoised on its own and cross-faded over the overlap: no
 *                    weight within 128 points of a window's inner edge, a
 *                    smooth step to full weight over the points between.
 *   - A resampled grid is brought back onto the caller's sample positions by
 *     a natural cubic spline through the denoised grid.
 *   That is the exact edge rule (RAMAN_DENOISE_EDGES_EXACT), the rule of
 *   raman_denoise_any_length.  The mirrored edge rule
 *   (RAMAN_DENOISE_EDGES_MIRRORED, which the command line and Python use by
 *   default) differs in three places:
 *     - grid: from 1401 to 1501 samples m = min(n, 1481), so 1482 to 1501
 *       samples (equally spaced 1501 included) are resampled onto 1481
 *       points; other lengths as above;
 *     - margins around every grid, 1501 equally spaced samples included: a
 *       grid of up to 1481 points is padded to one 1501-point window (at
 *       least 10 points a side), a longer one gets 50 a side;
 *     - the window is levelled: it holds the grid minus its chord plus the
 *       chord's middle value, (g[0] + g[m-1]) / 2, margins included (the
 *       residual about the chord, mirrored), and the chord is added back to
 *       the denoised grid.  The window's ends then meet at one level where
 *       the periodic transforms join them, so 10 points of margin keep the
 *       join off the spectrum.
 *   So every spectrum of up to 1501 samples costs one raman_denoise call,
 *   and none is smoothed together with its far end.
 *   The documentation's page "Quality and performance"
 *   (docs/quality-and-performance.md) shows the measurements behind these
 *   choices.
 *
 * Equally spaced: with X = max(|axis[0]|, |axis[n-1]|) and mean step
 * h = (axis[n-1] - axis[0]) / (n - 1), every step satisfies
 *     |(axis[i+1] - axis[i]) - h| <= 8 * DBL_EPSILON * X.
 * An axis computed as a0 + i * step (at most 1.5 * DBL_EPSILON * X off per
 * value) moves a step by at most 3 * DBL_EPSILON * X; the factor 8 leaves
 * room for the rounding of the differences and of h.
 * An equally spaced axis gives exactly the result of no axis (the same
 * direction assumed).  Axis values are positions only: any unit, any scale.
 */
#ifndef WAVELET_SMOOTH_JNI_ANY_LENGTH_H
#define WAVELET_SMOOTH_JNI_ANY_LENGTH_H

#include "api.h"
#include "batch.h"
#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fewest samples of a spectrum of any length (below it the result no longer
 * beats a 9-point Savitzky-Golay filter: docs/quality-and-performance.md). */
#define RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES 64
/* Most samples of a spectrum of any length (2^40: far beyond any memory, so
 * every size computed from it fits in 64 bits). */
#define RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES ((int64_t)1 << 40)

/* raman_denoise_check_axis (since 1.2)
 * Computes: whether an axis meets the rules of the any-length calls, and
 *   where it first breaks them, without denoising anything: the checks of
 *   raman_denoise_any_length, each over the whole axis before the next.
 * Arguments:
 *   axis   n positions, read only.
 *   n      at least 1 (the any-length calls take RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES).
 *   index  NULL, or receives the index of the first offending value: the
 *          NaN or infinity; the second of two equal neighbours; the first
 *          value that steps against the direction of axis[0] -> axis[1];
 *          for an axis too uneven, the value (in storage order) whose scaled
 *          position meets its neighbour's.  -1 when the axis is good.
 * Aliasing: none written but *index.
 * Memory: none.
 * Threads: re-entrant.
 * Status codes (in checking order; *index written with each of them):
 *   RAMAN_DENOISE_OK                       the axis is good (*index -1)
 *   RAMAN_DENOISE_ERROR_NULL_POINTER       axis is NULL (*index -1)
 *   RAMAN_DENOISE_ERROR_TOO_SHORT          n < 1 (*index -1)
 *   RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE    a value is NaN or infinite
 *   RAMAN_DENOISE_ERROR_AXIS_REPEATED      two neighbouring values are equal
 *   RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC the axis changes direction
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT       an unequally spaced axis whose
 *                                          steps span more than about 2^1000
 *                                          to one (the any-length calls
 *                                          refuse it too) */
WSJ_API int raman_denoise_check_axis(const double *axis, int64_t n, int64_t *index);

/* How the any-length calls treat the ends of a spectrum (see above). */
enum raman_denoise_edges {
  /* The rule of raman_denoise_any_length: equally spaced spectra of exactly
   * 1501 samples are raman_denoise's own bits (its periodic transforms
   * smooth their first samples together with their last); others get
   * margins of at least 50 points. */
  RAMAN_DENOISE_EDGES_EXACT = 0,
  /* Levelled mirror margins around every spectrum, one raman_denoise call
   * up to 1501 samples. */
  RAMAN_DENOISE_EDGES_MIRRORED = 1
};

/* How the any-length calls bring a spectrum to the pipeline
 * (raman_denoise_plan_any_length).  Fields may be added at the end in later
 * versions. */
typedef struct raman_denoise_any_length_plan {
  /* m: the equally spaced points the spectrum is denoised on (n when the
   * samples are taken as they are). */
  int64_t grid_points;
  /* raman_denoise calls per spectrum: 1 for one window of 1501 points,
   * more for overlapping windows. */
  int64_t pipeline_calls;
  /* 1: a natural cubic spline brings the samples onto the grid and the
   * result back; 0: the samples are the grid. */
  int32_t resampled;
  /* 1: the axis is equally spaced by the rule above (or NULL); 0: not. */
  int32_t equally_spaced;
  /* 1: the axis descends (the samples are taken back to front); 0: not. */
  int32_t descending;
  /* Always 0. */
  int32_t reserved;
} raman_denoise_any_length_plan;

/* raman_denoise_plan_any_length (since 1.2)
 * Computes: how raman_denoise_any_length_edges (and every any-length call)
 *   would denoise spectra of n samples on this axis under this edge rule,
 *   without denoising anything: the grid, the windows, whether the samples
 *   are resampled, the axis' spacing and direction.
 * Arguments:
 *   axis   NULL (equally spaced) or n positions, as for
 *          raman_denoise_any_length; read only.
 *   n      as for raman_denoise_any_length.
 *   edges  a raman_denoise_edges.
 *   plan   receives the plan.
 * Aliasing: plan must not overlap axis.
 * Memory: none.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written on failure):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   plan is NULL
 *   the length and axis statuses of raman_denoise_any_length, in its order
 *   (TOO_SHORT, TOO_LONG, AXIS_NOT_FINITE, AXIS_REPEATED, AXIS_NOT_MONOTONIC)
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   edges not a raman_denoise_edges, or an
 *                                      axis too uneven (as for
 *                                      raman_denoise_any_length) */
WSJ_API int raman_denoise_plan_any_length(const double *axis, int64_t n, int edges,
                                          raman_denoise_any_length_plan *plan);

/* raman_denoise_any_length
 * Computes: one spectrum of n samples denoised onto the caller's own axis by
 *   the steps above, under the exact edge rule (RAMAN_DENOISE_EDGES_EXACT):
 *   for equally spaced samples of exactly 1501, exactly the bits of
 *   raman_denoise.  A NaN or infinity among the samples gives n NaN (as
 *   raman_denoise gives 1501 NaN), with RAMAN_DENOISE_OK.
 * Arguments:
 *   in    n samples, read only.
 *   axis  NULL: the samples are equally spaced, first sample first.
 *         Otherwise n finite positions (Raman shift, wavelength, pixel, any
 *         unit), strictly ascending or strictly descending.
 *   n     RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES to
 *         RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES.
 *   out   receives the n denoised samples, at the input's scale, sample i at
 *         position axis[i].
 * Aliasing: in and axis are read completely before out is written, so out
 *   may be the same array as in (or overlap in or axis in any way).
 * Memory: 2 n + 4 m + 2 e + 3002 doubles (m as above, e = max(m + 100,
 *   1501) with the margins, e = 1501 for equally spaced samples of exactly
 *   1501; at most about 8 max(n, 1501)) from the heap for the call, freed
 *   before it returns, and a pipeline workspace from raman_denoise's pool
 *   for the call; no static storage of its own.
 * Threads: re-entrant; it keeps no state, and the pipeline runs inside as in
 *   raman_denoise, in a workspace of its own.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER       in or out is NULL
 *   RAMAN_DENOISE_ERROR_TOO_SHORT          n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES
 *   RAMAN_DENOISE_ERROR_TOO_LONG           n > RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES
 *   RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE    an axis value is NaN or infinite
 *   RAMAN_DENOISE_ERROR_AXIS_REPEATED      two neighbouring axis values are equal
 *   RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC the axis changes direction
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY      the work memory (or the pipeline
 *                                          workspace) could not be had
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT       an unequally spaced axis whose steps
 *                                          span more than about 2^1000 to one
 *                                          (two positions become equal when
 *                                          scaled to a unit mean step)
 *   (raman_denoise_check_axis checks the axis alone, with the index of the
 *   first offending value.) */
WSJ_API int raman_denoise_any_length(const double *in, const double *axis, int64_t n,
                                     double *out);

/* raman_denoise_any_length_edges (since 1.2)
 * Computes: raman_denoise_any_length under a chosen edge rule.  The
 *   properties of raman_denoise_any_length hold under both rules: a
 *   descending axis gives exactly the mirror image of the ascending result,
 *   an equally spaced axis exactly the result of no axis, an axis scaled by a
 *   power of two exactly the same result, a constant other than 0 comes
 *   back unchanged and a straight line to within rounding; NaN or infinity
 *   among the samples gives n NaN, and so do n zeros (the pipeline divides
 *   by the sum of the samples it denoises).
 * Arguments:
 *   in, axis, n, out  as for raman_denoise_any_length.
 *   edges             RAMAN_DENOISE_EDGES_EXACT: exactly the bits of
 *                     raman_denoise_any_length;
 *                     RAMAN_DENOISE_EDGES_MIRRORED: the mirrored rule above
 *                     (one raman_denoise call per spectrum up to 1501
 *                     samples).
 * Aliasing: as for raman_denoise_any_length.
 * Memory: 2 n + 2 m + 2 max(n, m) + 2 e + 3002 doubles from the heap for the
 *   call (m and e under the chosen rule: e = 1501 for mirrored grids of up
 *   to 1481 points, else max(m + 100, 1501)), and a pipeline workspace.
 * Threads: as for raman_denoise_any_length.
 * Status codes (in checking order; nothing written): those of
 *   raman_denoise_any_length in its order, with
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT for an edges value that is not a
 *   raman_denoise_edges (checked after the axis, before memory is taken). */
WSJ_API int raman_denoise_any_length_edges(const double *in, const double *axis, int64_t n,
                                           int edges, double *out);

/* raman_denoise_any_length_batch
 * Computes: `count` spectra of n samples each, all on one axis, denoised on
 *   several threads: each result bit for bit what
 *   raman_denoise_any_length returns for that spectrum alone on that axis,
 *   whatever the thread count.  This batch neither despikes nor takes
 *   another edge rule: raman_denoise_any_length_batch_with_report does both
 *   (its reports and masks may be NULL), and takes its arguments in the
 *   order of every later call, the options before the outputs.
 * Arguments:
 *   in        count x n samples, spectrum k at in + n k; read only.
 *   axis      NULL (equally spaced) or n positions, as for
 *             raman_denoise_any_length; shared by every spectrum.
 *   n         as for raman_denoise_any_length.
 *   count     >= 0.
 *   out       count x n results, spectrum k at out + n k.
 *   options   NULL for the defaults (every online CPU, no progress);
 *             threads, progress and cancellation as for raman_denoise_batch
 *             (batch.h).  despike must be 0 (RAMAN_DENOISE_DESPIKE_OFF);
 *             map_width and narrowest_band are ignored, edges is not read
 *             (batch.h: the field came after this call).
 *   finished  NULL, or receives the number of spectra finished: always a
 *             prefix 0 .. *finished - 1 of the batch (also on error: 0
 *             then); later spectra of out are not written.
 * Aliasing: the axis is read completely before any result is written, and
 *   each spectrum before its own result; so out may be in itself (the same
 *   pointer) and may overlap the axis.  Other overlaps of in and out are
 *   not allowed.
 * Memory: the work memory of a lone raman_denoise_any_length call and
 *   a pipeline workspace (about 440 KB) per worker, for the whole call; n
 *   doubles more, shared, for an axis that is not equally spaced.
 * Threads: as for raman_denoise_batch: the calling thread works too, the
 *   others are started for the call and joined before it returns; a thread
 *   that cannot be started, or whose work memory cannot be had, leaves its
 *   share to the others.  Re-entrant.
 * Status codes (in checking order; nothing written unless said):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL (whatever count)
 *   the length and axis errors of raman_denoise_any_length, in its order
 *   (TOO_SHORT, TOO_LONG, AXIS_NOT_FINITE, AXIS_REPEATED,
 *   AXIS_NOT_MONOTONIC), whatever count: an empty batch checks n and the
 *   axis as well
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count < 0
 *   RAMAN_DENOISE_ERROR_BAD_THREADS    options->threads < 0
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   options->despike is not 0
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x n doubles exceed the address
 *                                      space
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no memory for the shared positions
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   an axis too uneven, as for
 *                                      raman_denoise_any_length (also for an
 *                                      empty batch)
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  the work memory of even one worker
 *                                      could not be had
 *   RAMAN_DENOISE_ERROR_CANCELLED      progress asked to stop and a spectrum
 *                                      was left unfinished (the rule of
 *                                      every batch, batch.h): the first
 *                                      *finished spectra are written. */
WSJ_API int raman_denoise_any_length_batch(const double *in, const double *axis, int64_t n,
                                           int64_t count, double *out,
                                           const raman_denoise_batch_options *options,
                                           int64_t *finished);

#ifdef __cplusplus
}
#endif

#endif
