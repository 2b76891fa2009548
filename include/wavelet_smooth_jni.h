/*
 * libwavelet_smooth_jni: denoising of one 1501-sample Raman spectrum per call.
 *
 * The main entry point is raman_denoise (wavelet_smooth_jni/pipeline.h), and
 * raman_denoise_batch (wavelet_smooth_jni/batch.h) for many spectra on all
 * cores; wavelet_smooth_jni/report.h adds despiking and a quality report to
 * both.  The numeric building blocks it is made of are exported as well,
 * with plain C names, and are declared in the family headers included below.
 *
 * Usable from C (C11) and C++.
 */
#ifndef WAVELET_SMOOTH_JNI_H
#define WAVELET_SMOOTH_JNI_H

#include "wavelet_smooth_jni/types.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/linalg.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/pipeline.h"
#include "wavelet_smooth_jni/status.h"
#include "wavelet_smooth_jni/version.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/report.h"

#endif
