// MODWT levels inside a sequence.
#include "report/interior_levels.h"

#include "wavelet_smooth_jni/wavelet.h"

namespace wsj::report {

void interior_level(const double previous[], std::int64_t n, int j, double detail[], double smooth[]) {
  const std::int64_t step = std::int64_t{1} << (j - 1);
  // The furthest tap lands on level_start(j - 1), the first valid input: for j = 2 the step is 2,
  // and t = 21 reaches back to 21 - 14 = 7.
  for (std::int64_t t = level_start(j); t < n; ++t) {
    double w = 0.0;
    double v = 0.0;
    for (int l = 0; l < 8; ++l) {
      const double x = previous[t - step * l];
      w += dv1[l] * x;
      v += dv0[l] * x;
    }
    detail[t] = w;
    smooth[t] = v;
  }
}

}  // namespace wsj::report
