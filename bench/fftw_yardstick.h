// FFTW 3, the yardstick of the transform timings: its complex double
// transform of n points, out of place, with a measured plan, timed on the
// benchmark's synthetic spectrum repeated to n values (imaginary parts
// zero).
#pragma once

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstddef>

#include "synthetic_spectrum.h"

inline void time_fftw(benchmark::State &state, int n) {
  fftw_complex *in = fftw_alloc_complex(static_cast<size_t>(n));
  fftw_complex *out = fftw_alloc_complex(static_cast<size_t>(n));
  const fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const auto input = synthetic::make(8).noisy;
  for (int i = 0; i < n; ++i) {
    in[i][0] = input[static_cast<size_t>(i) % input.size()];
    in[i][1] = 0.0;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
