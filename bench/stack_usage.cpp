// Peak stack use of raman_denoise.
//
//   build/host/bench/stack_usage
//
// The call runs on a thread whose stack is a buffer of our own, painted with
// a pattern beforehand; afterwards the bytes still holding the pattern are
// the part of the stack the call never touched (stacks grow down, so they
// are counted from the low end).  A thread that does nothing gives the
// share of the thread's own start-up, which is subtracted.  The first call
// of a process also makes the transforms' kept data; it is reported apart.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

constexpr size_t kStackBytes = 4 << 20;
constexpr unsigned char kPaint = 0xA5;
alignas(4096) unsigned char stack_buffer[kStackBytes];

struct Job {
  bool denoise;
  std::vector<double> input;
};

void *run(void *argument) {
  auto *job = static_cast<Job *>(argument);
  if (job->denoise) {
    std::vector<double> work = job->input, out(work.size());
    raman_denoise(work.data(), out.data());
  }
  return nullptr;
}

// Bytes of the painted stack that a job touched.
size_t touched_by(Job &job) {
  std::memset(stack_buffer, kPaint, kStackBytes);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack_buffer, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, run, &job) != 0) {
    std::perror("pthread_create");
    return 0;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  size_t untouched = 0;
  while (untouched < kStackBytes && stack_buffer[untouched] == kPaint) ++untouched;
  return kStackBytes - untouched;
}

}  // namespace

int main() {
  Job idle{false, {}};
  Job denoise{true, synthetic::make(7).noisy};
  const size_t thread_only = touched_by(idle);
  const size_t first = touched_by(denoise);
  const size_t later = touched_by(denoise);
  std::printf("thread start-up alone      %8zu bytes\n", thread_only);
  std::printf("raman_denoise, first call  %8zu bytes of stack (start-up subtracted)\n", first - thread_only);
  std::printf("raman_denoise, later calls %8zu bytes of stack (start-up subtracted)\n", later - thread_only);
  return 0;
}
