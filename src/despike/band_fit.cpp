// Line-plus-bands fits of a short window: a grid search for one more band,
// then Levenberg-Marquardt over every band's centre and width with the
// heights solved exactly at each step (variable projection).
#include "despike/band_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "despike/elimination.h"
#include "despike/nonnegative.h"
#include "despike/profiles.h"

namespace wsj::despike {
namespace {

// Grid of the search: widths narrowest * kWidthStep^k up to kWidest, centres
// from kReach samples before the first window sample to kReach after the
// last, every half sample for the narrowest widths and every width / 4
// samples for wider ones.
constexpr double kWidthStep = 1.5;
constexpr double kWidest = 60.0;
constexpr double kReach = 3.0;
// A further start in a thorough fit: the best grid point at least this far
// (in samples) from the best one.
constexpr double kOtherBasin = 1.5;

// Levenberg-Marquardt: at most kIterations steps (each retried with kRetries
// growing dampings), widths kept within [narrowest, kWidthLimit], centres
// within kReach samples of the window; converged when a step lowers the
// residual sum of squares by less than kConverged of it.
constexpr int kIterations = 10;
constexpr int kRetries = 5;
constexpr double kInitialDamping = 1e-3;
constexpr double kWidthLimit = 4.0 * kWidest;
constexpr double kConverged = 1e-10;

// A band column whose part beyond the line has this small a share of its
// norm is a line itself: it adds nothing.
constexpr double kLinearShare = 1e-9;

constexpr int kParameters = 2 * kMaxBands;  // centre and width of each band
static_assert(2 * kMaxBands <= kMaxHeights, "two heights per band");

}  // namespace

double Band::at(double t) const {
  double value = 0.0;
  if (gaussian > 0.0) value += gaussian * gaussian_profile(t - centre, width);
  if (lorentzian > 0.0) value += lorentzian * lorentzian_profile(t - centre, width);
  return value;
}

double BandFit::at(double t) const {
  double value = intercept + slope * (t - mean_position);
  for (int k = 0; k < count; ++k) value += band[k].at(t);
  return value;
}

double BandFit::tallest(double first, double last) const {
  double h = 0.0;
  for (int k = 0; k < count; ++k) {
    h = std::max(h, band[k].at(std::clamp(band[k].centre, first, last)));
  }
  return h;
}

// The used samples of a window with the line projected out:
//   reduced_k = value_k - mean - slope * (t_k - mean_position).
struct PreparedWindow {
  int count = 0;
  double t[kMaxWindow];
  double reduced[kMaxWindow];
  double mean_position = 0.0;
  double position_squares = 0.0;  // sum of (t - mean_position)^2
  double mean = 0.0;
  double slope = 0.0;
  double squares = 0.0;  // sum of reduced^2: the residual of the line alone
  double first = 0.0;    // smallest and largest position of the window
  double last = 0.0;
};

namespace {

// A column over the used samples with the line projected out.
struct Column {
  double reduced[kMaxWindow];
  double mean;
  double slope;
  bool usable;  // false: a line within the window
};

double dot(const PreparedWindow &p, const double a[], const double b[]) {
  double sum = 0.0;
  for (int k = 0; k < p.count; ++k) sum += a[k] * b[k];
  return sum;
}

void reduce(const PreparedWindow &p, const double v[], Column &c) {
  double sum = 0.0;
  double moment = 0.0;
  double norm = 0.0;
  for (int k = 0; k < p.count; ++k) {
    sum += v[k];
    moment += (p.t[k] - p.mean_position) * v[k];
    norm += v[k] * v[k];
  }
  c.mean = sum / p.count;
  c.slope = moment / p.position_squares;
  double squares = 0.0;
  for (int k = 0; k < p.count; ++k) {
    c.reduced[k] = v[k] - c.mean - c.slope * (p.t[k] - p.mean_position);
    squares += c.reduced[k] * c.reduced[k];
  }
  c.usable = squares > kLinearShare * norm;
}

}  // namespace

// Centres and widths of the bands of a trial.
struct Shapes {
  int count = 0;
  double centre[kMaxBands] = {};
  double width[kMaxBands] = {};
};

namespace {

PreparedWindow prepare_window(const Window &window) {
  PreparedWindow p;
  p.first = window.position[0];
  p.last = window.position[window.size - 1];
  double values[kMaxWindow];
  double sum = 0.0;
  for (int i = 0; i < window.size; ++i) {
    if (!window.used[i]) continue;
    p.t[p.count] = window.position[i];
    values[p.count] = window.value[i];
    sum += window.position[i];
    ++p.count;
  }
  p.mean_position = sum / p.count;
  for (int k = 0; k < p.count; ++k) {
    const double dt = p.t[k] - p.mean_position;
    p.position_squares += dt * dt;
  }
  Column line;
  reduce(p, values, line);
  p.mean = line.mean;
  p.slope = line.slope;
  for (int k = 0; k < p.count; ++k) p.reduced[k] = line.reduced[k];
  p.squares = dot(p, p.reduced, p.reduced);
  return p;
}

// One trial: the bands' columns (Gaussian, Lorentzian per band), heights by
// non-negative least squares, the line, and the residual at the used samples.
struct Trial {
  double rss;
  Shapes shapes;
  double height[kMaxHeights];
  double intercept;
  double slope;
  double residual[kMaxWindow];
};

struct Columns {
  int count = 0;
  Column column[kMaxHeights];
};

void band_columns(const PreparedWindow &p, double centre, double width, Column &g, Column &l) {
  double gv[kMaxWindow];
  double lv[kMaxWindow];
  for (int k = 0; k < p.count; ++k) {
    gv[k] = gaussian_profile(p.t[k] - centre, width);
    lv[k] = lorentzian_profile(p.t[k] - centre, width);
  }
  reduce(p, gv, g);
  reduce(p, lv, l);
}

Trial solve(const PreparedWindow &p, const Shapes &shapes, const Column *const columns[]) {
  Gram gram;
  gram.m = 2 * shapes.count;
  for (int i = 0; i < gram.m; ++i) {
    const Column &ci = *columns[i];
    gram.b[i] = ci.usable ? dot(p, ci.reduced, p.reduced) : 0.0;
    for (int j = 0; j <= i; ++j) {
      const Column &cj = *columns[j];
      gram.a[i][j] = gram.a[j][i] = ci.usable && cj.usable ? dot(p, ci.reduced, cj.reduced) : 0.0;
    }
  }
  Trial trial{};
  trial.shapes = shapes;
  if (gram.m > 0) nonnegative_heights(gram, trial.height);
  trial.intercept = p.mean;
  trial.slope = p.slope;
  for (int k = 0; k < p.count; ++k) trial.residual[k] = p.reduced[k];
  for (int i = 0; i < gram.m; ++i) {
    const double h = trial.height[i];
    if (!(h > 0.0)) continue;
    const Column &c = *columns[i];
    for (int k = 0; k < p.count; ++k) trial.residual[k] -= h * c.reduced[k];
    trial.intercept -= h * c.mean;
    trial.slope -= h * c.slope;
  }
  trial.rss = dot(p, trial.residual, trial.residual);
  return trial;
}

Trial evaluate(const PreparedWindow &p, const Shapes &shapes, Columns &columns) {
  const Column *pointers[kMaxHeights];
  columns.count = 2 * shapes.count;
  for (int b = 0; b < shapes.count; ++b) {
    band_columns(p, shapes.centre[b], shapes.width[b], columns.column[2 * b],
                 columns.column[2 * b + 1]);
  }
  for (int i = 0; i < columns.count; ++i) pointers[i] = &columns.column[i];
  return solve(p, shapes, pointers);
}

BandFit fit_of(const PreparedWindow &p, const Trial &trial) {
  BandFit fit{};
  fit.rss = trial.rss;
  fit.mean_position = p.mean_position;
  fit.intercept = trial.intercept;
  fit.slope = trial.slope;
  for (int b = 0; b < trial.shapes.count; ++b) {
    const double g = trial.height[2 * b];
    const double l = trial.height[2 * b + 1];
    if (!(g > 0.0) && !(l > 0.0)) continue;
    fit.band[fit.count++] = {trial.shapes.centre[b], trial.shapes.width[b], std::max(0.0, g),
                             std::max(0.0, l)};
  }
  return fit;
}

Shapes shapes_of(const BandFit &fit) {
  Shapes shapes;
  for (int b = 0; b < fit.count && shapes.count < kMaxBands; ++b) {
    shapes.centre[shapes.count] = fit.band[b].centre;
    shapes.width[shapes.count] = fit.band[b].width;
    ++shapes.count;
  }
  return shapes;
}


// Orthonormal basis (modified Gram-Schmidt) of the columns with a positive
// height; returns its size.
int active_basis(const PreparedWindow &p, const Trial &trial, const Columns &columns,
                 double basis[][kMaxWindow]) {
  int size = 0;
  for (int i = 0; i < columns.count; ++i) {
    if (!(trial.height[i] > 0.0)) continue;
    double *q = basis[size];
    for (int k = 0; k < p.count; ++k) q[k] = columns.column[i].reduced[k];
    const double norm0 = dot(p, q, q);
    for (int j = 0; j < size; ++j) {
      const double c = dot(p, q, basis[j]);
      for (int k = 0; k < p.count; ++k) q[k] -= c * basis[j][k];
    }
    const double norm = dot(p, q, q);
    if (!(norm > 1e-12 * norm0)) continue;
    const double scale = 1.0 / std::sqrt(norm);
    for (int k = 0; k < p.count; ++k) q[k] *= scale;
    ++size;
  }
  return size;
}

// Jacobian of the residual with respect to the centres and widths, in the
// approximation of Kaufman: minus the derivative of the fitted bands (heights
// held), with the line and the active columns projected out.
void jacobian(const PreparedWindow &p, const Trial &trial, const Columns &columns,
              double j[][kMaxWindow]) {
  double basis[kMaxHeights][kMaxWindow];
  const int size = active_basis(p, trial, columns, basis);
  for (int b = 0; b < trial.shapes.count; ++b) {
    const double hg = trial.height[2 * b];
    const double hl = trial.height[2 * b + 1];
    double dc[kMaxWindow];
    double df[kMaxWindow];
    for (int k = 0; k < p.count; ++k) {
      const double u = p.t[k] - trial.shapes.centre[b];
      const double f = trial.shapes.width[b];
      const ProfileSlope g = gaussian_slope(u, f);
      const ProfileSlope l = lorentzian_slope(u, f);
      dc[k] = hg * g.d_centre + hl * l.d_centre;
      df[k] = hg * g.d_width + hl * l.d_width;
    }
    double *derivative[2] = {dc, df};
    for (int q = 0; q < 2; ++q) {
      Column c;
      reduce(p, derivative[q], c);
      for (int i = 0; i < size; ++i) {
        const double proj = dot(p, c.reduced, basis[i]);
        for (int k = 0; k < p.count; ++k) c.reduced[k] -= proj * basis[i][k];
      }
      for (int k = 0; k < p.count; ++k) j[2 * b + q][k] = -c.reduced[k];
    }
  }
}

// Solves (H + damping * diag H) d = -g over the parameters whose diagonal is
// positive (the others keep d = 0); false when a pivot vanishes.
bool damped_step(int m, const double h[][kParameters], const double g[], double damping,
                 double d[]) {
  int index[kParameters];
  int n = 0;
  for (int i = 0; i < m; ++i) {
    d[i] = 0.0;
    if (h[i][i] > 0.0) index[n++] = i;
  }
  double a[kParameters][kParameters + 1];
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) a[r][c] = h[index[r]][index[c]];
    a[r][r] = a[r][r] * (1.0 + damping);
    a[r][n] = -g[index[r]];
  }
  return eliminate(a, n, index, d, [](int, double pivot) { return pivot > 0.0; });
}

}  // namespace

// A grid band over a window: its Gaussian and Lorentzian columns with the
// line projected out, and their products.
struct GridPoint {
  double centre;
  double width;
  Column gaussian;
  Column lorentzian;
  double gg;
  double ll;
  double gl;
};

namespace {

// Calls visit(width_index, centre) for every grid point of window p, in the
// same order for every window of the same extent.
template <typename Visit>
void for_each_grid_point(const PreparedWindow &p, const double widths[], int count, Visit visit) {
  const int span = static_cast<int>(2.0 * (p.last - p.first + 2.0 * kReach));
  for (int w = 0; w < count; ++w) {
    const int step = std::max(1, static_cast<int>(widths[w] / 2.0));  // in half samples
    for (int j = 0; j <= span; j += step) visit(w, p.first - kReach + 0.5 * j);
  }
}

// The standard window of a pattern (values 0).
Window standard_window(int pattern) {
  const int w = pattern / 2 + 1;
  const bool without_run = pattern % 2 == 1;
  Window window;
  window.size = 2 * kSide + w;
  window.pattern = pattern;
  const double centre = kSide + (w - 1) / 2.0;
  for (int i = 0; i < window.size; ++i) {
    window.position[i] = i - centre;
    window.value[i] = 0.0;
    window.used[i] = !(without_run && i >= kSide && i < kSide + w);
  }
  return window;
}

}  // namespace

namespace {

// The columns of grid band width_index (of tables t) centred at `centre`
// over window p.
void grid_point(const BandTables &t, const PreparedWindow &p, int width_index, double centre,
                GridPoint &point) {
  const double f = t.width.get()[width_index];
  const double *gt = t.gaussian.get() + width_index * BandTables::kTable;
  const double *lt = t.lorentzian.get() + width_index * BandTables::kTable;
  double gv[kMaxWindow] = {};
  double lv[kMaxWindow] = {};
  for (int q = 0; q < p.count; ++q) {
    const int index = static_cast<int>(std::fabs(2.0 * (p.t[q] - centre)));
    gv[q] = index < BandTables::kTable ? gt[index] : gaussian_profile(p.t[q] - centre, f);
    lv[q] = index < BandTables::kTable ? lt[index] : lorentzian_profile(p.t[q] - centre, f);
  }
  point.centre = centre;
  point.width = f;
  reduce(p, gv, point.gaussian);
  reduce(p, lv, point.lorentzian);
  const bool g = point.gaussian.usable;
  const bool l = point.lorentzian.usable;
  point.gg = g ? dot(p, point.gaussian.reduced, point.gaussian.reduced) : 0.0;
  point.ll = l ? dot(p, point.lorentzian.reduced, point.lorentzian.reduced) : 0.0;
  point.gl = g && l ? dot(p, point.gaussian.reduced, point.lorentzian.reduced) : 0.0;
}

}  // namespace

bool BandTables::build(double narrowest_band) {
  narrowest = narrowest_band;
  widths = 0;
  for (double f = narrowest_band; f <= kWidest; f *= kWidthStep) ++widths;
  if (widths == 0) widths = 1;
  if (!width.allocate(widths) || !gaussian.allocate(widths * kTable) || !lorentzian.allocate(widths * kTable)) {
    return false;
  }
  double f = narrowest_band;
  for (int k = 0; k < widths; ++k, f *= kWidthStep) {
    width.get()[k] = f;
    for (int j = 0; j < kTable; ++j) {
      gaussian.get()[k * kTable + j] = gaussian_profile(0.5 * j, f);
      lorentzian.get()[k * kTable + j] = lorentzian_profile(0.5 * j, f);
    }
  }
  // The grid of each standard window (its size depends on the run width).
  grid_size = 0;
  for (int pattern = 0; pattern < kPatterns; ++pattern) {
    const PreparedWindow p = prepare_window(standard_window(pattern));
    int size = 0;
    for_each_grid_point(p, width.get(), widths, [&](int, double) { ++size; });
    grid_size = std::max(grid_size, size);
  }
  if (!grid.allocate(static_cast<std::int64_t>(kPatterns) * grid_size)) return false;
  for (int pattern = 0; pattern < kPatterns; ++pattern) {
    const PreparedWindow p = prepare_window(standard_window(pattern));
    GridPoint *point = grid.get() + pattern * grid_size;
    for_each_grid_point(p, width.get(), widths, [&](int w, double c) { grid_point(*this, p, w, c, *point++); });
  }
  return true;
}

namespace {

// The usual narrowest bands, whose tables are shared.
constexpr double kSharedBands[] = {1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0};
constexpr int kShared = sizeof(kSharedBands) / sizeof(kSharedBands[0]);

struct SharedTables {
  std::once_flag once[kShared];
  BandTables tables[kShared];
  bool built[kShared] = {};
};

}  // namespace

// Built on first use, once per width (std::call_once), then only read: a
// call takes no lock once its width's tables exist.  They live until the
// program ends.
const BandTables *shared_band_tables(double narrowest_band) {
  static SharedTables shared;
  for (int k = 0; k < kShared; ++k) {
    if (kSharedBands[k] != narrowest_band) continue;
    std::call_once(shared.once[k], [&] { shared.built[k] = shared.tables[k].build(narrowest_band); });
    return shared.built[k] ? &shared.tables[k] : nullptr;
  }
  return nullptr;
}

bool BandFitter::prepare(double narrowest_band) {
  narrowest_ = narrowest_band;
  refinements_ = 0;
  tables_ = shared_band_tables(narrowest_band);
  if (tables_ == nullptr) {
    if (!own_.build(narrowest_band)) return false;
    tables_ = &own_;
  }
  return true;
}

// A start for the refinement.
struct BandFitter::Start {
  Shapes shapes;
};

// The grid over one more band fitted to `data` (the window's reduced values,
// or what the base bands leave of them), heights in closed form: the best
// point, and with `thorough` the best one in another basin, each appended to
// the base bands; returns how many starts it wrote (0..2).
int BandFitter::grid_starts(const PreparedWindow &p, int pattern, const double data[],
                            const Shapes &base, bool thorough, Start starts[]) const {
  const double squares = dot(p, data, data);
  double best = squares;
  double other = squares;
  double best_centre = 0.0, best_width = 0.0, other_centre = 0.0, other_width = 0.0;
  bool found = false, found_other = false;
  const BandTables &t = *tables_;
  const GridPoint *table = pattern >= 0 ? t.grid.get() + pattern * t.grid_size : nullptr;
  int index = 0;
  GridPoint local;
  for_each_grid_point(p, t.width.get(), t.widths, [&](int w, double c) {
    const GridPoint *point = table != nullptr ? table + index : &local;
    ++index;
    if (table == nullptr) grid_point(t, p, w, c, local);
    Gram gram;
    gram.m = 2;
    gram.a[0][0] = point->gg;
    gram.a[1][1] = point->ll;
    gram.a[0][1] = gram.a[1][0] = point->gl;
    gram.b[0] = point->gaussian.usable ? dot(p, point->gaussian.reduced, data) : 0.0;
    gram.b[1] = point->lorentzian.usable ? dot(p, point->lorentzian.reduced, data) : 0.0;
    double h[2];
    const double rss = squares - nonnegative_heights(gram, h);
    if (!(h[0] > 0.0) && !(h[1] > 0.0)) return;
    if (rss < best) {
      if (!found || std::fabs(best_centre - c) > kOtherBasin) {
        other = best;
        other_centre = best_centre;
        other_width = best_width;
        found_other = found;
      }
      best = rss;
      best_centre = c;
      best_width = point->width;
      found = true;
    } else if (rss < other && std::fabs(best_centre - c) > kOtherBasin) {
      other = rss;
      other_centre = c;
      other_width = point->width;
      found_other = true;
    }
  });
  int count = 0;
  const auto append = [&](double c, double f) {
    Shapes shapes = base;
    shapes.centre[shapes.count] = c;
    shapes.width[shapes.count] = f;
    ++shapes.count;
    starts[count++].shapes = shapes;
  };
  if (found) append(best_centre, best_width);
  if (thorough && found_other) append(other_centre, other_width);
  return count;
}

// Levenberg-Marquardt over the centres and widths from a start.
BandFit BandFitter::polish(const PreparedWindow &p, const Start &start) const {
  ++refinements_;
  Columns columns;
  Trial current = evaluate(p, start.shapes, columns);
  const int m = 2 * current.shapes.count;
  double damping = kInitialDamping;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    double j[kParameters][kMaxWindow];
    jacobian(p, current, columns, j);
    double h[kParameters][kParameters];
    double g[kParameters];
    for (int a = 0; a < m; ++a) {
      g[a] = dot(p, j[a], current.residual);
      for (int b = 0; b <= a; ++b) h[a][b] = h[b][a] = dot(p, j[a], j[b]);
    }
    bool improved = false;
    bool converged = false;
    for (int retry = 0; retry < kRetries && !improved; ++retry) {
      double d[kParameters];
      if (!damped_step(m, h, g, damping, d)) break;
      Shapes next = current.shapes;
      for (int b = 0; b < next.count; ++b) {
        next.centre[b] = std::clamp(next.centre[b] + d[2 * b], p.first - kReach, p.last + kReach);
        next.width[b] = std::clamp(next.width[b] + d[2 * b + 1], narrowest_, kWidthLimit);
      }
      Columns next_columns;
      const Trial t = evaluate(p, next, next_columns);
      if (t.rss < current.rss) {
        converged = current.rss - t.rss <= kConverged * current.rss;
        current = t;
        columns = next_columns;
        damping = damping / 4.0;
        improved = true;
      } else {
        damping = damping * 8.0;
      }
    }
    if (!improved || converged) break;
  }
  return fit_of(p, current);
}

BandFit BandFitter::line(const Window &window) const {
  const PreparedWindow p = prepare_window(window);
  Columns none;
  return fit_of(p, evaluate(p, Shapes{}, none));
}

BandFit BandFitter::single(const Window &window, const BandFit *hint, bool thorough) const {
  const PreparedWindow p = prepare_window(window);
  Columns none_columns;
  BandFit best = fit_of(p, evaluate(p, Shapes{}, none_columns));  // the line alone
  Start starts[2 + kMaxBands];
  int count = grid_starts(p, window.pattern, p.reduced, Shapes{}, thorough, starts);
  for (int b = 0; hint != nullptr && b < hint->count; ++b) {
    starts[count].shapes.count = 1;
    starts[count].shapes.centre[0] = hint->band[b].centre;
    starts[count].shapes.width[0] = std::max(hint->band[b].width, narrowest_);
    ++count;
  }
  for (int i = 0; i < count; ++i) {
    const BandFit fit = polish(p, starts[i]);
    if (fit.rss < best.rss) best = fit;
  }
  return best;
}

BandFit BandFitter::extend(const Window &window, const BandFit &base, bool thorough) const {
  const PreparedWindow p = prepare_window(window);
  const Start refit{shapes_of(base)};
  BandFit best = polish(p, refit);
  if (refit.shapes.count >= kMaxBands) return best;
  // One more band where the base bands leave a misfit, then all together:
  // beside the base bands as refined on this window, and beside them as
  // they came (the refinement may have bent them towards what the new band
  // explains).
  const Shapes bases[2] = {shapes_of(best), refit.shapes};
  for (const Shapes &shapes : bases) {
    Columns columns;
    const Trial base_trial = evaluate(p, shapes, columns);
    Start starts[2];
    const int count = grid_starts(p, window.pattern, base_trial.residual, shapes, thorough, starts);
    for (int i = 0; i < count; ++i) {
      const BandFit fit = polish(p, starts[i]);
      if (fit.rss < best.rss) best = fit;
    }
  }
  return best;
}

}  // namespace wsj::despike
