// The recycled slots of run-time plans.
#include "fft/plan_cache.h"

#include <atomic>

#include "fft/keep_invariants.h"

namespace wsj {
namespace {

// The length beside each slot is a hint for finding it and is checked once
// the entry is held.
constexpr int32_T kSlots = 4;
std::atomic<LengthPlan *> slot_plans[kSlots];
std::atomic<int32_T> slot_lengths[kSlots];
std::atomic<uint32_t> next_victim{0};

bool cacheable(const LengthPlan &p) { return kKeepInvariants && p.length <= kLongestCachedLength; }

}  // namespace

LengthPlan *take_cached_plan(int32_T n) {
  if (!kKeepInvariants) return nullptr;
  for (int32_T i = 0; i < kSlots; ++i) {
    if (slot_lengths[i].load(std::memory_order_relaxed) != n) continue;
    LengthPlan *p = slot_plans[i].exchange(nullptr, std::memory_order_acquire);
    if (p == nullptr) continue;
    if (p->n == n) return p;
    // Another length took the slot meanwhile: put it back, or let it go.
    LengthPlan *expected = nullptr;
    if (!slot_plans[i].compare_exchange_strong(expected, p, std::memory_order_release)) free_plan(p);
  }
  return nullptr;
}

void recycle_plan(LengthPlan *p) {
  if (!cacheable(*p)) {
    free_plan(p);
    return;
  }
  for (int32_T i = 0; i < kSlots; ++i) {
    LengthPlan *expected = nullptr;
    if (slot_plans[i].load(std::memory_order_relaxed) != nullptr) continue;
    slot_lengths[i].store(p->n, std::memory_order_relaxed);
    if (slot_plans[i].compare_exchange_strong(expected, p, std::memory_order_release)) return;
  }
  const uint32_t victim = next_victim.fetch_add(1, std::memory_order_relaxed) % kSlots;
  slot_lengths[victim].store(p->n, std::memory_order_relaxed);
  free_plan(slot_plans[victim].exchange(p, std::memory_order_acq_rel));
}

}  // namespace wsj
