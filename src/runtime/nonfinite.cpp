// IEEE special values and the library's lifecycle functions.
//
// The constants are constant-initialised from their bit patterns, so they hold
// their values from load time, before any exported function can run; nothing
// has to call rt_InitInfAndNaN first.
#include <bit>
#include <cstdint>
#include <version>

#include "wavelet_smooth_jni/runtime.h"

namespace {
constexpr std::uint64_t kInfBits = 0x7FF0000000000000ULL;
constexpr std::uint64_t kMinusInfBits = 0xFFF0000000000000ULL;
constexpr std::uint64_t kNaNBits = 0xFFF8000000000000ULL;  // quiet NaN, sign bit set
constexpr std::uint32_t kInfFBits = 0x7F800000U;
constexpr std::uint32_t kMinusInfFBits = 0xFF800000U;
constexpr std::uint32_t kNaNFBits = 0xFFC00000U;

// std::bit_cast where the standard library has it; the compilers' builtin
// (GCC and clang, which std::bit_cast is made of) in older ones, such as
// Emscripten 3.1.6's libc++.
template <class To, class From>
constexpr To from_bits(From bits) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(bits);
#else
  return __builtin_bit_cast(To, bits);
#endif
}
}  // namespace

extern "C" {

real_T rtInf = from_bits<real_T>(kInfBits);
real_T rtMinusInf = from_bits<real_T>(kMinusInfBits);
real_T rtNaN = from_bits<real_T>(kNaNBits);
float rtInfF = from_bits<float>(kInfFBits);
float rtMinusInfF = from_bits<float>(kMinusInfFBits);
float rtNaNF = from_bits<float>(kNaNFBits);

real_T rtGetInf(void) { return from_bits<real_T>(kInfBits); }
real_T rtGetMinusInf(void) { return from_bits<real_T>(kMinusInfBits); }
real_T rtGetNaN(void) { return from_bits<real_T>(kNaNBits); }
float rtGetInfF(void) { return from_bits<float>(kInfFBits); }
float rtGetMinusInfF(void) { return from_bits<float>(kMinusInfFBits); }
float rtGetNaNF(void) { return from_bits<float>(kNaNFBits); }

// The size argument is accepted for interface compatibility and ignored.
void rt_InitInfAndNaN(size_t realSize) {
  (void)realSize;
  rtNaN = rtGetNaN();
  rtNaNF = rtGetNaNF();
  rtInf = rtGetInf();
  rtInfF = rtGetInfF();
  rtMinusInf = rtGetMinusInf();
  rtMinusInfF = rtGetMinusInfF();
}

bool rtIsInf(real_T value) { return value == rtInf || value == rtMinusInf; }
bool rtIsInfF(float value) { return value == rtInfF || value == rtMinusInfF; }
bool rtIsNaN(real_T value) { return value != value; }
bool rtIsNaNF(float value) { return value != value; }

void raman_denoise_initialize(void) { rt_InitInfAndNaN(sizeof(real_T)); }

// Nothing is held between calls, so there is nothing to release.
void raman_denoise_terminate(void) {}

}  // extern "C"
