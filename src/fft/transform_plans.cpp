// The data of one transform length held for a caller.
#include "fft/transform_plans.h"

#include <cstring>

#include "fft/fixed_plans.h"
#include "fft/keep_invariants.h"
#include "fft/plan_cache.h"
#include "fft/plan_transforms.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

// Which kept filter spectrum serves the forward transform of x[0..count-1]:
// 0 for the taps of dv0, 1 for those of dv1 (compared bit for bit; the kept
// spectrum was made by this transform from the same values), -1 for none.
int32_T kept_filter(const real_T *x, int32_T count) {
  if (count != 8) return -1;
  if (std::memcmp(x, dv0, sizeof dv0) == 0) return 0;
  if (std::memcmp(x, dv1, sizeof dv1) == 0) return 1;
  return -1;
}

}  // namespace

LengthData::LengthData(int32_T n) : plan_(nullptr), release_(Release::kRecycle) {
  if (kKeepInvariants && n == kSpectrumLength) {
    plan_ = &run_time_spectrum_plan();
    release_ = Release::kNone;
    return;
  }
  plan_ = take_cached_plan(n);
  if (plan_ == nullptr) plan_ = new_run_time_plan(n, chosen_kernel_set());
}

LengthData::LengthData(int32_T n, KernelSet set)
    : plan_(new_run_time_plan(n, set)), release_(Release::kFree) {}

LengthData::LengthData(FixedLength1501) : plan_(nullptr), release_(Release::kFree) {
  if (kKeepInvariants) {
    plan_ = &fixed_plan();
    release_ = Release::kNone;
    return;
  }
  plan_ = new_plan();
  set_fixed_tables(*plan_);
}

LengthData::~LengthData() {
  switch (release_) {
    case Release::kNone: return;
    case Release::kRecycle: recycle_plan(plan_); return;
    case Release::kFree: free_plan(plan_); return;
  }
}

const creal_T *LengthData::filter_spectrum(int32_T which) { return wsj::filter_spectrum(*plan_, which); }

void LengthData::forward(const real_T *x, int32_T count, creal_T *y) {
  const int32_T filter = kept_filter(x, count);
  if (filter >= 0) {
    std::memcpy(static_cast<void *>(y), filter_spectrum(filter), sizeof(creal_T) * static_cast<size_t>(plan_->n));
    return;
  }
  forward_real(*plan_, x, count, y);
}

void LengthData::inverse(const creal_T *x, int32_T count, creal_T *y) { inverse_complex(*plan_, x, count, y); }

void LengthData::inverse_real_parts(const creal_T *x, int32_T count, real_T *out, int32_T stride) {
  wsj::inverse_real_parts(*plan_, x, count, out, stride);
}

void LengthData::inverse_real_parts(const AnalysisLevel &level, real_T *out, int32_T stride) {
  wsj::inverse_real_parts(*plan_, level, out, stride);
}

void LengthData::inverse_real_parts(const SynthesisLevel &level, real_T *out, int32_T stride) {
  wsj::inverse_real_parts(*plan_, level, out, stride);
}

}  // namespace wsj
