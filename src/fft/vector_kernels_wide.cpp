// Vector kernels with four values per 256-bit register, for x86-64
// processors with AVX2; chosen at run time only where the processor has it.
//
// The build compiles this one unit with AVX2 and with fused multiply-add
// explicitly off (cmake/vector_kernels.cmake): the results must equal the
// scalar kernel's bit for bit, and a fused a*b+c rounds once where the
// scalar code rounds twice.  Nothing compiled here may be shared with other
// units (the engine has internal linkage, and a test checks that this object
// defines no symbol another unit could take), so no AVX2 code can run on a
// processor without it.
#include "fft/vector_kernels.h"

#if defined(__FMA__)
#error "the wide kernels must be compiled without fused multiply-add"
#endif

#if defined(__AVX2__)

#include "fft/vector_kernel_set.h"

namespace wsj {

namespace {
constexpr VectorKernels kWide = kernels_of_width<4>("256-bit AVX2");
}  // namespace

const VectorKernels *wide_vector_kernels() { return &kWide; }

}  // namespace wsj

#else

// Built without AVX2 (another architecture): no wide kernels.
namespace wsj {
const VectorKernels *wide_vector_kernels() { return nullptr; }
}  // namespace wsj

#endif
