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
 *                                       (_with_quality: the 1.2 figures),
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
 * contract.  Every denoising, despiking, checking and report call but
 * raman_denoise returns a status code (RAMAN_DENOISE_OK or a negative
 * RAMAN_DENOISE_ERROR_*) and never aborts on bad input.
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
