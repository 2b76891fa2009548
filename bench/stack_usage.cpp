// Peak stack use of the denoising entry points.
//
//   build/host/bench/stack_usage
//
// Each call runs on a thread whose stack is a buffer of our own, painted with
// a pattern beforehand; afterwards the bytes still holding the pattern are
// the part of the stack the call never touched (stacks grow down, so they
// are counted from the low end).  A thread that does nothing gives the
// share of the thread's own start-up, which is subtracted.  The first call
// of a process also makes the transforms' kept data; it is reported apart.
// Measured: raman_denoise; raman_denoise_batch on the calling thread alone
// (threads = 1); and, when the JNI header was found, the two JNI entry
// points driven through a minimal JNI environment of this program.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <vector>

#ifdef WSJ_STACK_JNI
#include <jni.h>
#endif

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

constexpr size_t kStackBytes = 4 << 20;
constexpr unsigned char kPaint = 0xA5;
alignas(4096) unsigned char stack_buffer[kStackBytes];

std::vector<double> spectrum() { return synthetic::make(7).noisy; }

void nothing() {}

void denoise() {
  std::vector<double> work = spectrum(), out(work.size());
  raman_denoise(work.data(), out.data());
}

void batch() {
  std::vector<double> in = spectrum();
  in.insert(in.end(), in.begin(), in.end());
  std::vector<double> out(in.size());
  raman_denoise_batch_options options{};
  options.threads = 1;
  raman_denoise_batch(in.data(), 2, out.data(), nullptr, &options, nullptr);
}

#ifdef WSJ_STACK_JNI
extern "C" {
jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(JNIEnv *, jobject, jdoubleArray);
jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothBatch(JNIEnv *, jclass, jdoubleArray, jint);
}

// A JNI environment whose arrays are std::vector<double> (a jdoubleArray is
// the vector's address); only the calls the entry points make.
struct MinimalJvm {
  JNIEnv env{};
  JNINativeInterface_ table{};
  std::vector<std::vector<double>> arrays;

  static std::vector<double> &array(jarray a) { return *reinterpret_cast<std::vector<double> *>(a); }

  MinimalJvm() {
    arrays.reserve(8);
    table.GetArrayLength = [](JNIEnv *, jarray a) { return static_cast<jsize>(array(a).size()); };
    table.GetDoubleArrayElements = [](JNIEnv *, jdoubleArray a, jboolean *) { return array(a).data(); };
    table.ReleaseDoubleArrayElements = [](JNIEnv *, jdoubleArray, jdouble *, jint) {};
    table.NewDoubleArray = [](JNIEnv *e, jsize n) {
      auto &jvm = *reinterpret_cast<MinimalJvm *>(e);
      jvm.arrays.emplace_back(static_cast<size_t>(n));
      return reinterpret_cast<jdoubleArray>(&jvm.arrays.back());
    };
    table.GetDoubleArrayRegion = [](JNIEnv *, jdoubleArray a, jsize start, jsize n, jdouble *to) {
      std::memcpy(to, array(a).data() + start, sizeof(double) * static_cast<size_t>(n));
    };
    table.SetDoubleArrayRegion = [](JNIEnv *, jdoubleArray a, jsize start, jsize n, const jdouble *from) {
      std::memcpy(array(a).data() + start, from, sizeof(double) * static_cast<size_t>(n));
    };
    env.functions = &table;
  }
};

void jni_smooth() {
  MinimalJvm jvm;
  std::vector<double> input = spectrum();
  Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(&jvm.env, nullptr, reinterpret_cast<jdoubleArray>(&input));
}

void jni_batch() {
  MinimalJvm jvm;
  std::vector<double> input = spectrum();
  input.insert(input.end(), input.begin(), input.end());
  Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothBatch(&jvm.env, nullptr, reinterpret_cast<jdoubleArray>(&input),
                                                            1);
}
#endif

void *run(void *argument) {
  (*reinterpret_cast<void (**)()>(argument))();
  return nullptr;
}

// Bytes of the painted stack that a call touched.
size_t touched_by(void (*call)()) {
  std::memset(stack_buffer, kPaint, kStackBytes);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack_buffer, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, run, &call) != 0) {
    std::perror("pthread_create");
    return 0;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  size_t untouched = 0;
  while (untouched < kStackBytes && stack_buffer[untouched] == kPaint) ++untouched;
  return kStackBytes - untouched;
}

void report(const char *name, void (*call)(), size_t thread_only) {
  const size_t first = touched_by(call);
  const size_t later = touched_by(call);
  std::printf("%-28s first call %7zu bytes, later calls %7zu bytes\n", name, first - thread_only, later - thread_only);
}

}  // namespace

int main() {
  const size_t thread_only = touched_by(nothing);
  std::printf("thread start-up alone %zu bytes (subtracted below)\n", thread_only);
  report("raman_denoise", denoise, thread_only);
  report("raman_denoise_batch, 1 thread", batch, thread_only);
#ifdef WSJ_STACK_JNI
  report("JNI smooth", jni_smooth, thread_only);
  report("JNI smoothBatch, 1 thread", jni_batch, thread_only);
#endif
  return 0;
}
