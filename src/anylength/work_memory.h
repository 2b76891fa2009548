// The heap memory of one any-length call: one block, carved into named
// arrays, so that a failed allocation is known before anything is written.
#pragma once

#include <cstdint>

namespace wsj {

struct AnyLengthWork {
  // n values each
  double *positions;  // caller's sample positions, ascending
  double *samples;    // samples in ascending order, later the result there
  // m values each (the grid)
  double *grid_positions;
  double *grid;
  // max(n, m) values each (a spline through the samples or through the grid)
  double *curvature;  // spline second derivatives
  double *scratch;    // spline elimination
  // extended-length values each (the grid with its margins)
  double *extended;
  double *denoised;
  // 1501 values each
  double *window_in;
  double *window_out;
  void *block;
};

// Doubles needed for n samples, a grid of m and its extension of e points
// (each at most 2^41): 2 n + 2 m + 2 max(n, m) + 2 e + 2 * 1501.
int64_t any_length_work_size(int64_t n, int64_t m, int64_t e);

// Allocates the arrays; false (and nothing to free) when the heap is full.
bool allocate_any_length_work(int64_t n, int64_t m, int64_t e, AnyLengthWork *work);
void free_any_length_work(AnyLengthWork *work);

}  // namespace wsj
