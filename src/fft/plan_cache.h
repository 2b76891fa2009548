// Recycled plans of run-time lengths (other than the spectrum length, whose
// plan is permanent, fft/fixed_plans.h), made for the chosen kernel set.
//
// A few slots hold plans of radix-2 lengths up to kLongestCachedLength.  An
// entry is used by one caller at a time: taking it swaps it out of its
// slot, and only the caller holding it reads, completes or frees it, so
// concurrent callers never share a mutable entry.
#pragma once

#include <cstdint>

#include "fft/length_plan.h"

namespace wsj {

// Longest radix-2 length whose data is kept in a recycled slot.
inline constexpr int32_T kLongestCachedLength = 8192;

// A recycled plan of run-time length n, taken out of its slot, or null.
LengthPlan *take_cached_plan(int32_T n);

// Hands a plan of the chosen kernel set back: kept in a slot (evicting
// another if every slot is full) or, if it is too long, freed.
void recycle_plan(LengthPlan *p);

}  // namespace wsj
