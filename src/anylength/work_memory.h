// The heap memory of one any-length call: one block, carved into named
// arrays, so that a failed allocation is known before anything is written.
#pragma once

#include <cstdint>

namespace wsj {

struct AnyLengthWork {
  // n values each
  double *positions;  // caller's sample positions, ascending
  double *samples;    // samples in ascending order, later the result there
  // m = max(n, 1501) values each
  double *grid_positions;
  double *grid;       // equally spaced samples
  double *denoised;   // the windows' result on the grid
  double *curvature;  // spline second derivatives
  double *scratch;    // spline elimination
  // 1501 values each
  double *window_in;
  double *window_out;
  void *block;
};

// Doubles needed for n samples onto m grid points (n, m <= 2^40).
int64_t any_length_work_size(int64_t n, int64_t m);

// Allocates the arrays; false (and nothing to free) when the heap is full.
bool allocate_any_length_work(int64_t n, int64_t m, AnyLengthWork *work);
void free_any_length_work(AnyLengthWork *work);

}  // namespace wsj
