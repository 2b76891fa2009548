// One heap block per any-length call.
#include "anylength/work_memory.h"

#include <cstdlib>

#include "anylength/windows.h"

namespace wsj {

namespace {

int64_t spline_length(int64_t n, int64_t m) { return n > m ? n : m; }

}  // namespace

int64_t any_length_work_size(int64_t n, int64_t m, int64_t e) {
  // Must equal the sum of the counts carved off in allocate_any_length_work; n = m = e = 1501
  // gives 15010 doubles.
  return 2 * n + 2 * m + 2 * spline_length(n, m) + 2 * e + 2 * kWindowLength;
}

bool allocate_any_length_work(int64_t n, int64_t m, int64_t e, AnyLengthWork *work) {
  const int64_t doubles = any_length_work_size(n, m, e);
  // Keeps the byte count below from wrapping size_t; the unsigned cast also turns a negative total
  // into a huge one, which is refused.
  if (static_cast<uint64_t>(doubles) > SIZE_MAX / sizeof(double)) return false;
  double *next = static_cast<double *>(std::malloc(static_cast<size_t>(doubles) * sizeof(double)));
  if (next == nullptr) return false;
  // Kept before take advances next, since free needs the block's start.
  work->block = next;
  auto take = [&next](int64_t count) {
    double *array = next;
    next += count;
    return array;
  };
  work->positions = take(n);
  work->samples = take(n);
  work->grid_positions = take(m);
  work->grid = take(m);
  work->curvature = take(spline_length(n, m));
  work->scratch = take(spline_length(n, m));
  work->extended = take(e);
  work->denoised = take(e);
  work->window_in = take(kWindowLength);
  work->window_out = take(kWindowLength);
  return true;
}

void free_any_length_work(AnyLengthWork *work) {
  std::free(work->block);
  // The array pointers dangle from here on; the null block makes a repeated call a no-op.
  work->block = nullptr;
}

}  // namespace wsj
