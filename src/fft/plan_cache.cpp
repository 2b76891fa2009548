// The stores of recycled run-time plans.
#include "fft/plan_cache.h"

#include <pthread.h>

#include <atomic>

#include "fft/keep_invariants.h"

namespace wsj {
namespace {

// ---- Slots of short lengths (lock-free) ---------------------------------------

// The length beside each slot is a hint for finding it and is checked once
// the entry is held.
constexpr int32_T kSlots = 4;
std::atomic<LengthPlan *> slot_plans[kSlots];
std::atomic<int32_T> slot_lengths[kSlots];
std::atomic<uint32_t> next_victim{0};

LengthPlan *take_from_slots(int32_T n) {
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

void keep_in_slots(LengthPlan *p) {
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

// ---- Long lengths, most recently used first, within the budget ---------------

// (A lock: taking or giving back a long plan is rare beside the transform
// it serves.)
pthread_mutex_t long_lock = PTHREAD_MUTEX_INITIALIZER;
LengthPlan *long_plans[kLongPlanEntries];  // long_count entries, newest first
int32_T long_count = 0;
int64_t long_bytes = 0;

class LongLock {
 public:
  LongLock() { pthread_mutex_lock(&long_lock); }
  ~LongLock() { pthread_mutex_unlock(&long_lock); }
  LongLock(const LongLock &) = delete;
  LongLock &operator=(const LongLock &) = delete;
};

LengthPlan *take_long(int32_T n) {
  const LongLock lock;
  for (int32_T i = 0; i < long_count; ++i) {
    LengthPlan *p = long_plans[i];
    if (p->n != n) continue;
    for (int32_T j = i + 1; j < long_count; ++j) long_plans[j - 1] = long_plans[j];
    --long_count;
    long_bytes -= p->bytes;
    return p;
  }
  return nullptr;
}

void keep_long(LengthPlan *p) {
  if (p->bytes > kLongPlanBudget) {
    free_plan(p);
    return;
  }
  LengthPlan *evicted[kLongPlanEntries];
  int32_T evictions = 0;
  {
    const LongLock lock;
    // The oldest plans make room for the newest.
    while (long_count > 0 && (long_count == kLongPlanEntries || long_bytes + p->bytes > kLongPlanBudget)) {
      LengthPlan *oldest = long_plans[--long_count];
      long_bytes -= oldest->bytes;
      evicted[evictions++] = oldest;
    }
    for (int32_T j = long_count; j > 0; --j) long_plans[j] = long_plans[j - 1];
    long_plans[0] = p;
    ++long_count;
    long_bytes += p->bytes;
  }
  for (int32_T i = 0; i < evictions; ++i) free_plan(evicted[i]);
}

bool kept_in_slots(int32_T length) { return length <= kLongestSlotLength; }

}  // namespace

LengthPlan *take_cached_plan(int32_T n) {
  if (!kKeepInvariants) return nullptr;
  return kept_in_slots(radix2_length_of(n)) ? take_from_slots(n) : take_long(n);
}

void recycle_plan(LengthPlan *p) {
  if (!kKeepInvariants) {
    free_plan(p);
    return;
  }
  if (kept_in_slots(p->length)) {
    keep_in_slots(p);
  } else {
    keep_long(p);
  }
}

int64_t kept_long_plan_bytes() {
  const LongLock lock;
  return long_bytes;
}

}  // namespace wsj
