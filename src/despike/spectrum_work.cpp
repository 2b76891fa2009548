// Scratch storage of one spectrum.
#include "despike/detect.h"

#include <limits>

namespace wsj::despike {

bool SpectrumWork::sizable(std::int64_t n) {
  // Some blocks hold n + 1 counts: n itself must leave room for the 1.
  if (n < 0 || n == std::numeric_limits<std::int64_t>::max()) return false;
  return addressable(n + 1, static_cast<std::int64_t>(sizeof(double)) * (10 + kMaxNeighbours)) &&
         addressable(n + 1, static_cast<std::int64_t>(sizeof(std::int64_t)) * (2 + kMaxNeighbours)) &&
         addressable(n, static_cast<std::int64_t>(sizeof(Candidate)) * kMaxWidth);
}

bool SpectrumWork::allocate(std::int64_t n, double narrowest_band) {
  n_ = n;
  return doubles_.allocate((10 + kMaxNeighbours) * n) &&
         counts_.allocate((2 + kMaxNeighbours) * (n + 1)) && bytes_.allocate(n) &&
         candidates_.allocate(n) && fitter_.prepare(narrowest_band);
}

}  // namespace wsj::despike
