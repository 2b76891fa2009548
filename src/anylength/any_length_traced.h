// raman_denoise_any_length with what its windows did besides the result.
#pragma once

#include <cstdint>

#include "anylength/grid.h"

namespace wsj {

// The argument checks of raman_denoise_any_length, in its order: its status
// for these arguments before anything is computed.
int check_any_length_arguments(const double *in, const double *axis, int64_t n, const double *out);

// raman_denoise_any_length (same arguments, checks, status and bits) under
// an edge rule (kExact: its own); on success *peak_weight_safeguard (when not
// null) tells whether any window's pipeline scaled its peak weights by
// magnitude (PipelineTrace).  A spectrum holding a non-finite sample runs no
// window: false.
int denoise_any_length(const double *in, const double *axis, int64_t n, double *out,
                       bool *peak_weight_safeguard, EdgeRule rule = EdgeRule::kExact);

}  // namespace wsj
