// Checks of spectra, axes and bands for the JNI entry points.
#include "jni/arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/despike.h"

namespace wsj::jni {
namespace {

constexpr jsize kMinimumSamples = RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES;

// A non-finite value as Java spells it.
const char *java_name(double value) {
  // NaN has to be tested first: it compares false with 0 and would come out as "-Infinity".
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// value as Java prints a double: NaN, Infinity, -Infinity, or the fewest
// digits that read back to it, with ".0" on a whole number.
void java_text(double value, char *text, size_t size) {
  // Non-finite values leave early because NaN never equals what is read back, and an infinity
  // would get ".0" appended.
  if (!std::isfinite(value)) {
    std::snprintf(text, size, "%s", java_name(value));
    return;
  }
  // Seventeen significant digits are enough for any double, so the loop ends with a text that
  // reads back exactly; 0.1 stops at one digit, 1.5 at two.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, size, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  // "3" becomes "3.0", while "1e+20" is left alone because of its exponent. The bound leaves room
  // for the terminating zero.
  if (std::strpbrk(text, ".e") == nullptr) std::strncat(text, ".0", size - std::strlen(text) - 1);
}

// The axis' first problem (raman_denoise_check_axis: a status and the
// index of the offending value), with its place and values.
void describe_axis_fault(const double axis[], int status, int64_t index, char *text, size_t size) {
  const long long i = index;
  // The repeated and not-monotonic cases also read axis[i - 1], so they need an index of at least
  // 1. For the values 1, 2, 1.5 and index 2, the message says that the axis ascends at first, but
  // 1.5 follows 2.
  switch (status) {
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
      std::snprintf(text, size, "axis[%lld] is %s: every axis value must be finite", i,
                    java_name(axis[i]));
      break;
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
      std::snprintf(text, size,
                    "axis[%lld] repeats axis[%lld] = %.17g: axis values must not repeat", i,
                    i - 1, axis[i]);
      break;
    case RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC:
      std::snprintf(text, size,
                    "axis is not monotonic: it %s from axis[0] to axis[1], but axis[%lld] = "
                    "%.17g follows axis[%lld] = %.17g",
                    axis[1] > axis[0] ? "ascends" : "descends", i, axis[i], i - 1, axis[i - 1]);
      break;
    // Every other status lands here, so its index must also point into the axis.
    default:
      std::snprintf(text, size,
                    "axis steps are too uneven at axis[%lld] = %.17g: they span more than about 2^1000 to one",
                    i, axis[i]);
      break;
  }
}

}  // namespace

// The exception is only left pending and C++ execution goes on, so callers have to return without
// further JNI calls.
void throw_illegal_argument(JNIEnv *env, const char *message) {
  throw_java(env, "java/lang/IllegalArgumentException", message);
}

// The spectrum must not be null, whereas a null axis means there is none to compare. The -1
// returned on failure cannot be mistaken for an array length, and an exception is then pending.
jsize checked_any_length(JNIEnv *env, jdoubleArray spectrum, jdoubleArray axis) {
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

// Works on values already copied out of the Java array. On false an exception is pending, and the
// caller still has to free its own buffer.
bool axis_accepted(JNIEnv *env, const double axis[], jsize n) {
  int64_t index = -1;
  const int status = raman_denoise_check_axis(axis, n, &index);
  if (status == RAMAN_DENOISE_OK) return true;
  char message[200];
  describe_axis_fault(axis, status, index, message, sizeof message);
  throw_illegal_argument(env, message);
  return false;
}

// Throws without testing the value, so it belongs after band_accepted has returned false.
void throw_for_band(JNIEnv *env, double narrowest_band) {
  char value[40];
  java_text(narrowest_band, value, sizeof value);
  char message[160];
  std::snprintf(message, sizeof message, "narrowestBand must be 0 (the default) or at least 2 samples, got %s", value);
  throw_illegal_argument(env, message);
}

// Only answers and raises nothing. The finiteness test is what rejects positive infinity, which
// would pass the comparison with 2; NaN fails either way. So 0 and 2 are accepted, 1.9 is not.
bool band_accepted(double narrowest_band) {
  return narrowest_band == 0.0 || (std::isfinite(narrowest_band) && narrowest_band >= 2.0);
}

}  // namespace wsj::jni
