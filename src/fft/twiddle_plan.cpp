// Twiddle plans for the vector kernels.
#include "fft/twiddle_plan.h"

#include <cstring>

namespace wsj {
namespace {

int32_T stage_count(int32_T length) { return __builtin_ctz(static_cast<uint32_t>(length)); }

// Stages per pass before the last, which is always of three (the Bluestein
// convolution fuses it with the products).  Three on native processors.
// Two on WebAssembly: its engines keep fewer values in registers than a
// native compiler does, and a three-stage pass's eight complex values with
// their seven twiddles spill (V8 moves about as many values to and from the
// stack as it computes); two-stage passes go over the buffer more often but
// spill little, and a call takes about 15 % less time there.  The
// butterflies and their arithmetic are the same either way.
#if defined(__wasm__)
constexpr int32_T kMiddleStages = 2;
#else
constexpr int32_T kMiddleStages = 3;
#endif

// The schedule (lengths from kShortestPlanLength, six stages or more): from
// stage 4 on, first the stages that do not fill a middle pass, then the
// middle passes, then the last three stages.
int32_T schedule(int32_T length, TwiddlePass *passes) {
  const int32_T stages = stage_count(length);
  int32_T count = 0;
  int32_T stage = 4;
  const int32_T remainder = (stages - 6) % kMiddleStages;
  if (remainder > 0) {
    passes[count++] = {1 << (stage - 1), 1 << remainder, nullptr};
    stage += remainder;
  }
  for (; stage + kMiddleStages - 1 <= stages - 3; stage += kMiddleStages) {
    passes[count++] = {1 << (stage - 1), 1 << kMiddleStages, nullptr};
  }
  passes[count++] = {1 << (stage - 1), 8, nullptr};
  return count;
}

// Twiddle k of the column of offset p in a pass of half-span h: its stage
// (half-span h 2^level) and its offset p + step * h in that stage.
struct Slot {
  int32_T level;
  int32_T step;
};
constexpr Slot kSlots[7] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};

}  // namespace

int64_t twiddle_plan_values(int32_T length) {
  TwiddlePass passes[10];
  const int32_T count = schedule(length, passes);
  int64_t values = 0;
  for (int32_T i = 0; i < count; ++i) values += 2 * static_cast<int64_t>(passes[i].half) * (passes[i].radix - 1);
  return values;
}

void fill_twiddle_plan(int32_T length, const real_T *costab, const real_T *sintab, real_T *values,
                       TwiddlePlan *plan) {
  // The table index of offset p in the stage of half-span `half`.
  const auto index = [length](int32_T half, int32_T p) { return p * (length / (2 * half)); };
  plan->length = length;
  for (int32_T i = 0; i < 4; ++i) {
    const int32_T j = i == 0 ? index(2, 1) : index(4, i);
    for (int32_T lane = 0; lane < 4; ++lane) {
      plan->early[i][lane] = costab[j];
      plan->early[i][4 + lane] = sintab[j];
    }
  }
  plan->pass_count = schedule(length, plan->passes);
  real_T *table = values;
  for (int32_T i = 0; i < plan->pass_count; ++i) {
    TwiddlePass &pass = plan->passes[i];
    pass.table = table;
    const int32_T twiddles = pass.radix - 1;
    for (int32_T p = 0; p < pass.half; p += 4) {
      for (int32_T k = 0; k < twiddles; ++k) {
        const int32_T half = pass.half << kSlots[k].level;
        for (int32_T lane = 0; lane < 4; ++lane) {
          const int32_T j = index(half, p + lane + kSlots[k].step * pass.half);
          table[8 * k + lane] = costab[j];
          table[8 * k + 4 + lane] = sintab[j];
        }
      }
      table += 8 * twiddles;
    }
  }
}

bool is_negated_table(int32_T length, const real_T *forward, const real_T *inverse) {
  for (int32_T j = 1; j < length / 2; ++j) {
    const real_T negated = -forward[j];
    if (std::memcmp(&negated, &inverse[j], sizeof negated) != 0) return false;
  }
  return true;
}

}  // namespace wsj
