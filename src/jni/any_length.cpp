// JNI entry point for spectra of any length:
//   double[] WaveletSmoothJni.smoothAnyLength(double[] spectrum, double[] axis)
//
// Both lengths are checked (GetArrayLength) before anything is copied; the
// arrays are then copied into one heap block (never pinned, never written
// back), denoised by raman_denoise_any_length and returned in a new array.
// Bad input raises NullPointerException (null spectrum) or
// IllegalArgumentException naming the problem and where it is; a failed
// native allocation raises OutOfMemoryError; a failed result array returns
// null with the JVM's own OutOfMemoryError pending.  No JNI call follows a
// pending exception.
#include <jni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anylength/axis.h"
#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/any_length.h"

namespace {

constexpr jsize kMinimumSamples = RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES;

void throw_illegal_argument(JNIEnv *env, const char *message) {
  wsj::throw_java(env, "java/lang/IllegalArgumentException", message);
}

// A non-finite value as Java spells it.
const char *java_name(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// The axis' first problem, with its place and values.
void describe_axis_fault(const double axis[], wsj::AxisFault fault, char *text, size_t size) {
  const long long i = fault.index;
  switch (fault.status) {
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
      std::snprintf(text, size, "axis[%lld] is %s: every axis value must be finite", i,
                    java_name(axis[i]));
      break;
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
      std::snprintf(text, size,
                    "axis[%lld] repeats axis[%lld] = %.17g: axis values must not repeat", i,
                    i - 1, axis[i]);
      break;
    default:
      std::snprintf(text, size,
                    "axis is not monotonic: it %s from axis[0] to axis[1], but axis[%lld] = "
                    "%.17g follows axis[%lld] = %.17g",
                    axis[1] > axis[0] ? "ascends" : "descends", i, axis[i], i - 1, axis[i - 1]);
      break;
  }
}

// Throws for a failed status of raman_denoise_any_length.
void throw_for_status(JNIEnv *env, int status) {
  if (status == RAMAN_DENOISE_ERROR_OUT_OF_MEMORY) {
    wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory to denoise the spectrum");
  } else if (status == RAMAN_DENOISE_ERROR_BAD_ARGUMENT) {
    throw_illegal_argument(env, "axis steps are too uneven: the smallest is below 2^-1000 of "
                                "the mean step");
  } else {
    throw_illegal_argument(env, raman_denoise_status_text(status));
  }
}

// The lengths of spectrum and axis, or -1 with an exception thrown.
jsize checked_length(JNIEnv *env, jdoubleArray spectrum, jdoubleArray axis) {
  char message[160];
  const jsize n = env->GetArrayLength(spectrum);
  if (n < kMinimumSamples) {
    std::snprintf(message, sizeof message, "spectrum must have at least %d samples, got %d",
                  static_cast<int>(kMinimumSamples), static_cast<int>(n));
    throw_illegal_argument(env, message);
    return -1;
  }
  if (axis != nullptr) {
    const jsize values = env->GetArrayLength(axis);
    if (values != n) {
      std::snprintf(message, sizeof message,
                    "axis must have one value per sample (%d), got %d", static_cast<int>(n),
                    static_cast<int>(values));
      throw_illegal_argument(env, message);
      return -1;
    }
  }
  return n;
}

}  // namespace

extern "C" JNIEXPORT jdoubleArray JNICALL
Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothAnyLength(JNIEnv *env, jclass,
                                                             jdoubleArray spectrum,
                                                             jdoubleArray axis) {
  if (spectrum == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectrum is null");
    return nullptr;
  }
  const jsize n = checked_length(env, spectrum, axis);
  if (n < 0) return nullptr;

  // Samples, then axis values; the result replaces the samples.
  const size_t values = static_cast<size_t>(n) * (axis != nullptr ? 2 : 1);
  auto *buffer = static_cast<double *>(std::malloc(values * sizeof(double)));
  if (buffer == nullptr) {
    throw_for_status(env, RAMAN_DENOISE_ERROR_OUT_OF_MEMORY);
    return nullptr;
  }
  double *samples = buffer;
  double *axis_values = axis != nullptr ? buffer + n : nullptr;
  env->GetDoubleArrayRegion(spectrum, 0, n, samples);
  if (axis_values != nullptr) {
    env->GetDoubleArrayRegion(axis, 0, n, axis_values);
    const wsj::AxisFault fault = wsj::check_axis(axis_values, n);
    if (fault.status != RAMAN_DENOISE_OK) {
      char message[200];
      describe_axis_fault(axis_values, fault, message, sizeof message);
      std::free(buffer);
      throw_illegal_argument(env, message);
      return nullptr;
    }
  }

  const int status = raman_denoise_any_length(samples, axis_values, n, samples);
  if (status != RAMAN_DENOISE_OK) {
    std::free(buffer);
    throw_for_status(env, status);
    return nullptr;
  }
  jdoubleArray result = env->NewDoubleArray(n);
  if (result != nullptr) env->SetDoubleArrayRegion(result, 0, n, samples);
  std::free(buffer);
  return result;  // null: OutOfMemoryError is pending
}
