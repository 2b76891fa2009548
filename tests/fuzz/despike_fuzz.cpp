// Despiking alone and in scenes: raman_denoise_despike,
// raman_denoise_despike_scene and raman_denoise_despike_batch on any length,
// band, scene shape (map widths up to the largest), thread count and a
// progress that may cancel.
//
// Oracles, from despike.h and batch.h:
//  - a refused call writes nothing;
//  - the output contract: masks of 0 and 1, every sample not flagged
//    returned bit for bit, non-finite samples never flagged, nothing
//    flagged within four samples of a lone spectrum's ends, spikes counted
//    as the runs of the mask;
//  - in place (out == in) gives the same bits;
//  - a scene of one spectrum is that spectrum alone, and a map whose rows
//    are at least as wide as the scene is the sequence;
//  - the despiking batch gives the lone calls' bits over its finished
//    prefix, writes nothing past it, and returns OK exactly when every
//    spectrum finished.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz_support.h"
#include "progress_log.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<uint8_t>;
using Counts = std::vector<int64_t>;

constexpr double kUnwritten = -1234.5;
constexpr uint8_t kUnwrittenFlag = 9;
constexpr int64_t kUncounted = -1;
constexpr int64_t kLongest = 1600;
constexpr int64_t kMostSpectra = 4;
constexpr int64_t kEnds = 4;  // samples at either end never flagged alone

// One call's outputs, with one element past the end of each (never
// written; it also keeps an empty call's pointers valid).
struct Result {
  int status = 0;
  Vector out;
  Mask mask;
  Counts spikes;
  Result(int64_t count, int64_t n)
      : out(static_cast<std::size_t>(count * n + 1), kUnwritten),
        mask(out.size(), kUnwrittenFlag),
        spikes(static_cast<std::size_t>(count + 1), kUncounted) {}
};

bool unwritten_from(const Result &r, std::size_t values, std::size_t spectra) {
  return fuzz::all_unwritten(r.out.data() + values, r.out.size() - values, kUnwritten) &&
         std::all_of(r.mask.begin() + static_cast<std::ptrdiff_t>(values), r.mask.end(),
                     [](uint8_t b) { return b == kUnwrittenFlag; }) &&
         std::all_of(r.spikes.begin() + static_cast<std::ptrdiff_t>(spectra), r.spikes.end(),
                     [](int64_t s) { return s == kUncounted; });
}

bool same_prefix(const Result &a, const Result &b, std::size_t values, std::size_t spectra) {
  return fuzz::same_values(a.out.data(), b.out.data(), values) &&
         std::equal(a.mask.begin(), a.mask.begin() + static_cast<std::ptrdiff_t>(values), b.mask.begin()) &&
         std::equal(a.spikes.begin(), a.spikes.begin() + static_cast<std::ptrdiff_t>(spectra), b.spikes.begin());
}

int64_t runs(const uint8_t *mask, int64_t n) {
  int64_t count = 0;
  for (int64_t i = 0; i < n; ++i) count += mask[i] == 1 && (i == 0 || mask[i - 1] == 0) ? 1 : 0;
  return count;
}

// The output contract of spectrum k of n samples.
void check_contract(const Vector &in, const Result &r, int64_t k, int64_t n, bool alone) {
  const double *x = in.data() + k * n;
  const double *y = r.out.data() + k * n;
  const uint8_t *mask = r.mask.data() + k * n;
  for (int64_t i = 0; i < n; ++i) {
    FUZZ_CHECK(mask[i] == 0 || mask[i] == 1, "mask of 0 and 1");
    if (mask[i] == 0) FUZZ_CHECK(fuzz::same_bits(x[i], y[i]), "a sample not flagged is returned bit for bit");
    if (!std::isfinite(x[i])) FUZZ_CHECK(mask[i] == 0, "a non-finite sample is never flagged");
    if (alone && (i < kEnds || i >= n - kEnds)) FUZZ_CHECK(mask[i] == 0, "nothing flagged near the ends");
  }
  FUZZ_CHECK(r.spikes[static_cast<std::size_t>(k)] == runs(mask, n), "spikes: the runs of the mask");
}

Result alone(const Vector &in, int64_t n, double band) {
  Result r(1, n);
  r.status = raman_denoise_despike(in.data(), n, band, r.out.data(), r.mask.data(), r.spikes.data());
  return r;
}

Result scene(const Vector &in, int64_t count, int64_t n, int64_t width, double band) {
  Result r(count, n);
  r.status = raman_denoise_despike_scene(in.data(), count, n, width, band, r.out.data(), r.mask.data(),
                                         r.spikes.data());
  return r;
}

double band(FuzzedDataProvider &data) {
  const double choices[] = {0.0, 2.0, 3.0, 4.0, 1.5, std::numeric_limits<double>::infinity()};
  return choices[data.ConsumeIntegralInRange<std::size_t>(0, std::size(choices) - 1)];
}

int64_t map_width(FuzzedDataProvider &data) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  const int64_t choices[] = {0, 1, 2, 3, -1, kLargest - 1, kLargest};
  return choices[data.ConsumeIntegralInRange<std::size_t>(0, std::size(choices) - 1)];
}

void check_alone(const Vector &in, int64_t n, double band) {
  const Result r = alone(in, n, band);
  if (r.status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(unwritten_from(r, 0, 0), "alone: a refused call writes nothing");
    return;
  }
  check_contract(in, r, 0, n, true);
  FUZZ_CHECK(unwritten_from(r, static_cast<std::size_t>(n), 1), "alone: nothing written past the spectrum");
  Vector in_place(in.begin(), in.begin() + n);
  FUZZ_CHECK(raman_denoise_despike(in_place.data(), n, band, in_place.data(), nullptr, nullptr) == RAMAN_DENOISE_OK &&
                 fuzz::same_values(in_place.data(), r.out.data(), static_cast<std::size_t>(n)),
             "alone: in place, the same bits");
}

// The scene against its contract, the lone spectrum, the sequence and itself
// in place.
void check_scene(const Vector &in, int64_t count, int64_t n, int64_t width, double band) {
  const Result r = scene(in, count, n, width, band);
  const auto values = static_cast<std::size_t>(count * n);
  if (r.status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(unwritten_from(r, 0, 0), "scene: a refused call writes nothing");
    return;
  }
  FUZZ_CHECK(unwritten_from(r, values, static_cast<std::size_t>(count)), "scene: nothing written past it");
  for (int64_t k = 0; k < count; ++k) check_contract(in, r, k, n, false);
  if (count == 1) {
    const Result lone = alone(in, n, band);
    FUZZ_CHECK(same_prefix(r, lone, values, 1), "a scene of one spectrum: that spectrum alone");
  }
  if (width >= count && count > 0) {
    const Result sequence = scene(in, count, n, 0, band);
    FUZZ_CHECK(same_prefix(r, sequence, values, static_cast<std::size_t>(count)),
               "a map of one row: the sequence");
  }
  Vector in_place(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(values) + 1);  // valid when empty
  FUZZ_CHECK(raman_denoise_despike_scene(in_place.data(), count, n, width, band, in_place.data(), nullptr,
                                         nullptr) == RAMAN_DENOISE_OK &&
                 fuzz::same_values(in_place.data(), r.out.data(), values),
             "scene: in place, the same bits");
}

void check_batch(FuzzedDataProvider &data, const Vector &in, int64_t count, int64_t n, int64_t width, double band) {
  raman_denoise_batch_options options{};
  options.threads = data.ConsumeIntegralInRange<int>(1, 3);
  options.despike = data.ConsumeIntegralInRange<int>(0, 4);
  options.map_width = width;
  options.narrowest_band = band;
  const bool is_scene =
      options.despike == RAMAN_DENOISE_DESPIKE_SEQUENCE || options.despike == RAMAN_DENOISE_DESPIKE_MAP;
  const int64_t steps = is_scene ? 2 * count : count;
  const int64_t cancel_at = data.ConsumeIntegralInRange<int64_t>(-1, steps);
  ProgressLog log(steps, cancel_at);
  options.progress = record_progress;
  options.user = &log;
  Result b(count, n);
  int64_t finished = -1;
  b.status = raman_denoise_despike_batch(in.data(), n, count, &options, b.out.data(), b.mask.data(),
                                         b.spikes.data(), &finished);
  FUZZ_CHECK(finished >= 0 && finished <= count, "batch: finished within the batch");

  // The lone calls it must equal: each spectrum alone, or the scene.
  Result lone(count, n);
  const bool mode_known =
      options.despike >= RAMAN_DENOISE_DESPIKE_ALONE && options.despike <= RAMAN_DENOISE_DESPIKE_MAP;
  if (!mode_known || (options.despike == RAMAN_DENOISE_DESPIKE_MAP && width < 1)) {
    lone.status = RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  } else if (is_scene) {
    lone = scene(in, count, n, options.despike == RAMAN_DENOISE_DESPIKE_MAP ? width : 0, band);
  } else {
    lone.status = RAMAN_DENOISE_OK;
    for (int64_t k = 0; k < count && lone.status == RAMAN_DENOISE_OK; ++k) {
      lone.status = raman_denoise_despike(in.data() + k * n, n, band, lone.out.data() + k * n,
                                          lone.mask.data() + k * n, lone.spikes.data() + k);
    }
    if (count == 0) lone.status = alone(in, n, band).status;  // the checks of n and band
  }
  if (lone.status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(b.status != RAMAN_DENOISE_OK && finished == 0 && unwritten_from(b, 0, 0),
               "batch: refused where the lone calls are, writing nothing");
    return;
  }
  FUZZ_CHECK(b.status == (finished == count ? RAMAN_DENOISE_OK : RAMAN_DENOISE_ERROR_CANCELLED),
             "batch: OK exactly when every spectrum finished");
  FUZZ_CHECK(kept_the_contract(log), "batch: progress on the calling thread, never going back, none after a cancel");
  const auto values = static_cast<std::size_t>(finished * n);
  FUZZ_CHECK(same_prefix(b, lone, values, static_cast<std::size_t>(finished)), "batch: the lone calls' bits");
  FUZZ_CHECK(unwritten_from(b, values, static_cast<std::size_t>(finished)), "batch: nothing past the prefix");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(0, kLongest);
  const int64_t count = data.ConsumeIntegralInRange<int64_t>(0, kMostSpectra);
  const double narrowest_band = band(data);
  const int64_t width = map_width(data);
  const auto kind = fuzz::value_kind(data);
  // At least one value, so that every pointer handed over is valid.
  const Vector in = fuzz::values(data, kind, static_cast<std::size_t>(std::max<int64_t>(count, 1) * n + 1));

  check_alone(in, n, narrowest_band);
  check_scene(in, count, n, width, narrowest_band);
  check_batch(data, in, count, n, width, narrowest_band);
  return 0;
}
