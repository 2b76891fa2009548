// IEEE special values and the library's lifecycle functions.
//
// The constants are constant-initialised from their bit patterns, so they hold
// their values from load time, before any exported function can run; nothing
// has to call rt_InitInfAndNaN first.
#include <bit>
#include <cstdint>

#include "wavelet_smooth_jni/runtime.h"

namespace {
constexpr std::uint64_t kInfBits = 0x7FF0000000000000ULL;
constexpr std::uint64_t kMinusInfBits = 0xFFF0000000000000ULL;
constexpr std::uint64_t kNaNBits = 0xFFF8000000000000ULL;  // quiet NaN, sign bit set
constexpr std::uint32_t kInfFBits = 0x7F800000U;
constexpr std::uint32_t kMinusInfFBits = 0xFF800000U;
constexpr std::uint32_t kNaNFBits = 0xFFC00000U;
}  // namespace

extern "C" {

real_T rtInf = std::bit_cast<real_T>(kInfBits);
real_T rtMinusInf = std::bit_cast<real_T>(kMinusInfBits);
real_T rtNaN = std::bit_cast<real_T>(kNaNBits);
float rtInfF = std::bit_cast<float>(kInfFBits);
float rtMinusInfF = std::bit_cast<float>(kMinusInfFBits);
float rtNaNF = std::bit_cast<float>(kNaNFBits);

real_T rtGetInf(void) { return std::bit_cast<real_T>(kInfBits); }
real_T rtGetMinusInf(void) { return std::bit_cast<real_T>(kMinusInfBits); }
real_T rtGetNaN(void) { return std::bit_cast<real_T>(kNaNBits); }
float rtGetInfF(void) { return std::bit_cast<float>(kInfFBits); }
float rtGetMinusInfF(void) { return std::bit_cast<float>(kMinusInfFBits); }
float rtGetNaNF(void) { return std::bit_cast<float>(kNaNFBits); }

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
