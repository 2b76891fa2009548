// The permanent plans of the spectrum length.
#include "fft/fixed_plans.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fft/chirp_data.h"
#include "fft/plan_transforms.h"
#include "fft/radix2.h"
#include "fft/stored_tables.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

// Doubles of the vector layout of the stored tables' length
// (twiddle_plan_values(4096)): passes of 8, 64 and 512 columns of seven
// twiddles of two values.
constexpr int64_t kFixedPlanValues = 2 * 7 * (8 + 64 + 512);

// The fixed plan's data in static storage, in the form of the vector
// convolution (the scalar steps, used only where no vector kernel takes
// the tables, keep theirs in heap blocks of the plan).
struct FixedStorage {
  alignas(kSplitAlignment) real_T half_re[2][kSpectrumLength];
  alignas(kSplitAlignment) real_T half_im[2][kSpectrumLength];
  alignas(kSplitAlignment) real_T product_spectrum[2][2 * kStoredTablesLength];
  alignas(kSplitAlignment) creal_T filter_spectrum[2][kSpectrumLength];
  alignas(kSplitAlignment) real_T plan[kFixedPlanValues];
};
static_assert(2 * kStoredTablesLength * sizeof(real_T) % kSplitAlignment == 0,
              "the second direction's spectrum starts on a boundary too");
FixedStorage fixed_storage;
LengthPlan fixed;
LengthPlan *run_time = nullptr;
pthread_once_t plans_once = PTHREAD_ONCE_INIT;

// Whether the run-time table generator makes the stored tables bit for bit
// (the Bluestein form of their length: cosine, forward and inverse sine).
bool run_time_tables_reproduce_stored() {
  DynArray_real_T *cosine = nullptr, *sine = nullptr, *inverse_sine = nullptr;
  emxInit_real_T(&cosine, 2);
  emxInit_real_T(&sine, 2);
  emxInit_real_T(&inverse_sine, 2);
  make_twiddle_tables_form(kStoredTablesLength, false, false, cosine, sine, inverse_sine);
  const auto same = [](const real_T *a, const real_T *b) {
    return std::memcmp(a, b, sizeof(real_T) * kStoredTableEntries) == 0;
  };
  const bool reproduced = same(cosine->data, dv2) && same(sine->data, dv3) && same(inverse_sine->data, dv4);
  emxFree_real_T(&cosine);
  emxFree_real_T(&sine);
  emxFree_real_T(&inverse_sine);
  return reproduced;
}

void make_fixed_plan(KernelSet set) {
  LengthPlan &p = fixed;
  set_fixed_tables(p);
  if (twiddle_plan_values(kStoredTablesLength) != kFixedPlanValues) std::abort();
  add_vector_layout(p, set, fixed_storage.plan);
  for (Direction d : {kForward, kInverse}) {
    if (vector_convolution(p)) {
      make_chirp_data(p, d, {nullptr, nullptr, fixed_storage.half_re[d], fixed_storage.half_im[d],
                             fixed_storage.product_spectrum[d]});
    } else {
      prepare_chirp(p, d);
    }
  }
  for (int32_T which = 0; which < 2; ++which) {
    forward_real(p, which == 0 ? dv0 : dv1, 8, fixed_storage.filter_spectrum[which]);
    p.filter_spectrum[which] = fixed_storage.filter_spectrum[which];
  }
}

void make_plans() {
  const KernelSet set = chosen_kernel_set();
  make_fixed_plan(set);
  if (run_time_tables_reproduce_stored()) {
    run_time = &fixed;
    return;
  }
  LengthPlan *separate = new_run_time_plan(kSpectrumLength, set);
  complete(*separate);
  run_time = separate;
}

}  // namespace

LengthPlan &fixed_plan() {
  pthread_once(&plans_once, make_plans);
  return fixed;
}

LengthPlan &run_time_spectrum_plan() {
  pthread_once(&plans_once, make_plans);
  return *run_time;
}

}  // namespace wsj
