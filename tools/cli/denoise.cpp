#include "denoise.h"

#include <algorithm>

#include "anylength/axis.h"
#include "anylength/grid.h"
#include "message_text.h"
#include "number_text.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/pipeline.h"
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

// raman_denoise on the samples in ascending axis order, its result and
// intermediate put back in the table's order.
void denoise_exact(const std::vector<double> &spectrum, const wsj::AxisOrder &order, std::vector<double> &result,
                   std::vector<double> &baseline_free) {
  std::vector<double> work(kSamples), out(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) work[i] = spectrum[static_cast<std::size_t>(order.at(static_cast<int64_t>(i)))];
  raman_denoise(work.data(), out.data());
  result.assign(kSamples, 0.0);
  baseline_free.assign(kSamples, 0.0);
  for (std::size_t i = 0; i < kSamples; ++i) {
    const auto at = static_cast<std::size_t>(order.at(static_cast<int64_t>(i)));
    result[at] = out[i];
    baseline_free[at] = work[i];
  }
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
                                  bool keep_baseline_free, const std::function<void(std::size_t)> &progress) {
  const std::size_t n = sample_count(table);
  const double *axis = axis_of(table);
  const wsj::AxisOrder order = wsj::axis_shape(axis, static_cast<int64_t>(n)).order;
  Denoised out;
  out.result.reserve(table.spectra.size());
  for (const auto &spectrum : table.spectra) {
    std::vector<double> result(n);
    if (keep_baseline_free && plan.exact) {
      out.baseline_free.emplace_back();
      denoise_exact(spectrum, order, result, out.baseline_free.back());
    } else {
      const int status = raman_denoise_any_length(spectrum.data(), axis, static_cast<int64_t>(n), result.data());
      if (status != RAMAN_DENOISE_OK) {
        Failure failure{status_message(source, status, n)};
        if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) failure.kind = Failure::Kind::io;
        return failure;
      }
    }
    out.result.push_back(std::move(result));
    progress(out.result.size());
  }
  return out;
}

}  // namespace cli
