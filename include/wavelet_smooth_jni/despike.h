/*
 * Cosmic-ray spike removal, and the noise estimate of a spectrum.
 *
 * Despiking is a separate, optional step before raman_denoise: it finds
 * spikes (one to three samples far above the noise, always positive) and
 * replaces them by a prediction from their surroundings.  The denoising
 * pipeline itself is unchanged by it.
 *
 * Every function returns a status code of wavelet_smooth_jni/status.h.  On
 * failure nothing is written to the outputs.  All functions are re-entrant
 * and thread-safe: they keep no state between calls and use only their
 * arguments and heap memory of their own (freed before they return), apart
 * from read-only band tables for the usual narrowest bands (2, 2.5, 3, 4,
 * 5, 6 and 8 samples; about 320 KB for 2), built once on first use and
 * shared by every call and thread until the program ends.
 *
 * Non-finite samples (NaN, infinities) are treated as missing: they are
 * copied to the output unchanged, never flagged, and no test or prediction
 * uses a window that contains one.
 */
#ifndef WAVELET_SMOOTH_JNI_DESPIKE_H
#define WAVELET_SMOOTH_JNI_DESPIKE_H

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fewest samples a spectrum may have for despiking: a spike is judged
 * against four samples on each side of it.  A spike of one sample is found
 * from this length on, of two samples from 11 and of three from 13 (a run
 * of w samples needs 2 w + 7: with four samples each side alone a band
 * explains a wider run). */
#define RAMAN_DENOISE_DESPIKE_MIN_SAMPLES 9

/* Fewest samples for the noise estimate (and the quality report of
 * report.h): one 8-tap finest-level wavelet coefficient. */
#define RAMAN_DENOISE_NOISE_MIN_SAMPLES 8

/* Smallest narrowest band (full width at half maximum, in samples) a
 * caller may pass; also the band kept when narrowest_band is 0 and the
 * spectrum holds no band found with confidence. */
#define RAMAN_DENOISE_DESPIKE_DEFAULT_BAND 2.0

/* How spectra are despiked before they are denoised (the calls of report.h
 * and the batch options of batch.h). */
enum raman_denoise_despike_mode {
  /* No despiking: the spectra are denoised as they are. */
  RAMAN_DENOISE_DESPIKE_OFF = 0,
  /* Each spectrum on its own, as raman_denoise_despike does. */
  RAMAN_DENOISE_DESPIKE_ALONE = 1,
  /* The spectra of a batch are one scene, a sequence (line scan, repeated
   * acquisitions): raman_denoise_despike_scene with map_width 0. */
  RAMAN_DENOISE_DESPIKE_SEQUENCE = 2,
  /* The spectra of a batch are one raster map, rows of map_width spectra:
   * raman_denoise_despike_scene with that map_width. */
  RAMAN_DENOISE_DESPIKE_MAP = 3
};

/* raman_denoise_despike
 * Computes: one spectrum of n samples with its spikes removed: flagged
 *   samples replaced by a prediction from their surroundings.  Samples
 *   within four of either end are never flagged.
 * Arguments:
 *   in      n samples, read only.
 *   n       at least RAMAN_DENOISE_DESPIKE_MIN_SAMPLES.
 *   narrowest_band
 *           full width at half maximum, in samples, of the narrowest real
 *           band the spectrum may hold; no band at least this wide is
 *           touched.  0: estimated from the spectrum itself, as
 *           raman_denoise_despike_narrowest_band tells (the narrowest band
 *           found with confidence, rounded down to 1.5, 2, 2.5 or 3
 *           samples; 2 when none is found).  An explicit value from 2
 *           up wins over the estimate.  A larger value finds more spikes,
 *           and may cut bands narrower than it.  (The batches take it as
 *           options->narrowest_band.)
 *   out     n samples: in, with every flagged sample replaced.
 *   mask    NULL, or n bytes: 1 where a sample was replaced, else 0.
 *   spikes  NULL, or receives the number of spikes removed: maximal runs
 *           of replaced samples (two spikes that touch count once).
 * Aliasing: out may be the same array as in (in-place despiking); otherwise
 *   the two must not overlap.
 * Memory: about 310 x n bytes from the heap for the call.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n below the minimum
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   narrowest_band NaN, infinite,
 *                                      negative, or between 0 and 2
 *   RAMAN_DENOISE_ERROR_TOO_LONG       n so large that the work memory
 *                                      cannot be sized
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_despike(const double *in, int64_t n, double narrowest_band, double *out,
                                  uint8_t *mask, int64_t *spikes);

/* raman_denoise_despike_narrowest_band
 * Computes: the narrowest band that despiking with narrowest_band 0 keeps,
 *   for each of count spectra of n samples: what raman_denoise_despike,
 *   raman_denoise_despike_scene and the batches use for it.  Bands found
 *   with confidence are local maxima at least 10 noise standard deviations
 *   above their surroundings whose full width at half that height can be
 *   measured within 15 samples and which a line plus one band fits within
 *   noise (so a spike is none); the narrowest of them, times 0.9, rounded
 *   down to 1.5, 2, 2.5 or 3 samples, is the band kept, 2 when none is
 *   found.  One band alone narrower than 2.2 samples may be a spike shaped
 *   like a band: then the next narrowest counts, unless its flanks or tails
 *   reach beyond any three samples holding its top (a straight line through
 *   the rest misfits them by 16 noise variances more than the band does),
 *   as no spike's do.
 * Arguments:
 *   in      count x n samples, spectrum k at in + n k; read only.
 *   count   >= 1.
 *   n       at least RAMAN_DENOISE_DESPIKE_MIN_SAMPLES.
 *   band    count values: the band kept for each spectrum.
 *   narrowest_width, narrowest_at
 *           NULL, or count values: the narrowest band that counted, its
 *           measured width in samples and the sample of its top (0 and -1
 *           when none).
 * Aliasing: the outputs must not overlap in or each other.
 * Memory: the despiking work memory of one spectrum (about 310 x n bytes),
 *   from the heap for the call.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or band is NULL
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count below 1
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n below the minimum
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x n, or the work memory of n
 *                                      samples, beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_despike_narrowest_band(const double *in, int64_t count, int64_t n,
                                                 double *band, double *narrowest_width,
                                                 int64_t *narrowest_at);

/* raman_denoise_despike_scene
 * Computes: count spectra of one scene with their spikes removed, on the
 *   calling thread (raman_denoise_despike_batch gives the same bits on
 *   several threads, with its arguments in the order of the later calls).
 *   A spike shows in one spectrum only, a real band in the neighbouring
 *   spectra as well, so each spectrum is judged against its neighbours:
 *     map_width 0   the spectra form a sequence (a line scan or repeated
 *                   acquisitions): the neighbours of k are k - 1 and k + 1;
 *     map_width w   the spectra form a raster map, rows of w spectra (the
 *                   last row may be shorter): the neighbours are the
 *                   spectra above, below, left and right.
 *   A spectrum without any neighbour (count 1, or a 1 x 1 map) is despiked
 *   alone, exactly as raman_denoise_despike does.  Bands that the
 *   neighbours share are kept, at intensities that differ from spectrum to
 *   spectrum; a band that the neighbours lack (a phase boundary in a map)
 *   and that is at most about 5 samples wide can be taken for a spike.
 * Arguments:
 *   in              count x n samples, spectrum k at in + n k; read only.
 *   count           >= 0; 0 writes nothing and succeeds.
 *   n, narrowest_band
 *                   as for raman_denoise_despike (0: each spectrum its own
 *                   estimate).
 *   map_width       as above, >= 0.
 *   out             count x n samples.
 *   mask            NULL, or count x n bytes (1 = replaced).
 *   spikes          NULL, or count values: the spikes removed from each
 *                   spectrum.
 * Aliasing: out may be the same array as in; otherwise no overlap.
 * Memory: about 11 x count x n + 300 x n bytes beyond the arguments, from the
 *   heap for the call.
 * Threads: re-entrant; runs on the calling thread.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   in or out is NULL
 *   RAMAN_DENOISE_ERROR_BAD_COUNT      count negative
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   map_width negative
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n below the minimum
 *   RAMAN_DENOISE_ERROR_BAD_ARGUMENT   narrowest_band out of range, as for
 *                                      raman_denoise_despike
 *   RAMAN_DENOISE_ERROR_TOO_LONG       count x n, or the work memory of n
 *                                      samples, beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_despike_scene(const double *in, int64_t count, int64_t n,
                                        int64_t map_width, double narrowest_band, double *out,
                                        uint8_t *mask, int64_t *spikes);

/* raman_denoise_noise_sigma
 * Computes: the noise standard deviation of a spectrum from its finest
 *   wavelet level: the level-1 MODWT detail coefficients of the symlet-4
 *   wavelet filter dv1,
 *     w[t] = sum over l = 0..7 of dv1[l] * x[t - l],   t = 7 .. n - 1
 *   (the coefficients whose filter lies inside the spectrum; the periodic
 *   transform c_modwt gives the same values there), and
 *     sigma = (median |w| * sqrt 2) / 0.6745,
 *   taken again twice over the coefficients with |w| <= 4 sigma / sqrt 2
 *   (so that narrow bands and spikes do not lift it).  The factor sqrt 2
 *   undoes the MODWT filter norm 1 / sqrt 2, so for white noise sigma
 *   estimates its standard deviation; its own spread is about 1.4 /
 *   sqrt(n) (3.5 % for 1501 samples).  Noise that is correlated over
 *   neighbouring samples (a spectrum interpolated onto a finer grid) reads
 *   low (raman_denoise_assess, report.h, counts it).  Coefficients whose
 *   window holds a non-finite sample are skipped; with none left, sigma is
 *   NaN.
 * Arguments:
 *   x      n samples, read only.
 *   n      at least RAMAN_DENOISE_NOISE_MIN_SAMPLES.
 *   sigma  receives the estimate.
 * Aliasing: sigma must not point into x.
 * Memory: n doubles from the heap for the call.
 * Threads: re-entrant.
 * Status codes (in checking order; nothing written):
 *   RAMAN_DENOISE_ERROR_NULL_POINTER   x or sigma is NULL
 *   RAMAN_DENOISE_ERROR_TOO_SHORT      n < RAMAN_DENOISE_NOISE_MIN_SAMPLES
 *   RAMAN_DENOISE_ERROR_TOO_LONG       n doubles beyond the addressable
 *   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY  no work memory */
WSJ_API int raman_denoise_noise_sigma(const double *x, int64_t n, double *sigma);

#ifdef __cplusplus
}
#endif

/* The quality report (raman_denoise_report, raman_denoise_quality_report)
 * was declared here in 1.1; it lives in report.h, which programs that
 * include this header alone still get. */
#include "report.h"

#endif
