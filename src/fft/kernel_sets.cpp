// The kernel sets and the process-wide choice among them.
#include "fft/kernel_sets.h"

#include <pthread.h>

#include "fft/keep_invariants.h"

namespace wsj {
namespace {

// Guards chosen: pthread_once lets one thread run choose and holds the others until it returns, so
// chosen can be a plain variable read without a lock afterwards.
pthread_once_t choice_once = PTHREAD_ONCE_INIT;
KernelSet chosen = KernelSet::kScalar;

void choose() {
  if (!kKeepInvariants) return;  // the reference build: scalar only
#if defined(WSJ_NARROW_KERNELS)
  // A benchmark's build of the 128-bit kernels (bench/CMakeLists.txt): the
  // kernels arm64 phones run, timed beside the widest on this processor.
  chosen = KernelSet::kNarrow;
#else
  chosen = processor_runs(KernelSet::kWide) ? KernelSet::kWide : KernelSet::kNarrow;
#endif
}

}  // namespace

const char *kernel_set_name(KernelSet set) {
  switch (set) {
    case KernelSet::kScalar: return "scalar";
    case KernelSet::kNarrow: return narrow_vector_kernels().name;
    // The set can be named even where its kernels were not built and the pointer is null.
    case KernelSet::kWide: return wide_vector_kernels() != nullptr ? wide_vector_kernels()->name : "256-bit";
  }
  return "unknown";
}

bool processor_runs(KernelSet set) {
  switch (set) {
    case KernelSet::kScalar:
    case KernelSet::kNarrow:
      return true;
    case KernelSet::kWide:
#if defined(__x86_64__)
      return wide_vector_kernels() != nullptr && __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

const VectorKernels *vector_kernels_of(KernelSet set) {
  switch (set) {
    case KernelSet::kScalar: return nullptr;
    case KernelSet::kNarrow: return &narrow_vector_kernels();
    // Built kernels alone are not enough: on a processor without AVX2 this gives null, and
    // add_vector_layout then leaves the plan on the scalar kernel.
    case KernelSet::kWide: return processor_runs(set) ? wide_vector_kernels() : nullptr;
  }
  return nullptr;
}

KernelSet chosen_kernel_set() {
  pthread_once(&choice_once, choose);
  return chosen;
}

}  // namespace wsj
