// Candidate spikes of one pass and their greedy acceptance, shared by the
// single-spectrum and the scene detector.
#pragma once

#include <algorithm>
#include <cstdint>

#include "despike/constants.h"
#include "despike/work_memory.h"

namespace wsj::despike {

// A gap [start, start + width) that passed the tests, its rank (lower ranks
// are taken first), its score (larger is more certain within a rank) and
// the values that replace it.
struct Candidate {
  double score;
  std::int64_t start;
  int width;
  double prediction[kMaxWidth];
  int rank = 0;
  bool dropped = false;  // set while candidates are weighed against each other
  // No spike once the other candidates beside it are replaced, and by how
  // far its likelihood ratio then passed the one needed (lone spectra).
  bool doubtful = false;
  double margin = 0.0;
  // How far the samples just before and after the gap lie above the model
  // that predicted it (lone spectra).
  double beside[2] = {0.0, 0.0};
};

// The candidates of one pass.  A spectrum of n samples has fewer than
// kMaxWidth * n gaps, so storage for that many is taken up front and adding
// a candidate never fails.
class CandidateList {
 public:
  bool allocate(std::int64_t n) { return items_.allocate(kMaxWidth * n); }
  void push(const Candidate &candidate) { items_.get()[size_++] = candidate; }
  void clear() { size_ = 0; }
  // Removes the candidates marked dropped, keeping the others' order.
  void remove_dropped() {
    size_ = std::remove_if(begin(), end(), [](const Candidate &c) { return c.dropped; }) - begin();
  }
  std::int64_t size() const { return size_; }
  Candidate *begin() const { return items_.get(); }
  Candidate *end() const { return items_.get() + size_; }

 private:
  Block<Candidate> items_;
  std::int64_t size_ = 0;
};

// Accepts candidates in order of increasing rank, then decreasing score
// (ties: lower start, then narrower first).  A candidate is taken when its window (the gap and
// `reach` samples each side) overlaps no window taken before in this pass;
// its gap samples are flagged in mask and replaced in y by its prediction.
// claimed is n bytes of scratch.  Returns how many samples were newly
// flagged.
std::int64_t accept_candidates(CandidateList &candidates, std::int64_t n, int reach,
                               std::uint8_t mask[], std::uint8_t claimed[], double y[]);

// Number of maximal runs of flagged samples.
std::int64_t count_runs(const std::uint8_t mask[], std::int64_t n);

// prefix[i] = number of nonzero bytes among b[0..i), i = 0..n.
void count_set(const std::uint8_t b[], std::int64_t n, std::int64_t prefix[]);

// Whether the window of run [a, a + w) (kSide samples each side, within
// the spectrum's n) holds a sample counted in `changed` (prefix counts of
// count_set): only such runs can be judged differently in a later pass,
// since a judgement reads no sample beyond that window.
bool reaches_change(const std::int64_t changed[], std::int64_t n, std::int64_t a, int w);

// prefix[i] = number of non-finite values among v[0..i), i = 0..n.
void count_non_finite(const double v[], std::int64_t n, std::int64_t prefix[]);

// Whether v[first..last) holds only finite values, from its prefix counts.
inline bool all_finite(const std::int64_t prefix[], std::int64_t first, std::int64_t last) {
  return prefix[last] == prefix[first];
}

}  // namespace wsj::despike
