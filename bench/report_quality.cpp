// Accuracy of the quality figures (raman_denoise_quality) on synthetic
// spectra whose truth is known, and of the 1.1 report's fields beside them.
//
// Each spectrum: 2 to 4 + n / 256 bands (Gaussian-Lorentzian mixtures, the
// tallest of height H = 1, the others 0.03 to 0.9 H), their full widths at
// half maximum log-uniform over one of three families (narrow 2-8, mixed
// 2-30, broad 15-80 detector pixels), on a background of offset,
// fluorescence decay, slope and a broad hump whose largest value is 0.1 to
// 10 H (log-uniform).  Peak signal-to-noise H / sigma at the tallest band's
// top log-uniform 10 to 1000.  Noise of four kinds:
//   white         independent, one sigma;
//   shot          variance growing with the signal (photon counting) plus
//                 a read noise of up to 0.3 of the top's;
//   interp_white  white noise on detector pixels spaced 1 to 2.6 samples
//                 (uniform; the grid is finer than the pixels, as in
//                 exported spectra), interpolated onto the grid linearly or
//                 by a natural cubic spline (even odds);
//   interp_shot   the same with shot noise on the pixels.
// Truths, on the grid: the clean spectrum (for interpolated spectra the
// clean pixels interpolated the same way, which no denoiser could undo);
// sigma = the median over the samples of each sample's noise standard
// deviation (interpolated: computed from the interpolation weights by 200
// noise-only draws); peak height = the largest of clean - background; peak
// SNR = height / sigma; removed_to_noise = removed_sigma / sigma; a worse
// output is one farther from the clean spectrum (RMSE) than its input.
//
// The library denoises with raman_denoise_any_length_with_quality under the
// mirrored edge rule (the desktop faces' default), no despiking.
//
// Per field, the share of spectra within 10 % of the truth (and the median
// ratio to it), by noise kind and overall; for the warning, the share of
// worse-than-input outputs it flags and its false flags (flagged outputs
// that are not worse, as a share of those and of all flags); the 1.1 report's
// noise_sigma, peak_snr_before and output_noise_sigma (against the output's
// true error) beside them.
//
//   report_quality [--seeds N] [--first-seed S] [--lengths N,N,...] [--csv FILE]
//
// Seeds S .. S + N - 1 per length and noise kind (default S = 1, N = 150).
// --csv writes one row per spectrum (truths and figures) for calibration.
// A held-out run takes other seeds (--first-seed 1001).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "seeded_random.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;

using bench::Random;

enum Noise { kWhite, kShot, kInterpWhite, kInterpShot, kNoiseKinds };
const char *const kNoiseNames[kNoiseKinds] = {"white", "shot", "interp_white", "interp_shot"};
const char *const kFamilyNames[3] = {"narrow", "mixed", "broad"};
const int64_t kLengths[] = {512, 1024, 1501, 2048};

struct Band {
  double centre, height, width, lorentzian;
  double at(double x) const {
    const double u = (x - centre) / (0.5 * width);
    return height * (lorentzian / (1.0 + u * u) + (1.0 - lorentzian) * std::exp(-0.6931471805599453 * u * u));
  }
};

// Sample positions of the detector's pixels, in grid samples.
struct Pixels {
  Vector position;
  bool cubic = false;
};

// Values at the grid points 0 .. n - 1 from values at the pixels.
Vector onto_grid(const Pixels &pixels, const Vector &values, int64_t n) {
  const Vector &x = pixels.position;
  const size_t p = x.size();
  Vector out(static_cast<size_t>(n));
  Vector curvature(p, 0.0);
  if (pixels.cubic) {  // natural cubic spline: tridiagonal elimination
    Vector diagonal(p, 1.0), right(p, 0.0);
    for (size_t j = 1; j + 1 < p; ++j) {
      const double h0 = x[j] - x[j - 1], h1 = x[j + 1] - x[j];
      double d = 2.0 * (h0 + h1), r = 6.0 * ((values[j + 1] - values[j]) / h1 - (values[j] - values[j - 1]) / h0);
      if (j > 1) {
        const double f = h0 / diagonal[j - 1];
        d -= f * h0;
        r -= f * right[j - 1];
      }
      diagonal[j] = d;
      right[j] = r;
    }
    for (size_t j = p - 2; j >= 1; --j) {
      const double h1 = x[j + 1] - x[j];
      curvature[j] = (right[j] - h1 * curvature[j + 1]) / diagonal[j];
    }
  }
  size_t j = 0;
  for (int64_t i = 0; i < n; ++i) {
    const double at = static_cast<double>(i);
    while (j + 2 < p && x[j + 1] <= at) ++j;
    const double h = x[j + 1] - x[j];
    const double t = (at - x[j]) / h;
    double value = values[j] + t * (values[j + 1] - values[j]);
    if (pixels.cubic) {
      value -= (h * h / 6.0) * t * (1.0 - t) * ((2.0 - t) * curvature[j] + (1.0 + t) * curvature[j + 1]);
    }
    out[static_cast<size_t>(i)] = value;
  }
  return out;
}

double median(Vector v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

struct Spectrum {
  Noise noise;
  int family;
  double step;  // pixel spacing in grid samples (1: the grid's own samples)
  bool cubic;
  double snr, background_ratio;
  Vector clean, background, noisy;
  double height, sigma;  // truths
};

Spectrum make_spectrum(int64_t n, uint64_t seed, Noise noise) {
  Random random(seed * 1000003ULL + static_cast<uint64_t>(n) * 17 + static_cast<uint64_t>(noise));
  Spectrum s;
  s.noise = noise;
  const bool interpolated = noise == kInterpWhite || noise == kInterpShot;
  const bool shot = noise == kShot || noise == kInterpShot;
  s.step = interpolated ? random.uniform(1.0, 2.6) : 1.0;
  s.cubic = interpolated && random.uniform() < 0.5;
  s.snr = random.log_uniform(10.0, 1000.0);
  s.background_ratio = random.log_uniform(0.1, 10.0);
  s.family = random.below(3);
  const double narrowest[] = {2.0, 2.0, 15.0}, widest[] = {8.0, 30.0, 80.0};
  const double last = static_cast<double>(n - 1);

  std::vector<Band> bands;
  const int count = 2 + random.below(static_cast<int>(3 + n / 256));
  for (int k = 0; k < count; ++k) {
    const double width = s.step * random.log_uniform(narrowest[s.family], widest[s.family]);
    bands.push_back({random.uniform(2.0 * width, last - 2.0 * width),
                     k == 0 ? 1.0 : random.log_uniform(0.03, 0.9), width, random.uniform()});
  }
  const double offset = random.uniform(0.05, 1.0), fluorescence = random.uniform(0.0, 1.0);
  const double decay = random.uniform(0.1, 1.0), slope = random.uniform(-0.5, 0.5);
  const double hump = random.uniform(0.0, 1.0), hump_at = random.uniform(0.2, 0.8);
  const double hump_width = random.uniform(0.2, 0.6);
  auto shape = [&](double x) {
    const double u = x / last, z = (u - hump_at) / hump_width;
    return offset + fluorescence * std::exp(-u / decay) + slope * u + hump * std::exp(-z * z);
  };
  double lowest = shape(0.0), highest = lowest;
  for (int64_t i = 1; i < n; ++i) {
    lowest = std::min(lowest, shape(static_cast<double>(i)));
    highest = std::max(highest, shape(static_cast<double>(i)));
  }
  // Largest value about background_ratio H, smallest a tenth of the range.
  auto background = [&](double x) {
    return s.background_ratio * (shape(x) - lowest + 0.1 * (highest - lowest)) / (1.1 * (highest - lowest));
  };
  auto clean = [&](double x) {
    double value = background(x);
    for (const Band &b : bands) value += b.at(x);
    return value;
  };

  Pixels pixels;
  pixels.cubic = s.cubic;
  if (interpolated) {
    const double phase = random.uniform(0.0, s.step);
    for (double x = phase - 2.0 * s.step; x < last + 2.0 * s.step; x += s.step) pixels.position.push_back(x);
  } else {
    for (int64_t i = 0; i < n; ++i) pixels.position.push_back(static_cast<double>(i));
  }
  const size_t p = pixels.position.size();
  Vector clean_pixels(p), background_pixels(p);
  double top = 0.0, tallest = -1.0;
  for (size_t k = 0; k < p; ++k) {
    clean_pixels[k] = clean(pixels.position[k]);
    background_pixels[k] = background(pixels.position[k]);
  }
  for (int64_t i = 0; i < n; ++i) {
    const double above = clean(static_cast<double>(i)) - background(static_cast<double>(i));
    if (above > tallest) {
      tallest = above;
      top = clean(static_cast<double>(i));
    }
  }
  const double sigma_top = 1.0 / s.snr;
  const double read = shot ? random.uniform(0.0, 0.3) * sigma_top : sigma_top;
  const double gain = shot ? (sigma_top * sigma_top - read * read) / top : 0.0;
  Vector deviation(p), noisy_pixels(p);
  for (size_t k = 0; k < p; ++k) {
    deviation[k] = std::sqrt(gain * std::max(clean_pixels[k], 0.0) + read * read);
    noisy_pixels[k] = clean_pixels[k] + deviation[k] * random.normal();
  }

  Vector per_sample(static_cast<size_t>(n));
  if (interpolated) {
    s.clean = onto_grid(pixels, clean_pixels, n);
    s.background = onto_grid(pixels, background_pixels, n);
    s.noisy = onto_grid(pixels, noisy_pixels, n);
    // Each sample's noise variance: the interpolation is linear in the
    // pixels, so noise-only draws through it give it.
    const int draws = 200;
    Random draw(seed + 99);
    Vector sum(static_cast<size_t>(n), 0.0), noise_pixels(p);
    for (int d = 0; d < draws; ++d) {
      for (size_t k = 0; k < p; ++k) noise_pixels[k] = deviation[k] * draw.normal();
      const Vector g = onto_grid(pixels, noise_pixels, n);
      for (int64_t i = 0; i < n; ++i) sum[static_cast<size_t>(i)] += g[static_cast<size_t>(i)] * g[static_cast<size_t>(i)];
    }
    for (int64_t i = 0; i < n; ++i) per_sample[static_cast<size_t>(i)] = std::sqrt(sum[static_cast<size_t>(i)] / draws);
  } else {
    s.clean = clean_pixels;
    s.background = background_pixels;
    s.noisy = noisy_pixels;
    per_sample = deviation;
  }
  s.height = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    s.height = std::max(s.height, s.clean[static_cast<size_t>(i)] - s.background[static_cast<size_t>(i)]);
  }
  s.sigma = median(per_sample);
  return s;
}

double rmse(const Vector &a, const Vector &b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

// One spectrum's truths beside the library's figures.
struct Row {
  int64_t n;
  uint64_t seed;
  Spectrum s;
  raman_denoise_quality q;
  raman_denoise_report old;
  double rmse_in, rmse_out;
  bool worse() const { return rmse_out > rmse_in; }
};

Row measure(int64_t n, uint64_t seed, Noise noise) {
  Row r{n, seed, make_spectrum(n, seed, noise), {}, {}, 0.0, 0.0};
  Vector out(static_cast<size_t>(n)), old_out(static_cast<size_t>(n));
  int status = raman_denoise_any_length_with_quality(r.s.noisy.data(), nullptr, n, RAMAN_DENOISE_EDGES_MIRRORED,
                                                     RAMAN_DENOISE_DESPIKE_OFF, 0.0, out.data(), nullptr, &r.q);
  if (status == RAMAN_DENOISE_OK) {
    status = raman_denoise_any_length_with_report(r.s.noisy.data(), nullptr, n, RAMAN_DENOISE_DESPIKE_OFF, 0.0,
                                                  old_out.data(), nullptr, &r.old);
  }
  if (status != RAMAN_DENOISE_OK) {
    std::fprintf(stderr, "denoising failed: %s\n", raman_denoise_status_text(status));
    std::exit(2);
  }
  r.rmse_in = rmse(r.s.noisy, r.s.clean);
  r.rmse_out = rmse(out, r.s.clean);
  return r;
}

// Share within 10 % of the truth, and the median ratio, of one field.
struct Accuracy {
  Vector ratios;
  void add(double estimate, double truth) { ratios.push_back(estimate / truth); }
  double within() const {
    if (ratios.empty()) return NAN;
    return static_cast<double>(std::count_if(ratios.begin(), ratios.end(),
                                             [](double x) { return std::fabs(x - 1.0) <= 0.1; })) /
           static_cast<double>(ratios.size());
  }
  std::string text() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f %% (%.3f)", 100.0 * within(), ratios.empty() ? NAN : median(ratios));
    return buffer;
  }
};

struct Fields {
  Accuracy noise, height, snr, removed, old_noise, old_snr, old_output;
  int64_t worse = 0, flagged_worse = 0, good = 0, flagged_good = 0;
  void add(const Row &r) {
    const double truth_removed = r.q.removed_sigma / r.s.sigma;
    noise.add(r.q.noise_sigma, r.s.sigma);
    height.add(r.q.peak_height, r.s.height);
    snr.add(r.q.peak_snr_before, r.s.height / r.s.sigma);
    removed.add(r.q.removed_to_noise, truth_removed);
    old_noise.add(r.old.noise_sigma, r.s.sigma);
    old_snr.add(r.old.peak_snr_before, r.s.height / r.s.sigma);
    old_output.add(r.old.output_noise_sigma, r.rmse_out);
    if (r.worse()) {
      ++worse;
      flagged_worse += r.q.distortion_warning;
    } else {
      ++good;
      flagged_good += r.q.distortion_warning;
    }
  }
  std::string warning_text() const {
    char buffer[160];
    const double flagged = static_cast<double>(flagged_worse + flagged_good);
    std::snprintf(buffer, sizeof buffer, "%lld of %lld (%.1f %%) | %lld of %lld (%.2f %%) | %.1f %%",
                  static_cast<long long>(flagged_worse), static_cast<long long>(worse),
                  worse ? 100.0 * flagged_worse / worse : NAN, static_cast<long long>(flagged_good),
                  static_cast<long long>(good), good ? 100.0 * flagged_good / good : NAN,
                  flagged > 0 ? 100.0 * flagged_good / flagged : 0.0);
    return buffer;
  }
};

bool parse_lengths(const char *text, std::vector<int64_t> *lengths) {
  lengths->clear();
  while (*text != '\0') {
    char *end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES || (*end != ',' && *end != '\0')) return false;
    lengths->push_back(n);
    text = *end == ',' ? end + 1 : end;
  }
  return !lengths->empty();
}

void write_csv_row(std::FILE *csv, const Row &r) {
  std::fprintf(csv,
               "%lld,%llu,%s,%s,%.3f,%d,%.4g,%.4g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%d,%.9g,%.9g\n",
               static_cast<long long>(r.n), static_cast<unsigned long long>(r.seed), kNoiseNames[r.s.noise],
               kFamilyNames[r.s.family], r.s.step, r.s.cubic ? 1 : 0, r.s.snr, r.s.background_ratio, r.s.sigma,
               r.s.height, r.rmse_in, r.rmse_out, r.q.noise_sigma, r.q.noise_correlation, r.q.peak_height,
               r.q.peak_snr_before, r.q.removed_sigma, r.q.removed_to_noise, r.q.distortion, r.q.distortion_warning,
               r.old.noise_sigma, r.old.output_noise_sigma);
}

}  // namespace

int main(int argc, char **argv) {
  int seeds = 150;
  uint64_t first_seed = 1;
  const char *csv_path = nullptr;
  std::vector<int64_t> lengths(std::begin(kLengths), std::end(kLengths));
  for (int a = 1; a < argc; ++a) {
    const bool has_value = a + 1 < argc;
    if (std::strcmp(argv[a], "--seeds") == 0 && has_value) {
      seeds = std::max(1, std::atoi(argv[++a]));
    } else if (std::strcmp(argv[a], "--first-seed") == 0 && has_value) {
      first_seed = std::strtoull(argv[++a], nullptr, 10);
    } else if (std::strcmp(argv[a], "--csv") == 0 && has_value) {
      csv_path = argv[++a];
    } else if (std::strcmp(argv[a], "--lengths") == 0 && has_value && parse_lengths(argv[a + 1], &lengths)) {
      ++a;
    } else {
      std::fprintf(stderr, "usage: %s [--seeds N] [--first-seed S] [--lengths N,N,...] [--csv FILE]\n", argv[0]);
      return 2;
    }
  }
  std::FILE *csv = nullptr;
  if (csv_path != nullptr) {
    csv = std::fopen(csv_path, "w");
    if (csv == nullptr) {
      std::perror(csv_path);
      return 2;
    }
    std::fprintf(csv,
                 "n,seed,noise,family,step,cubic,snr,background_ratio,sigma,height,rmse_in,rmse_out,noise_sigma,"
                 "noise_correlation,peak_height,peak_snr_before,removed_sigma,removed_to_noise,distortion,"
                 "distortion_warning,old_noise_sigma,old_output_noise_sigma\n");
  }

  Fields all, by_noise[kNoiseKinds];
  std::vector<Fields> by_length(lengths.size());
  Fields by_background[3];  // background up to 1, 1-3, 3-10 times H
  for (size_t l = 0; l < lengths.size(); ++l) {
    for (int kind = 0; kind < kNoiseKinds; ++kind) {
      for (int k = 0; k < seeds; ++k) {
        const Row r = measure(lengths[l], first_seed + static_cast<uint64_t>(k), static_cast<Noise>(kind));
        all.add(r);
        by_noise[kind].add(r);
        by_length[l].add(r);
        by_background[r.s.background_ratio < 1.0 ? 0 : r.s.background_ratio < 3.0 ? 1 : 2].add(r);
        if (csv != nullptr) write_csv_row(csv, r);
      }
    }
  }
  if (csv != nullptr) std::fclose(csv);

  std::printf("%d seeds from %llu per length and noise kind; share within 10 %% of the truth (median ratio)\n\n",
              seeds, static_cast<unsigned long long>(first_seed));
  std::printf("| spectra | noise_sigma | peak_height | peak_snr_before | removed_to_noise | 1.1 noise_sigma "
              "| 1.1 peak_snr_before | 1.1 output_noise_sigma / output RMSE |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  auto field_row = [](const std::string &name, const Fields &f) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), f.noise.text().c_str(),
                f.height.text().c_str(), f.snr.text().c_str(), f.removed.text().c_str(), f.old_noise.text().c_str(),
                f.old_snr.text().c_str(), f.old_output.text().c_str());
  };
  for (int kind = 0; kind < kNoiseKinds; ++kind) field_row(kNoiseNames[kind], by_noise[kind]);
  for (size_t l = 0; l < lengths.size(); ++l) field_row("n = " + std::to_string(lengths[l]), by_length[l]);
  const char *const background_names[3] = {"background < 1 H", "background 1-3 H", "background 3-10 H"};
  for (int b = 0; b < 3; ++b) field_row(background_names[b], by_background[b]);
  field_row("all", all);

  std::printf("\ndistortion warning (limit %.2f): worse-than-input outputs flagged | other outputs flagged "
              "(false flags) | false share of all flags\n\n",
              RAMAN_DENOISE_DISTORTION_LIMIT);
  std::printf("| spectra | flagged of worse | false flags of the others | false share of flags |\n|---|---:|---:|---:|\n");
  for (int kind = 0; kind < kNoiseKinds; ++kind) {
    std::printf("| %s | %s |\n", kNoiseNames[kind], by_noise[kind].warning_text().c_str());
  }
  for (size_t l = 0; l < lengths.size(); ++l) {
    std::printf("| n = %lld | %s |\n", static_cast<long long>(lengths[l]), by_length[l].warning_text().c_str());
  }
  std::printf("| all | %s |\n", all.warning_text().c_str());
  return 0;
}
