// Making, owning and freeing the plans of transform lengths.
#include "fft/length_plan.h"

#include <cstdlib>
#include <cstring>

#include "fft/bluestein.h"
#include "fft/heap.h"
#include "fft/radix2.h"
#include "fft/stored_tables.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"

namespace wsj {
namespace {

int32_T table_entries(int32_T length) { return 2 * (length / 4) + 1; }

// Whether the kernels take this plan's length (its inverse sine table must
// be the forward one negated).
bool takes_vector_layout(const LengthPlan &p, const VectorKernels *kernels) {
  return kernels != nullptr && p.length >= kShortestPlanLength &&
         is_negated_table(p.length, p.sintab, p.sintab_inverse);
}

}  // namespace

LengthPlan *new_plan() {
  auto *p = static_cast<LengthPlan *>(std::calloc(1, sizeof(LengthPlan)));
  if (p == nullptr) std::abort();
  p->bytes = sizeof(LengthPlan);
  return p;
}

void free_plan(LengthPlan *p) {
  if (p == nullptr) return;
  for (void *block : p->owned) std::free(block);
  std::free(p);
}

void own(LengthPlan &p, void *block, int64_t bytes) {
  for (void *&slot : p.owned) {
    if (slot == nullptr) {
      slot = block;
      p.bytes += bytes;
      return;
    }
  }
  std::abort();  // more blocks than a plan ever owns
}

void add_vector_layout(LengthPlan &p, KernelSet set, real_T *values) {
  const VectorKernels *kernels = vector_kernels_of(set);
  if (!takes_vector_layout(p, kernels)) return;
  if (values == nullptr) values = allocate_owned<real_T>(p, twiddle_plan_values(p.length));
  fill_twiddle_plan(p.length, p.costab, p.sintab, values, &p.plan);
  p.kernels = kernels;
}

LengthPlan *new_run_time_plan(int32_T n, KernelSet set) {
  LengthPlan *p = new_plan();
  p->n = n;
  p->direct = is_power_of_two(n);
  p->length = radix2_length_of(n);

  DynArray_real_T *cosine = nullptr, *sine = nullptr, *inverse_sine = nullptr, *unused = nullptr;
  emxInit_real_T(&cosine, 2);
  emxInit_real_T(&sine, 2);
  emxInit_real_T(&inverse_sine, 2);
  emxInit_real_T(&unused, 2);
  make_twiddle_tables_form(p->length, p->direct, false, cosine, sine, inverse_sine);
  // On the direct route the inverse sine table is the inverse form's sine
  // table (its cosine table is the same as the forward one).
  if (p->direct) make_twiddle_tables_form(p->length, true, true, unused, inverse_sine, unused);
  p->costab = cosine->data;
  p->sintab = sine->data;
  p->sintab_inverse = inverse_sine->data;
  add_vector_layout(*p, set);
  if (p->kernels != nullptr) {
    p->costab = p->sintab = p->sintab_inverse = nullptr;
  } else {
    // The scalar kernel reads the tables themselves.
    const int32_T entries = table_entries(p->length);
    real_T *tables = allocate_owned<real_T>(*p, 3 * static_cast<int64_t>(entries));
    std::memcpy(tables, cosine->data, sizeof(real_T) * entries);
    std::memcpy(tables + entries, sine->data, sizeof(real_T) * entries);
    std::memcpy(tables + 2 * entries, inverse_sine->data, sizeof(real_T) * entries);
    p->costab = tables;
    p->sintab = tables + entries;
    p->sintab_inverse = tables + 2 * entries;
  }
  emxFree_real_T(&cosine);
  emxFree_real_T(&sine);
  emxFree_real_T(&inverse_sine);
  emxFree_real_T(&unused);
  return p;
}

void set_fixed_tables(LengthPlan &p) {
  p.n = kSpectrumLength;
  p.length = kStoredTablesLength;
  p.direct = false;
  p.costab = dv2;
  p.sintab = dv3;
  p.sintab_inverse = dv4;
}

}  // namespace wsj
