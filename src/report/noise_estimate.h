// Noise of a spectrum from its three finest wavelet levels, for noise that
// is independent from sample to sample and for noise correlated over
// neighbouring samples (a spectrum interpolated from detector pixels onto a
// finer grid), with or without growth with the signal.
//
// The level-j coefficients W_j (interior_levels.h) of noise of standard
// deviation s hold variance v_j: s^2 / 2^j for independent noise, so s^2 =
// 2 v_1.  Correlated noise has less variance at the finest levels (v_1 well
// below 2 v_2); its variance is the sum over all levels, of which levels 1
// to 3 are measured and the coarser ones continue the last as independent
// noise would (v_4 = v_3 / 2, ...): s^2 = v_1 + v_2 + 2 v_3.  Which form:
//   v_1 >= 1.6 v_2   independent: s^2 = 2 v_1;
//   otherwise        correlated:  s^2 = v_1 + v_2 + 2 v_3.
// The level variances are trimmed variances (robust_variance.h) of the
// coefficients at samples whose denoised value lies between the lower and
// the upper quartile of the denoised spectrum: noise that grows with the
// signal is then measured at the typical level (the median over the samples
// of their noise), and band tops, which carry the largest coefficients of
// the signal itself, are left out.
// The correlation reported is 1 - 2 v_1 / s^2: 0 for independent noise
// (the finest level holds its share), towards 1 when most of the noise lies
// at coarser levels.
#pragma once

#include <cstdint>

namespace wsj::report {

struct NoiseEstimate {
  double sigma;
  double correlation;  // in [0, 1]
};

inline constexpr int kNoiseLevels = 3;

// in: the n noisy samples, out: their denoised values, both finite; n >=
// level_start(kNoiseLevels) + 1.  work holds 5 n values.
NoiseEstimate estimate_noise(const double in[], const double out[], std::int64_t n, double work[]);

}  // namespace wsj::report
