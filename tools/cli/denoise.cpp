#include "denoise.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "text.h"
#include "wavelet_smooth_jni.h"

namespace cli {
namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;
constexpr std::size_t kMinSamples = RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES;

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

std::string value_text(double value) {
  std::string text;
  append_number(text, value, kShortestDigits);
  return text;
}

std::string at_line(std::string_view source, std::size_t line) {
  return std::string(source) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

// A spectrum in messages: its name, and which it is when there are several.
std::string spectrum_label(const InputFile &input, std::size_t k) {
  const std::string name = "'" + shown(input.name(k), 40) + "'";
  return input.count() > 1 ? "spectrum " + std::to_string(k + 1) + " " + name : name;
}

// The samples spectrum k takes: runs of consecutive samples with a finite
// value on a finite axis value.
Runs taken_runs(const InputFile &input, std::size_t k) {
  Runs runs;
  const std::size_t n = input.samples();
  for (std::size_t i = 0; i < n; ++i) {
    if (!input.takes_result(k, i)) continue;
    if (!runs.empty() && runs.back().second == i) {
      ++runs.back().second;
    } else {
      runs.emplace_back(i, i + 1);
    }
  }
  return runs;
}

std::size_t taken_count(const Runs &runs) {
  std::size_t count = 0;
  for (const auto &[begin, end] : runs) count += end - begin;
  return count;
}

// Gaps longer than kLongestGap, too few samples: the failure; nullopt when
// the spectrum can be denoised over its runs.
std::optional<Failure> check_runs(const InputFile &input, std::size_t k, const Runs &runs, std::string_view source) {
  const std::size_t taken = taken_count(runs);
  if (taken < kMinSamples) {
    const std::size_t n = input.samples();
    return Failure{std::string(source) + ": " + spectrum_label(input, k) + " has " + std::to_string(taken) +
                   " samples with a value on the axis" + (taken < n ? " (of " + std::to_string(n) + " rows)" : "") +
                   ", at least " + std::to_string(kMinSamples) + " are required"};
  }
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const std::size_t gap = runs[r].first - runs[r - 1].second;
    if (gap <= kLongestGap) continue;
    const std::size_t first = runs[r - 1].second, last = runs[r].first - 1;
    return Failure{at_line(source, input.sample_line(k, first)) + spectrum_label(input, k) + " has " +
                   std::to_string(gap) + " samples in a row without a value or an axis value inside its data (to line " +
                   std::to_string(input.sample_line(k, last)) + "): gaps of up to " + std::to_string(kLongestGap) +
                   " samples are filled; fill or cut the others (or give the spectrum in two files)"};
  }
  return std::nullopt;
}

// The axis's first fault, at its line.
Failure axis_failure(const InputFile &input, std::size_t k, std::size_t i, double value, std::string_view source,
                     int status) {
  const std::string at = at_line(source, input.sample_line(k, i));
  const std::string text = value_text(value);
  switch (status) {
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
      return {at + "the axis value " + text + " is not finite: the axis must be finite throughout"};
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
      return {at + "the axis value " + text + " repeats the one before: the axis must ascend or descend strictly"};
    case RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC:
      return {at + "the axis turns back at " + text + ": it must ascend or descend throughout"};
    default:
      return {at + "the axis steps around " + text +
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
std::string bringing_text(std::size_t n, const raman_denoise_any_length_plan &plan) {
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
  return std::to_string(n) + " samples" + (equally_spaced ? "" : " on an unequally spaced axis") + ": " + how;
}

// What a group's spectra are called in a note: all of them, or which.
std::string group_label(const InputFile &input, const SampleGroup &group) {
  if (group.spectra.size() == input.count()) return "";
  if (group.spectra.size() == 1) return spectrum_label(input, group.spectra[0]) + ": ";
  return std::to_string(group.spectra.size()) + " spectra (" + spectrum_label(input, group.spectra[0]) + ", ...): ";
}

// Notes on the samples a group leaves out: those outside its range (no
// value or no axis value: what the instrument did not select) and the gaps
// inside it.
void note_left_out(const InputFile &input, const SampleGroup &group, std::string_view source,
                   std::vector<std::string> &notes) {
  const std::size_t k = group.spectra[0];
  const std::size_t first = group.samples.front().first, end = group.samples.back().second;
  const std::size_t outside = input.samples() - (end - first);
  const std::string who = std::string(source) + ": " + group_label(input, group);
  if (outside > 0) {
    notes.push_back(who + "denoised over lines " + std::to_string(input.sample_line(k, first)) + " to " +
                    std::to_string(input.sample_line(k, end - 1)) + "; the " + std::to_string(outside) +
                    " samples outside them (without a value or an axis value) are written back as they were");
  }
  const std::size_t gaps = (end - first) - group.taken;
  if (gaps > 0) {
    std::string lines;
    std::size_t listed = 0;
    for (std::size_t r = 1; r < group.samples.size(); ++r) {
      for (std::size_t i = group.samples[r - 1].second; i < group.samples[r].first; ++i) {
        if (listed++ < 8) lines += (lines.empty() ? "" : ", ") + std::to_string(input.sample_line(k, i));
      }
    }
    if (listed > 8) lines += ", ...";
    notes.push_back(who + std::to_string(gaps) + " missing sample" + (gaps > 1 ? "s" : "") + " inside the data (line" +
                    (gaps > 1 ? "s " : " ") + lines +
                    ") filled by the cubic interpolation of the any-length path for denoising, written back as "
                    "they were");
  }
}

std::string status_message(std::string_view source, int status, std::size_t n) {
  return std::string(source) + ": cannot denoise its " + std::to_string(n) +
         " samples: " + raman_denoise_status_text(status);
}

Failure denoise_failure(std::string_view source, int status, std::size_t n) {
  Failure failure{status_message(source, status, n)};
  if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) failure.status = kIoError;
  return failure;
}

// The group's axis at its samples (sample numbers from 1 without an axis),
// checked (raman_denoise_check_axis); how the library will take it.
std::optional<Failure> group_axis(const InputFile &input, SampleGroup &group, int edges, std::string_view source,
                                  raman_denoise_any_length_plan &layout) {
  const double *axis = input.axis();
  if (!group.whole) {
    for (const auto &[begin, end] : group.samples) {
      for (std::size_t i = begin; i < end; ++i) group.axis.push_back(axis ? axis[i] : static_cast<double>(i + 1));
    }
  }
  const double *checked = group.axis.empty() ? axis : group.axis.data();
  const auto taken = static_cast<int64_t>(group.taken);
  if (checked) {
    int64_t index = -1;
    const int status = raman_denoise_check_axis(checked, taken, &index);
    if (status != RAMAN_DENOISE_OK) {
      // The fault's sample in the file.
      auto at = static_cast<std::size_t>(index);
      for (const auto &[begin, end] : group.samples) {
        if (at < end - begin) {
          at += begin;
          break;
        }
        at -= end - begin;
      }
      return axis_failure(input, group.spectra[0], at, checked[index], source, status);
    }
  }
  const int status = raman_denoise_plan_any_length(checked, taken, edges, &layout);
  if (status != RAMAN_DENOISE_OK) return denoise_failure(source, status, group.taken);
  group.descending = layout.descending != 0;
  return std::nullopt;
}

// Sample i of a spectrum in ascending axis order is sample at(i) of the
// group's (a descending axis is read back to front).
struct AxisOrder {
  std::size_t n;
  bool descending;
  std::size_t at(std::size_t i) const { return descending ? n - 1 - i : i; }
};

const double *axis_of(const InputFile &input, const SampleGroup &group) {
  return group.axis.empty() ? input.axis() : group.axis.data();
}

// The spectra of a group, its samples one after the other, as the batch
// functions take them; each in ascending axis order when `order` is given.
std::vector<double> packed(const InputFile &input, const SampleGroup &group, const AxisOrder *order) {
  std::vector<double> values;
  values.reserve(group.taken * group.spectra.size());
  std::vector<double> taken(group.taken);
  for (const std::size_t k : group.spectra) {
    const double *spectrum = input.spectrum(k);
    std::size_t at = 0;
    for (const auto &[begin, end] : group.samples) {
      for (std::size_t i = begin; i < end; ++i) taken[at++] = spectrum[i];
    }
    for (std::size_t i = 0; i < group.taken; ++i) {
      values.push_back(order ? taken[order->at(i)] : taken[i]);
    }
  }
  return values;
}

// Spectrum s of a group's packed values (or flags), put back into the
// file's samples of `out` (count x n).
template <typename T>
void unpack(const std::vector<T> &values, const SampleGroup &group, std::size_t s, std::size_t n,
            const AxisOrder *order, std::vector<T> &out) {
  const T *first = values.data() + s * group.taken;
  std::vector<T> taken(group.taken);
  for (std::size_t i = 0; i < group.taken; ++i) {
    taken[order ? order->at(i) : i] = first[i];
  }
  T *spectrum = out.data() + group.spectra[s] * n;
  std::size_t at = 0;
  for (const auto &[begin, end] : group.samples) {
    for (std::size_t i = begin; i < end; ++i) spectrum[i] = taken[at++];
  }
}

// The caller's progress function, the spectra of the groups done before and
// those of this group.
struct ProgressRelay {
  const std::function<void(std::size_t)> *told;
  std::size_t before;
  int64_t spectra;
};

// Hands the batch's progress calls (on this thread) to the caller's function
// in spectra: a batch that despikes a scene counts two steps per spectrum.
int relay_progress(int64_t done, int64_t total, void *user) {
  const auto *relay = static_cast<const ProgressRelay *>(user);
  const int64_t spectra = total > 0 ? done * relay->spectra / total : 0;
  (*relay->told)(relay->before + static_cast<std::size_t>(spectra));
  return 0;
}

// The width of a map whose points form a raster in row order: rows of
// spectra sharing one position, each row with the other position's values
// of the first row (the last row may be shorter).
std::optional<int64_t> raster_width(const InputFile &input) {
  const double *places = input.positions();
  const std::size_t count = input.count();
  if (!places || count == 0) return std::nullopt;
  const auto at = [&](std::size_t k, std::size_t field) { return places[2 * k + field]; };
  for (std::size_t k = 0; k < count; ++k) {
    if (!std::isfinite(at(k, 0)) || !std::isfinite(at(k, 1))) return std::nullopt;
  }
  if (count == 1) return 1;
  // Along a row one position changes and the other, row_field, stays (Y
  // when X runs along the rows).
  const std::size_t row_field = at(1, 1) == at(0, 1) ? 1 : at(1, 0) == at(0, 0) ? 0 : 2;
  if (row_field == 2) return std::nullopt;
  const std::size_t along = 1 - row_field;
  std::size_t width = 1;
  while (width < count && at(width, row_field) == at(0, row_field)) ++width;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t start = k - k % width;
    if (at(k, row_field) != at(start, row_field) || at(k, along) != at(k % width, along)) return std::nullopt;
    if (start > 0 && k == start && at(k, row_field) == at(start - width, row_field)) return std::nullopt;
  }
  return static_cast<int64_t>(width);
}

}  // namespace

Outcome<DenoisePlan> plan_denoise(const InputFile &input, std::string_view source, bool exact_edges) {
  const std::size_t n = input.samples();
  DenoisePlan plan;
  plan.edges = exact_edges ? RAMAN_DENOISE_EDGES_EXACT : RAMAN_DENOISE_EDGES_MIRRORED;
  if (input.count() == 0 || n < kMinSamples) {
    return Failure{std::string(source) + ": found " + std::to_string(n) + " samples, at least " +
                   std::to_string(kMinSamples) + " are required"};
  }
  for (std::size_t k = 0; k < input.count(); ++k) {
    Runs runs = taken_runs(input, k);
    if (auto problem = check_runs(input, k, runs, source)) return *problem;
    const auto same = std::find_if(plan.groups.begin(), plan.groups.end(),
                                   [&](const SampleGroup &group) { return group.samples == runs; });
    if (same != plan.groups.end()) {
      same->spectra.push_back(k);
      continue;
    }
    SampleGroup group;
    group.spectra = {k};
    group.taken = taken_count(runs);
    group.whole = group.taken == n;
    group.samples = std::move(runs);
    plan.groups.push_back(std::move(group));
  }
  for (SampleGroup &group : plan.groups) {
    raman_denoise_any_length_plan layout{};
    if (auto problem = group_axis(input, group, plan.edges, source, layout)) return *problem;
    group.exact = exact_edges && group.whole && group.taken == kSamples && layout.equally_spaced != 0;
    if (const std::string how = bringing_text(group.taken, layout); !group.exact && !how.empty()) {
      plan.notes.push_back(std::string(source) + ": " + group_label(input, group) + how);
    }
    if (!group.whole) note_left_out(input, group, source, plan.notes);
  }
  plan.exact = plan.groups.size() == 1 && plan.groups[0].exact;
  return plan;
}

Outcome<DespikePlan> plan_despike(const InputFile &input, const DenoisePlan &plan, const DespikeRequest &request,
                                  std::string_view source) {
  using Mode = DespikeRequest::Mode;
  DespikePlan out;
  out.narrowest_band = request.narrowest_band;
  const bool map = input.positions() != nullptr;
  const bool one_group = plan.groups.size() == 1;
  const auto scene_refused = [&](const char *how) {
    return Failure{std::string(source) + ": --despike=" + how +
                       " judges each spectrum against its neighbours, which needs every spectrum on the same "
                       "samples; these spectra have values on different samples (--despike=alone despikes each "
                       "on its own)",
                   kUsage};
  };
  switch (request.mode) {
    case Mode::off:
      return out;
    case Mode::alone:
      out.mode = RAMAN_DENOISE_DESPIKE_ALONE;
      return out;
    case Mode::sequence:
      if (!one_group) return scene_refused("sequence");
      out.mode = RAMAN_DENOISE_DESPIKE_SEQUENCE;
      return out;
    case Mode::map:
    case Mode::fitting:
      break;
  }
  const std::optional<int64_t> width =
      request.map_width > 0 ? std::optional<int64_t>(request.map_width) : raster_width(input);
  if (request.mode == Mode::map) {
    if (!width) {
      return Failure{std::string(source) + ": --despike=map needs the width of the map: " +
                         (map ? "its positions do not form a raster of X and Y in row order"
                              : "the file is not a map (X and Y positions in long format, or one spectrum per row "
                                "with them)") +
                         "; give it as --despike=map:WIDTH",
                     kUsage};
    }
    if (!one_group) return scene_refused("map");
    out.mode = RAMAN_DENOISE_DESPIKE_MAP;
    out.map_width = *width;
    return out;
  }
  // Bare --despike: a scene for a map, else each spectrum alone.
  const bool several = input.count() > 1;
  if (width && one_group) {
    out.mode = RAMAN_DENOISE_DESPIKE_MAP;
    out.map_width = *width;
    if (several) out.note = std::string(source) + ": despiked as a map of " + std::to_string(*width) + " spectra per row";
    return out;
  }
  if (map && several && one_group) {
    out.mode = RAMAN_DENOISE_DESPIKE_SEQUENCE;
    out.note = std::string(source) +
               ": the map's points do not form a raster of X and Y in row order: despiked as a sequence in file "
               "order, each spectrum against the one before and after it (--despike=alone despikes each on its own)";
    return out;
  }
  out.mode = RAMAN_DENOISE_DESPIKE_ALONE;
  if (map && several) {
    out.note = std::string(source) +
               ": the map's spectra have values on different samples: each spectrum despiked alone";
  }
  return out;
}

Outcome<Denoised> denoise_spectra(const InputFile &input, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run) {
  const std::size_t n = input.samples();
  const std::size_t count = input.count();
  Denoised out;
  out.result.assign(input.spectra(), input.spectra() + count * n);
  if (run.keep_baseline_free && plan.exact) out.baseline_free.assign(count * n, 0.0);
  if (!run.despike_only) out.reports.resize(count);
  const bool despiking = run.despike.mode != RAMAN_DENOISE_DESPIKE_OFF;
  if (run.keep_masks && despiking) out.masks.assign(count * n, 0);
  std::size_t done = 0;
  for (const SampleGroup &group : plan.groups) {
    const auto spectra = static_cast<int64_t>(group.spectra.size());
    const std::size_t m = group.taken;
    const double *axis = axis_of(input, group);
    ProgressRelay relay{&run.progress, done, spectra};
    raman_denoise_batch_options options{};
    options.threads = run.threads;
    options.progress = run.progress ? relay_progress : nullptr;
    options.user = &relay;
    options.despike = run.despike.mode;
    options.map_width = run.despike.map_width;
    options.narrowest_band = run.despike.narrowest_band;
    options.edges = plan.edges;
    // Despiked only: in ascending axis order, as every despiking of the
    // library.  Denoised: the any-length batch with figures on the group's
    // axis, in place (a scene despiked as a whole, in ascending axis order,
    // by the library); the baseline-free intermediate comes from the
    // pipeline's own batch, in ascending axis order (put back in the
    // file's), which gives the same results.
    const AxisOrder order{m, group.descending};
    const AxisOrder *ascending = run.despike_only ? &order : nullptr;
    // A group of every spectrum on every sample, in the file's order, is
    // denoised in the result itself (no copy of the spectra).
    const bool in_place = group.whole && group.spectra.size() == count && ascending == nullptr;
    std::vector<double> values = in_place ? std::vector<double>() : packed(input, group, ascending);
    double *data = in_place ? out.result.data() : values.data();
    std::vector<raman_denoise_quality> reports(run.despike_only ? 0 : group.spectra.size());
    std::vector<uint8_t> masks(out.masks.empty() || in_place ? 0 : m * group.spectra.size());
    uint8_t *mask_values = out.masks.empty() ? nullptr : in_place ? out.masks.data() : masks.data();
    std::vector<double> baseline_free;
    int status;
    if (run.despike_only) {
      status = raman_denoise_despike_batch(data, static_cast<int64_t>(m), spectra, &options, data, mask_values,
                                           nullptr, nullptr);
    } else {
      status = raman_denoise_any_length_batch_with_quality(data, axis, static_cast<int64_t>(m), spectra, &options,
                                                           data, reports.data(), mask_values, nullptr);
      if (status == RAMAN_DENOISE_OK && !out.baseline_free.empty()) {
        std::vector<double> ascending_values = packed(input, group, &order);
        baseline_free.resize(ascending_values.size());
        raman_denoise_batch_options second = options;
        second.progress = nullptr;                 // the bar has been filled once
        second.edges = RAMAN_DENOISE_EDGES_EXACT;  // the 1501-sample batch's one rule (plan.exact)
        status = raman_denoise_batch(ascending_values.data(), spectra, ascending_values.data(),
                                     baseline_free.data(), &second, nullptr);
      }
    }
    if (status != RAMAN_DENOISE_OK) return denoise_failure(source, status, m);
    for (std::size_t s = 0; s < group.spectra.size(); ++s) {
      if (!in_place) unpack(values, group, s, n, ascending, out.result);
      if (!baseline_free.empty()) unpack(baseline_free, group, s, n, &order, out.baseline_free);
      if (!masks.empty()) unpack(masks, group, s, n, ascending, out.masks);
      if (!reports.empty()) out.reports[group.spectra[s]] = reports[s];
    }
    done += group.spectra.size();
  }
  return out;
}

}  // namespace cli
