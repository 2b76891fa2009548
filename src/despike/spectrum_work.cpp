// Scratch storage of one spectrum.
#include "despike/detect.h"

#include <limits>

namespace wsj::despike {

// Checks that the blocks for length n can be addressed, then allocates them and prepares the
// fitters. The products in allocate are formed unchecked, so n must pass sizable first.
bool SpectrumWork::sizable(std::int64_t n) {
  // Some blocks hold n + 1 counts: n itself must leave room for the 1.
  if (n < 0 || n == std::numeric_limits<std::int64_t>::max()) return false;
  return addressable(n + 1, static_cast<std::int64_t>(sizeof(double)) * (10 + kMaxNeighbours)) &&
         addressable(n + 1, static_cast<std::int64_t>(sizeof(std::int64_t)) * (2 + kMaxReferences)) &&
         addressable(n, static_cast<std::int64_t>(sizeof(Candidate)) * kMaxWidth);
}

bool SpectrumWork::allocate(std::int64_t n, double narrowest_band) {
  n_ = n;
  estimating_ = narrowest_band == 0.0;
  // A narrowest_band of 0.0 means estimating, so this matches no given band and keep_band prepares
  // the fitter.
  band_ = 0.0;
  // The chain stops at the first failure; blocks already obtained stay with their holders.
  return doubles_.allocate((10 + kMaxNeighbours) * n) && record_.allocate(NoiseRecord::size(n)) &&
         counts_.allocate((2 + kMaxReferences) * (n + 1)) && bytes_.allocate(n) &&
         candidates_.allocate(n) && keep_band(estimating_ ? kBandWhenNoneFound : narrowest_band) &&
         (!estimating_ || estimate_fitter_.prepare(kEstimatedBands[0]));
}

bool SpectrumWork::keep_band(double narrowest_band) {
  if (narrowest_band == band_) return true;
  band_ = narrowest_band;
  return fitter_.prepare(narrowest_band);
}

}  // namespace wsj::despike
