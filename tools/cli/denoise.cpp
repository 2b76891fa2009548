#include "denoise.h"

#include <algorithm>
#include <optional>

#include "anylength/axis.h"
#include "anylength/grid.h"
#include "runtime/parallel_jobs.h"
#include "message_text.h"
#include "number_text.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/report.h"
#include "wavelet_smooth_jni/status.h"
#include "wavelet_smooth_jni/types.h"

namespace cli {
namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;

const double *axis_of(const SpectrumTable &table) { return table.axis.empty() ? nullptr : table.axis.data(); }

std::string value_text(double value) {
  std::string text;
  append_number(text, value, kRoundTripDigits, DecimalMark::point);
  return text;
}

// The axis's first fault, at its line.
Failure axis_failure(const SpectrumTable &table, std::string_view source, const wsj::AxisFault &fault) {
  const auto index = static_cast<std::size_t>(fault.index);
  const std::string at = std::string(source) + ":" + std::to_string(table.sample_lines[index]) + ": ";
  const std::string value = value_text(table.axis[index]);
  switch (fault.status) {
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
      return {at + "the axis value " + value + " is not finite: the axis must be finite throughout"};
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
      return {at + "the axis value " + value + " repeats the one before: the axis must ascend or descend strictly"};
    default:
      return {at + "the axis turns back at " + value + ": it must ascend or descend throughout"};
  }
}

// "resampled onto M equally spaced points and back, then denoised in
// overlapping windows of 1501 samples", as the library does it under the
// edge rule; "" when the samples are taken as they are in one window, and
// for equally spaced samples of the pipeline's own length, whose margins
// are the default way (--exact takes them as they are).
std::string bringing_note(std::size_t n, bool equally_spaced, std::string_view source, wsj::EdgeRule rule) {
  if (n == kSamples && equally_spaced) return "";
  const auto m = static_cast<std::size_t>(wsj::grid_length(static_cast<int64_t>(n), rule));
  const auto extended = static_cast<std::size_t>(
      wsj::grid_margins(static_cast<int64_t>(m), false, rule).extended_length(static_cast<int64_t>(m)));
  std::string how;
  if (!equally_spaced || m != n) how = "resampled onto " + std::to_string(m) + " equally spaced points and back";
  if (extended > kSamples) {
    how += how.empty() ? "denoised" : ", denoised";
    how += " in overlapping windows of " + std::to_string(kSamples) + " samples";
  }
  if (how.empty()) return "";
  return std::string(source) + ": " + std::to_string(n) + " samples" +
         (equally_spaced ? "" : " on an unequally spaced axis") + ": " + how;
}

std::string status_message(std::string_view source, int status, std::size_t n) {
  return std::string(source) + ": cannot denoise its " + std::to_string(n) +
         " samples: " + raman_denoise_status_text(status);
}

// The spectra one after the other, as the batch functions take them; each
// in ascending axis order when `order` is given.
std::vector<double> packed(const SpectrumTable &table, const wsj::AxisOrder *order) {
  const std::size_t n = sample_count(table);
  std::vector<double> values;
  values.reserve(n * table.spectra.size());
  for (const auto &spectrum : table.spectra) {
    for (std::size_t i = 0; i < n; ++i) {
      values.push_back(order ? spectrum[static_cast<std::size_t>(order->at(static_cast<int64_t>(i)))] : spectrum[i]);
    }
  }
  return values;
}

// Spectrum k of packed values (or flags), put back in the table's order.
template <typename T>
std::vector<T> unpacked(const std::vector<T> &values, std::size_t k, std::size_t n, const wsj::AxisOrder *order) {
  const T *first = values.data() + k * n;
  std::vector<T> spectrum(n);
  for (std::size_t i = 0; i < n; ++i) {
    spectrum[order ? static_cast<std::size_t>(order->at(static_cast<int64_t>(i))) : i] = first[i];
  }
  return spectrum;
}

// The caller's progress function and the spectra it counts.
struct ProgressRelay {
  const std::function<void(std::size_t)> *told;
  int64_t spectra;
};

// Hands the batch's progress calls (on this thread) to the caller's function
// in spectra: a batch that despikes a scene counts two steps per spectrum.
int relay_progress(int64_t done, int64_t total, void *user) {
  const auto *relay = static_cast<const ProgressRelay *>(user);
  const int64_t spectra = total > 0 ? done * relay->spectra / total : 0;
  (*relay->told)(static_cast<std::size_t>(spectra));
  return 0;
}

Failure denoise_failure(std::string_view source, int status, std::size_t n) {
  Failure failure{status_message(source, status, n)};
  if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) failure.kind = Failure::Kind::io;
  return failure;
}

// One spectrum per job through raman_denoise_any_length_with_quality, in
// place: spectrum k at values + k n, on the shared axis.
class SpectrumJobs final : public wsj::Jobs {
 public:
  SpectrumJobs(double *values, const double *axis, int64_t n, int edges, int despike, double band,
               raman_denoise_quality *reports, uint8_t *masks, int *statuses)
      : values_(values), axis_(axis), n_(n), edges_(edges), despike_(despike), band_(band), reports_(reports),
        masks_(masks), statuses_(statuses) {}

  void *start_worker() override { return this; }
  void run(void *, int64_t k) override {
    double *spectrum = values_ + k * n_;
    uint8_t *mask = masks_ != nullptr ? masks_ + k * n_ : nullptr;
    statuses_[k] = raman_denoise_any_length_with_quality(spectrum, axis_, n_, edges_, despike_, band_, spectrum,
                                                         mask, reports_ + k);
  }
  void stop_worker(void *) override {}

 private:
  double *values_;
  const double *axis_;
  int64_t n_;
  int edges_;
  int despike_;
  double band_;
  raman_denoise_quality *reports_;
  uint8_t *masks_;
  int *statuses_;
};

// The spectra of a table despiked and denoised under the plan's edge rule,
// with their quality figures: a scene first despiked as a whole (in
// ascending axis order), then each spectrum on its own.
// masks: empty, or count x n flags in the table's order.
int denoise_each_with_report(const SpectrumTable &table, const DenoisePlan &plan, const DenoiseRun &run,
                             const raman_denoise_batch_options &options, std::vector<double> &values,
                             std::vector<raman_denoise_quality> &reports, std::vector<uint8_t> &masks) {
  const std::size_t n = sample_count(table);
  const auto count = static_cast<int64_t>(table.spectra.size());
  const double *axis = axis_of(table);
  int despike = run.despike.mode;
  std::vector<int64_t> scene_spikes;
  std::vector<double> scene_bands;  // the band each spectrum of a scene was despiked with
  if (despike == RAMAN_DENOISE_DESPIKE_SEQUENCE || despike == RAMAN_DENOISE_DESPIKE_MAP) {
    const wsj::AxisOrder order = wsj::axis_shape(axis, static_cast<int64_t>(n)).order;
    std::vector<double> ascending = packed(table, &order);
    scene_spikes.resize(table.spectra.size());
    scene_bands.assign(table.spectra.size(), run.despike.narrowest_band);
    if (run.despike.narrowest_band == 0.0 && count > 0) {
      const int status = raman_denoise_despike_narrowest_band(ascending.data(), count, static_cast<int64_t>(n),
                                                              scene_bands.data(), nullptr, nullptr);
      if (status != RAMAN_DENOISE_OK) return status;
    }
    const int64_t width = despike == RAMAN_DENOISE_DESPIKE_MAP ? run.despike.map_width : 0;
    std::vector<uint8_t> scene_masks(masks.empty() ? 0 : masks.size());
    const int status = raman_denoise_despike_scene(ascending.data(), count, static_cast<int64_t>(n), width,
                                                   run.despike.narrowest_band, ascending.data(),
                                                   scene_masks.empty() ? nullptr : scene_masks.data(),
                                                   scene_spikes.data());
    if (status != RAMAN_DENOISE_OK) return status;
    for (std::size_t k = 0; k < table.spectra.size(); ++k) {
      const std::vector<double> spectrum = unpacked(ascending, k, n, &order);
      std::copy(spectrum.begin(), spectrum.end(), values.begin() + static_cast<std::ptrdiff_t>(k * n));
      if (scene_masks.empty()) continue;
      const std::vector<uint8_t> mask = unpacked(scene_masks, k, n, &order);
      std::copy(mask.begin(), mask.end(), masks.begin() + static_cast<std::ptrdiff_t>(k * n));
    }
    despike = RAMAN_DENOISE_DESPIKE_OFF;
  }
  reports.resize(table.spectra.size());
  std::vector<int> statuses(table.spectra.size(), RAMAN_DENOISE_OK);
  SpectrumJobs jobs(values.data(), axis, static_cast<int64_t>(n), plan.edges, despike, run.despike.narrowest_band,
                    reports.data(), despike == RAMAN_DENOISE_DESPIKE_OFF || masks.empty() ? nullptr : masks.data(),
                    statuses.data());
  const int status = wsj::run_jobs(jobs, count, options.threads, {options.progress, options.user}, nullptr);
  if (status != RAMAN_DENOISE_OK) return status;
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    if (statuses[k] != RAMAN_DENOISE_OK) return statuses[k];
    if (!scene_spikes.empty()) {
      reports[k].spikes_removed = scene_spikes[k];
      reports[k].narrowest_band = scene_bands[k];
    }
  }
  return RAMAN_DENOISE_OK;
}

// The width of a map in long format whose points form a raster in row
// order: rows of spectra sharing one position field, each row with the
// other field's values of the first row (the last row may be shorter).
std::optional<int64_t> raster_width(const SpectrumTable &table) {
  const auto &places = table.positions;
  if (table.layout != SpectrumTable::Layout::long_format || places.empty() || places.size() != table.spectra.size()) {
    return std::nullopt;
  }
  if (places[0].size() != 2) return std::nullopt;
  if (places.size() == 1) return 1;
  // Along a row one field changes and the other, row_field, stays (Y when
  // X runs along the rows).
  const std::size_t row_field = places[1][1] == places[0][1] ? 1 : places[1][0] == places[0][0] ? 0 : 2;
  if (row_field == 2) return std::nullopt;
  const std::size_t along = 1 - row_field;
  std::size_t width = 1;
  while (width < places.size() && places[width][row_field] == places[0][row_field]) ++width;
  for (std::size_t k = 0; k < places.size(); ++k) {
    const std::size_t start = k - k % width;
    if (places[k][row_field] != places[start][row_field] || places[k][along] != places[k % width][along]) {
      return std::nullopt;
    }
    if (start > 0 && k == start && places[k][row_field] == places[start - width][row_field]) return std::nullopt;
  }
  return static_cast<int64_t>(width);
}

}  // namespace

Outcome<DenoisePlan> plan_denoise(const SpectrumTable &table, std::string_view source, bool exact_edges) {
  const std::size_t n = sample_count(table);
  if (n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) {
    return Failure{std::string(source) + ": found " + std::to_string(n) + " samples, at least " +
                   std::to_string(RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) + " are required"};
  }
  const double *axis = axis_of(table);
  if (axis) {
    const wsj::AxisFault fault = wsj::check_axis(axis, static_cast<int64_t>(n));
    if (fault.status != RAMAN_DENOISE_OK) return axis_failure(table, source, fault);
  }
  const bool equally_spaced = wsj::axis_shape(axis, static_cast<int64_t>(n)).equally_spaced;
  DenoisePlan plan;
  plan.edges = exact_edges ? RAMAN_DENOISE_EDGES_EXACT : RAMAN_DENOISE_EDGES_MIRRORED;
  plan.exact = exact_edges && n == kSamples && equally_spaced;
  const wsj::EdgeRule rule = exact_edges ? wsj::EdgeRule::kExact : wsj::EdgeRule::kMirrored;
  if (!plan.exact) plan.note = bringing_note(n, equally_spaced, source, rule);
  return plan;
}

Outcome<DespikePlan> plan_despike(const SpectrumTable &table, const DespikeRequest &request, std::string_view source) {
  using Mode = DespikeRequest::Mode;
  DespikePlan plan;
  plan.narrowest_band = request.narrowest_band;
  switch (request.mode) {
    case Mode::off:
      return plan;
    case Mode::alone:
      plan.mode = RAMAN_DENOISE_DESPIKE_ALONE;
      return plan;
    case Mode::sequence:
      plan.mode = RAMAN_DENOISE_DESPIKE_SEQUENCE;
      return plan;
    case Mode::map:
    case Mode::fitting:
      break;
  }
  const std::optional<int64_t> width =
      request.map_width > 0 ? std::optional<int64_t>(request.map_width) : raster_width(table);
  if (width) {
    plan.mode = RAMAN_DENOISE_DESPIKE_MAP;
    plan.map_width = *width;
    if (request.mode == Mode::fitting && table.spectra.size() > 1) {
      plan.note = std::string(source) + ": despiked as a map of " + std::to_string(*width) + " spectra per row";
    }
    return plan;
  }
  const bool long_format = table.layout == SpectrumTable::Layout::long_format;
  if (request.mode == Mode::map) {
    return Failure{std::string(source) + ": --despike=map needs the width of the map: " +
                   (long_format ? "its positions do not form a raster of X and Y in row order"
                                : "the file is not a map in long format (X, Y, Wave, Intensity)") +
                   "; give it as --despike=map:WIDTH"};
  }
  plan.mode = RAMAN_DENOISE_DESPIKE_ALONE;
  if (long_format && table.spectra.size() > 1) {
    plan.note = std::string(source) +
                ": the map's points do not form a raster of X and Y in row order: each spectrum despiked alone "
                "(--despike=sequence judges them in file order)";
  }
  return plan;
}

Outcome<Denoised> denoise_spectra(const SpectrumTable &table, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run) {
  const std::size_t n = sample_count(table);
  const std::size_t count = table.spectra.size();
  const double *axis = axis_of(table);
  const auto spectra = static_cast<int64_t>(count);
  ProgressRelay relay{&run.progress, spectra};
  raman_denoise_batch_options options{};
  options.threads = run.threads;
  options.progress = run.progress ? relay_progress : nullptr;
  options.user = &relay;
  options.despike = run.despike.mode;
  options.map_width = run.despike.map_width;
  options.narrowest_band = run.despike.narrowest_band;
  // Despiked only: in ascending axis order, as every despiking of the
  // library.  Denoised: one spectrum per job on the table's axis, in place,
  // with its quality figures; the baseline-free intermediate comes from the
  // pipeline's own batch, in ascending axis order (put back in the table's),
  // which gives the same results.
  const wsj::AxisOrder order = wsj::axis_shape(axis, static_cast<int64_t>(n)).order;
  const wsj::AxisOrder *ascending = run.despike_only ? &order : nullptr;
  std::vector<double> values = packed(table, ascending);
  std::vector<raman_denoise_quality> reports;
  const bool despiking = run.despike.mode != RAMAN_DENOISE_DESPIKE_OFF;
  std::vector<uint8_t> masks(run.keep_masks && despiking ? values.size() : 0);
  std::vector<double> baseline_free;
  int status;
  if (run.despike_only) {
    status = raman_denoise_despike_batch(values.data(), static_cast<int64_t>(n), spectra, &options, values.data(),
                                         masks.empty() ? nullptr : masks.data(), nullptr, nullptr);
  } else {
    status = denoise_each_with_report(table, plan, run, options, values, reports, masks);
    if (status == RAMAN_DENOISE_OK && run.keep_baseline_free && plan.exact) {
      std::vector<double> ascending_values = packed(table, &order);
      baseline_free.resize(ascending_values.size());
      raman_denoise_batch_options second = options;
      second.progress = nullptr;  // the bar has been filled once
      status = raman_denoise_batch(ascending_values.data(), spectra, ascending_values.data(), baseline_free.data(),
                                   &second, nullptr);
    }
  }
  if (status != RAMAN_DENOISE_OK) return denoise_failure(source, status, n);
  Denoised out;
  out.result.reserve(count);
  for (std::size_t k = 0; k < count; ++k) out.result.push_back(unpacked(values, k, n, ascending));
  for (std::size_t k = 0; k < count && !masks.empty(); ++k) {
    out.masks.push_back(unpacked(masks, k, n, ascending));
  }
  for (std::size_t k = 0; k < count && !baseline_free.empty(); ++k) {
    out.baseline_free.push_back(unpacked(baseline_free, k, n, &order));
  }
  out.reports = std::move(reports);
  return out;
}

}  // namespace cli
