// Overlapping windows of the fixed pipeline, cross-faded.
#include "anylength/windows.h"

#include <cstring>

#include "pipeline/stages.h"

namespace wsj {
namespace {

constexpr int64_t kLongestStride = kWindowLength - kMinimumOverlap;

// The pipeline works in its input: a copy of the window.  True when the
// window's peak weights took the safeguard.
bool denoise_window(const double samples[], double window_in[], double window_out[],
                    PipelineWork &pipeline) {
  std::memcpy(window_in, samples, sizeof(double) * kWindowLength);
  return denoise(window_in, window_out, pipeline).peak_weight_safeguard;
}

}  // namespace

int64_t WindowLayout::start(int64_t k) const {
  if (count == 1) return 0;
  // round(k * travel / intervals) without forming k * travel, which could
  // exceed 64 bits for the longest spectra.
  const int64_t travel = samples - kWindowLength;
  const int64_t intervals = count - 1;
  const int64_t whole = travel / intervals;
  const int64_t rest = travel % intervals;
  return k * whole + (k * rest + intervals / 2) / intervals;
}

WindowLayout window_layout(int64_t samples) {
  const int64_t travel = samples - kWindowLength;
  const int64_t intervals = (travel + kLongestStride - 1) / kLongestStride;
  return {samples, intervals + 1};
}

double fade_weight(int64_t p, int64_t overlap) {
  const int64_t ramp = overlap - 2 * kFadeMargin;
  const int64_t q = p - kFadeMargin;
  if (q < 0) return 0.0;
  if (q >= ramp) return 1.0;
  // Smooth step 3s^2 - 2s^3 at the centre of ramp sample q.
  const double s = (static_cast<double>(q) + 0.5) / static_cast<double>(ramp);
  return s * s * (3.0 - 2.0 * s);
}

bool denoise_in_windows(const double samples[], int64_t m, double result[], double window_in[],
                        double window_out[], PipelineWork &pipeline) {
  const WindowLayout layout = window_layout(m);
  bool safeguard = false;
  int64_t covered = 0;  // result[0..covered-1] is set
  for (int64_t k = 0; k < layout.count; ++k) {
    const int64_t first = layout.start(k);
    if (denoise_window(samples + first, window_in, window_out, pipeline)) safeguard = true;
    // Cross-fade over the overlap with the result so far, then take the rest.
    const int64_t overlap = covered - first;
    for (int64_t p = 0; p < overlap; ++p) {
      double &blended = result[first + p];
      const double v = fade_weight(p, overlap);
      blended = v == 1.0 ? window_out[p] : blended + v * (window_out[p] - blended);
    }
    for (int64_t p = overlap > 0 ? overlap : 0; p < kWindowLength; ++p) {
      result[first + p] = window_out[p];
    }
    covered = first + kWindowLength;
  }
  return safeguard;
}

}  // namespace wsj
