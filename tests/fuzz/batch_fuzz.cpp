// raman_denoise_batch and raman_denoise_batch_with_report with every
// option: thread count, despiking mode (unknown ones too), map width (up to
// the largest), narrowest band (out of range too), the optional outputs,
// the intermediate array equal to out, and a progress that may cancel at
// any step; an edges field these calls do not read.
//
// Oracles, from batch.h and report.h:
//  - a refused call writes nothing and finishes nothing;
//  - batch = lone calls: over the finished prefix every output is what
//    raman_denoise_with_report gives for the spectrum (for a scene: for the
//    spectrum as raman_denoise_despike_scene despiked it, with its spikes),
//    and the baseline-free rows what raman_denoise leaves in its input;
//    nothing past the prefix is written;
//  - OK exactly when every spectrum finished, else CANCELLED;
//  - progress on the calling thread, never going back, total count (2 x
//    count for a scene), not called after the call that cancelled;
//  - raman_denoise_batch gives the same out as the batch with report.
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
using Reports = std::vector<raman_denoise_report>;

constexpr int64_t kN = RAMAN_DENOISE_SAMPLES;
constexpr double kUnwritten = -1234.5;
constexpr uint8_t kUnwrittenFlag = 9;
constexpr int64_t kMostSpectra = 4;

raman_denoise_report unwritten_report() {
  raman_denoise_report r;
  std::memset(&r, 0x5a, sizeof r);
  return r;
}

// Every output array with one element past the batch, which is never
// written (and keeps the pointers of an empty batch valid).
struct Outputs {
  Vector out, baseline_free;
  Mask masks;
  Reports reports;
  explicit Outputs(int64_t count)
      : out(static_cast<std::size_t>(count * kN + 1), kUnwritten),
        baseline_free(out.size(), kUnwritten),
        masks(out.size(), kUnwrittenFlag),
        reports(static_cast<std::size_t>(count + 1), unwritten_report()) {}
};

bool scene_mode(int mode) { return mode == RAMAN_DENOISE_DESPIKE_SEQUENCE || mode == RAMAN_DENOISE_DESPIKE_MAP; }

// Whether the options are accepted (batch.h's checks of the despiking
// fields; these calls of 1.1 do not read edges, whatever it holds); the
// caller's arrays are valid here.
bool accepted(const raman_denoise_batch_options &options) {
  const int mode = options.despike;
  if (mode < RAMAN_DENOISE_DESPIKE_OFF || mode > RAMAN_DENOISE_DESPIKE_MAP) return false;
  if (mode == RAMAN_DENOISE_DESPIKE_OFF) return true;
  const double band = options.narrowest_band;
  if (band != 0.0 && !(std::isfinite(band) && band >= RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) return false;
  return mode != RAMAN_DENOISE_DESPIKE_MAP || options.map_width >= 1;
}

// What the lone calls give for the batch.
Outputs expected(const Vector &in, int64_t count, const raman_denoise_batch_options &options) {
  Outputs e(count);
  Vector despiked = in;
  std::vector<int64_t> spikes(static_cast<std::size_t>(count), 0);
  const bool scene = scene_mode(options.despike);
  if (scene && count > 0) {
    const int64_t width = options.despike == RAMAN_DENOISE_DESPIKE_MAP ? options.map_width : 0;
    FUZZ_CHECK(raman_denoise_despike_scene(in.data(), count, kN, width, options.narrowest_band, despiked.data(),
                                           e.masks.data(), spikes.data()) == RAMAN_DENOISE_OK,
               "lone: the scene despiked");
  }
  for (int64_t k = 0; k < count; ++k) {
    const double *spectrum = despiked.data() + k * kN;
    uint8_t *mask = scene ? nullptr : e.masks.data() + k * kN;
    const int single = scene ? RAMAN_DENOISE_DESPIKE_OFF : options.despike;
    FUZZ_CHECK(raman_denoise_with_report(spectrum, single, options.narrowest_band, e.out.data() + k * kN, mask,
                                         &e.reports[static_cast<std::size_t>(k)]) == RAMAN_DENOISE_OK,
               "lone: raman_denoise_with_report");
    if (scene) e.reports[static_cast<std::size_t>(k)].spikes_removed = spikes[static_cast<std::size_t>(k)];
    // The intermediate raman_denoise leaves in its input, of the despiked spectrum.
    Vector given(spectrum, spectrum + kN), out(kN);
    if (options.despike == RAMAN_DENOISE_DESPIKE_ALONE) {
      FUZZ_CHECK(raman_denoise_despike(spectrum, kN, options.narrowest_band, given.data(), nullptr, nullptr) ==
                     RAMAN_DENOISE_OK,
                 "lone: raman_denoise_despike");
    }
    raman_denoise(given.data(), out.data());
    std::copy(given.begin(), given.end(), e.baseline_free.begin() + k * kN);
  }
  return e;
}

bool same_reports(const raman_denoise_report *a, const raman_denoise_report *b, std::size_t count) {
  return std::memcmp(a, b, sizeof(raman_denoise_report) * count) == 0;
}

int64_t map_width(FuzzedDataProvider &data) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  const int64_t choices[] = {-1, 0, 1, 2, 3, kMostSpectra, kLargest / 2 + 1, kLargest};
  return choices[data.ConsumeIntegralInRange<std::size_t>(0, std::size(choices) - 1)];
}

double band(FuzzedDataProvider &data) {
  const double choices[] = {0.0, 2.0, 2.5, 3.7, 4.0, 40.0, 1.5, -2.0, std::numeric_limits<double>::quiet_NaN()};
  return choices[data.ConsumeIntegralInRange<std::size_t>(0, std::size(choices) - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int64_t count = data.ConsumeIntegralInRange<int64_t>(0, kMostSpectra);
  raman_denoise_batch_options options{};
  options.threads = data.ConsumeIntegralInRange<int>(1, 3);
  options.despike = data.ConsumeIntegralInRange<int>(-1, 4);
  options.map_width = map_width(data);
  options.narrowest_band = band(data);
  options.edges = data.ConsumeIntegralInRange<int>(0, 7) == 0 ? -7 : 0;  // not read: no effect
  const bool with_baseline_free = data.ConsumeBool();
  const bool baseline_free_is_out = data.ConsumeIntegralInRange<int>(0, 15) == 0;
  const bool with_reports = data.ConsumeBool();
  const bool with_masks = data.ConsumeBool();
  const bool scene = scene_mode(options.despike);
  const int64_t steps = scene ? 2 * count : count;
  const int64_t cancel_at = data.ConsumeIntegralInRange<int64_t>(-1, steps);
  const auto kind = fuzz::value_kind(data);
  const Vector in = fuzz::values(data, kind, static_cast<std::size_t>(std::max<int64_t>(count, 1) * kN));

  ProgressLog log(steps, cancel_at);
  options.progress = record_progress;
  options.user = &log;
  Outputs got(count);
  double *baseline_free = baseline_free_is_out ? got.out.data()
                          : with_baseline_free ? got.baseline_free.data()
                                               : nullptr;
  int64_t finished = -1;
  const int status = raman_denoise_batch_with_report(in.data(), count, got.out.data(), baseline_free, &options,
                                                     with_reports ? got.reports.data() : nullptr,
                                                     with_masks ? got.masks.data() : nullptr, &finished);
  FUZZ_CHECK(finished >= 0 && finished <= count, "finished within the batch");
  const Outputs untouched(count);
  if (baseline_free_is_out || !accepted(options)) {
    FUZZ_CHECK(status == RAMAN_DENOISE_ERROR_BAD_ARGUMENT && finished == 0, "refused: BAD_ARGUMENT");
    FUZZ_CHECK(fuzz::all_unwritten(got.out.data(), got.out.size(), kUnwritten) &&
                   fuzz::all_unwritten(got.baseline_free.data(), got.out.size(), kUnwritten) &&
                   got.masks == untouched.masks &&
                   same_reports(got.reports.data(), untouched.reports.data(), got.reports.size()),
               "refused: nothing written");
    FUZZ_CHECK(log.done.empty(), "refused: no progress");
    return 0;
  }
  FUZZ_CHECK(status == (finished == count ? RAMAN_DENOISE_OK : RAMAN_DENOISE_ERROR_CANCELLED),
             "OK exactly when every spectrum finished");
  FUZZ_CHECK(cancel_at >= 0 || status == RAMAN_DENOISE_OK, "no cancel: every spectrum finished");
  FUZZ_CHECK(kept_the_contract(log), "progress on the calling thread, never going back, none after a cancel");

  const Outputs want = expected(in, count, options);
  const auto written = static_cast<std::size_t>(finished * kN);
  const std::size_t rest = got.out.size() - written;
  FUZZ_CHECK(fuzz::same_values(got.out.data(), want.out.data(), written), "out: the lone results");
  FUZZ_CHECK(fuzz::all_unwritten(got.out.data() + written, rest, kUnwritten), "out: nothing past the prefix");
  if (with_baseline_free) {
    FUZZ_CHECK(fuzz::same_values(got.baseline_free.data(), want.baseline_free.data(), written),
               "baseline-free: what raman_denoise leaves in its input");
  }
  FUZZ_CHECK(fuzz::all_unwritten(got.baseline_free.data() + (with_baseline_free ? written : 0),
                                 rest + (with_baseline_free ? 0 : written), kUnwritten),
             "baseline-free: nothing past the prefix, nothing when not asked for");
  if (with_masks) {
    FUZZ_CHECK(std::equal(got.masks.begin(), got.masks.begin() + static_cast<std::ptrdiff_t>(written),
                          want.masks.begin()),
               "masks: the lone masks");
  }
  FUZZ_CHECK(std::all_of(got.masks.begin() + static_cast<std::ptrdiff_t>(with_masks ? written : 0), got.masks.end(),
                         [](uint8_t b) { return b == kUnwrittenFlag; }),
             "masks: nothing past the prefix, nothing when not asked for");
  const auto reported = with_reports ? static_cast<std::size_t>(finished) : 0;
  FUZZ_CHECK(same_reports(got.reports.data(), want.reports.data(), reported), "reports: the lone reports");
  FUZZ_CHECK(same_reports(got.reports.data() + reported, untouched.reports.data(), got.reports.size() - reported),
             "reports: nothing past the prefix, nothing when not asked for");

  // raman_denoise_batch: the same out, all of it without a progress.
  if (status == RAMAN_DENOISE_OK) {
    options.progress = nullptr;
    Vector plain(got.out.size(), kUnwritten);
    FUZZ_CHECK(raman_denoise_batch(in.data(), count, plain.data(), nullptr, &options, nullptr) == RAMAN_DENOISE_OK &&
                   fuzz::same_values(plain.data(), got.out.data(), plain.size()),
               "raman_denoise_batch gives the out of the batch with report");
  }
  return 0;
}
