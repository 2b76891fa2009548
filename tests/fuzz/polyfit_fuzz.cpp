// polyfit, vander and qrsolve on any points and shapes.
//
// Oracles:
//  - unsupported shapes give zero coefficients (rank 0) and read nothing;
//  - polyfit(x, y) equals qrsolve(vander(x), y) bit for bit;
//  - scaling y by 2^k scales the coefficients by 2^k, bit for bit (the
//    factorisation depends on x alone; the solve is linear in y);
//  - points on a cubic with small integer coefficients, at four or more
//    distinct small integer abscissae, give that cubic (rank 4), within
//    the accuracy the conditioning of such Vandermonde matrices allows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "fuzz_support.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

constexpr int32_T kMostPoints = 1501;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Largest condition number of the 4 x 4 Vandermonde matrix [x^3 x^2 x 1] on
// distinct integers of -8 .. 8 (at -8, -7, -6, -5).
constexpr double kWorstCondition = 1.5e5;

struct Fit {
  double p[4] = {-1.0, -1.0, -1.0, -1.0};
  int32_T rank = -1;
};

// Exactly-sized copies, so the sanitizer sees any read past the points.
Fit fit(const std::vector<double> &x, int32_T x_count, const std::vector<double> &y, int32_T y_count) {
  const auto held = [](const std::vector<double> &v, int32_T count) {
    return std::vector<double>(v.begin(), v.begin() + std::clamp<int64_t>(count, 0, v.size()));
  };
  const std::vector<double> x_data = held(x, x_count);
  const std::vector<double> y_data = held(y, y_count);
  const int32_T x_size[2] = {1, x_count};
  const int32_T y_size[2] = {1, y_count};
  Fit f;
  polyfit(x_data.data(), x_size, y_data.data(), y_size, f.p);
  return f;
}

Fit solve(const std::vector<double> &x, const std::vector<double> &y) {
  const auto n = static_cast<int32_T>(x.size());
  std::vector<double> v(4 * x.size());
  const int32_T x_size[2] = {1, n};
  int32_T v_size[2] = {-1, -1};
  vander(x.data(), x_size, v.data(), v_size);
  FUZZ_CHECK(v_size[0] == n && v_size[1] == 4, "vander: n x 4");
  Fit f;
  const int32_T b_size = n;
  qrsolve(v.data(), v_size, y.data(), &b_size, f.p, &f.rank);
  return f;
}

bool all_zero(const Fit &f) {
  return f.p[0] == 0.0 && f.p[1] == 0.0 && f.p[2] == 0.0 && f.p[3] == 0.0;
}

void check_unsupported_shapes(const std::vector<double> &x, const std::vector<double> &y, int32_T n,
                              int32_T other) {
  if (n >= 0 && n <= kMostPoints && other == n) return;
  FUZZ_CHECK(all_zero(fit(x, n, y, other)), "polyfit: unsupported shapes give zeros");

  std::vector<double> a(4, 1.0), b(1, 1.0);
  const int32_T a_size[2] = {n, other == n ? 4 : 3};
  const int32_T b_size = other;
  Fit f;
  qrsolve(a.data(), a_size, b.data(), &b_size, f.p, &f.rank);
  FUZZ_CHECK(all_zero(f) && f.rank == 0, "qrsolve: unsupported shapes give zeros, rank 0");

  int32_T v_size[2] = {-1, -1};
  const int32_T negative[2] = {1, -std::abs(n) - 1};
  vander(a.data(), negative, a.data(), v_size);
  FUZZ_CHECK(v_size[0] == 0 && v_size[1] == 4, "vander: a negative count gives 0 x 4");
}

void check_fit(const std::vector<double> &x, const std::vector<double> &y, int k) {
  const auto n = static_cast<int32_T>(x.size());
  const Fit plain = fit(x, n, y, n);
  const Fit composed = solve(x, y);
  for (int i = 0; i < 4; ++i) {
    FUZZ_CHECK(fuzz::same_value(plain.p[i], composed.p[i]), "polyfit = qrsolve(vander(x), y)");
  }
  FUZZ_CHECK(composed.rank >= 0 && composed.rank <= std::min(n, 4), "qrsolve: rank 0 .. min(m, 4)");

  std::vector<double> scaled_y(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) scaled_y[i] = std::ldexp(y[i], k);
  const Fit scaled = fit(x, n, scaled_y, n);
  for (int i = 0; i < 4; ++i) {
    const double expected = std::ldexp(plain.p[i], k);
    if (std::isnan(plain.p[i])) {
      FUZZ_CHECK(std::isnan(scaled.p[i]), "polyfit: scaling y keeps NaN");
    } else if (fuzz::zero_or_normal(plain.p[i]) && fuzz::zero_or_normal(expected)) {
      FUZZ_CHECK(fuzz::same_bits(scaled.p[i], expected), "polyfit: scaling y by 2^k");
    }
  }
}

void check_exact_cubic(const std::vector<double> &x, const double c[4]) {
  const std::set<double> distinct(x.begin(), x.end());
  if (distinct.size() < 4) return;
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = x[i];  // small integers: every value below is exact
    y[i] = c[0] * t * t * t + c[1] * t * t + c[2] * t + c[3];
  }
  const Fit f = solve(x, y);
  FUZZ_CHECK(f.rank == 4, "exact cubic: rank 4");
  // Distinct abscissae that repeat unevenly raise the condition number by
  // at most the square root of the number of points.
  const double condition = kWorstCondition * std::sqrt(static_cast<double>(x.size()));
  const double bound = 16.0 * static_cast<double>(x.size()) * kEps * condition;
  const double size = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
  for (int i = 0; i < 4; ++i) {
    FUZZ_CHECK(std::fabs(f.p[i] - c[i]) <= bound * size, "exact cubic: its coefficients");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int k = data.ConsumeIntegralInRange<int>(-30, 30);
  const int32_T n = data.ConsumeIntegralInRange<int32_T>(-2, kMostPoints + 2);
  const int32_T other = data.ConsumeBool() ? n : data.ConsumeIntegralInRange<int32_T>(-2, kMostPoints + 2);
  double c[4];
  for (double &coefficient : c) coefficient = data.ConsumeIntegralInRange<int>(-8, 8);
  const auto x_kind = fuzz::value_kind(data);
  const auto y_kind = fuzz::value_kind(data);
  const std::size_t count = static_cast<std::size_t>(std::clamp(n, 0, kMostPoints));
  const std::vector<double> x = fuzz::values(data, x_kind, count);
  const std::vector<double> y = fuzz::values(data, y_kind, count);

  check_unsupported_shapes(x, y, n, other);
  if (n < 0 || n > kMostPoints) return 0;
  // The scaling identity needs values that stay in the normal range.
  const bool moderate = x_kind != fuzz::ValueKind::kRawBits && y_kind != fuzz::ValueKind::kRawBits;
  check_fit(x, y, moderate ? k : 0);
  if (x_kind == fuzz::ValueKind::kSmallInteger) check_exact_cubic(x, c);
  return 0;
}
