// Recycled plans of run-time lengths (other than the spectrum length, whose
// plan is permanent, fft/fixed_plans.h), made for the chosen kernel set.
//
// Two stores, both for any number of threads:
//   - a few lock-free slots for plans of radix-2 lengths up to
//     kLongestSlotLength (fast to take and give back);
//   - the most recently used plans of longer lengths, kept while together
//     they take at most kLongPlanBudget bytes (tables, chirp data, filter
//     spectra and scratch included; a plan longer than the budget alone is
//     not kept).
// An entry is used by one caller at a time: taking it removes it from the
// store, and only the caller holding it reads, completes or frees it, so
// concurrent callers never share a mutable plan.  Callers of one length at
// the same time each hold a plan of their own.
#pragma once

#include <cstdint>

#include "fft/length_plan.h"

namespace wsj {

// Longest radix-2 length whose plan is kept in a slot.
inline constexpr int32_T kLongestSlotLength = 8192;
// Bytes the kept plans of longer lengths may take together: 128 MiB.  A
// power-of-two length of 2^20 points takes 34 MB with its scratch; a
// Bluestein length with a radix-2 length of 2^20 takes 72 MB for one
// direction, 93 MB for both.
inline constexpr int64_t kLongPlanBudget = int64_t{128} << 20;
// Most plans of longer lengths kept at once.
inline constexpr int32_T kLongPlanEntries = 16;

// A recycled plan of run-time length n, taken out of its store, or null.
LengthPlan *take_cached_plan(int32_T n);

// Hands a plan of the chosen kernel set back: kept (evicting the least
// recently used plans its store cannot hold beside it) or freed.
void recycle_plan(LengthPlan *p);

// Bytes the kept plans of lengths beyond kLongestSlotLength take now.
int64_t kept_long_plan_bytes();

}  // namespace wsj
