// The kernel sets a transform can run on, and the choice among them.
//
// Every set gives the same bits (fft/vector_kernels.h); they differ in
// speed only.  The choice is explicit: each plan records the set it was
// made for (fft/length_plan.h), and the transforms use the one set the
// process chose, the widest this processor runs.
#pragma once

#include "fft/vector_kernels.h"

namespace wsj {

enum class KernelSet {
  kScalar,  // the scalar kernel of fft/radix2.h and the scalar Bluestein steps
  kNarrow,  // two values per 128-bit register (SSE2, NEON)
  kWide,    // four values per 256-bit register (AVX2 without FMA, x86-64)
};

inline constexpr KernelSet kKernelSets[] = {KernelSet::kScalar, KernelSet::kNarrow, KernelSet::kWide};

const char *kernel_set_name(KernelSet set);

// Whether this build and this processor can run the set: the scalar and the
// 128-bit sets always, the 256-bit set where it was built and the processor
// has AVX2.
bool processor_runs(KernelSet set);

// The vector kernels of a set the processor runs; null for the scalar set.
const VectorKernels *vector_kernels_of(KernelSet set);

// The set the transforms use: the widest this processor runs, or the scalar
// set in the reference build.  Decided once per process.
KernelSet chosen_kernel_set();

}  // namespace wsj
