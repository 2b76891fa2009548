// Greedy acceptance of candidate spikes.
#include "despike/candidates.h"

#include "despike/band_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wsj::despike {

// Settles which of a pass's overlapping gaps become spikes, and supplies the run and prefix counts
// used around that choice. Acceptance sorts the caller's list in place, then walks it once; a
// claimed window is never released, so the sort order alone decides conflicts.
std::int64_t accept_candidates(CandidateList &candidates, std::int64_t n, int reach,
                               std::uint8_t mask[], std::uint8_t claimed[], double y[]) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate &p, const Candidate &q) {
    if (p.rank != q.rank) return p.rank < q.rank;
    if (p.score != q.score) return p.score > q.score;
    if (p.start != q.start) return p.start < q.start;
    // With start and width as last keys, distinct gaps never tie, so the unstable sort stays
    // deterministic.
    return p.width < q.width;
  });
  std::memset(claimed, 0, static_cast<std::size_t>(n));
  std::int64_t flagged = 0;
  for (const Candidate &c : candidates) {
    const std::int64_t first = std::max<std::int64_t>(0, c.start - reach);
    const std::int64_t last = std::min(n, c.start + c.width + reach);
    if (std::any_of(claimed + first, claimed + last, [](std::uint8_t b) { return b != 0; })) {
      continue;
    }
    // Rejected candidates claim nothing. With reach 4, a one-sample gap at 10 claims 6..14,
    // blocking one at 18 but not at 19.
    std::fill(claimed + first, claimed + last, std::uint8_t{1});
    for (int j = 0; j < c.width; ++j) {
      const std::int64_t i = c.start + j;
      // Samples already flagged on entry get the new prediction but are not counted again.
      if (mask[i] == 0) ++flagged;
      mask[i] = 1;
      y[i] = c.prediction[j];
    }
  }
  return flagged;
}

std::int64_t count_runs(const std::uint8_t mask[], std::int64_t n) {
  std::int64_t runs = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (mask[i] != 0 && (i == 0 || mask[i - 1] == 0)) ++runs;
  }
  return runs;
}

void count_set(const std::uint8_t b[], std::int64_t n, std::int64_t prefix[]) {
  prefix[0] = 0;
  // Fills n + 1 entries, so prefix needs room for them.
  for (std::int64_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + (b[i] != 0 ? 1 : 0);
}

bool reaches_change(const std::int64_t changed[], std::int64_t n, std::int64_t a, int w) {
  const std::int64_t first = std::max<std::int64_t>(0, a - kSide);
  const std::int64_t last = std::min(n, a + w + kSide);
  // For a = 2, w = 1 the window is clipped to [0, 9).
  return changed[last] != changed[first];
}

void count_non_finite(const double v[], std::int64_t n, std::int64_t prefix[]) {
  prefix[0] = 0;
  for (std::int64_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + (std::isfinite(v[i]) ? 0 : 1);
}

}  // namespace wsj::despike
