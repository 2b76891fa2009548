// Vector kernels with four values per 256-bit register, for x86-64
// processors with AVX2; chosen at run time only where the processor has it.
//
// The whole unit is compiled for AVX2 with fused multiply-add explicitly
// off: the results must equal the scalar kernel's bit for bit, and a fused
// a*b+c rounds once where the scalar code rounds twice.  Nothing compiled
// here may be shared with other units (the engine has internal linkage),
// so no AVX2 code can run on a processor without it.
#include "fft/vector_kernels.h"

#if defined(__x86_64__)

#pragma GCC push_options
#pragma GCC target("avx2,no-fma")
#include "fft/vector_engine.h"

namespace wsj {

namespace {
constexpr VectorKernels kWide = kernels_of_width<4>("256-bit AVX2");
}  // namespace

const VectorKernels *wide_vector_kernels() { return &kWide; }

}  // namespace wsj
#pragma GCC pop_options

#else

namespace wsj {
const VectorKernels *wide_vector_kernels() { return nullptr; }
}  // namespace wsj

#endif
