// Call-invariant transform data, its caches, the scratch workspaces and the
// transforms of one length built on them.
#include "fft/transform_plans.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "fft/bluestein.h"
#include "fft/radix2.h"
#include "fft/zero_rule.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

constexpr int32_T kFixedLength = 1501;
constexpr int32_T kFixedPadded = 4096;
constexpr int32_T kFixedTableEntries = kFixedPadded / 2 + 1;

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

// ---- Buffer forms -------------------------------------------------------------

// Doubles of a padded split buffer of `length` values (fft/vector_kernels.h),
// and where the block of value j starts in it.
constexpr int32_T split_block(int32_T j) { return 8 * (j / 4 + j / kSplitSegment); }
constexpr int32_T split_capacity(int32_T length) { return split_block(length); }

// Whether a Bluestein transform of this plan runs on the vector convolution
// (split buffers, split chirp data) rather than on the scalar steps
// (creal_T buffers).
bool vector_convolution(const LengthPlan &p) { return p.vector && !p.direct; }

// ---- Workspaces ---------------------------------------------------------------

// Two static workspaces serve transforms up to this length; a transform that
// finds both taken (transforms running at once on several threads), or that
// is longer, works in heap blocks of its own.
constexpr int32_T kPooledLength = 4096;
constexpr int32_T kPooledDoubles = split_capacity(kPooledLength);
constexpr int32_T kPooledWorkspaces = 2;

// Two buffers, each a padded split buffer of the length (at least as large
// as `length` creal_T values).
struct Workspace {
  real_T *first;
  real_T *second;
};

struct PooledWorkspace {
  real_T first[kPooledDoubles];
  real_T second[kPooledDoubles];
};
PooledWorkspace pool[kPooledWorkspaces];
std::atomic<bool> pool_taken[kPooledWorkspaces];

// A workspace for a transform of `length`, held for the object's lifetime.
class ScopedWorkspace {
 public:
  explicit ScopedWorkspace(int32_T length) {
    if (length <= kPooledLength) {
      for (int32_T i = 0; i < kPooledWorkspaces; ++i) {
        if (!pool_taken[i].exchange(true, std::memory_order_acquire)) {
          pooled_ = i;
          work_ = {pool[i].first, pool[i].second};
          return;
        }
      }
    }
    const int32_T capacity = split_capacity(length);
    work_ = {allocate_array<real_T>(capacity), allocate_array<real_T>(capacity)};
  }
  ~ScopedWorkspace() {
    if (pooled_ >= 0) {
      pool_taken[pooled_].store(false, std::memory_order_release);
      return;
    }
    std::free(work_.first);
    std::free(work_.second);
  }
  ScopedWorkspace(const ScopedWorkspace &) = delete;
  ScopedWorkspace &operator=(const ScopedWorkspace &) = delete;
  const Workspace &operator*() const { return work_; }
  const Workspace *operator->() const { return &work_; }

 private:
  Workspace work_{};
  int32_T pooled_ = -1;
};

// A workspace's buffer as creal_T values (the scalar steps; the buffers are
// sized for the split form, which takes at least as much).
creal_T *as_complex(real_T *buffer) { return reinterpret_cast<creal_T *>(buffer); }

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
  return vector_kernels() != nullptr && p.length >= kShortestPlanLength &&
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

// Radix-2 transform of `length` of x[0..count-1], zero-padded, into y;
// inverse selects the positive sine table (no scaling here).
void radix2(const LengthPlan &p, const creal_T *x, int32_T count, bool inverse, creal_T *y) {
  if (p.vector) {
    vector_transform(x, count, p.plan, inverse, 0.0, y);
  } else {
    radix2_transform(x, count, p.length, p.costab, inverse ? p.sintab_inverse : p.sintab, y);
  }
}

real_T signed_pi(Direction d) { return d == kForward ? kForwardChirpPi : kInverseChirpPi; }

// The data the Bluestein route needs in one direction, in the form its
// convolution reads; the storage is given (static data) or allocated.
struct ChirpStorage {
  creal_T *chirp;           // scalar steps: 2n - 1 values
  creal_T *spectrum;        // scalar steps: length values
  real_T *half_re;          // vector convolution: n values
  real_T *half_im;          // n values
  real_T *split_spectrum;   // split_capacity(length) doubles
};

void make_chirp_data(LengthPlan &p, Direction d, const ChirpStorage &at) {
  if (!vector_convolution(p)) {
    fill_chirp(p.n, signed_pi(d), at.chirp);
    radix2(p, at.chirp, 2 * p.n - 1, false, at.spectrum);
    p.chirp[d] = at.chirp;
    p.chirp_spectrum[d] = at.spectrum;
    return;
  }
  // The whole chirp only for its transform, in a workspace's buffer.
  const ScopedWorkspace work(p.length);
  creal_T *w = as_complex(work->first);  // 2n - 1 <= length values fit
  fill_chirp(p.n, signed_pi(d), w);
  vector_kernels()->transform_split(w, 2 * p.n - 1, p.length, p.plan, at.split_spectrum);
  for (int32_T k = 0; k < p.n; ++k) {
    at.half_re[k] = w[p.n - 1 + k].re;
    at.half_im[k] = w[p.n - 1 + k].im;
  }
  p.chirp_re[d] = at.half_re;
  p.chirp_im[d] = at.half_im;
  p.chirp_split_spectrum[d] = at.split_spectrum;
}

void prepare_chirp(LengthPlan &p, Direction d) {
  if (p.chirp_spectrum[d] != nullptr || p.chirp_split_spectrum[d] != nullptr) return;
  ChirpStorage at{};
  if (vector_convolution(p)) {
    auto *block = allocate_array<real_T>(2 * static_cast<int64_t>(p.n) + split_capacity(p.length));
    own(p, block);
    at.half_re = block;
    at.half_im = block + p.n;
    at.split_spectrum = block + 2 * p.n;
  } else {
    auto *block = allocate_array<creal_T>(2 * static_cast<int64_t>(p.n) - 1 + p.length);
    own(p, block);
    at.chirp = block;
    at.spectrum = block + (2 * p.n - 1);
  }
  make_chirp_data(p, d, at);
}

// Bluestein's algorithm in scalar steps, for the reference build and for
// lengths the vector kernels do not take: the weighted input, its spectrum,
// the product with the chirp spectrum, the inverse transform scaled by 1/M,
// the output weighting (and, inverse, the division by n with the zero rule).
template <typename Sample>
void bluestein_in_steps(const LengthPlan &p, Direction d, const Sample *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T length = p.length;
  const creal_T *w = p.chirp[d];
  const creal_T *b = p.chirp_spectrum[d];
  const ScopedWorkspace work(length);
  creal_T *first = as_complex(work->first);
  creal_T *second = as_complex(work->second);
  // Weighted input conj(w) * x, zero beyond count.
  for (int32_T k = 0; k < count; ++k) {
    const creal_T &v = w[n - 1 + k];
    if constexpr (std::is_same_v<Sample, real_T>) {
      first[k] = {v.re * x[k], -(v.im * x[k])};
    } else {
      const creal_T z = x[k];
      first[k] = {v.re * z.re + v.im * z.im, v.re * z.im - v.im * z.re};
    }
  }
  for (int32_T k = count; k < n; ++k) first[k] = {0.0, 0.0};
  radix2(p, first, n, false, second);
  for (int32_T j = 0; j < length; ++j) {
    const creal_T &a = second[j];
    const creal_T &c = b[j];
    first[j] = {a.re * c.re - a.im * c.im, a.im * c.re + a.re * c.im};
  }
  radix2(p, first, length, true, second);
  scale_by_reciprocal_length(second, length);
  for (int32_T k = 0; k < n; ++k) {
    const creal_T &v = w[n - 1 + k];
    const creal_T &a = second[n - 1 + k];
    y[k] = {v.re * a.re + v.im * a.im, v.re * a.im - a.re * v.im};
  }
  if (d == kInverse) {
    const auto divisor = static_cast<real_T>(n);
    for (int32_T k = 0; k < n; ++k) y[k] = divide_keeping_positive_zero(y[k], divisor);
  }
}

// Bluestein transform of the n values x[0..count-1] (zero beyond), real or
// complex; the inverse divides by n with the zero rule.  x is read in full
// before y is written.
template <typename Sample>
void bluestein(LengthPlan &p, Direction d, const Sample *x, int32_T count, creal_T *y) {
  prepare_chirp(p, d);
  if (!vector_convolution(p)) {
    bluestein_in_steps(p, d, x, count, y);
    return;
  }
  const ScopedWorkspace work(p.length);
  const ChirpConvolution c = {p.n,           p.length,      p.chirp_re[d], p.chirp_im[d],
                              p.chirp_split_spectrum[d], p.plan, 1.0 / p.length, d == kInverse,
                              work->first,   work->second};
  if constexpr (std::is_same_v<Sample, real_T>) {
    vector_kernels()->convolve_real(c, x, count, y);
  } else {
    vector_kernels()->convolve_complex(c, x, count, y);
  }
}

// Forward transform of real values (count <= n used, zero-padded).
void forward_real(LengthPlan &p, const real_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (!p.direct) {
    bluestein(p, kForward, x, used, y);
  } else if (p.vector) {
    const ScopedWorkspace work(n);
    vector_kernels()->transform_real(x, used, n, p.plan, work->first, y);
  } else {
    radix2_transform(x, used, n, p.costab, p.sintab, y);
  }
}

// Inverse transform (count <= n used, zero-padded), scaled by 1/n: by the
// reciprocal on the direct route, by division with the zero rule on the
// Bluestein route.  x is read in full before y is written.
void inverse_complex(LengthPlan &p, const creal_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (!p.direct) {
    bluestein(p, kInverse, x, used, y);
    return;
  }
  if (p.vector) {
    // The kernels read x in full before writing y; the scaling by 1.0/n
    // (n >= 2 here) happens as the values are written.
    vector_transform(x, used, p.plan, true, 1.0 / n, y);
    return;
  }
  const ScopedWorkspace work(n);
  creal_T *result = as_complex(work->first);
  radix2(p, x, used, true, result);
  std::memcpy(static_cast<void *>(y), result, sizeof(creal_T) * static_cast<size_t>(n));
  scale_by_reciprocal_length(y, n);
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
    for (Direction d : {kForward, kInverse}) prepare_chirp(p, d);
  }
  filter_spectrum(p, 0);
  filter_spectrum(p, 1);
  p.permanent = true;
}

// ---- The permanent plans of length 1501 --------------------------------------

// Doubles of the vector layout of length 4096 (twiddle_plan_values(4096)):
// passes of 8, 64 and 512 columns of seven twiddles of two values.
constexpr int64_t kFixedPlanValues = 2 * 7 * (8 + 64 + 512);

// The fixed plan's data in static storage, in the form of the vector
// convolution (the scalar steps, used only where no vector kernel takes
// the tables, keep theirs in heap blocks of the plan).
struct Fixed1501Storage {
  real_T half_re[2][kFixedLength];
  real_T half_im[2][kFixedLength];
  real_T split_spectrum[2][split_capacity(kFixedPadded)];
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
    if (vector_convolution(p)) {
      make_chirp_data(p, d, {nullptr, nullptr, fixed_storage.half_re[d], fixed_storage.half_im[d],
                             fixed_storage.split_spectrum[d]});
    } else {
      prepare_chirp(p, d);
    }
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

void vector_transform(const creal_T *x, int32_T count, const TwiddlePlan &plan, bool inverse, real_T scale,
                      creal_T *y) {
  const ScopedWorkspace work(plan.length);
  vector_kernels()->transform(x, count, plan.length, plan, inverse, work->first, scale, y);
}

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
