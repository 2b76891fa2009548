// The arguments of the JNI entry points that take a spectrum of any length,
// an axis or a despiking band, and the exceptions that refuse them: each
// message names the problem and where it is.
#pragma once

#include <jni.h>

namespace wsj::jni {

void throw_illegal_argument(JNIEnv *env, const char *message);

// The length of a non-null spectrum of at least
// RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES samples and of the axis (null, or one
// value per sample); -1 with IllegalArgumentException thrown otherwise.
jsize checked_any_length(JNIEnv *env, jdoubleArray spectrum, jdoubleArray axis);

// Whether the axis (n values, copied out) passes the library's checks;
// false with IllegalArgumentException naming the first bad value otherwise.
bool axis_accepted(JNIEnv *env, const double axis[], jsize n);

// IllegalArgumentException for a narrowest band despiking refuses.
void throw_for_band(JNIEnv *env, double narrowest_band);

// Whether despiking takes the band (0, or at least 2 and finite).
bool band_accepted(double narrowest_band);

}  // namespace wsj::jni
