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

#include <cstdlib>

#include "jni/arguments.h"
#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/any_length.h"

namespace {

using wsj::jni::throw_illegal_argument;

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

}  // namespace

extern "C" JNIEXPORT jdoubleArray JNICALL
Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothAnyLength(JNIEnv *env, jclass,
                                                             jdoubleArray spectrum,
                                                             jdoubleArray axis) {
  if (spectrum == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectrum is null");
    return nullptr;
  }
  const jsize n = wsj::jni::checked_any_length(env, spectrum, axis);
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
    if (!wsj::jni::axis_accepted(env, axis_values, n)) {
      std::free(buffer);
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
