// The run-time MODWT: c_modwt of any vector shape, c_imodwt of any matrix.
//
// Oracles:
//  - the shapes ({5, N}, {1, N}; empty results write nothing else);
//  - a row and a column of the same values give the same bits;
//  - scaling by 2^k scales every coefficient (and every synthesised value)
//    by 2^k, bit for bit (moderate inputs);
//  - both agree with direct long-double transforms with the same filter
//    taps, and the round trip with the long-double round trip, within
//    eps * log2(M) * sum |input| units per level;
//  - one row is returned as it is.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr int32_T kLongestAnalysis = 1501;  // c_modwt's static work storage
constexpr int32_T kRows = 5;                // 4 detail levels and the scaling row
constexpr int32_T kLongestSynthesis = 3000;
constexpr int32_T kMostSynthesisRows = 24;
// Bound on the error of one value, in units of eps * log2(M) * sum |input|
// per level (each level a forward and an inverse transform of length M).
constexpr double kUnitsPerLevel = 8.0;
constexpr double kErrorUnits = kUnitsPerLevel * (kRows - 1);
// Synthesis checked against the direct O(R N) long double inverse up to
// this many rows.
constexpr int32_T kMostReferenceRows = 12;
constexpr double kUnwritten = -12345.0;

// A caller's array record around values it owns.
struct Matrix {
  std::vector<double> values;
  int32_T size[2];
  DynArray_real_T record;
  Matrix(std::vector<double> v, int32_T rows, int32_T cols)
      : values(std::move(v)), size{rows, cols},
        record{values.data(), size, static_cast<int32_T>(values.size()), 2, false} {}
};

struct Coefficients {
  std::vector<double> w;
  int32_T size[2] = {-1, -1};
};

Coefficients analyse(const std::vector<double> &x, int32_T rows, int32_T cols, std::size_t room) {
  Matrix input(x, rows, cols);
  Coefficients c;
  c.w.assign(room, kUnwritten);
  c_modwt(&input.record, c.w.data(), c.size);
  return c;
}

struct Signal {
  std::vector<double> x;
  int32_T size[2] = {-1, -1};
};

Signal synthesise(const std::vector<double> &w, int32_T rows, int32_T cols, std::size_t room) {
  Matrix input(w, rows, cols);
  Signal s;
  s.x.assign(room, kUnwritten);
  c_imodwt(&input.record, s.x.data(), s.size);
  return s;
}

std::vector<double> scaled(const std::vector<double> &v, int k) {
  std::vector<double> s(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) s[i] = std::ldexp(v[i], k);
  return s;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!fuzz::same_bits(a[i], b[i])) return false;
  }
  return true;
}

int32_T radix2_length(int32_T n) {
  int32_T m = 1;
  while (m < 2 * n - 1) m *= 2;
  return m;
}

long double size_of(const std::vector<double> &v) {
  long double sum = 0.0L;
  for (const double value : v) sum += std::fabs(static_cast<long double>(value));
  return sum;
}

// Largest |value - expected| in units of eps * log2(M) * `size`.
double error_units(const std::vector<double> &values, const std::vector<long double> &expected,
                   int32_T n, long double size) {
  long double worst = 0.0L;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    worst = std::max(worst, std::fabs(static_cast<long double>(values[i]) - expected[i]));
  }
  const long double unit = kEps * std::log2(2.0L * radix2_length(n)) * size;
  return unit > 0.0L ? static_cast<double>(worst / unit) : (worst == 0.0L ? 0.0 : INFINITY);
}

void check_analysis(const std::vector<double> &x, int k) {
  const auto n = static_cast<int32_T>(x.size());
  const bool runs = n >= 1 && n <= kLongestAnalysis;
  const std::size_t room = static_cast<std::size_t>(kRows) * (runs ? x.size() : 1);
  const Coefficients row = analyse(x, 1, n, room);
  FUZZ_CHECK(row.size[0] == kRows && row.size[1] == (runs ? n : 0), "c_modwt: {5, N} or {5, 0}");
  if (!runs) {
    for (const double v : row.w) FUZZ_CHECK(v == kUnwritten, "c_modwt: nothing written");
    return;
  }
  const Coefficients column = analyse(x, n, 1, room);
  FUZZ_CHECK(same_bits(row.w, column.w, room), "c_modwt: a row and a column agree");
  const Coefficients scaled_row = analyse(scaled(x, k), 1, n, room);
  FUZZ_CHECK(same_bits(scaled_row.w, scaled(row.w, k), room), "c_modwt: scaling by 2^k");

  // Against the direct long-double transform with the same filter taps.
  const auto expected = reference::modwt(x, dv0, dv1, kRows - 1);
  FUZZ_CHECK(error_units(row.w, expected, n, size_of(x)) <= kErrorUnits,
             "c_modwt: agrees with the long-double MODWT");

  // The round trip, against the long-double round trip (the taps are
  // rounded, so even exact arithmetic would not give x back exactly).
  const Signal back = synthesise(row.w, kRows, n, x.size());
  FUZZ_CHECK(back.size[0] == 1 && back.size[1] == n, "c_imodwt: {1, N}");
  const auto rebuilt = reference::imodwt(expected, x.size(), dv0, dv1, kRows - 1);
  FUZZ_CHECK(error_units(back.x, rebuilt, n, size_of(x)) <= 2.0 * kErrorUnits,
             "c_imodwt(c_modwt(x)) = the long-double round trip");
}

void check_synthesis(const std::vector<double> &w, int32_T rows, int32_T cols, int k) {
  const bool runs = rows >= 1 && cols >= 1;
  const std::size_t room = runs ? static_cast<std::size_t>(cols) : 1;
  const Signal plain = synthesise(w, rows, cols, room);
  FUZZ_CHECK(plain.size[0] == 1 && plain.size[1] == (runs ? cols : 0), "c_imodwt: {1, N} or {1, 0}");
  if (!runs) {
    FUZZ_CHECK(plain.x[0] == kUnwritten, "c_imodwt: nothing written");
    return;
  }
  if (rows == 1) FUZZ_CHECK(same_bits(plain.x, w, room), "c_imodwt: one row is returned as it is");
  if (rows <= kMostReferenceRows) {
    const std::vector<long double> coefficients(w.begin(), w.end());
    const auto expected = reference::imodwt(coefficients, room, dv0, dv1, rows - 1);
    FUZZ_CHECK(error_units(plain.x, expected, cols, size_of(w)) <= kErrorUnits,
               "c_imodwt: agrees with the long-double inverse MODWT");
  }
  const Signal scaled_signal = synthesise(scaled(w, k), rows, cols, room);
  FUZZ_CHECK(same_bits(scaled_signal.x, scaled(plain.x, k), room), "c_imodwt: scaling by 2^k");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int k = data.ConsumeIntegralInRange<int>(-30, 30);
  if (data.ConsumeBool()) {
    const auto n = data.ConsumeIntegralInRange<std::size_t>(0, kLongestAnalysis + 2);
    check_analysis(fuzz::values(data, fuzz::ValueKind::kModerate, n), k);
  } else {
    const int32_T rows = data.ConsumeIntegralInRange<int32_T>(-1, kMostSynthesisRows);
    const int32_T cols = data.ConsumeIntegralInRange<int32_T>(-1, kLongestSynthesis);
    const std::size_t count = rows > 0 && cols > 0 ? static_cast<std::size_t>(rows) * cols : 0;
    check_synthesis(fuzz::values(data, fuzz::ValueKind::kModerate, count), rows, cols, k);
  }
  return 0;
}
