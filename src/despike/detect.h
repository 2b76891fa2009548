// Spike detection in one spectrum, alone or against neighbouring spectra.
#pragma once

#include <cstdint>

#include "despike/band_fit.h"
#include "despike/candidates.h"
#include "despike/constants.h"
#include "despike/narrowest_band.h"
#include "despike/robust_scale.h"
#include "despike/work_memory.h"

namespace wsj::despike {

inline constexpr int kMaxNeighbours = 4;
// The nearest neighbours and, beyond each, the next-nearest spectrum.
inline constexpr int kMaxReferences = 2 * kMaxNeighbours;

// A spectrum's noise as despike_against measured it, before it was raised
// where the noise grows with the signal: the scales per block (the lone
// noise and each gap width's against the neighbours per kScaleBlock
// samples, each neighbour's pair scale per 2 kScaleBlock), the lone growth
// (its gain the spectrum's own) and each gap width's global variance, and
// the narrowest band kept.  A scene's second round takes its spectra's
// from the first: the residuals against neighbours whose spikes are
// replaced tell the same noise, and measuring it is half the work of a
// round.
class NoiseRecord {
 public:
  // scalars: the lone growth's global and low variance, low level, gain and
  // whether it grows; the global variance of gap widths 1..3; the band.
  static constexpr int kScalars = 5 + kMaxWidth + 1;
  static std::int64_t blocks(std::int64_t n, int per) { return (n + per * kScaleBlock - 1) / (per * kScaleBlock); }
  static std::int64_t size(std::int64_t n) {
    return (1 + kMaxWidth) * blocks(n, 1) + kMaxNeighbours * blocks(n, 2) + kScalars;
  }

  NoiseRecord(double *values, std::int64_t n) : values_(values), n_(n) {}
  double *alone() const { return values_; }
  double *gap(int w) const { return values_ + w * blocks(n_, 1); }
  double *pair(int j) const { return values_ + (1 + kMaxWidth) * blocks(n_, 1) + j * blocks(n_, 2); }
  double *scalars() const { return values_ + size(n_) - kScalars; }

 private:
  double *values_;
  std::int64_t n_;
};

// Scratch storage for one spectrum of n samples, reused from spectrum to
// spectrum of a scene.
class SpectrumWork {
 public:
  // false: out of memory.  narrowest_band: the narrowest band kept (>= 2),
  // or 0: estimated from each spectrum (narrowest_band.h).
  bool allocate(std::int64_t n, double narrowest_band);
  // Whether the work memory for a spectrum of n samples can be addressed.
  static bool sizable(std::int64_t n);
  std::int64_t size() const { return n_; }  // samples of the spectrum

  double *raw() const { return doubles_.get(); }                 // the spectrum read
  double *y() const { return raw() + n_; }                       // with spikes replaced
  double *residual() const { return raw() + 2 * n_; }
  double *scratch() const { return raw() + 3 * n_; }  // 2 n values
  // Noise scale against the neighbours for gaps of width w (1..3) starting
  // at each sample.
  double *sigma(int w) const { return raw() + (4 + w) * n_; }
  // Noise standard deviation of the spectrum judged alone.
  double *alone_sigma() const { return raw() + 8 * n_; }
  double *pair_scale(int j) const { return raw() + (9 + j) * n_; }
  // n values for the lone noise estimate's intermediate sequences.
  double *alone_scratch() const { return raw() + (9 + kMaxNeighbours) * n_; }
  std::int64_t *non_finite(int j) const { return counts_.get() + j * (n_ + 1); }  // j = 0: x
  // n + 1 prefix counts of the samples claimed by the last pass.
  std::int64_t *changed() const { return counts_.get() + (1 + kMaxReferences) * (n_ + 1); }
  std::uint8_t *claimed() const { return bytes_.get(); }
  CandidateList &candidates() { return candidates_; }
  const BandFitter &band_fitter() const { return fitter_; }
  // Whether the narrowest band is estimated from each spectrum; the fitter
  // of that estimate; the band the fitter keeps now, and a new one to keep.
  bool estimating() const { return estimating_; }
  const BandFitter &estimate_fitter() const { return estimate_fitter_; }
  double band() const { return band_; }
  bool keep_band(double narrowest_band);
  // How the spectrum's own noise grows with its signal (alone_noise), and
  // a gain that replaces its own there (0: none; a scene's, pooled).
  NoiseGrowth alone_growth;
  double pooled_gain = 0.0;
  // The noise as last measured (alone_noise, despike_against).
  NoiseRecord noise_record() const { return {record_.get(), n_}; }

 private:
  std::int64_t n_ = 0;
  Block<double> doubles_;
  Block<std::int64_t> counts_;
  Block<std::uint8_t> bytes_;
  Block<double> record_;
  CandidateList candidates_;
  BandFitter fitter_;
  BandFitter estimate_fitter_;
  bool estimating_ = false;
  double band_ = 0.0;
};

// The neighbours of one spectrum of a scene: up to four spectra of the same
// length, and (after a first round) where spikes were found in them.
// Spectrum j < count is a nearest neighbour, j from count to count +
// farther the next-nearest spectrum in one of their directions (k +- 2 in a
// sequence, two rows or columns away in a map), which stands in where
// every nearest one abstains (each has a spike there, say).
struct Neighbours {
  const double *spectrum[kMaxReferences];
  const std::uint8_t *flagged[kMaxReferences];  // null: not known
  int count;
  int farther;
};

// Despikes x (n >= 9 samples, work allocated for n) on its own: out
// receives x with the spikes replaced, mask 1 at every replaced sample.  out
// may be x: x is read in full before out is written.
void despike_alone(const double x[], std::int64_t n, SpectrumWork &work, double out[],
                   std::uint8_t mask[]);

// Despikes x against its neighbours (count >= 1); as despike_alone otherwise.
// A gap where every neighbour abstains in a later round (flags known) is
// judged as the spectrum alone would judge it.
// The band kept is the work's, or (estimating) the spectrum's own estimate.
// measured: null, or the spectrum's noise as an earlier round measured it
// (NoiseRecord::size(n) values), taken instead of measuring it again; the
// noise measured or taken is in work.noise_record() afterwards.
void despike_against(const double x[], std::int64_t n, const Neighbours &neighbours, SpectrumWork &work,
                     double out[], std::uint8_t mask[], const double *measured = nullptr);

// The parts of the lone judgement that the scene detector falls back on:
// the noise standard deviation of x into work.alone_sigma() and how it
// grows with the signal into work.alone_growth (needs work.non_finite(0) of
// x), and the test of run [a, a + w) of y (n samples)
// against that noise (a spike is added to list).
void alone_noise(const double x[], std::int64_t n, double floor, SpectrumWork &work);
// alone_noise from the noise an earlier round measured (NoiseRecord::size(n)
// values), raised for the growth with the work's pooled gain; the record
// is copied into work.noise_record().
void alone_noise_as_measured(const double x[], std::int64_t n, const double measured[], SpectrumWork &work);
// The last step of either: work.alone_sigma() raised where the noise grows
// with the signal level (n values), by work.alone_growth or, when the work
// has one, its pooled gain.
void raise_alone_noise(const double level[], std::int64_t n, SpectrumWork &work);

// Scales that are constant per block of per kScaleBlock samples, one value
// per block, and back (n samples).
void keep_blocks(const double scale[], std::int64_t n, int per, double blocks[]);
void spread_blocks(const double blocks[], std::int64_t n, int per, double scale[]);
// A growth as five values of a record's scalars, and back.
void keep_growth(const NoiseGrowth &growth, double scalars[]);
NoiseGrowth kept_growth(const double scalars[]);
void judge_alone(const double y[], std::int64_t n, std::int64_t a, int w, const SpectrumWork &work,
                 CandidateList &list);

// The start of either judgement: x copied into work.raw() and work.y() (the
// spectrum as judged, spikes replaced as they are accepted), mask cleared,
// the running count of non-finite samples of x in work.non_finite(0).
void start_judgement(const double x[], std::int64_t n, SpectrumWork &work, std::uint8_t mask[]);

// Whether run [a, a + w) of y is passed over at once: the cubic through the
// four samples each side fits them within kSingle.screen_misfit * s and the
// run does not rise kSingle.screen * s above it (s: the spectrum's own
// noise there).  A spike rises above its smooth surroundings whatever else
// judges it.
bool quiet_run(const double y[], std::int64_t a, int w, double s);

// When the work estimates the narrowest band, keeps the estimate for the
// spectrum in work.raw() (n samples, its lone noise in work.alone_sigma()).
void estimate_band(std::int64_t n, SpectrumWork &work);

// Smallest noise scale for a spectrum: kScaleFloorUlps units in the last
// place of its largest finite magnitude (0 for an all-zero spectrum).
double scale_floor(const double x[], std::int64_t n);

}  // namespace wsj::despike
