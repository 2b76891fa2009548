// JNI entry points of the library.
//
// smooth(double[]) hands one 1501-sample spectrum to raman_denoise and returns
// the result in a new array; the input array receives the normalised,
// baseline-free intermediate.  stringFromJNI returns a fixed greeting.
//
// Bad input never reaches the pipeline: a null array raises
// NullPointerException, a length other than 1501 IllegalArgumentException
// (checked before anything is pinned or copied; input left unchanged), and a
// failed pin or allocation returns null with the JVM's own exception pending.
// Once an exception is pending, the only JNI call made is the release of a
// pinned input, which JNI permits.
#include <jni.h>

#include <cstdio>

#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace {

constexpr jsize kSamples = RAMAN_DENOISE_SAMPLES;

// Releases the pinned input without writing anything back.
void release_unchanged(JNIEnv *env, jdoubleArray input, jdouble *pinned) {
  env->ReleaseDoubleArrayElements(input, pinned, JNI_ABORT);
}

}  // namespace

extern "C" {

JNIEXPORT jdoubleArray JNICALL
Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(JNIEnv *env, jobject, jdoubleArray input) {
  if (input == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectrum is null");
    return nullptr;
  }
  // The length is checked before the elements are pinned: a JVM may copy
  // them, which for a huge array costs time and memory or fails with
  // OutOfMemoryError before the length could be reported.
  const jsize length = env->GetArrayLength(input);
  if (length != kSamples) {
    char message[96];
    std::snprintf(message, sizeof message, "spectrum must have %d samples, got %d",
                  static_cast<int>(kSamples), static_cast<int>(length));
    wsj::throw_java(env, "java/lang/IllegalArgumentException", message);
    return nullptr;
  }
  jdouble *pinned = env->GetDoubleArrayElements(input, nullptr);
  if (pinned == nullptr) return nullptr;  // OutOfMemoryError is pending

  jdoubleArray result = env->NewDoubleArray(length);
  if (result == nullptr) {
    release_unchanged(env, input, pinned);
    return nullptr;  // OutOfMemoryError is pending
  }

  jdouble denoised[kSamples];
  raman_denoise(pinned, denoised);
  // Mode 0 writes the intermediate the pipeline left in the pinned elements
  // back into the caller's array.
  env->ReleaseDoubleArrayElements(input, pinned, 0);
  env->SetDoubleArrayRegion(result, 0, length, denoised);
  return result;
}

JNIEXPORT jstring JNICALL
Java_com_talvex_project_Algorithm_WaveletSmoothJni_stringFromJNI(JNIEnv *env, jobject) {
  return env->NewStringUTF("Hello from JNI !  Compiled with ABI ");
}

}  // extern "C"
