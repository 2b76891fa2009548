// Call-invariant transform data, its caches, the scratch workspaces and the
// transforms of one length built on them.
#include "fft/transform_plans.h"

#include <pthread.h>

#include <atomic>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "fft/bluestein.h"
#include "fft/radix2.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

constexpr int32_T kFixedLength = 1501;
constexpr int32_T kFixedPadded = 4096;
constexpr int32_T kFixedTableEntries = kFixedPadded / 2 + 1;
// Shortest Bluestein length for the one-pass product of the vector kernels.
constexpr int32_T kShortestFusedLength = 64;

// Allocation failure leaves the numeric code nothing sensible to do (it
// would write through a null pointer): end the process instead.
void *allocate(size_t bytes) {
  void *block = std::malloc(bytes > 0 ? bytes : 1);
  if (block == nullptr) std::abort();
  return block;
}

template <typename T>
T *allocate_array(int64_t count) {
  return static_cast<T *>(allocate(sizeof(T) * static_cast<size_t>(count)));
}

// ---- Kernel choice ----------------------------------------------------------

pthread_once_t kernels_once = PTHREAD_ONCE_INIT;
const VectorKernels *chosen_kernels = nullptr;

void choose_kernels() {
  chosen_kernels = &narrow_vector_kernels();
#if defined(__x86_64__)
  if (wide_vector_kernels() != nullptr && __builtin_cpu_supports("avx2")) {
    chosen_kernels = wide_vector_kernels();
  }
#endif
}

// ---- Workspaces ---------------------------------------------------------------

// Values a buffer of `length` takes in the padded layout of the vector
// kernels (see fft/vector_kernels.h), and where value i lies in it.
constexpr int32_T padded_capacity(int32_T length) { return length + kLayoutGap * (length / kLayoutSegment); }
constexpr int32_T padded_index(int32_T i) { return i + kLayoutGap * (i / kLayoutSegment); }

// Whether a Bluestein transform runs on the one-pass vector convolution,
// whose buffers (and chirp spectra) are padded.  The scalar steps use
// contiguous buffers; the two layouts agree on the first kLayoutSegment
// values, all a transform shorter than kShortestFusedLength uses.
bool padded(const LengthPlan &p) { return p.vector && p.length >= kShortestFusedLength; }

// Two static workspaces serve transforms up to this length; a transform that
// finds both taken (transforms running at once on several threads), or that
// is longer, works in heap blocks of its own.
constexpr int32_T kPooledLength = 4096;
constexpr int32_T kPooledCapacity = padded_capacity(kPooledLength);
constexpr int32_T kPooledWorkspaces = 2;

struct PooledWorkspace {
  creal_T weighted[kPooledCapacity];
  creal_T spectrum[kPooledCapacity];
  creal_T convolution[kPooledCapacity];
  int32_T zero_from;  // weighted holds zeros from the place of value zero_from on
};
PooledWorkspace pool[kPooledWorkspaces];
std::atomic<bool> pool_taken[kPooledWorkspaces];

struct Workspace {
  creal_T *weighted;     // [n, length) zero on hand-over
  creal_T *spectrum;
  creal_T *convolution;
};

// Selects a workspace whose weighted input is not used.
constexpr int32_T kNoWeightedInput = -1;

// A workspace for a transform of `length` whose weighted input occupies
// values [0, n): on hand-over the values n..length-1 are zero (in either
// layout: the padded places of those values and the gaps between them).
class ScopedWorkspace {
 public:
  ScopedWorkspace(int32_T n, int32_T length) {
    if (length <= kPooledLength) {
      for (int32_T i = 0; i < kPooledWorkspaces; ++i) {
        if (!pool_taken[i].exchange(true, std::memory_order_acquire)) {
          pooled_ = i;
          PooledWorkspace &w = pool[i];
          if (n != kNoWeightedInput) {
            if (w.zero_from > n) {
              std::memset(static_cast<void *>(w.weighted + n), 0,
                          sizeof(creal_T) * static_cast<size_t>(padded_index(w.zero_from) - n));
            }
            w.zero_from = n;
          }
          work_ = {w.weighted, w.spectrum, w.convolution};
          return;
        }
      }
    }
    const int32_T capacity = padded_capacity(length);
    auto *weighted = static_cast<creal_T *>(std::calloc(static_cast<size_t>(capacity), sizeof(creal_T)));
    if (weighted == nullptr) std::abort();
    work_ = {weighted, allocate_array<creal_T>(capacity), allocate_array<creal_T>(capacity)};
  }
  ~ScopedWorkspace() {
    if (pooled_ >= 0) {
      pool_taken[pooled_].store(false, std::memory_order_release);
      return;
    }
    std::free(work_.weighted);
    std::free(work_.spectrum);
    std::free(work_.convolution);
  }
  ScopedWorkspace(const ScopedWorkspace &) = delete;
  ScopedWorkspace &operator=(const ScopedWorkspace &) = delete;
  const Workspace &operator*() const { return work_; }
  const Workspace *operator->() const { return &work_; }

 private:
  Workspace work_{};
  int32_T pooled_ = -1;
};

// ---- Plans ------------------------------------------------------------------

void own(LengthPlan &p, void *block) {
  for (void *&slot : p.owned) {
    if (slot == nullptr) {
      slot = block;
      return;
    }
  }
  std::abort();  // more blocks than a plan ever owns
}

void free_plan(LengthPlan *p) {
  if (p == nullptr) return;
  for (void *block : p->owned) std::free(block);
  std::free(p);
}

LengthPlan *new_plan() {
  auto *p = static_cast<LengthPlan *>(std::calloc(1, sizeof(LengthPlan)));
  if (p == nullptr) std::abort();
  return p;
}

int32_T table_entries(int32_T length) { return 2 * (length / 4) + 1; }

// Whether the vector kernels take this plan's length (its inverse sine
// table must be the forward one negated).
bool takes_vector_layout(const LengthPlan &p) {
  const VectorKernels *kernels = vector_kernels();
  return kernels != nullptr && p.length >= kernels->min_length &&
         is_negated_table(p.length, p.sintab, p.sintab_inverse);
}

// The vector layout of the plan's forward twiddles into `values`.
void add_vector_layout(LengthPlan &p, real_T *values) {
  fill_twiddle_plan(p.length, p.costab, p.sintab, values, &p.plan);
  p.vector = true;
}

void add_vector_layout(LengthPlan &p) {
  if (!takes_vector_layout(p)) return;
  real_T *values = allocate_array<real_T>(twiddle_plan_values(p.length));
  own(p, values);
  add_vector_layout(p, values);
}

// A run-time length: tables built by the run-time generator (on the direct
// route the inverse sine table is the inverse form's sine table).
LengthPlan *new_run_time_plan(int32_T n) {
  LengthPlan *p = new_plan();
  p->n = n;
  p->direct = is_power_of_two(n);
  p->length = p->direct ? n : bluestein_length(n);

  const int32_T entries = table_entries(p->length);
  real_T *tables = allocate_array<real_T>(3 * static_cast<int64_t>(entries));
  own(*p, tables);
  DynArray_real_T *cosine = nullptr, *sine = nullptr, *inverse_sine = nullptr;
  emxInit_real_T(&cosine, 2);
  emxInit_real_T(&sine, 2);
  emxInit_real_T(&inverse_sine, 2);
  make_twiddle_tables_form(p->length, p->direct, false, cosine, sine, inverse_sine);
  std::memcpy(tables, cosine->data, sizeof(real_T) * entries);
  std::memcpy(tables + entries, sine->data, sizeof(real_T) * entries);
  if (p->direct) make_twiddle_tables_form(p->length, true, true, cosine, inverse_sine, sine);
  std::memcpy(tables + 2 * entries, inverse_sine->data, sizeof(real_T) * entries);
  emxFree_real_T(&cosine);
  emxFree_real_T(&sine);
  emxFree_real_T(&inverse_sine);
  p->costab = tables;
  p->sintab = tables + entries;
  p->sintab_inverse = tables + 2 * entries;
  add_vector_layout(*p);
  return p;
}

// The fixed length 1501 over the stored tables.
void set_fixed_tables(LengthPlan &p) {
  p.n = kFixedLength;
  p.length = kFixedPadded;
  p.direct = false;
  p.costab = dv2;
  p.sintab = dv3;
  p.sintab_inverse = dv4;
}

// ---- Transforms on a plan ------------------------------------------------------

// Radix-2 transform of `length` of x[0..count-1], zero-padded, into a
// contiguous y; inverse selects the positive sine table (no scaling here).
void radix2(const LengthPlan &p, const creal_T *x, int32_T count, bool inverse, creal_T *y) {
  if (p.vector) {
    vector_kernels()->transform(x, count, p.length, p.plan, inverse, false, y);
  } else {
    radix2_transform(x, count, p.length, p.costab, inverse ? p.sintab_inverse : p.sintab, y);
  }
}

// The chirp's spectrum into y, in the layout the convolution reads.
void chirp_transform(const LengthPlan &p, const creal_T *w, creal_T *y) {
  if (padded(p)) {
    vector_kernels()->transform(w, 2 * p.n - 1, p.length, p.plan, false, true, y);
  } else {
    radix2(p, w, 2 * p.n - 1, false, y);
  }
}

const creal_T *chirp(LengthPlan &p, Direction d) {
  if (p.chirp[d] == nullptr) {
    creal_T *w = allocate_array<creal_T>(2 * static_cast<int64_t>(p.n) - 1);
    own(p, w);
    fill_chirp(p.n, d == kForward ? kForwardChirpPi : kInverseChirpPi, w);
    p.chirp[d] = w;
  }
  return p.chirp[d];
}

const creal_T *chirp_spectrum(LengthPlan &p, Direction d) {
  if (p.chirp_spectrum[d] == nullptr) {
    const creal_T *w = chirp(p, d);
    creal_T *spectrum = allocate_array<creal_T>(padded_capacity(p.length));
    own(p, spectrum);
    chirp_transform(p, w, spectrum);
    p.chirp_spectrum[d] = spectrum;
  }
  return p.chirp_spectrum[d];
}

// The convolution step of Bluestein's algorithm in scalar form, for the
// reference build and for lengths the one-pass vector form does not take:
// spectrum of the weighted input, product with the chirp spectrum, inverse
// transform scaled by 1/M, output weighting.
void convolve_in_steps(const LengthPlan &p, const creal_T *w, const creal_T *b, const Workspace &work,
                       creal_T *y) {
  const int32_T n = p.n;
  const int32_T length = p.length;
  radix2(p, work.weighted, n, false, work.spectrum);
  for (int32_T j = 0; j < length; ++j) {
    const creal_T &a = work.spectrum[j];
    const creal_T &c = b[j];
    work.convolution[j] = {a.re * c.re - a.im * c.im, a.im * c.re + a.re * c.im};
  }
  radix2(p, work.convolution, length, true, work.spectrum);
  scale_by_reciprocal_length(work.spectrum, length);
  for (int32_T k = 0; k < n; ++k) {
    const creal_T &v = w[n - 1 + k];
    const creal_T &a = work.spectrum[n - 1 + k];
    y[k] = {v.re * a.re + v.im * a.im, v.re * a.im - a.re * v.im};
  }
}

// y[k] = conj(w[n - 1 + k]) * (weighted (*) w)[n - 1 + k] / M, the weighted
// input already in the workspace.
void convolve(LengthPlan &p, Direction d, const Workspace &work, creal_T *y) {
  const creal_T *w = chirp(p, d);
  const creal_T *b = chirp_spectrum(p, d);
  if (padded(p)) {
    const ChirpConvolution c = {p.n, p.length, w, b, p.plan, 1.0 / p.length,
                                work.weighted, work.spectrum, work.convolution};
    vector_kernels()->convolve(c, y);
    return;
  }
  convolve_in_steps(p, w, b, work, y);
}

// Weighted input y[k] = conj(w[k]) * x[k] for k < count, zero up to n, in
// the layout of the plan's convolution.
void weigh_real(const LengthPlan &p, const creal_T *w, const real_T *x, int32_T count, creal_T *y) {
  if (padded(p)) {
    vector_kernels()->weigh_real(w, x, count, p.n, y);
    return;
  }
  for (int32_T k = 0; k < count; ++k) y[k] = {w[k].re * x[k], -(w[k].im * x[k])};
  for (int32_T k = count; k < p.n; ++k) y[k] = {0.0, 0.0};
}

void weigh_complex(const LengthPlan &p, const creal_T *w, const creal_T *x, int32_T count, creal_T *y) {
  if (padded(p)) {
    vector_kernels()->weigh_complex(w, x, count, p.n, y);
    return;
  }
  for (int32_T k = 0; k < count; ++k) {
    const creal_T &v = w[k];
    const creal_T z = x[k];
    y[k] = {v.re * z.re + v.im * z.im, v.re * z.im - v.im * z.re};
  }
  for (int32_T k = count; k < p.n; ++k) y[k] = {0.0, 0.0};
}

void divide_by_length(creal_T *y, int32_T n) {
  const auto length = static_cast<real_T>(n);
  if (const VectorKernels *kernels = vector_kernels()) {
    kernels->divide_keeping_positive_zero(y, n, length);
    return;
  }
  for (int32_T k = 0; k < n; ++k) y[k] = divide_keeping_positive_zero(y[k], length);
}

// Forward transform of real values (count <= n used, zero-padded).
void forward_real(LengthPlan &p, const real_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (p.direct) {
    if (p.vector) {
      vector_kernels()->transform_real(x, used, n, p.plan, y);
    } else {
      radix2_transform(x, used, n, p.costab, p.sintab, y);
    }
    return;
  }
  const ScopedWorkspace work(n, p.length);
  weigh_real(p, chirp(p, kForward) + (n - 1), x, used, work->weighted);
  convolve(p, kForward, *work, y);
}

// Inverse transform (count <= n used, zero-padded), scaled by 1/n: by the
// reciprocal on the direct route, by division with the zero rule on the
// Bluestein route.  x is read in full before y is written.
void inverse_complex(LengthPlan &p, const creal_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (p.direct) {
    const ScopedWorkspace work(kNoWeightedInput, n);
    radix2(p, x, used, true, work->spectrum);
    std::memcpy(static_cast<void *>(y), work->spectrum, sizeof(creal_T) * static_cast<size_t>(n));
    scale_by_reciprocal_length(y, n);
    return;
  }
  const ScopedWorkspace work(n, p.length);
  weigh_complex(p, chirp(p, kInverse) + (n - 1), x, used, work->weighted);
  convolve(p, kInverse, *work, y);
  divide_by_length(y, n);
}

const creal_T *filter_spectrum(LengthPlan &p, int32_T which) {
  if (p.filter_spectrum[which] == nullptr) {
    creal_T *spectrum = allocate_array<creal_T>(p.n);
    own(p, spectrum);
    forward_real(p, which == 0 ? dv0 : dv1, 8, spectrum);
    p.filter_spectrum[which] = spectrum;
  }
  return p.filter_spectrum[which];
}

// Makes every lazily made part of a plan that is to be shared.
void complete(LengthPlan &p) {
  if (!p.direct) {
    for (Direction d : {kForward, kInverse}) chirp_spectrum(p, d);
  }
  filter_spectrum(p, 0);
  filter_spectrum(p, 1);
  p.permanent = true;
}

// ---- The permanent plans of length 1501 --------------------------------------

// Doubles of the vector layout of length 4096 (twiddle_plan_values(4096)):
// passes of 8, 64 and 512 columns of seven twiddles of four values.
constexpr int64_t kFixedPlanValues = 4 * 7 * (8 + 64 + 512);

// The fixed plan's data, in static storage.
struct Fixed1501Storage {
  creal_T chirp[2][2 * kFixedLength - 1];
  creal_T chirp_spectrum[2][padded_capacity(kFixedPadded)];
  creal_T filter_spectrum[2][kFixedLength];
  real_T plan[kFixedPlanValues];
};
Fixed1501Storage fixed_storage;
LengthPlan fixed_1501;
// The run-time plan of length 1501: the fixed plan itself when the run-time
// table generator reproduces dv2, dv3 and dv4 bit for bit (then every value
// derived from them is the same too), else a plan of its own.
LengthPlan *run_time_1501 = nullptr;
pthread_once_t plans_1501_once = PTHREAD_ONCE_INIT;

bool reproduces_stored_tables(const LengthPlan &p) {
  const auto same = [](const real_T *a, const real_T *b) {
    return std::memcmp(a, b, sizeof(real_T) * kFixedTableEntries) == 0;
  };
  return p.length == kFixedPadded && same(p.costab, dv2) && same(p.sintab, dv3) &&
         same(p.sintab_inverse, dv4);
}

void make_plans_1501() {
  LengthPlan &p = fixed_1501;
  set_fixed_tables(p);
  if (takes_vector_layout(p)) {
    if (twiddle_plan_values(kFixedPadded) != kFixedPlanValues) std::abort();
    add_vector_layout(p, fixed_storage.plan);
  }
  for (Direction d : {kForward, kInverse}) {
    fill_chirp(kFixedLength, d == kForward ? kForwardChirpPi : kInverseChirpPi, fixed_storage.chirp[d]);
    p.chirp[d] = fixed_storage.chirp[d];
    chirp_transform(p, p.chirp[d], fixed_storage.chirp_spectrum[d]);
    p.chirp_spectrum[d] = fixed_storage.chirp_spectrum[d];
  }
  for (int32_T which = 0; which < 2; ++which) {
    forward_real(p, which == 0 ? dv0 : dv1, 8, fixed_storage.filter_spectrum[which]);
    p.filter_spectrum[which] = fixed_storage.filter_spectrum[which];
  }
  p.permanent = true;

  LengthPlan *own_1501 = new_run_time_plan(kFixedLength);
  if (reproduces_stored_tables(*own_1501)) {
    free_plan(own_1501);
    run_time_1501 = &fixed_1501;
    return;
  }
  for (Direction d : {kForward, kInverse}) own_1501->chirp[d] = fixed_1501.chirp[d];  // same generator
  complete(*own_1501);
  run_time_1501 = own_1501;
}

// ---- Recycled plans of other run-time lengths -----------------------------------

// An entry is used by one caller at a time: taking it swaps it out of its
// slot, and only the caller holding it reads, completes or frees it.  The
// length beside each slot is a hint for finding it and is checked once the
// entry is held.
constexpr int32_T kSlots = 4;
std::atomic<LengthPlan *> slot_plans[kSlots];
std::atomic<int32_T> slot_lengths[kSlots];
std::atomic<uint32_t> next_victim{0};

LengthPlan *take_cached(int32_T n) {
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

void give_back(LengthPlan *p) {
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

bool cacheable(const LengthPlan &p) { return kKeepInvariants && p.length <= kLongestCachedLength; }

}  // namespace

const VectorKernels *vector_kernels() {
  if (!kKeepInvariants) return nullptr;
  pthread_once(&kernels_once, choose_kernels);
  return chosen_kernels;
}

const TwiddlePlan *stored_tables_plan() {
  if (!kKeepInvariants) return nullptr;
  pthread_once(&plans_1501_once, make_plans_1501);
  return fixed_1501.vector ? &fixed_1501.plan : nullptr;
}

LengthData::LengthData(int32_T n) : plan_(nullptr), release_(true) {
  if (kKeepInvariants && n == kFixedLength) {
    pthread_once(&plans_1501_once, make_plans_1501);
    plan_ = run_time_1501;
    release_ = false;
    return;
  }
  if (kKeepInvariants) plan_ = take_cached(n);
  if (plan_ == nullptr) plan_ = new_run_time_plan(n);
}

LengthData::LengthData(FixedLength1501) : plan_(nullptr), release_(true) {
  if (kKeepInvariants) {
    pthread_once(&plans_1501_once, make_plans_1501);
    plan_ = &fixed_1501;
    release_ = false;
    return;
  }
  plan_ = new_plan();
  set_fixed_tables(*plan_);
}

LengthData::~LengthData() {
  if (!release_) return;
  if (cacheable(*plan_)) {
    give_back(plan_);
  } else {
    free_plan(plan_);
  }
}

const creal_T *LengthData::filter_spectrum(int32_T which) { return wsj::filter_spectrum(*plan_, which); }

void LengthData::forward(const real_T *x, int32_T count, creal_T *y) {
  // The filters' transforms are kept: copy them.
  if (count == 8 && (x == dv0 || x == dv1)) {
    std::memcpy(static_cast<void *>(y), filter_spectrum(x == dv0 ? 0 : 1),
                sizeof(creal_T) * static_cast<size_t>(plan_->n));
    return;
  }
  forward_real(*plan_, x, count, y);
}

void LengthData::inverse(const creal_T *x, int32_T count, creal_T *y) { inverse_complex(*plan_, x, count, y); }

}  // namespace wsj
