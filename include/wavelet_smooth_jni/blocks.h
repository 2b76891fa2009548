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
 * Whatever a program (or another library) defines under these names, the
 * library's own calls and tables stay its own: raman_denoise and every other
 * call give the same bits beside a program's own median, shared or static
 * library alike (the static library's public names are weak symbols, so a
 * program's own definition links beside it and wins for the program's own
 * calls).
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
