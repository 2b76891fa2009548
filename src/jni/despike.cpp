// JNI entry points of despiking and of denoising with a quality report,
// behind the Java methods WaveletSmoothJni.despike and smoothWithReport:
//   long despikeInto(double[] spectrum, double narrowestBand,
//                    double[] despiked, boolean[] mask)
//   void smoothWithReportInto(double[] spectrum, boolean despike,
//                             double narrowestBand, double[] denoised,
//                             boolean[] mask, double[] figures, long[] counts)
// The Java side makes the output arrays (the spectrum's length each; 4
// figures, 4 counts) and builds its result objects from them.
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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/report.h"

namespace {

constexpr jsize kSamples = RAMAN_DENOISE_SAMPLES;
constexpr jsize kDespikeMinimum = RAMAN_DENOISE_DESPIKE_MIN_SAMPLES;

void throw_illegal_argument(JNIEnv *env, const char *message) {
  wsj::throw_java(env, "java/lang/IllegalArgumentException", message);
}

// value as Java prints a double: NaN, Infinity, -Infinity, or the fewest
// digits that read back to it, with ".0" on a whole number.
void java_text(double value, char *text, size_t size) {
  if (std::isnan(value)) {
    std::snprintf(text, size, "NaN");
    return;
  }
  if (std::isinf(value)) {
    std::snprintf(text, size, value > 0 ? "Infinity" : "-Infinity");
    return;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, size, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  if (std::strpbrk(text, ".e") == nullptr) std::strncat(text, ".0", size - std::strlen(text) - 1);
}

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
  char value[40];
  java_text(narrowest_band, value, sizeof value);
  char message[160];
  std::snprintf(message, sizeof message, "narrowestBand must be 0 (the default) or at least 2 samples, got %s", value);
  throw_illegal_argument(env, message);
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

}  // extern "C"
