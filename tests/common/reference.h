// Independent reference computations and input generators for the tests.
//
// References are computed in long double from the defining formulas (direct
// DFT, direct convolution, normal equations, ...), never by the code under
// test.  Add a section per topic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

// ---- Deterministic inputs ---------------------------------------------------

// Reproducible doubles in [lo, hi) from a 64-bit LCG; identical on every
// platform (built from integer bits only).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  double uniform(double lo = -1.0, double hi = 1.0) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = static_cast<double>(state_ >> 11) * 0x1p-53;
    return lo + (hi - lo) * unit;
  }
  std::vector<double> uniform_vector(std::size_t n, double lo = -1.0, double hi = 1.0) {
    std::vector<double> v(n);
    for (auto &x : v) x = uniform(lo, hi);
    return v;
  }

 private:
  std::uint64_t state_;
};

// ---- MODWT with periodic boundary (direct, long double) --------------------

// Coefficient matrix of the `levels`-level MODWT of x with period N = x.size()
// and 8-tap filters g (scaling) and h (wavelet), by direct circular
// convolution with the upsampled filters:
//   v_0 = x,  v_j[t] = sum_l g[l] v_{j-1}[(t - 2^(j-1) l) mod N],
//             w_j[t] = sum_l h[l] v_{j-1}[(t - 2^(j-1) l) mod N].
// Layout: (levels + 1) rows x N columns, column-major; rows 0..levels-1 hold
// w_1..w_levels, row `levels` holds v_levels.
inline std::vector<long double> modwt(const std::vector<double> &x, const double g[8],
                                      const double h[8], int levels) {
  const std::size_t n = x.size(), rows = static_cast<std::size_t>(levels) + 1;
  std::vector<long double> w(rows * n), v(x.begin(), x.end()), next(n);
  std::size_t stride = 1 % n;
  for (int j = 1; j <= levels; ++j) {
    for (std::size_t t = 0; t < n; ++t) {
      long double smooth = 0, detail = 0;
      for (std::size_t l = 0; l < 8; ++l) {
        const long double value = v[(t + n * 8 - (stride * l) % n) % n];
        smooth += g[l] * value;
        detail += h[l] * value;
      }
      next[t] = smooth;
      w[(j - 1) + rows * t] = detail;
    }
    v.swap(next);
    stride = (2 * stride) % n;
  }
  for (std::size_t t = 0; t < n; ++t) w[levels + rows * t] = v[t];
  return w;
}

// Signal rebuilt from a (levels + 1) x N coefficient matrix in the layout
// above, by direct circular correlation (the adjoint of each analysis level):
//   v_{j-1}[t] = sum_l g[l] v_j[(t + 2^(j-1) l) mod N]
//              + sum_l h[l] w_j[(t + 2^(j-1) l) mod N].
inline std::vector<long double> imodwt(const std::vector<long double> &w, std::size_t n,
                                       const double g[8], const double h[8], int levels) {
  const std::size_t rows = static_cast<std::size_t>(levels) + 1;
  std::vector<long double> v(n), previous(n);
  for (std::size_t t = 0; t < n; ++t) v[t] = w[levels + rows * t];
  for (int j = levels; j >= 1; --j) {
    std::size_t stride = 1 % n;
    for (int i = 1; i < j; ++i) stride = (2 * stride) % n;
    for (std::size_t t = 0; t < n; ++t) {
      long double sum = 0;
      for (std::size_t l = 0; l < 8; ++l) {
        const std::size_t at = (t + (stride * l) % n) % n;
        sum += g[l] * v[at] + h[l] * w[(j - 1) + rows * at];
      }
      previous[t] = sum;
    }
    v.swap(previous);
  }
  return v;
}

// ---- Polynomial least squares (normal equations, long double) ---------------

// Coefficients, highest power first, of the degree-`degree` polynomial that
// fits the points (x[k], y[k]) best in the least-squares sense: the normal
// equations (V^T V) c = V^T y formed and solved in long double (Gaussian
// elimination with partial pivoting).  The error grows with the square of
// the condition number of V, so this is meant for well-conditioned data.
inline std::vector<long double> polynomial_least_squares(const std::vector<double> &x,
                                                         const std::vector<double> &y,
                                                         int degree) {
  const std::size_t terms = static_cast<std::size_t>(degree) + 1;
  std::vector<long double> normal(terms * terms, 0.0L), rhs(terms, 0.0L), power(terms);
  for (std::size_t k = 0; k < x.size(); ++k) {
    power[terms - 1] = 1.0L;
    for (std::size_t i = terms - 1; i-- > 0;) power[i] = power[i + 1] * x[k];
    for (std::size_t i = 0; i < terms; ++i) {
      for (std::size_t j = 0; j < terms; ++j) normal[i * terms + j] += power[i] * power[j];
      rhs[i] += power[i] * y[k];
    }
  }
  for (std::size_t col = 0; col < terms; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < terms; ++r) {
      if (std::fabs(normal[r * terms + col]) > std::fabs(normal[pivot * terms + col])) pivot = r;
    }
    for (std::size_t j = 0; j < terms; ++j) {
      const long double held = normal[col * terms + j];
      normal[col * terms + j] = normal[pivot * terms + j];
      normal[pivot * terms + j] = held;
    }
    const long double held = rhs[col];
    rhs[col] = rhs[pivot];
    rhs[pivot] = held;
    for (std::size_t r = col + 1; r < terms; ++r) {
      const long double factor = normal[r * terms + col] / normal[col * terms + col];
      for (std::size_t j = col; j < terms; ++j) normal[r * terms + j] -= factor * normal[col * terms + j];
      rhs[r] -= factor * rhs[col];
    }
  }
  std::vector<long double> c(terms);
  for (std::size_t i = terms; i-- > 0;) {
    long double s = rhs[i];
    for (std::size_t j = i + 1; j < terms; ++j) s -= normal[i * terms + j] * c[j];
    c[i] = s / normal[i * terms + i];
  }
  return c;
}

// Value at t of the polynomial with coefficients c, highest power first.
inline long double polynomial_value(const std::vector<long double> &c, long double t) {
  long double value = 0.0L;
  for (const long double coefficient : c) value = value * t + coefficient;
  return value;
}

// ---- Discrete Fourier transform ---------------------------------------------

struct ComplexL {
  long double re = 0.0L;
  long double im = 0.0L;
};

// Direct DFT of length n of the first min(x.size(), n) values of x (zero
// beyond): X[k] = sum_j x[j] * exp(sign * 2*pi*i * j*k / n), divided by n when
// inverse.  forward: sign -1, not scaled; inverse: sign +1, scaled by 1/n.
// j*k is reduced mod n in integers, so every angle is accurate.
inline std::vector<ComplexL> dft(const std::vector<ComplexL> &x, std::size_t n, bool inverse) {
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double sign = inverse ? 1.0L : -1.0L;
  std::vector<ComplexL> unit(n);
  for (std::size_t j = 0; j < n; ++j) {
    const long double angle = sign * 2.0L * pi * static_cast<long double>(j) / static_cast<long double>(n);
    unit[j] = {std::cos(angle), std::sin(angle)};
  }
  const std::size_t used = x.size() < n ? x.size() : n;
  std::vector<ComplexL> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    ComplexL sum;
    std::size_t index = 0;  // j*k mod n
    for (std::size_t j = 0; j < used; ++j) {
      const ComplexL &w = unit[index];
      sum.re += x[j].re * w.re - x[j].im * w.im;
      sum.im += x[j].re * w.im + x[j].im * w.re;
      index += k;
      if (index >= n) index -= n;
    }
    if (inverse) {
      sum.re /= static_cast<long double>(n);
      sum.im /= static_cast<long double>(n);
    }
    out[k] = sum;
  }
  return out;
}

inline std::vector<ComplexL> dft_real(const std::vector<double> &x, std::size_t n, bool inverse = false) {
  std::vector<ComplexL> complex_x(x.size());
  for (std::size_t j = 0; j < x.size(); ++j) complex_x[j] = {x[j], 0.0L};
  return dft(complex_x, n, inverse);
}

// ---- Robust statistics (sort-based median, direct bin count) ---------------

// Median by a full sort: the middle value, or the midpoint of the two middle
// values formed in long double.  NaN if any value is NaN or there is none.
inline double sorted_median(std::vector<double> v) {
  for (const double x : v) {
    if (std::isnan(x)) return NAN;
  }
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  if (n % 2 == 1) return v[n / 2];
  return static_cast<double>((static_cast<long double>(v[n / 2 - 1]) + v[n / 2]) / 2);
}

// Counts of x over ascending edges by a linear scan: a value belongs to the
// bin whose half-open interval [edges[j], edges[j + 1]) holds it, the last
// bin also holds its upper edge; values outside the edges are not counted.
inline std::vector<double> bin_counts(const std::vector<double> &x,
                                      const std::vector<double> &edges) {
  const std::size_t bins = edges.size() - 1;
  std::vector<double> counts(bins, 0.0);
  for (const double v : x) {
    for (std::size_t j = 0; j < bins; ++j) {
      const bool last = j + 1 == bins;
      if (edges[j] <= v && (v < edges[j + 1] || (last && v <= edges[j + 1]))) {
        counts[j] += 1.0;
        break;
      }
    }
  }
  return counts;
}

}  // namespace reference
