// The chirp data of a plan's Bluestein route, per direction, in the form
// its convolution reads: the whole chirp and its spectrum for the scalar
// steps, the chirp's upper half (split) and its spectrum in the order of the
// product pass (VectorKernels::chirp_for_product) for the vector
// convolution.
#pragma once

#include "fft/length_plan.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Where the chirp data of one direction goes; the members of the plan's
// form are set, the others null.
struct ChirpStorage {
  creal_T *chirp;          // scalar steps: 2n - 1 values
  creal_T *spectrum;       // scalar steps: length values
  real_T *half_re;         // vector convolution: n values
  real_T *half_im;         // n values
  real_T *product_spectrum;  // 2 length doubles
};

// Makes the chirp data of direction d into `at` and records it in the plan.
void make_chirp_data(LengthPlan &p, Direction d, const ChirpStorage &at);

// Makes the chirp data of direction d in a heap block of the plan, unless
// the plan has it already.
void prepare_chirp(LengthPlan &p, Direction d);

}  // namespace wsj
