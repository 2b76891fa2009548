/*
 * The numeric building blocks of libwavelet_smooth_jni, for programs that
 * call them directly: Fourier transforms, wavelet transforms and
 * thresholding, robust statistics, polynomial fit and QR, the
 * Savitzky-Golay filter, dynamic arrays and scalar helpers.  They are what
 * raman_denoise is made of, exported with their plain C names (median,
 * filter, fft, ...) and their fixed-length or DynArray_* interfaces; they
 * report no status.
 *
 * Opt in: wavelet_smooth_jni.h (the product API) does not include this
 * header, so a program of its own with a function called median or filter
 * compiles and links beside the library.  Include both to use both:
 *
 *   #include <wavelet_smooth_jni.h>
 *   #include <wavelet_smooth_jni/blocks.h>
 *
 * Usable from C (C11) and C++.
 */
#ifndef WAVELET_SMOOTH_JNI_BLOCKS_H
#define WAVELET_SMOOTH_JNI_BLOCKS_H

#include "types.h"
#include "runtime.h"
#include "fft.h"
#include "wavelet.h"
#include "stats.h"
#include "linalg.h"
#include "filter.h"

#endif
