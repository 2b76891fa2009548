// Vector kernels with two values per 128-bit register: SSE2 on
// x86-64 (part of the base instruction set), NEON on AArch64.  Compiled with
// the library's common flags and, under GCC, its scheduler before register
// allocation (cmake/vector_kernels.cmake): no instruction set beyond the
// base one.
#include "fft/vector_kernel_set.h"

namespace wsj {

namespace {
constexpr VectorKernels kNarrow = kernels_of_width<2>("128-bit");
}  // namespace

const VectorKernels &narrow_vector_kernels() { return kNarrow; }

}  // namespace wsj
