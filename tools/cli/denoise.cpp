#include "denoise.h"

#include <algorithm>

#include "anylength/axis.h"
#include "anylength/grid.h"
#include "message_text.h"
#include "number_text.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/batch.h"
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
// overlapping windows of 1501 samples", as the library does it.
std::string bringing_note(std::size_t n, bool equally_spaced, std::string_view source) {
  const auto m = static_cast<std::size_t>(wsj::grid_length(static_cast<int64_t>(n)));
  const auto extended = static_cast<std::size_t>(
      wsj::grid_margins(static_cast<int64_t>(m), false).extended_length(static_cast<int64_t>(m)));
  std::string how;
  if (!equally_spaced || m != n) how = "resampled onto " + std::to_string(m) + " equally spaced points and back";
  if (extended > kSamples) {
    how += how.empty() ? "denoised" : ", denoised";
    how += " in overlapping windows of " + std::to_string(kSamples) + " samples";
  }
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

// Spectrum k of packed values, put back in the table's order.
std::vector<double> unpacked(const std::vector<double> &values, std::size_t k, std::size_t n,
                             const wsj::AxisOrder *order) {
  const double *first = values.data() + k * n;
  std::vector<double> spectrum(n);
  for (std::size_t i = 0; i < n; ++i) {
    spectrum[order ? static_cast<std::size_t>(order->at(static_cast<int64_t>(i))) : i] = first[i];
  }
  return spectrum;
}

// Hands the batch's progress calls (on this thread) to the caller's function.
int relay_progress(int64_t done, int64_t, void *user) {
  (*static_cast<const std::function<void(std::size_t)> *>(user))(static_cast<std::size_t>(done));
  return 0;
}

}  // namespace

Outcome<DenoisePlan> plan_denoise(const SpectrumTable &table, std::string_view source) {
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
  plan.exact = n == kSamples && equally_spaced;
  if (!plan.exact) plan.note = bringing_note(n, equally_spaced, source);
  return plan;
}

Outcome<Denoised> denoise_spectra(const SpectrumTable &table, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run) {
  const std::size_t n = sample_count(table);
  const std::size_t count = table.spectra.size();
  const double *axis = axis_of(table);
  raman_denoise_batch_options options{};
  options.threads = run.threads;
  options.progress = run.progress ? relay_progress : nullptr;
  options.user = const_cast<std::function<void(std::size_t)> *>(&run.progress);
  // Exact plans go to the pipeline's own batch in ascending axis order (the
  // results and intermediates put back in the table's); the others to the
  // any-length batch on the table's axis.  Both denoise in place.
  const wsj::AxisOrder order = wsj::axis_shape(axis, static_cast<int64_t>(n)).order;
  const wsj::AxisOrder *ascending = plan.exact ? &order : nullptr;
  std::vector<double> values = packed(table, ascending);
  std::vector<double> baseline_free(run.keep_baseline_free && plan.exact ? values.size() : 0);
  const auto spectra = static_cast<int64_t>(count);
  const int status =
      plan.exact ? raman_denoise_batch(values.data(), spectra, values.data(),
                                       baseline_free.empty() ? nullptr : baseline_free.data(), &options, nullptr)
                 : raman_denoise_any_length_batch(values.data(), axis, static_cast<int64_t>(n), spectra,
                                                  values.data(), &options, nullptr);
  if (status != RAMAN_DENOISE_OK) {
    Failure failure{status_message(source, status, n)};
    if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) failure.kind = Failure::Kind::io;
    return failure;
  }
  Denoised out;
  out.result.reserve(count);
  for (std::size_t k = 0; k < count; ++k) out.result.push_back(unpacked(values, k, n, ascending));
  if (!baseline_free.empty()) {
    for (std::size_t k = 0; k < count; ++k) out.baseline_free.push_back(unpacked(baseline_free, k, n, ascending));
  }
  return out;
}

}  // namespace cli
