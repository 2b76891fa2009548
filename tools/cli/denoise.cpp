#include "denoise.h"

#include <algorithm>
#include <optional>

#include "message_text.h"
#include "number_text.h"
#include "wavelet_smooth_jni.h"

namespace cli {
namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;

const double *axis_of(const SpectrumTable &table) { return table.axis.empty() ? nullptr : table.axis.data(); }

std::string value_text(double value) {
  std::string text;
  append_number(text, value, kRoundTripDigits, DecimalMark::point);
  return text;
}

// The axis's first fault (raman_denoise_check_axis), at its line.
Failure axis_failure(const SpectrumTable &table, std::string_view source, int status, int64_t index) {
  const auto at_index = static_cast<std::size_t>(index);
  const std::string at = std::string(source) + ":" + std::to_string(table.sample_lines[at_index]) + ": ";
  const std::string value = value_text(table.axis[at_index]);
  switch (status) {
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
      return {at + "the axis value " + value + " is not finite: the axis must be finite throughout"};
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
      return {at + "the axis value " + value + " repeats the one before: the axis must ascend or descend strictly"};
    case RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC:
      return {at + "the axis turns back at " + value + ": it must ascend or descend throughout"};
    default:
      return {at + "the axis steps around " + value +
              " are too uneven (they span more than about 2^1000 to one): give the axis in a finer unit or "
              "fewer decimals apart"};
  }
}

// "resampled onto M equally spaced points and back, then denoised in
// overlapping windows of 1501 samples", as the library does it
// (raman_denoise_plan_any_length); "" when the samples are taken as they are
// in one window, and for equally spaced samples of the pipeline's own
// length, whose margins are the default way (--exact takes them as they
// are).
std::string bringing_note(std::size_t n, const raman_denoise_any_length_plan &plan, std::string_view source) {
  const bool equally_spaced = plan.equally_spaced != 0;
  if (n == kSamples && equally_spaced) return "";
  std::string how;
  if (plan.resampled != 0) {
    how = "resampled onto " + std::to_string(plan.grid_points) + " equally spaced points and back";
  }
  if (plan.pipeline_calls > 1) {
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

// Sample i of a spectrum in ascending axis order is sample at(i) of the
// table's (a descending axis is read back to front).
struct AxisOrder {
  std::size_t n;
  bool descending;
  std::size_t at(std::size_t i) const { return descending ? n - 1 - i : i; }
};

// The spectra one after the other, as the batch functions take them; each
// in ascending axis order when `order` is given.
std::vector<double> packed(const SpectrumTable &table, const AxisOrder *order) {
  const std::size_t n = sample_count(table);
  std::vector<double> values;
  values.reserve(n * table.spectra.size());
  for (const auto &spectrum : table.spectra) {
    for (std::size_t i = 0; i < n; ++i) values.push_back(order ? spectrum[order->at(i)] : spectrum[i]);
  }
  return values;
}

// Spectrum k of packed values (or flags), put back in the table's order.
template <typename T>
std::vector<T> unpacked(const std::vector<T> &values, std::size_t k, std::size_t n, const AxisOrder *order) {
  const T *first = values.data() + k * n;
  std::vector<T> spectrum(n);
  for (std::size_t i = 0; i < n; ++i) spectrum[order ? order->at(i) : i] = first[i];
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

bool descending_axis(const SpectrumTable &table) { return table.axis.size() > 1 && table.axis[1] < table.axis[0]; }

Outcome<DenoisePlan> plan_denoise(const SpectrumTable &table, std::string_view source, bool exact_edges) {
  const std::size_t n = sample_count(table);
  if (n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) {
    return Failure{std::string(source) + ": found " + std::to_string(n) + " samples, at least " +
                   std::to_string(RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) + " are required"};
  }
  const double *axis = axis_of(table);
  const auto samples = static_cast<int64_t>(n);
  if (axis) {
    int64_t index = -1;
    const int status = raman_denoise_check_axis(axis, samples, &index);
    if (status != RAMAN_DENOISE_OK) return axis_failure(table, source, status, index);
  }
  DenoisePlan plan;
  plan.edges = exact_edges ? RAMAN_DENOISE_EDGES_EXACT : RAMAN_DENOISE_EDGES_MIRRORED;
  raman_denoise_any_length_plan layout;
  const int status = raman_denoise_plan_any_length(axis, samples, plan.edges, &layout);
  if (status != RAMAN_DENOISE_OK) return denoise_failure(source, status, n);
  plan.exact = exact_edges && n == kSamples && layout.equally_spaced != 0;
  if (!plan.exact) plan.note = bringing_note(n, layout, source);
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
  options.edges = plan.edges;
  // Despiked only: in ascending axis order, as every despiking of the
  // library.  Denoised: the any-length batch with figures on the table's
  // axis, in place (a scene despiked as a whole, in ascending axis order, by
  // the library); the baseline-free intermediate comes from the pipeline's
  // own batch, in ascending axis order (put back in the table's), which
  // gives the same results.
  const AxisOrder order{n, descending_axis(table)};
  const AxisOrder *ascending = run.despike_only ? &order : nullptr;
  std::vector<double> values = packed(table, ascending);
  std::vector<raman_denoise_quality> reports;
  const bool despiking = run.despike.mode != RAMAN_DENOISE_DESPIKE_OFF;
  std::vector<uint8_t> masks(run.keep_masks && despiking ? values.size() : 0);
  uint8_t *mask_data = masks.empty() ? nullptr : masks.data();
  std::vector<double> baseline_free;
  int status;
  if (run.despike_only) {
    status = raman_denoise_despike_batch(values.data(), static_cast<int64_t>(n), spectra, &options, values.data(),
                                         mask_data, nullptr, nullptr);
  } else {
    reports.resize(count);
    status = raman_denoise_any_length_batch_with_quality(values.data(), axis, static_cast<int64_t>(n), spectra,
                                                         &options, values.data(), reports.data(), mask_data, nullptr);
    if (status == RAMAN_DENOISE_OK && run.keep_baseline_free && plan.exact) {
      std::vector<double> ascending_values = packed(table, &order);
      baseline_free.resize(ascending_values.size());
      raman_denoise_batch_options second = options;
      second.progress = nullptr;  // the bar has been filled once
      second.edges = RAMAN_DENOISE_EDGES_EXACT;  // the 1501-sample batch's one rule (plan.exact)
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
