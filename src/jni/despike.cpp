// JNI entry points of despiking and of denoising with a quality report,
// behind the Java methods WaveletSmoothJni.despike, smoothWithReport and
// smoothAnyLengthWithReport:
//   long despikeInto(double[] spectrum, double narrowestBand,
//                    double[] despiked, boolean[] mask)
//   long narrowestBandInto(double[] spectrum, double[] widths)
//   void smoothWithReportInto(double[] spectrum, boolean despike,
//                             double narrowestBand, double[] denoised,
//                             boolean[] mask, double[] figures, long[] counts)
//   void smoothAnyLengthWithReportInto(double[] spectrum, double[] axis,
//                             boolean despike, double narrowestBand,
//                             double[] denoised, boolean[] mask,
//                             double[] figures, long[] counts)
// The Java side makes the output arrays (the spectrum's length each; 4
// figures and 4 counts, or 8 and 5 for any length; 2 widths) and builds
// its result objects from them.
//
// Bad input raises an exception and writes nothing: a null spectrum
// NullPointerException; a length the call does not take (checked before
// anything is copied), or a narrowest band the library refuses,
// IllegalArgumentException naming it.  The spectrum is copied into native
// memory (never pinned, never written back); outputs are written only once
// the native call succeeded.  A failed native
// allocation raises OutOfMemoryError.  No JNI call follows a pending
// exception.
#include <jni.h>

#include <cstdio>
#include <cstdlib>

#include "jni/arguments.h"
#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/report.h"

namespace {

constexpr jsize kSamples = RAMAN_DENOISE_SAMPLES;
constexpr jsize kDespikeMinimum = RAMAN_DENOISE_DESPIKE_MIN_SAMPLES;

using wsj::jni::throw_illegal_argument;

// Throws for a failed status of a despiking call whose length was checked:
// the band is then the only argument it can refuse.
void throw_for_status(JNIEnv *env, int status, double narrowest_band) {
  if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) {
    wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory to despike the spectrum");
    return;
  }
  if (status != RAMAN_DENOISE_ERROR_BAD_ARGUMENT) {
    throw_illegal_argument(env, raman_denoise_status_text(status));
    return;
  }
  wsj::jni::throw_for_band(env, narrowest_band);
}

// The spectrum's length when it is not null and at least `minimum` (and,
// with `exact`, exactly that); -1 with an exception thrown otherwise.
jsize checked_length(JNIEnv *env, jdoubleArray spectrum, jsize minimum, bool exact) {
  if (spectrum == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectrum is null");
    return -1;
  }
  const jsize n = env->GetArrayLength(spectrum);
  if (exact ? n == minimum : n >= minimum) return n;
  char message[96];
  std::snprintf(message, sizeof message, "spectrum must have %s%d samples, got %d", exact ? "" : "at least ",
                static_cast<int>(minimum), static_cast<int>(n));
  throw_illegal_argument(env, message);
  return -1;
}

// n doubles and n bytes of native memory, freed with the holder; null
// pointers with OutOfMemoryError thrown when they cannot be had.
class NativeSpectrum {
 public:
  NativeSpectrum(JNIEnv *env, jsize n)
      : values_(static_cast<double *>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(n)))),
        flags_(static_cast<jboolean *>(std::malloc(static_cast<size_t>(n)))) {
    if (values_ == nullptr || flags_ == nullptr) {
      wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory for the spectrum");
    }
  }
  ~NativeSpectrum() {
    std::free(values_);
    std::free(flags_);
  }
  NativeSpectrum(const NativeSpectrum &) = delete;
  NativeSpectrum &operator=(const NativeSpectrum &) = delete;

  explicit operator bool() const { return values_ != nullptr && flags_ != nullptr; }
  double *in() const { return values_; }
  double *out(jsize n) const { return values_ + n; }
  // jboolean is an unsigned byte; the library writes 0 or 1 into it.
  uint8_t *mask() const { return flags_; }
  const jboolean *booleans() const { return flags_; }

 private:
  double *values_;
  jboolean *flags_;
};

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_zelvan_quorrin_math_WaveletSmoothJni_despikeInto(
    JNIEnv *env, jclass, jdoubleArray spectrum, jdouble narrowest_band, jdoubleArray despiked, jbooleanArray mask) {
  const jsize n = checked_length(env, spectrum, kDespikeMinimum, false);
  if (n < 0) return -1;
  NativeSpectrum work(env, n);
  if (!work) return -1;
  env->GetDoubleArrayRegion(spectrum, 0, n, work.in());
  int64_t spikes = 0;
  const int status = raman_denoise_despike(work.in(), n, narrowest_band, work.out(n), work.mask(), &spikes);
  if (status != RAMAN_DENOISE_OK) {
    throw_for_status(env, status, narrowest_band);
    return -1;
  }
  env->SetDoubleArrayRegion(despiked, 0, n, work.out(n));
  env->SetBooleanArrayRegion(mask, 0, n, work.booleans());
  return static_cast<jlong>(spikes);
}

// The band raman_denoise_despike keeps for narrowest_band 0, and the
// narrowest band that counted: widths[0] and widths[1], its top's sample
// returned (-1: none).
JNIEXPORT jlong JNICALL Java_com_zelvan_quorrin_math_WaveletSmoothJni_narrowestBandInto(JNIEnv *env, jclass,
                                                                                      jdoubleArray spectrum,
                                                                                      jdoubleArray widths) {
  const jsize n = checked_length(env, spectrum, kDespikeMinimum, false);
  if (n < 0) return -1;
  NativeSpectrum work(env, n);
  if (!work) return -1;
  env->GetDoubleArrayRegion(spectrum, 0, n, work.in());
  double found[2];
  int64_t at = -1;
  const int status = raman_denoise_despike_narrowest_band(work.in(), 1, n, &found[0], &found[1], &at);
  if (status != RAMAN_DENOISE_OK) {
    throw_for_status(env, status, 0.0);
    return -1;
  }
  env->SetDoubleArrayRegion(widths, 0, 2, found);
  return static_cast<jlong>(at);
}

JNIEXPORT void JNICALL Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothWithReportInto(
    JNIEnv *env, jclass, jdoubleArray spectrum, jboolean despike, jdouble narrowest_band, jdoubleArray denoised,
    jbooleanArray mask, jdoubleArray figures, jlongArray counts) {
  const jsize n = checked_length(env, spectrum, kSamples, true);
  if (n < 0) return;
  NativeSpectrum work(env, n);
  if (!work) return;
  env->GetDoubleArrayRegion(spectrum, 0, n, work.in());
  raman_denoise_report report;
  const int mode = despike ? RAMAN_DENOISE_DESPIKE_ALONE : RAMAN_DENOISE_DESPIKE_OFF;
  const int status = raman_denoise_with_report(work.in(), mode, narrowest_band, work.out(n), work.mask(), &report);
  if (status != RAMAN_DENOISE_OK) {
    throw_for_status(env, status, narrowest_band);
    return;
  }
  const jdouble report_figures[4] = {report.noise_sigma, report.peak_snr_before, report.output_noise_sigma,
                                     report.peak_snr_after};
  const jlong report_counts[4] = {report.spikes_removed, report.negative_samples, report.peak_weight_safeguard,
                                  report.has_nan};
  env->SetDoubleArrayRegion(denoised, 0, n, work.out(n));
  env->SetBooleanArrayRegion(mask, 0, n, work.booleans());
  env->SetDoubleArrayRegion(figures, 0, 4, report_figures);
  env->SetLongArrayRegion(counts, 0, 4, report_counts);
}

JNIEXPORT void JNICALL Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothAnyLengthWithReportInto(
    JNIEnv *env, jclass, jdoubleArray spectrum, jdoubleArray axis, jboolean despike, jdouble narrowest_band,
    jdoubleArray denoised, jbooleanArray mask, jdoubleArray figures, jlongArray counts) {
  if (spectrum == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectrum is null");
    return;
  }
  const jsize n = wsj::jni::checked_any_length(env, spectrum, axis);
  if (n < 0) return;
  NativeSpectrum work(env, n);
  if (!work) return;
  double *axis_values = nullptr;
  if (axis != nullptr) {
    axis_values = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
    if (axis_values == nullptr) {
      wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory for the axis");
      return;
    }
    env->GetDoubleArrayRegion(axis, 0, n, axis_values);
    if (!wsj::jni::axis_accepted(env, axis_values, n)) {
      std::free(axis_values);
      return;
    }
  }
  // Checked here, in the library's order (after the axis), so that its
  // refusal can be told from that of an axis too uneven.
  if (despike && !wsj::jni::band_accepted(narrowest_band)) {
    std::free(axis_values);
    wsj::jni::throw_for_band(env, narrowest_band);
    return;
  }
  env->GetDoubleArrayRegion(spectrum, 0, n, work.in());
  raman_denoise_quality q;
  const int mode = despike ? RAMAN_DENOISE_DESPIKE_ALONE : RAMAN_DENOISE_DESPIKE_OFF;
  const int status = raman_denoise_any_length_with_quality(work.in(), axis_values, n, RAMAN_DENOISE_EDGES_EXACT,
                                                           mode, narrowest_band, work.out(n), work.mask(), &q);
  std::free(axis_values);
  if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) {
    wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory to denoise the spectrum");
    return;
  }
  if (status == RAMAN_DENOISE_ERROR_BAD_ARGUMENT) {  // the band was accepted above
    throw_illegal_argument(env, "axis steps are too uneven: the smallest is below 2^-1000 of the mean step");
    return;
  }
  if (status != RAMAN_DENOISE_OK) {
    throw_illegal_argument(env, raman_denoise_status_text(status));
    return;
  }
  const jdouble quality_figures[8] = {q.noise_sigma,  q.noise_correlation, q.peak_height, q.peak_snr_before,
                                      q.removed_sigma, q.removed_to_noise, q.distortion, q.narrowest_band};
  const jlong quality_counts[5] = {q.spikes_removed, q.negative_samples, q.peak_weight_safeguard, q.has_nan,
                                   q.distortion_warning};
  env->SetDoubleArrayRegion(denoised, 0, n, work.out(n));
  env->SetBooleanArrayRegion(mask, 0, n, work.booleans());
  env->SetDoubleArrayRegion(figures, 0, 8, quality_figures);
  env->SetLongArrayRegion(counts, 0, 5, quality_counts);
}

}  // extern "C"
