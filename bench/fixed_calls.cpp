// A fixed amount of work for counting instructions: `calls` raman_denoise
// calls on one spectrum, from this build or from another build of the
// library loaded with dlopen (the 128-bit module of the benchmark, say).
//
//   build/host/bench/fixed_calls [--module LIBRARY.so] CALLS
//
// Under valgrind --tool=callgrind the counts repeat exactly from run to run,
// whatever else the machine does; the difference between two counts (11
// calls and 1, say) is the cost of the calls between them, without the
// first call's making of the kept tables:
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.1 build/host/bench/fixed_calls 1
//   valgrind --tool=callgrind --callgrind-out-file=cg.11 build/host/bench/fixed_calls 11
//
// Prints a sum of the outputs, so that the calls are not optimised away.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

using Denoise = void (*)(double *, double *);

int usage() {
  std::fprintf(stderr, "usage: fixed_calls [--module LIBRARY.so] CALLS\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  Denoise denoise = raman_denoise;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--module") == 0) {
    void *module = dlopen(argv[arg + 1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "fixed_calls: %s\n", dlerror());
      return 1;
    }
    denoise = reinterpret_cast<Denoise>(dlsym(module, "raman_denoise"));
    if (denoise == nullptr) {
      std::fprintf(stderr, "fixed_calls: %s has no raman_denoise\n", argv[arg + 1]);
      return 1;
    }
    arg += 2;
  }
  if (arg + 1 != argc) return usage();
  char *end = nullptr;
  const long calls = std::strtol(argv[arg], &end, 10);
  if (*end != '\0' || calls < 0) return usage();
  const std::vector<double> input = synthetic::make(7).noisy;
  std::vector<double> work(input.size()), out(input.size());
  double sum = 0.0;
  for (long k = 0; k < calls; ++k) {
    work = input;
    denoise(work.data(), out.data());
    sum += out[static_cast<size_t>(k) % out.size()];
  }
  std::printf("%.17g\n", sum);
  return 0;
}
