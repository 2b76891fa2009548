// JNI entry point of batch denoising: smoothBatch(double[] spectra, int
// threads) denoises k spectra of 1501 samples stored one after the other
// and returns their results in a new array of the same length.
//
// The input array is never pinned or written: the spectra are copied in
// chunks (64 spectra per worker thread) into a native buffer, denoised there
// on the worker threads (raman_denoise_batch, in place), and copied into the
// result array.  So native memory stays bounded whatever k is, and the JVM's
// garbage collector is never held up.  Bad input raises an exception before anything is
// allocated: null -> NullPointerException; a length that is not a multiple
// of 1501, or a negative thread count -> IllegalArgumentException naming it.
// If the result array or the buffer cannot be had, null is returned with
// OutOfMemoryError pending.
#include <jni.h>

#include <cstdio>
#include <cstdlib>

#include "jni/java_exceptions.h"
#include "wavelet_smooth_jni/batch.h"

namespace {

constexpr jsize kSamples = RAMAN_DENOISE_SAMPLES;
// Spectra per worker in a chunk: the workers' idle time at the end of a
// chunk stays below 1 % of it, and the buffer at 750 KB per worker.
constexpr jsize kSpectraPerWorker = 64;

// Denoises `count` spectra of `input` into `result`, chunk by chunk.
// Returns false with an exception pending.
bool denoise_in_chunks(JNIEnv *env, jdoubleArray input, jsize count, jint threads, jdoubleArray result) {
  raman_denoise_batch_options options{};
  options.threads = threads;
  int workers = 1;
  raman_denoise_batch_threads(&options, count, &workers);  // the arguments were checked
  const jsize per_chunk = kSpectraPerWorker * workers;
  const jsize chunk = count < per_chunk ? count : per_chunk;
  auto *buffer = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(chunk) * kSamples));
  if (buffer == nullptr) {
    wsj::throw_java(env, "java/lang/OutOfMemoryError", "no native memory for the batch buffer");
    return false;
  }
  int status = RAMAN_DENOISE_OK;
  for (jsize first = 0; first < count && status == RAMAN_DENOISE_OK; first += chunk) {
    const jsize spectra = count - first < chunk ? count - first : chunk;
    const jsize start = first * kSamples;
    const jsize values = spectra * kSamples;
    env->GetDoubleArrayRegion(input, start, values, buffer);
    status = raman_denoise_batch(buffer, spectra, buffer, nullptr, &options, nullptr);
    if (status == RAMAN_DENOISE_OK) env->SetDoubleArrayRegion(result, start, values, buffer);
  }
  std::free(buffer);
  if (status != RAMAN_DENOISE_OK) {
    // The arguments were checked: only memory for the workspaces can fail.
    wsj::throw_java(env, "java/lang/OutOfMemoryError", raman_denoise_status_text(status));
    return false;
  }
  return true;
}

}  // namespace

extern "C" JNIEXPORT jdoubleArray JNICALL
Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothBatch(JNIEnv *env, jclass, jdoubleArray spectra,
                                                          jint threads) {
  if (spectra == nullptr) {
    wsj::throw_java(env, "java/lang/NullPointerException", "spectra is null");
    return nullptr;
  }
  char message[128];
  if (threads < 0) {
    std::snprintf(message, sizeof message, "threads must be 0 (every CPU) or more, got %d", static_cast<int>(threads));
    wsj::throw_java(env, "java/lang/IllegalArgumentException", message);
    return nullptr;
  }
  const jsize length = env->GetArrayLength(spectra);
  if (length % kSamples != 0) {
    std::snprintf(message, sizeof message, "spectra must hold a multiple of %d samples, got %d",
                  static_cast<int>(kSamples), static_cast<int>(length));
    wsj::throw_java(env, "java/lang/IllegalArgumentException", message);
    return nullptr;
  }
  jdoubleArray result = env->NewDoubleArray(length);
  if (result == nullptr) return nullptr;  // OutOfMemoryError is pending
  if (length > 0 && !denoise_in_chunks(env, spectra, length / kSamples, threads, result)) return nullptr;
  return result;
}
