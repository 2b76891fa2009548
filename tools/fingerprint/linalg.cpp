// Probes of the polynomial fit and the pivoted QR kernels.
#include <cmath>
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

namespace {

// Standard deviation of the sample numbers 1 ... 1501.
constexpr double kSampleNumberStd = 433.4456905618818;

// Passes the points as 1 by n rows and hashes the four coefficients, the number a cubic has.
void hash_fit(fingerprint::Hasher &hash, const std::vector<double> &x,
              const std::vector<double> &y) {
  const int32_T x_size[2] = {1, static_cast<int32_T>(x.size())};
  const int32_T y_size[2] = {1, static_cast<int32_T>(y.size())};
  double p[4];
  polyfit(x.data(), x_size, y.data(), y_size, p);
  hash.values(p, 4);
}

}  // namespace

WSJ_FINGERPRINT(polyfit) {
  // Small known cases.
  hash_fit(hash, {0.5}, {2.0});
  // Three points on y = x^2 cannot determine four coefficients, so the system is rank deficient,
  // as with the single point above. The next case, five points on y = x^3, has full rank and an
  // exact cubic solution.
  hash_fit(hash, {-1, 0, 1}, {1, 0, 1});
  hash_fit(hash, {-2, -1, 0, 1, 2}, {-8, -1, 0, 1, 8});

  // Pipeline-like: the centred, scaled sample numbers with a baseline-like
  // ordinate, once over every sample and once over a scattered subset.
  const auto noise = fingerprint::uniform(fingerprint::kSamples, 31);
  std::vector<double> x, y, x_subset, y_subset;
  for (int k = 1; k <= fingerprint::kSamples; ++k) {
    // 751 is the mean of 1 ... 1501, so t runs from about -1.73 at k = 1 through 0 at k = 751 to
    // about 1.73.
    const double t = (k - 751) / kSampleNumberStd;
    const double baseline = ((0.02 * t - 0.1) * t + 0.3) * t + 0.7;
    x.push_back(t);
    y.push_back(baseline + 1e-3 * noise[k - 1]);
    // Noise is uniform in [-1, 1), so about 60 % of the samples pass, roughly 900 of 1501, at
    // irregular spacing.
    if (noise[k - 1] < 0.2) {
      x_subset.push_back(t);
      y_subset.push_back(y.back());
    }
  }
  hash_fit(hash, x, y);
  hash_fit(hash, x_subset, y_subset);

  // Random abscissae and ordinates.
  const auto rx = fingerprint::uniform(257, 32);
  const auto ry = fingerprint::uniform(257, 33);
  hash_fit(hash, rx, ry);
}

WSJ_FINGERPRINT(qrsolve_rank) {
  const auto x = fingerprint::uniform(40, 34);
  const auto y = fingerprint::uniform(40, 35);
  const int32_T x_size[2] = {1, 40};
  std::vector<double> V(160);
  int32_T V_size[2];
  vander(x.data(), x_size, V.data(), V_size);
  // Hashed before the solve, so the matrix and the solution both enter the digest.
  hash.values(V.data(), V.size());
  double Y[4];
  int32_T rank = 0;
  const int32_T length = 40;
  qrsolve(V.data(), V_size, y.data(), &length, Y, &rank);
  hash.values(Y, 4);
  hash.value(rank);
}

WSJ_FINGERPRINT(xgeqp3) {
  for (int32_T m : {1, 3, 4, 25, fingerprint::kSamples}) {
    // Column-major, m rows by 4 columns. The row counts cover fewer rows than columns (1 and 3), a
    // square matrix (4) and tall ones.
    auto A = fingerprint::uniform(static_cast<std::size_t>(m) * 4, 40 + m);
    // A nearly dependent column exercises the norm recomputation.
    for (int32_T r = 0; r < m; ++r) A[3 * m + r] = A[r] + 1e-9 * A[3 * m + r];
    const int32_T size[2] = {m, 4};
    // All four entries are hashed, though a matrix with m < 4 has at most m reflectors; the zeros
    // give the rest a defined value.
    double tau[4] = {0, 0, 0, 0};
    int32_T tau_size = 0, piv[4];
    xgeqp3(A.data(), size, tau, &tau_size, piv);
    hash.values(A.data(), A.size());
    hash.values(tau, 4);
    hash.value(tau_size);
    hash.values(piv, 4);
  }
}

WSJ_FINGERPRINT(xzlarfg_xnrm2) {
  const auto data = fingerprint::uniform(64, 36);
  // Squaring values near 1e-300 underflows to zero and near 1e200 overflows, so a plain sum of
  // squares would fail; 1e-310 makes the inputs themselves subnormal.
  for (double scale : {1.0, 1e-300, 1e-310, 1e200}) {
    std::vector<double> x(data.begin(), data.begin() + 8);
    for (auto &v : x) v *= scale;
    hash.value(b_xnrm2(8, x.data(), 1));
    double alpha = x[0];
    // Start positions are one-based: the norm above begins at x[0], the reflector's tail at x[1].
    // alpha is a separate copy of x[0] passed by pointer, so it is hashed after the call.
    hash.value(xzlarfg(8, &alpha, x.data(), 2));
    hash.value(alpha);
    hash.values(x.data(), x.size());
  }
}
