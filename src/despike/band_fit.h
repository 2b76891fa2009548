// Least-squares fits of a straight background plus a few bands to the
// samples of a short window.
//
// Model, at sample position t (relative to the centre of the judged run):
//   x(t) = b0 + b1 t + sum over bands k of
//            g_k G(t - c_k; f_k) + l_k L(t - c_k; f_k),   g_k, l_k >= 0,
// with the unit-height Gaussian G(u; f) = 2^-(2u/f)^2 and Lorentzian
// L(u; f) = 1 / (1 + (2u/f)^2) of full width at half maximum f >= f_min.
// Every pseudo-Voigt profile (any Gaussian-Lorentzian mix) of a width and
// centre is such a sum.  For fixed centres and widths the fit is linear: the
// line is projected out and the heights solve a small non-negative
// least-squares problem.  A new band's centre and width are found by a
// search over a coarse grid followed by a local refinement; bands carried
// over from another fit keep their Gaussian-Lorentzian mix while another
// band is searched, and are refined afterwards.
#pragma once

#include <cstdint>

#include "despike/constants.h"
#include "despike/work_memory.h"

namespace wsj::despike {

// Samples each side of a run that a band fit looks at (fewer near the ends
// of the spectrum or next to a non-finite sample, never fewer than kOutside).
inline constexpr int kSide = 6;
inline constexpr int kMaxWindow = 2 * kSide + kMaxRefit;
inline constexpr int kMaxBands = 3;

// Standard windows: kSide samples each side of a run of width w (1..3),
// every sample used or all but the run's.  Their grid columns are computed
// once per call.
inline constexpr int kPatterns = 2 * kMaxWidth;
inline int standard_pattern(int w, bool without_run) { return 2 * (w - 1) + (without_run ? 1 : 0); }

// The samples of one window: position relative to the run centre, value, and
// whether the sample takes part in the fit; `pattern` the standard window it
// is (-1: none).
struct Window {
  int size = 0;
  int pattern = -1;
  double position[kMaxWindow];
  double value[kMaxWindow];
  bool used[kMaxWindow];
};

struct Band {
  double centre;
  double width;
  double gaussian;    // height of the Gaussian part
  double lorentzian;  // height of the Lorentzian part
  double height() const { return gaussian + lorentzian; }
  double at(double t) const;
};

// A fitted window: residual sum of squares over the used samples, the line
// intercept + slope * (t - mean_position) and the bands of positive height.
struct BandFit {
  double rss;
  double mean_position;
  double intercept;
  double slope;
  int count;
  Band band[kMaxBands];
  double at(double t) const;
  // Largest value a band reaches within [first, last] (0 without a band).
  double tallest(double first, double last) const;
};

struct PreparedWindow;  // the used samples of a window, line projected out
struct GridPoint;       // a grid band's columns over a window, line projected out
struct Shapes;          // centres and widths of a few bands

// The tables of a fitter for bands of at least `narrowest` samples: the
// grid widths, their profiles tabulated at half-sample steps, and every grid
// band's columns over each standard window.  Read only once built.
struct BandTables {
  static constexpr int kTable = 64;
  bool build(double narrowest_band);  // false: out of memory
  double narrowest = 0.0;
  int widths = 0;
  Block<double> width;     // grid widths
  Block<double> gaussian;  // widths x kTable: G(j / 2; width), j = 0 .. kTable - 1
  Block<double> lorentzian;
  int grid_size = 0;       // most grid points of a standard window
  Block<GridPoint> grid;   // kPatterns x grid_size (the first ones of each used)
};

// The tables of one of the usual narrowest bands (1.5, 2, 2.5, 3, 4, 5, 6
// and 8 samples: the ones an estimate gives, and the default), built on first use and shared by every call and thread; null for
// another width, or when they cannot be built (out of memory).
const BandTables *shared_band_tables(double narrowest_band);

// Fits windows for bands of at least a given width.
class BandFitter {
 public:
  // False when out of memory.
  bool prepare(double narrowest_band);

  // The line alone fitted to the window's used samples.
  BandFit line(const Window &window) const;

  // The line plus one band fitted to the window's used samples (at least
  // kOutside of them).  `hint` (may be null): its bands are further starts.
  // `thorough`: refine from a second grid basin as well.
  BandFit single(const Window &window, const BandFit *hint, bool thorough) const;

  // The bands of `base` plus one more (at most kMaxBands in all), all
  // centres and widths refined together; never worse than `base` refined on
  // this window.
  BandFit extend(const Window &window, const BandFit &base, bool thorough) const;

  // Refinements run since prepare (each a bounded number of steps): the
  // unit of a despiking call's work.
  std::int64_t refinements() const { return refinements_; }

 private:
  struct Start;
  int grid_starts(const PreparedWindow &p, int pattern, const double data[], const Shapes &base,
                  bool thorough, Start starts[]) const;
  BandFit polish(const PreparedWindow &p, const Start &start) const;

  double narrowest_ = 0.0;
  const BandTables *tables_ = nullptr;  // shared, or own_
  BandTables own_;
  mutable std::int64_t refinements_ = 0;
};

}  // namespace wsj::despike
