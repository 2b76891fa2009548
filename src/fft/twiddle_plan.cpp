// Twiddle plans for the vector kernels.
#include "fft/twiddle_plan.h"

#include <cstring>

namespace wsj {
namespace {

int32_T stage_count(int32_T length) { return __builtin_ctz(static_cast<uint32_t>(length)); }

// The schedule: from stage 4 on, first the one or two stages that do not
// fill a group of three, then threes up to the last stage.
int32_T schedule(int32_T length, TwiddlePass *passes) {
  const int32_T stages = stage_count(length);
  int32_T count = 0;
  int32_T stage = 4;
  const int32_T remainder = (stages - 3) % 3;
  if (remainder > 0 && stage <= stages) {
    passes[count++] = {1 << (stage - 1), 1 << remainder, nullptr};
    stage += remainder;
  }
  for (; stage + 2 <= stages; stage += 3) passes[count++] = {1 << (stage - 1), 8, nullptr};
  return count;
}

// Twiddle k of column p of a pass of half-span h: its stage (half-span
// h 2^level) and its offset in that stage.
struct Slot {
  int32_T level;
  int32_T step;  // the offset is p + step * h
};
constexpr Slot kSlots[7] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};

}  // namespace

int64_t twiddle_plan_values(int32_T length) {
  TwiddlePass passes[10];
  const int32_T count = schedule(length, passes);
  int64_t values = 0;
  for (int32_T i = 0; i < count; ++i) values += 4 * static_cast<int64_t>(passes[i].half) * (passes[i].radix - 1);
  return values;
}

void fill_twiddle_plan(int32_T length, const real_T *costab, const real_T *sintab, real_T *values,
                       TwiddlePlan *plan) {
  // Twiddle of offset p in the stage of half-span `half` as {c, c, -s, s}
  // parts: part 0 the cosine pair, part 1 the sine pair.
  const auto twiddle = [&](int32_T half, int32_T p, real_T out[4]) {
    const int32_T j = p * (length / (2 * half));
    out[0] = costab[j];
    out[1] = costab[j];
    out[2] = -sintab[j];
    out[3] = sintab[j];
  };
  plan->length = length;
  twiddle(2, 1, plan->early[0]);
  for (int32_T p = 1; p < 4; ++p) twiddle(4, p, plan->early[p]);

  plan->pass_count = schedule(length, plan->passes);
  real_T *table = values;
  for (int32_T i = 0; i < plan->pass_count; ++i) {
    TwiddlePass &pass = plan->passes[i];
    pass.table = table;
    const int32_T count = pass.radix - 1;
    for (int32_T p = 0; p < pass.half; p += 2) {
      for (int32_T k = 0; k < count; ++k) {
        real_T *slot = table + 8 * k;
        for (int32_T lane = 0; lane < 2; ++lane) {
          real_T t[4];
          twiddle(pass.half << kSlots[k].level, p + lane + kSlots[k].step * pass.half, t);
          slot[2 * lane] = t[0];
          slot[2 * lane + 1] = t[1];
          slot[4 + 2 * lane] = t[2];
          slot[4 + 2 * lane + 1] = t[3];
        }
      }
      table += 8 * count;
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
