// The report calls: raman_denoise_noise_sigma, raman_denoise_quality_report,
// raman_denoise_with_report and raman_denoise_any_length_with_report, on any
// samples, lengths, axes, despiking choices and bands.
//
// Oracles, from report.h and despike.h:
//  - a refused call writes nothing;
//  - the noise estimate: negated samples give the same bits, samples scaled
//    by 2^k the estimate scaled by 2^k (moderate samples: nothing leaves the
//    normal range);
//  - the quality report against an independent computation: the two noise
//    estimates, the peak signal-to-noise from a sorted copy of the finite
//    samples, the negative samples and the NaN flag counted, the caller's
//    spikes and safeguard copied;
//  - with report = its parts called one after the other (despiking, the
//    denoiser, the quality report of the despiked spectrum and the
//    result), in place too;
//  - any length with report: a descending axis gives the mirror image of
//    the ascending result, mask included, and the same report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz_support.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<uint8_t>;

// Sentinel placed in output buffers before a call, so a changed value shows that the call wrote
// there.
constexpr double kUnwritten = -1234.5;
// Differs from the 0 that the expected mask starts from, so a mask entry left unwritten by an
// accepted call fails the comparison.
constexpr uint8_t kUnwrittenFlag = 9;
constexpr int64_t kN = RAMAN_DENOISE_SAMPLES;
constexpr int64_t kLongest = 3200;

// One byte pattern over the whole struct, so a report that no call has filled compares equal to a
// fresh one in same_report.
raman_denoise_report unwritten_report() {
  raman_denoise_report r;
  std::memset(&r, 0x5a, sizeof r);
  return r;
}

// Compares bytes rather than values: a NaN equals a NaN of the same bits, which == would deny. It
// suits untouched reports and repeated calls; same_fields is the looser comparison for values
// computed another way.
bool same_report(const raman_denoise_report &a, const raman_denoise_report &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool untouched(const Vector &out, const Mask &mask, const raman_denoise_report &report) {
  return fuzz::all_unwritten(out.data(), out.size(), kUnwritten) &&
         std::all_of(mask.begin(), mask.end(), [](uint8_t b) { return b == kUnwrittenFlag; }) &&
         same_report(report, unwritten_report());
}

// Only for input that must be accepted, since a refusal here is itself a failure. Callers with a
// doubtful n have to see another call accept it first, as check_noise and check_quality_report do.
double noise(const double *x, int64_t n) {
  double sigma = kUnwritten;
  FUZZ_CHECK(raman_denoise_noise_sigma(x, n, &sigma) == RAMAN_DENOISE_OK, "noise: accepted");
  return sigma;
}

// (largest - median) / sigma over the finite samples, from a sorted copy.
double peak_snr(const double *x, int64_t n, double sigma) {
  Vector finite;
  // Filtering comes before sorting because NaN has no place in the order that std::sort relies on.
  for (int64_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) finite.push_back(x[i]);
  }
  // Without this return, finite.back() and the middle elements would be read from an empty vector.
  if (finite.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(finite.begin(), finite.end());
  const std::size_t m = finite.size();
  const double high = finite[m / 2];
  // For an even count this is the midpoint of the two middle values: 1, 2, 4, 10 gives high = 4
  // and median = 2 + (4 - 2) / 2 = 3. Adding half the difference avoids the overflow that summing
  // two huge values of the same sign could cause, and it can round differently from halving a sum.
  const double median = m % 2 == 1 ? high : finite[m / 2 - 1] + (high - finite[m / 2 - 1]) / 2.0;
  const double signal = finite.back() - median;
  // Zero noise is settled before dividing: a peak above the median gives infinity, and a flat
  // spectrum gives 0 instead of the NaN of 0 / 0. A NaN sigma fails this test and carries through
  // the division.
  if (sigma == 0.0) return signal > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
  return signal / sigma;
}

// Here in is the spectrum handed to the denoiser, so after despiking it is the despiked one, not
// the raw samples. The sigmas come from the library's own estimator; this tests that the report
// agrees with it, while check_noise tests the estimator itself.
raman_denoise_report independent_report(const double *in, const double *out, int64_t n, int64_t spikes,
                                         int safeguard) {
  raman_denoise_report r{};
  r.noise_sigma = noise(in, n);
  r.peak_snr_before = peak_snr(in, n, r.noise_sigma);
  r.output_noise_sigma = noise(out, n);
  r.peak_snr_after = peak_snr(out, n, r.output_noise_sigma);
  r.spikes_removed = spikes;
  // Neither NaN nor -0.0 is below zero, so neither is counted.
  r.negative_samples = std::count_if(out, out + n, [](double v) { return v < 0.0; });
  r.peak_weight_safeguard = safeguard;
  const auto nan = [](double v) { return std::isnan(v); };
  r.has_nan = std::any_of(in, in + n, nan) || std::any_of(out, out + n, nan) ? 1 : 0;
  return r;
}

// Field by field, NaN equal to NaN.
bool same_fields(const raman_denoise_report &a, const raman_denoise_report &b) {
  // A field added to the report needs a line here and in independent_report, or it is not compared
  // with an independent value.
  return fuzz::same_value(a.noise_sigma, b.noise_sigma) && fuzz::same_value(a.peak_snr_before, b.peak_snr_before) &&
         fuzz::same_value(a.output_noise_sigma, b.output_noise_sigma) &&
         fuzz::same_value(a.peak_snr_after, b.peak_snr_after) && a.spikes_removed == b.spikes_removed &&
         a.negative_samples == b.negative_samples && a.peak_weight_safeguard == b.peak_weight_safeguard &&
         a.has_nan == b.has_nan;
}

void check_noise(const Vector &x, int64_t n, fuzz::ValueKind kind, int k) {
  double sigma = kUnwritten;
  const int status = raman_denoise_noise_sigma(x.data(), n, &sigma);
  if (status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(fuzz::same_bits(sigma, kUnwritten), "noise: a refused call writes nothing");
    return;
  }
  Vector other(x.begin(), x.begin() + n);
  for (double &v : other) v = -v;
  FUZZ_CHECK(fuzz::same_value(noise(other.data(), n), sigma), "noise: negated samples, the same estimate");
  if (kind == fuzz::ValueKind::kRawBits) return;
  // Refilled from x, not from the negated copy, so the sign flip above does not carry into the
  // scaling test.
  for (int64_t i = 0; i < n; ++i) other[static_cast<std::size_t>(i)] = std::ldexp(x[static_cast<std::size_t>(i)], k);
  const double scaled = noise(other.data(), n);
  // Scaling by 2^k changes only the exponent while both values are normal, which is what justifies
  // comparing bits: sigma 0.75 with k = 3 must give exactly 6.0. Zero, subnormal, infinite and NaN
  // estimates are left out.
  if (std::isnormal(sigma) && std::isnormal(std::ldexp(sigma, k))) {
    FUZZ_CHECK(fuzz::same_bits(scaled, std::ldexp(sigma, k)), "noise: samples scaled by 2^k, the estimate too");
  }
}

void check_quality_report(FuzzedDataProvider &data, const Vector &in, const Vector &out, int64_t n) {
  // The ranges for spikes and safeguard reach just past the accepted values (-1 spikes, safeguard
  // -2 or 2), so that refusals are exercised as well as reports.
  const int64_t spikes = data.ConsumeIntegralInRange<int64_t>(-1, 50);
  const int safeguard = data.ConsumeIntegralInRange<int>(-2, 2);
  raman_denoise_report report = unwritten_report();
  const int status = raman_denoise_quality_report(in.data(), out.data(), n, spikes, safeguard, &report);
  if (status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(same_report(report, unwritten_report()), "quality report: a refused call writes nothing");
    FUZZ_CHECK(n < RAMAN_DENOISE_NOISE_MIN_SAMPLES || spikes < 0 || safeguard < -1 || safeguard > 1,
               "quality report: refused only for a bad argument");
    return;
  }
  FUZZ_CHECK(same_fields(report, independent_report(in.data(), out.data(), n, spikes, safeguard)),
             "quality report: the independent computation");
}

void check_with_report(FuzzedDataProvider &data, const Vector &x) {
  const int despike = data.ConsumeIntegralInRange<int>(-1, 2);
  // The 1.0 is there to be refused, but only when despiking is on; with despiking off the band is
  // expected not to matter.
  const double bands[] = {0.0, 2.0, 3.5, 1.0};
  const double band = bands[data.ConsumeIntegralInRange<std::size_t>(0, std::size(bands) - 1)];
  Vector out(kN, kUnwritten);
  Mask mask(kN, kUnwrittenFlag);
  raman_denoise_report report = unwritten_report();
  const int status = raman_denoise_with_report(x.data(), despike, band, out.data(), mask.data(), &report);
  const bool despiking = despike == RAMAN_DENOISE_DESPIKE_ALONE;
  const bool bad_choice = (despike != RAMAN_DENOISE_DESPIKE_OFF && !despiking) || (despiking && band == 1.0);
  // Tested in both directions: a bad choice must be refused and a good one must be accepted.
  FUZZ_CHECK((status != RAMAN_DENOISE_OK) == bad_choice, "with report: refused exactly for a bad choice");
  if (status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(untouched(out, mask, report), "with report: a refused call writes nothing");
    return;
  }
  // The parts, one after the other.
  Vector despiked(x.begin(), x.begin() + kN), given(kN), denoised(kN);
  // Stays all zero when despiking is off, so the mask comparison below then requires the call to
  // have written zeros.
  Mask flags(kN, 0);
  int64_t spikes = 0;
  if (despiking) {
    FUZZ_CHECK(raman_denoise_despike(x.data(), kN, band, despiked.data(), flags.data(), &spikes) == RAMAN_DENOISE_OK,
               "with report: despiking accepted");
  }
  // The denoiser overwrites its input, so it works on a copy; despiked must stay intact for the
  // independent report.
  given = despiked;
  raman_denoise(given.data(), denoised.data());
  FUZZ_CHECK(fuzz::same_values(out.data(), denoised.data(), kN), "with report: the denoiser's bits");
  FUZZ_CHECK(mask == flags, "with report: the despiking mask");
  // Checked on its own because the comparison below takes the expected safeguard from the report
  // itself and so cannot catch a wrong value.
  FUZZ_CHECK(report.peak_weight_safeguard == 0 || report.peak_weight_safeguard == 1, "with report: safeguard known");
  FUZZ_CHECK(same_fields(report, independent_report(despiked.data(), denoised.data(), kN, spikes,
                                                    report.peak_weight_safeguard)),
             "with report: the report of the despiked spectrum and the result");
  // Input and output share one buffer and the mask is null, so this also covers the call without a
  // mask.
  Vector in_place(x.begin(), x.begin() + kN);
  raman_denoise_report again = unwritten_report();
  FUZZ_CHECK(raman_denoise_with_report(in_place.data(), despike, band, in_place.data(), nullptr, &again) ==
                     RAMAN_DENOISE_OK &&
                 fuzz::same_values(in_place.data(), out.data(), kN) && same_report(again, report),
             "with report: in place, the same bits");
}

void check_any_length_with_report(FuzzedDataProvider &data, const Vector &x) {
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(0, kLongest);
  const int despike = data.ConsumeIntegralInRange<int>(0, 1);
  const bool with_axis = data.ConsumeBool();
  const auto count = static_cast<std::size_t>(n);
  Vector axis(with_axis ? count : 0);
  // Starts at a multiple of 1/8 and advances by 1 to 1 + 63/64 per sample, so the axis strictly
  // ascends. A raw start of 16 gives 2.0, and a first draw of 32 puts axis[0] at 3.5. These sums
  // are exact in double.
  double position = std::ldexp(static_cast<double>(data.ConsumeIntegral<int16_t>()), -3);
  for (std::size_t i = 0; i < axis.size(); ++i) {
    position += 1.0 + std::ldexp(static_cast<double>(data.ConsumeIntegralInRange<int>(0, 63)), -6);
    axis[i] = position;
  }
  // x holds only kN values while n can reach kLongest; the resize below fills the rest with 1.0.
  Vector samples(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(count, x.size())));
  samples.resize(count + 1, 1.0);  // a valid pointer when n is 0
  // The extra last element is a guard: it must still hold the sentinel after the call.
  Vector out(count + 1, kUnwritten);
  Mask mask(count + 1, kUnwrittenFlag);
  raman_denoise_report report = unwritten_report();
  const double *axis_values = with_axis ? axis.data() : nullptr;
  const int status = raman_denoise_any_length_with_report(samples.data(), axis_values, n, despike, 0.0, out.data(),
                                                          mask.data(), &report);
  // Placed before the status test so that it holds for refused and accepted calls alike.
  FUZZ_CHECK(fuzz::same_bits(out[count], kUnwritten) && mask[count] == kUnwrittenFlag,
             "any length with report: nothing past the spectrum");
  if (status != RAMAN_DENOISE_OK) {
    FUZZ_CHECK(untouched(out, mask, report), "any length with report: a refused call writes nothing");
    // The despiking choice, band and ascending axis are all valid by construction, which leaves
    // length as the only permitted reason.
    FUZZ_CHECK(n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES, "any length with report: refused only when too short");
    return;
  }
  // The parts: despiking in ascending order (the storage order here), the
  // denoiser, the report over the ascending arrays.
  Vector despiked(samples.begin(), samples.begin() + n), denoised(count);
  Mask flags(count, 0);
  int64_t spikes = 0;
  if (despike == RAMAN_DENOISE_DESPIKE_ALONE) {
    FUZZ_CHECK(
        raman_denoise_despike(samples.data(), n, 0.0, despiked.data(), flags.data(), &spikes) == RAMAN_DENOISE_OK,
        "any length with report: despiking accepted");
  }
  FUZZ_CHECK(raman_denoise_any_length(despiked.data(), axis_values, n, denoised.data()) == RAMAN_DENOISE_OK &&
                 fuzz::same_values(out.data(), denoised.data(), count),
             "any length with report: the denoiser's bits");
  // Runs over flags, which has count entries; mask has one more, the guard.
  FUZZ_CHECK(std::equal(flags.begin(), flags.end(), mask.begin()), "any length with report: the despiking mask");
  FUZZ_CHECK(same_fields(report, independent_report(despiked.data(), denoised.data(), n, spikes,
                                                    report.peak_weight_safeguard)),
             "any length with report: the report of the despiked spectrum and the result");

  // The mirror image: samples and axis back to front (no axis: 0 .. n-1).
  Vector mirrored_axis(count), mirrored(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Without an axis the positions must be spelled out, since a null axis cannot describe
    // descending order. For count = 1000, sample 0 moves to index 999 with position 0, and
    // mirrored_axis[0] is 999. This also ties the null axis to positions 0 .. n-1.
    mirrored_axis[count - 1 - i] = with_axis ? axis[i] : static_cast<double>(i);
    mirrored[count - 1 - i] = samples[i];
  }
  Vector mirror_out(count);
  Mask mirror_mask(count);
  raman_denoise_report mirror_report = unwritten_report();
  FUZZ_CHECK(raman_denoise_any_length_with_report(mirrored.data(), mirrored_axis.data(), n, despike, 0.0,
                                                  mirror_out.data(), mirror_mask.data(), &mirror_report) ==
                 RAMAN_DENOISE_OK,
             "mirror: accepted");
  // Turned back to the original order so that index i means the same sample in both results.
  std::reverse(mirror_out.begin(), mirror_out.end());
  std::reverse(mirror_mask.begin(), mirror_mask.end());
  FUZZ_CHECK(fuzz::same_values(mirror_out.data(), out.data(), count) &&
                 std::equal(mirror_mask.begin(), mirror_mask.end(), mask.begin()) &&
                 same_fields(mirror_report, report),
             "mirror: a descending axis gives the mirror image and the same report");
}

}  // namespace

// The draws are taken in a fixed order, here and inside the checks, so reordering them changes
// what a saved input means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(0, kN);
  const int k = data.ConsumeIntegralInRange<int>(-20, 20);
  const auto kind = fuzz::value_kind(data);
  // Full length whatever n is: check_with_report needs kN samples, while the first two checks use
  // only the first n.
  const Vector x = fuzz::values(data, kind, static_cast<std::size_t>(kN));
  const Vector y = fuzz::values(data, kind, static_cast<std::size_t>(kN));

  check_noise(x, n, kind, k);
  check_quality_report(data, x, y, n);
  check_with_report(data, x);
  check_any_length_with_report(data, x);
  return 0;
}
