// Runs a function on a thread whose stack is just the documented minimum
// (RAMAN_DENOISE_MIN_THREAD_STACK, or the system's own minimum if that is
// larger): a call that needs more stack crashes the test program.
#pragma once

#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

#include "wavelet_smooth_jni/pipeline.h"

namespace small_stack {

// Sanitizers make every frame larger (red zones, shadow bookkeeping).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kInstrumentationFactor = 8;
#else
inline constexpr std::size_t kInstrumentationFactor = 1;
#endif

inline std::size_t stack_bytes() {
  std::size_t bytes = RAMAN_DENOISE_MIN_THREAD_STACK * kInstrumentationFactor;
  const long system_minimum = sysconf(_SC_THREAD_STACK_MIN);
  if (system_minimum > 0 && static_cast<std::size_t>(system_minimum) > bytes) bytes = static_cast<std::size_t>(system_minimum);
  return bytes;
}

// Runs `call` on such a thread and waits for it; false if the thread could
// not be made.
inline bool run(const std::function<void()> &call) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attributes, stack_bytes()) == 0;
  pthread_t thread;
  const auto body = [](void *argument) -> void * {
    (*static_cast<const std::function<void()> *>(argument))();
    return nullptr;
  };
  ok = ok && pthread_create(&thread, &attributes, body, const_cast<std::function<void()> *>(&call)) == 0;
  if (ok) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return ok;
}

}  // namespace small_stack
