/*
 * The denoising pipeline: one spectrum of 1501 equally spaced samples.
 */
#ifndef WAVELET_SMOOTH_JNI_PIPELINE_H
#define WAVELET_SMOOTH_JNI_PIPELINE_H

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Smallest thread stack, in bytes, that raman_denoise, raman_denoise_batch
 * (on its calling thread) and the JNI entry points need: a raman_denoise
 * call uses about 26 KB of stack, the JNI method smooth about 40 KB (its
 * result buffer included), with room to spare for the caller's own frames.
 * For a thread of one's own: pthread_attr_setstacksize(&attributes,
 * RAMAN_DENOISE_MIN_THREAD_STACK) or more (and at least PTHREAD_STACK_MIN). */
#define RAMAN_DENOISE_MIN_THREAD_STACK 65536

/* raman_denoise
 * Computes: the denoised spectrum of exactly 1501 equally spaced samples:
 *   normalised by their sum, the baseline removed, the wavelet details
 *   shrunk twice, the two results blended by peak weights, the scale
 *   restored.
 * Arguments:
 *   in   1501 samples; read, then used as work storage: on return it holds
 *        the normalised, baseline-free intermediate in[i] / sum - baseline[i].
 *   out  receives the 1501 denoised samples.
 * Aliasing: in and out must not overlap.
 * Memory: a workspace of about 440 KB (304 KiB for the pipeline, 129 KiB of
 *   scratch for the transforms), taken from a pool and given back; the
 *   pools keep as many workspaces as calls ever overlapped (at most 64 of
 *   each kind), so steady use allocates nothing but the histogram's small
 *   counting array.  If no memory can be had for a workspace the process is
 *   aborted, as for the dynamic arrays of blocks.h (the calls that return a
 *   status say RAMAN_DENOISE_ERROR_OUT_OF_MEMORY instead).  Stack: about
 *   26 KB; run it on threads with at least RAMAN_DENOISE_MIN_THREAD_STACK
 *   bytes of stack.
 * Threads: re-entrant, and no lock orders the calls: concurrent calls on any
 *   threads run side by side, each in a workspace of its own, and each
 *   returns exactly the bits of a lone call.
 * Status codes: none (the one call without a status: it takes no argument
 *   it could refuse). */
WSJ_API void raman_denoise(double in[1501], double out[1501]);

/* raman_denoise_initialize, raman_denoise_terminate
 * Computes: nothing raman_denoise needs: the library needs no set-up, and
 *   neither has to be called.  raman_denoise_initialize stores the
 *   building blocks' non-finite constants again (the same values).
 * Arguments: none.  Aliasing: none.  Memory: none.
 * Threads: if raman_denoise_initialize is called at all, call it before
 *   other threads use the library.
 * Status codes: none. */
WSJ_API void raman_denoise_initialize(void);
WSJ_API void raman_denoise_terminate(void);

#ifdef __cplusplus
}
#endif

#endif
