// The lengths the run-time transforms and chirps support.
//
// Every length from 1 to 2^20 (1,048,576): the longest the tests exercise
// (a Bluestein transform of 2^20 - 1 points works on radix-2 transforms of
// 2^21 points and holds about 200 MB while it runs).  Index arithmetic is
// 64-bit where it could leave 32 bits for lengths beyond the limit, so the
// limit can be raised once it is tested there.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

inline constexpr int32_T kLongestRunTimeLength = 1 << 20;

constexpr bool supported_run_time_length(int32_T n) { return n >= 1 && n <= kLongestRunTimeLength; }

}  // namespace wsj
