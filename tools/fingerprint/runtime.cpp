// Probes of the run-time helpers whose results come from the platform's
// mathematics functions.
#include <cmath>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

WSJ_FINGERPRINT(rt_powd_snf) {
  const auto bases = fingerprint::uniform(512, 11);
  const auto exponents = fingerprint::uniform(512, 12);
  for (std::size_t i = 0; i < bases.size(); ++i) {
    // The absolute value keeps the base from being negative: a negative base with a fractional
    // exponent has no real power and would give NaN.
    hash.value(rt_powd_snf(std::fabs(bases[i]) * 100.0, exponents[i] * 4.0));
  }
}

WSJ_FINGERPRINT(log_sqrt_log2) {
  for (double v : fingerprint::uniform(512, 13)) {
    const double x = std::fabs(v) * 1e3;
    double in_place = x;
    c_log(&in_place);
    hash.value(in_place);
    hash.value(b_log2(x));
    // c_log has overwritten in_place, so the root needs x again.
    in_place = x;
    c_sqrt(&in_place);
    hash.value(in_place);
  }
}
