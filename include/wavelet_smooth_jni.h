/*
 * libwavelet_smooth_jni: wavelet denoising of Raman spectra.
 *
 * This header declares the product API: the raman_denoise_* calls, their
 * status codes and the version.  Which call:
 *
 *   You have                          Call                                   Header
 *   one spectrum of 1501 equally      raman_denoise                          pipeline.h
 *     spaced samples
 *   many of them, on every CPU        raman_denoise_batch                    batch.h
 *   one spectrum of any length, on    raman_denoise_any_length               any_length.h
 *     any axis                        (_edges: the edge rule chosen)
 *   many of one length and axis       raman_denoise_any_length_batch         any_length.h
 *   an axis to check first            raman_denoise_check_axis               any_length.h
 *   spikes to remove first, and a     raman_denoise_with_report,             report.h
 *     report on the result              raman_denoise_any_length_with_report
 *                                       (_with_quality: the 1.2 figures;
 *                                       _with_options: the batches' options),
 *                                     raman_denoise_batch_with_report,
 *                                     raman_denoise_any_length_batch_with_report
 *                                       (_with_quality)
 *   spikes to remove, nothing else    raman_denoise_despike (one spectrum),  despike.h
 *                                     raman_denoise_despike_scene (a scene),
 *                                     raman_denoise_despike_batch (many,     batch.h
 *                                       on every CPU)
 *   the noise of a spectrum           raman_denoise_noise_sigma              despike.h
 *   figures for results of your own   raman_denoise_quality_report,          report.h
 *                                     raman_denoise_assess
 *   a status code to explain          raman_denoise_status_text              status.h
 *   the library's version             raman_denoise_version                  version.h
 *
 * The headers are in wavelet_smooth_jni/; each call's comment is its
 * contract, under the same labels in the same order:
 *   Computes:      what it computes, and which other calls give the same bits;
 *   Arguments:     each argument, in the order of the declaration;
 *   Aliasing:      which arrays may be the same or overlap;
 *   Memory:        what it takes, from where, for how long;
 *   Threads:       re-entrancy, and the threads it runs on;
 *   Status codes:  in the order they are checked, with what is written.
 * Every denoising, despiking, checking and report call but raman_denoise
 * returns a status code (RAMAN_DENOISE_OK or a negative
 * RAMAN_DENOISE_ERROR_*) and never aborts on bad input.
 *
 * Arguments come in one order: the input (in), its axis, the samples per
 * spectrum (n), the spectra (count), the options, then the outputs (out,
 * then masks, figures, finished).  Despiking is chosen the same way
 * everywhere: a raman_denoise_despike_mode, narrowest_band and map_width,
 * in raman_denoise_batch_options for the batches and for
 * raman_denoise_any_length_with_options.  Calls of 1.1 that take them in
 * another order keep it (raman_denoise_batch and _with_report: out before
 * options; raman_denoise_any_length_batch: out before options;
 * raman_denoise_despike_scene: count before n; the single-spectrum calls:
 * despike and narrowest_band as arguments); their counterparts in this
 * order are raman_denoise_any_length_batch_with_report and _with_quality,
 * raman_denoise_despike_batch and raman_denoise_any_length_with_options.
 *
 * The numeric building blocks raman_denoise is made of (fft, median,
 * filter, histcounts, ...) are exported too, but declared only in
 * wavelet_smooth_jni/blocks.h, which this header does not include: a
 * program's own functions of those names do not clash with them.
 *
 * Usable from C (C11) and C++.
 */
#ifndef WAVELET_SMOOTH_JNI_H
#define WAVELET_SMOOTH_JNI_H

#include "wavelet_smooth_jni/api.h"
#include "wavelet_smooth_jni/status.h"
#include "wavelet_smooth_jni/version.h"
#include "wavelet_smooth_jni/pipeline.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/report.h"

#endif
