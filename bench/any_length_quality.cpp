// Quality of any-length denoising against Savitzky-Golay 9/2 at the same
// length, on synthetic spectra whose clean truth is known.
//
// Each spectrum: Lorentzian and Gaussian bands (full width at half maximum
// 2 to 30 samples, log-uniform; the tallest of height H) on a smooth
// background (offset, slope, curvature, decaying fluorescence), with
// heteroscedastic noise of variance proportional to the clean signal, scaled
// so that the noise at the top of the tallest band is H / SNR (peak SNR).
//
// Per length and SNR, over the seeds, the medians of
//   RMSE      100 * sqrt(mean((estimate - clean)^2)) / H   (% of peak height),
//             over the whole spectrum, its first 20 samples, its last 20 and
//             the middle between them
//   retained  (estimate - background) / (clean - background) at the sample
//             nearest the tallest band's centre (height retention)
// for the library under the mirrored edge rule (the default of the command
// line and Python: raman_denoise_any_length_edges), under the exact rule
// (raman_denoise_any_length: at exactly 1501 equally spaced samples
// raman_denoise itself, from 1401 samples up two windows or more), and for a
// plain Savitzky-Golay 9/2 filter (least-squares quadratic over the first and
// last 9 samples at the ends).  "edges" is the larger of the first and last
// 20 samples' RMSE over the middle one (mirrored rule; "exact edges" the same
// under the exact rule); "mirrored / exact"
// the median over the seeds of the ratio of the two rules' whole RMSE on the
// same spectrum.
//
//   any_length_quality [--seeds N] [--axis equal|uneven] [--lengths N,N,...]
//
// --axis uneven puts the samples on an axis whose step varies smoothly by
// +-15% (as a grating spectrometer's shift axis does); bands are then laid out
// in axis units, and the filter runs over the samples as they come.
// Exit status 0 when, in every cell, the mirrored rule's median RMSE is below
// the filter's and its edge RMSE at most 1.2 times its middle one, and its
// median retention at SNR 30 is at least 0.94; else 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "seeded_random.h"
#include "wavelet_smooth_jni/any_length.h"

namespace {

using Vector = std::vector<double>;

constexpr double kHeight = 1000.0;  // H, the tallest band above the background
constexpr double kUnevenness = 0.15;
const int64_t kLengths[] = {256, 512, 1024, 1340, 1450, 1501, 2048, 4096, 8192};
const double kSnrs[] = {10.0, 30.0, 100.0};
constexpr double kRetentionSnr = 30.0;
constexpr double kRequiredRetention = 0.94;
constexpr int64_t kEdgeSamples = 20;
constexpr double kMostEdgeRatio = 1.2;

using bench::Random;

struct Band {
  double center;  // axis units (mean sample steps)
  double height;
  double fwhm;
  bool gaussian;
  double at(double x) const {
    const double u = (x - center) / (0.5 * fwhm);
    return gaussian ? height * std::exp(-0.6931471805599453 * u * u) : height / (1.0 + u * u);
  }
};

struct Spectrum {
  Vector axis;  // sample positions, 0..n-1 when equally spaced
  Vector background;
  Vector clean;
  Vector noisy;
  int64_t tallest;  // sample nearest the tallest band's centre
};

// Position of sample i on an axis with the same ends and a step that varies
// smoothly by +-kUnevenness.
double uneven_position(int64_t i, int64_t n) {
  const double last = static_cast<double>(n - 1);
  const double u = static_cast<double>(i) / last;
  return last * (u + kUnevenness * u * (1.0 - u));
}

Spectrum make_spectrum(int64_t n, uint64_t seed, double snr, bool uneven) {
  Random random(seed * 7919 + static_cast<uint64_t>(n));
  Spectrum s;
  s.axis.resize(n);
  for (int64_t i = 0; i < n; ++i) {
    s.axis[i] = uneven ? uneven_position(i, n) : static_cast<double>(i);
  }
  const double last = static_cast<double>(n - 1);

  const double level = random.uniform(0.4, 1.0) * kHeight;
  const double slope = random.uniform(-0.2, 0.2) * kHeight;
  const double curve = random.uniform(-0.1, 0.1) * kHeight;
  const double fluorescence = random.uniform(0.1, 0.6) * kHeight;
  const double decay = random.uniform(0.15, 0.6);

  std::vector<Band> bands;
  const int64_t count = 3 + n / 256;
  for (int64_t k = 0; k < count; ++k) {
    const double fwhm = 2.0 * std::pow(15.0, random.uniform(0.0, 1.0));
    const double margin = 2.0 * fwhm;
    const double center = random.uniform(margin, last - margin);
    const double height = (k == 0 ? 1.0 : random.uniform(0.1, 0.8)) * kHeight;
    bands.push_back({center, height, fwhm, random.uniform(0.0, 1.0) < 0.5});
  }

  s.background.resize(n);
  s.clean.resize(n);
  s.noisy.resize(n);
  s.tallest = 0;
  for (int64_t i = 0; i < n; ++i) {
    const double t = s.axis[i] / last;
    s.background[i] = level + slope * t + curve * t * t + fluorescence * std::exp(-t / decay);
    double value = s.background[i];
    for (const Band &b : bands) value += b.at(s.axis[i]);
    s.clean[i] = value;
    if (std::fabs(s.axis[i] - bands[0].center) < std::fabs(s.axis[s.tallest] - bands[0].center)) {
      s.tallest = i;
    }
  }
  // Variance proportional to the signal, H / SNR at the tallest band's top.
  const double sigma_top = kHeight / snr;
  const double gain = sigma_top * sigma_top / s.clean[s.tallest];
  for (int64_t i = 0; i < n; ++i) {
    s.noisy[i] = s.clean[i] + std::sqrt(gain * s.clean[i]) * random.normal();
  }
  return s;
}

// Least-squares quadratic through (j, y[first + j]), j = 0..8, at position p.
double quadratic_fit_at(const Vector &y, int64_t first, double p) {
  long double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
  for (int j = 0; j < 9; ++j) {
    long double power = 1;
    for (int e = 0; e < 5; ++e) {
      s[e] += power;
      if (e < 3) r[e] += power * y[first + j];
      power *= j;
    }
  }
  // Normal equations [s0 s1 s2; s1 s2 s3; s2 s3 s4] c = r, by Cramer's rule.
  auto det = [](long double a, long double b, long double c, long double d, long double e,
                long double f, long double g, long double h, long double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const long double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  const long double c0 = det(r[0], s[1], s[2], r[1], s[2], s[3], r[2], s[3], s[4]) / d;
  const long double c1 = det(s[0], r[0], s[2], s[1], r[1], s[3], s[2], r[2], s[4]) / d;
  const long double c2 = det(s[0], s[1], r[0], s[1], s[2], r[1], s[2], s[3], r[2]) / d;
  return static_cast<double>(c0 + c1 * p + c2 * p * p);
}

Vector savitzky_golay_9_2(const Vector &y) {
  static const double kTaps[9] = {-21, 14, 39, 54, 59, 54, 39, 14, -21};
  const int64_t n = static_cast<int64_t>(y.size());
  Vector out(n);
  for (int64_t i = 4; i < n - 4; ++i) {
    double sum = 0.0;
    for (int j = 0; j < 9; ++j) sum += kTaps[j] * y[i - 4 + j];
    out[i] = sum / 231.0;
  }
  for (int j = 0; j < 4; ++j) {
    out[j] = quadratic_fit_at(y, 0, j);
    out[n - 4 + j] = quadratic_fit_at(y, n - 9, 5 + j);
  }
  return out;
}

Vector library(const Spectrum &s, bool uneven, int edges) {
  const int64_t n = static_cast<int64_t>(s.noisy.size());
  Vector out(n);
  const int status = raman_denoise_any_length_edges(s.noisy.data(), uneven ? s.axis.data() : nullptr,
                                                    n, edges, out.data());
  if (status != RAMAN_DENOISE_OK) {
    std::fprintf(stderr, "raman_denoise_any_length_edges: %s\n", raman_denoise_status_text(status));
    std::exit(2);
  }
  return out;
}

// RMSE over samples first .. last - 1.
double rmse_percent(const Vector &estimate, const Spectrum &s, size_t first, size_t last) {
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) {
    const double e = estimate[i] - s.clean[i];
    sum += e * e;
  }
  return 100.0 * std::sqrt(sum / static_cast<double>(last - first)) / kHeight;
}

double rmse_percent(const Vector &estimate, const Spectrum &s) {
  return rmse_percent(estimate, s, 0, estimate.size());
}

double retention(const Vector &estimate, const Spectrum &s) {
  const int64_t i = s.tallest;
  return (estimate[i] - s.background[i]) / (s.clean[i] - s.background[i]);
}

double median(Vector v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

struct Cell {
  double library_rmse, first_rmse, last_rmse, middle_rmse, exact_rmse, exact_edge_ratio, paired_ratio;
  double filter_rmse, library_retained, filter_retained;
  double edge_ratio() const { return std::max(first_rmse, last_rmse) / middle_rmse; }
};

// The larger of the first and last kEdgeSamples' RMSE, and the middle's.
struct EdgeRmse {
  double ends, middle;
};

EdgeRmse edge_rmse(const Vector &estimate, const Spectrum &s) {
  const size_t size = estimate.size();
  const size_t edge = static_cast<size_t>(kEdgeSamples);
  return {std::max(rmse_percent(estimate, s, 0, edge), rmse_percent(estimate, s, size - edge, size)),
          rmse_percent(estimate, s, edge, size - edge)};
}

Cell measure(int64_t n, double snr, int seeds, bool uneven) {
  Vector lr, first, last, middle, er, exact_ends, exact_middle, paired, fr, lk, fk;
  const size_t size = static_cast<size_t>(n);
  const size_t edge = static_cast<size_t>(kEdgeSamples);
  for (int seed = 1; seed <= seeds; ++seed) {
    const Spectrum s = make_spectrum(n, static_cast<uint64_t>(seed), snr, uneven);
    const Vector denoised = library(s, uneven, RAMAN_DENOISE_EDGES_MIRRORED);
    const Vector exact = library(s, uneven, RAMAN_DENOISE_EDGES_EXACT);
    const Vector filtered = savitzky_golay_9_2(s.noisy);
    lr.push_back(rmse_percent(denoised, s));
    first.push_back(rmse_percent(denoised, s, 0, edge));
    last.push_back(rmse_percent(denoised, s, size - edge, size));
    middle.push_back(rmse_percent(denoised, s, edge, size - edge));
    er.push_back(rmse_percent(exact, s));
    const EdgeRmse exact_edges = edge_rmse(exact, s);
    exact_ends.push_back(exact_edges.ends);
    exact_middle.push_back(exact_edges.middle);
    paired.push_back(lr.back() / er.back());
    fr.push_back(rmse_percent(filtered, s));
    lk.push_back(retention(denoised, s));
    fk.push_back(retention(filtered, s));
  }
  return {median(lr),     median(first), median(last), median(middle),
          median(er),     median(exact_ends) / median(exact_middle),
          median(paired), median(fr),    median(lk),   median(fk)};
}

}  // namespace

// Comma-separated lengths, each at least 64 (the shortest the library
// denoises).
bool parse_lengths(const char *text, std::vector<int64_t> *lengths) {
  lengths->clear();
  while (*text != '\0') {
    char *end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES || (*end != ',' && *end != '\0')) {
      return false;
    }
    lengths->push_back(n);
    text = *end == ',' ? end + 1 : end;
  }
  return !lengths->empty();
}

int main(int argc, char **argv) {
  int seeds = 201;
  bool uneven = false;
  std::vector<int64_t> lengths(std::begin(kLengths), std::end(kLengths));
  for (int a = 1; a < argc; ++a) {
    const bool has_value = a + 1 < argc;
    if (std::strcmp(argv[a], "--seeds") == 0 && has_value) {
      seeds = std::atoi(argv[++a]);
    } else if (std::strcmp(argv[a], "--axis") == 0 && has_value) {
      uneven = std::strcmp(argv[++a], "uneven") == 0;
    } else if (std::strcmp(argv[a], "--lengths") == 0 && has_value &&
               parse_lengths(argv[a + 1], &lengths)) {
      ++a;
    } else {
      std::fprintf(stderr, "usage: %s [--seeds N] [--axis equal|uneven] [--lengths N,N,...]\n",
                   argv[0]);
      return 2;
    }
  }
  if (seeds < 1) seeds = 1;

  std::printf("%s axis, %d seeds per cell; medians\n\n", uneven ? "uneven" : "equally spaced",
              seeds);
  std::printf("| n | SNR | RMSE library | first 20 | last 20 | middle | edges | RMSE exact rule "
              "| exact edges | mirrored / exact | RMSE SG 9/2 | library / SG | retained library "
              "| retained SG 9/2 |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  bool met = true;
  double worst_ratio = 0.0, worst_edges = 0.0;
  for (const int64_t n : lengths) {
    for (const double snr : kSnrs) {
      const Cell c = measure(n, snr, seeds, uneven);
      const double ratio = c.library_rmse / c.filter_rmse;
      worst_ratio = std::max(worst_ratio, ratio);
      worst_edges = std::max(worst_edges, c.edge_ratio());
      if (!(ratio < 1.0) || !(c.edge_ratio() <= kMostEdgeRatio)) met = false;
      if (snr == kRetentionSnr && !(c.library_retained >= kRequiredRetention)) met = false;
      std::printf("| %lld | %.0f | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.2f | %.2f %% | %.2f | %.3f "
                  "| %.2f %% | %.2f | %.3f | %.3f |\n",
                  static_cast<long long>(n), snr, c.library_rmse, c.first_rmse, c.last_rmse,
                  c.middle_rmse, c.edge_ratio(), c.exact_rmse, c.exact_edge_ratio, c.paired_ratio,
                  c.filter_rmse, ratio, c.library_retained, c.filter_retained);
      std::fflush(stdout);
    }
  }
  std::printf("\nworst RMSE ratio to SG 9/2 %.2f, worst edges %.2f; %s\n", worst_ratio, worst_edges,
              met ? "every cell below SG 9/2 with edges <= 1.2, retention at SNR 30 >= 0.94"
                  : "NOT MET: a cell at or above SG 9/2 or with edges above 1.2, or retention at "
                    "SNR 30 below 0.94");
  return met ? 0 : 1;
}
