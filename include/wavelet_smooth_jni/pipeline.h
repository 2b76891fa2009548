/*
 * The denoising pipeline.
 */
#ifndef WAVELET_SMOOTH_JNI_PIPELINE_H
#define WAVELET_SMOOTH_JNI_PIPELINE_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Denoises one spectrum of exactly 1501 samples.
 *   in   1501 samples; read, then used as work storage: on return it holds
 *        the normalised, baseline-free intermediate in[i] / sum - baseline[i].
 *   out  receives the 1501 denoised samples, at the input's scale.
 * Calls are serialised by a process-wide lock, so concurrent callers on any
 * threads each get exactly the result of a lone call.  The other exported
 * building blocks that keep static work storage are NOT re-entrant on their
 * own: call them from one thread at a time. */
WSJ_API void raman_denoise(real_T in[1501], real_T out[1501]);

#ifdef __cplusplus
}
#endif

#endif
