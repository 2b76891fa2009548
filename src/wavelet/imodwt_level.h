// The per-level step shared by the fixed-length MODWT syntheses.
#pragma once

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// One synthesis level of a 1501-sample MODWT: on entry v holds the level-j
// scaling coefficients and d the level-j details; on return v holds the
// level-(j-1) scaling coefficients,
//   v_{j-1}[t] = sum_l g[l] v_j[(t + 2^(j-1) l) mod 1501]
//              + sum_l h[l] d[(t + 2^(j-1) l) mod 1501],
// computed in the frequency domain with the conjugated filter spectra G, H;
// smooth and detail are work storage for the two spectra.  The imaginary
// parts of the inverse transform are dropped, so every level starts again
// from a real vector.
void imodwt_reconstruct_level(real_T v[kSpectrumLength], const real_T d[kSpectrumLength],
                              const creal_T G[kSpectrumLength], const creal_T H[kSpectrumLength],
                              int32_T j, creal_T smooth[kSpectrumLength], creal_T detail[kSpectrumLength]);

}  // namespace wsj
