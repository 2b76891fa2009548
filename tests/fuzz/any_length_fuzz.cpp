// The any-length calls (raman_denoise_any_length, _edges and the
// any-length batch) on any length, axis, edge rule and samples.
//
// Oracles, from the contracts in any_length.h:
//  - a call that fails writes nothing, and the exact edge rule gives the
//    status and bits of raman_denoise_any_length;
//  - mirror identity: the samples and the axis stored back to front give
//    the result back to front, bit for bit (an equally spaced axis stands
//    for no axis: it gives the bits of none);
//  - an axis scaled by a power of two gives the same bits;
//  - a NaN or infinity among the samples gives n NaN;
//  - in place (out == in) gives the same bits;
//  - the batch, on 1 to 3 threads with a progress that may cancel, gives
//    each spectrum's lone bits over its finished prefix, leaves the rest
//    untouched, and returns OK exactly when every spectrum finished.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "progress_log.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;

constexpr double kUnwritten = -1234.5;
// Longest spectrum run: a few windows of the pipeline (longer ones only
// repeat them, at more cost per input).
constexpr int64_t kLongest = 4200;

enum class AxisKind : uint8_t { kNone, kEquallySpaced, kUneven, kRaw };

// The axis for n samples: none, a0 + i step, ascending or descending
// increments drawn from the input, or raw values (mostly invalid).
Vector make_axis(FuzzedDataProvider &data, AxisKind kind, int64_t n) {
  const auto count = static_cast<std::size_t>(n);
  Vector axis;
  if (kind == AxisKind::kNone) return axis;
  const double first = std::ldexp(static_cast<double>(data.ConsumeIntegral<int16_t>()), -4);
  const bool descending = data.ConsumeBool();
  if (kind == AxisKind::kRaw) return fuzz::values(data, fuzz::ValueKind::kRawBits, count);
  axis.resize(count);
  const double step = std::ldexp(1.0 + data.ConsumeIntegralInRange<int>(0, 255), -6);
  const Vector increments =
      kind == AxisKind::kUneven ? fuzz::values(data, fuzz::ValueKind::kPositive, count) : Vector();
  double position = first;
  for (std::size_t i = 0; i < count; ++i) {
    if (kind == AxisKind::kEquallySpaced) {
      position = first + static_cast<double>(i) * step;
    } else if (i > 0) {
      position += step * (1.0 + increments[i] / 1024.0);
    }
    axis[i] = descending ? -position : position;
  }
  return axis;
}

const double *or_null(const Vector &v) { return v.empty() ? nullptr : v.data(); }

Vector reversed(const Vector &v) { return Vector(v.rbegin(), v.rend()); }

struct Call {
  int status;
  Vector out;
};

Call denoise(const Vector &in, const Vector &axis, int64_t n, int edges) {
  Call call{0, Vector(in.size(), kUnwritten)};
  call.status = raman_denoise_any_length_edges(in.data(), or_null(axis), n, edges, call.out.data());
  return call;
}

void check_batch(FuzzedDataProvider &data, const Vector &x, const Vector &axis, int64_t n, int edges,
                 const Call &lone) {
  // Spectra: x, then x negated (its own lone result), then x again.
  const int64_t count = data.ConsumeIntegralInRange<int64_t>(0, 3);
  const auto size = static_cast<std::size_t>(n);
  Vector in, expected;
  Vector negated(size);
  for (std::size_t i = 0; i < size; ++i) negated[i] = -x[i];
  const Call negated_lone = denoise(negated, axis, n, edges);
  FUZZ_CHECK(negated_lone.status == lone.status, "negation: the same status");
  for (int64_t k = 0; k < count; ++k) {
    const Vector &spectrum = k == 1 ? negated : x;
    in.insert(in.end(), spectrum.begin(), spectrum.end());
    const Vector &result = k == 1 ? negated_lone.out : lone.out;
    expected.insert(expected.end(), result.begin(), result.end());
  }
  raman_denoise_batch_options options{};
  options.threads = data.ConsumeIntegralInRange<int>(1, 3);
  options.edges = edges;
  const int64_t cancel_at = data.ConsumeIntegralInRange<int64_t>(-1, count);
  ProgressLog log(count, cancel_at);
  options.progress = record_progress;
  options.user = &log;
  Vector out(in.size() + 1, kUnwritten);  // one value past the batch, never written
  int64_t finished = -1;
  // The batch of 1.1 has the exact rule only (it does not read edges); the
  // batch of 1.2 takes the rule, here without reports or masks.
  const double *spectra = in.empty() ? x.data() : in.data();
  const int status = edges == RAMAN_DENOISE_EDGES_EXACT
                         ? raman_denoise_any_length_batch(spectra, or_null(axis), n, count, out.data(), &options,
                                                          &finished)
                         : raman_denoise_any_length_batch_with_report(spectra, or_null(axis), n, count, &options,
                                                                      out.data(), nullptr, nullptr, &finished);
  FUZZ_CHECK(finished >= 0 && finished <= count, "batch: finished within the batch");
  FUZZ_CHECK(fuzz::same_bits(out.back(), kUnwritten), "batch: nothing written past the batch");
  if (lone.status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(status == lone.status && finished == 0, "batch: the lone call's failure");
    FUZZ_CHECK(fuzz::all_unwritten(out.data(), out.size(), kUnwritten), "batch: a failure writes nothing");
    return;
  }
  FUZZ_CHECK(status == (finished == count ? RAMAN_DENOISE_OK : RAMAN_DENOISE_ERROR_CANCELLED),
             "batch: OK exactly when every spectrum finished");
  FUZZ_CHECK(kept_the_contract(log), "batch: progress on the calling thread, never going back, none after a cancel");
  const auto written = static_cast<std::size_t>(finished) * size;
  FUZZ_CHECK(fuzz::same_values(out.data(), expected.data(), written), "batch: each spectrum's lone result");
  FUZZ_CHECK(fuzz::all_unwritten(out.data() + written, in.size() - written, kUnwritten),
             "batch: nothing written past the finished prefix");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(0, kLongest);
  const int edges = data.ConsumeIntegralInRange<int>(-1, 2);
  const auto axis_kind = static_cast<AxisKind>(data.ConsumeIntegralInRange<uint8_t>(0, 3));
  const int k = data.ConsumeIntegralInRange<int>(-20, 20);
  const auto value_kind = fuzz::value_kind(data);
  const Vector axis = make_axis(data, axis_kind, n);
  const Vector x = fuzz::values(data, value_kind, static_cast<std::size_t>(n));
  const auto count = static_cast<std::size_t>(n);

  const Call call = denoise(x, axis, n, edges);
  if (call.status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(fuzz::all_unwritten(call.out.data(), count, kUnwritten), "a failure writes nothing");
  }
  if (edges == RAMAN_DENOISE_EDGES_EXACT) {
    Vector out(count, kUnwritten);
    const int status = raman_denoise_any_length(x.data(), or_null(axis), n, out.data());
    FUZZ_CHECK(status == call.status && fuzz::same_values(out.data(), call.out.data(), count),
               "exact edges: the bits of raman_denoise_any_length");
  }
  check_batch(data, x, axis, n, edges, call);
  if (call.status != RAMAN_DENOISE_OK) return 0;

  if (std::any_of(x.begin(), x.end(), [](double v) { return !std::isfinite(v); })) {
    FUZZ_CHECK(std::all_of(call.out.begin(), call.out.end(), [](double v) { return std::isnan(v); }),
               "a NaN or infinity gives n NaN");
  }
  Vector in_place = x;
  FUZZ_CHECK(raman_denoise_any_length_edges(in_place.data(), or_null(axis), n, edges, in_place.data()) ==
                     RAMAN_DENOISE_OK &&
                 fuzz::same_values(in_place.data(), call.out.data(), count),
             "in place: the same bits");

  // Mirror image: an equally spaced axis of the storage order stands for
  // no axis, so the mirror of "none" is that axis back to front.
  Vector stored_axis = axis;
  if (stored_axis.empty()) {
    stored_axis.resize(count);
    for (std::size_t i = 0; i < count; ++i) stored_axis[i] = static_cast<double>(i);
    const Call explicit_axis = denoise(x, stored_axis, n, edges);
    FUZZ_CHECK(explicit_axis.status == RAMAN_DENOISE_OK &&
                   fuzz::same_values(explicit_axis.out.data(), call.out.data(), count),
               "an equally spaced axis gives the bits of none");
  }
  const Call mirror = denoise(reversed(x), reversed(stored_axis), n, edges);
  FUZZ_CHECK(
      mirror.status == RAMAN_DENOISE_OK && fuzz::same_values(reversed(mirror.out).data(), call.out.data(), count),
      "mirror: reversed samples and axis give the reversed result");

  // The axis scaled by 2^k, where every position stays zero or normal.
  const bool scalable = std::all_of(stored_axis.begin(), stored_axis.end(), [k](double v) {
    return fuzz::zero_or_normal(v) && fuzz::zero_or_normal(std::ldexp(v, k));
  });
  if (scalable) {
    Vector scaled(count);
    for (std::size_t i = 0; i < count; ++i) scaled[i] = std::ldexp(stored_axis[i], k);
    const Call on_scaled = denoise(x, scaled, n, edges);
    FUZZ_CHECK(on_scaled.status == RAMAN_DENOISE_OK && fuzz::same_values(on_scaled.out.data(), call.out.data(), count),
               "an axis scaled by 2^k gives the same bits");
  }
  return 0;
}
