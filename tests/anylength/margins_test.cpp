// The grid rule, its margins and the detrended mirror image in them.
#include "anylength/margins.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

#include "anylength/grid.h"
#include "reference.h"

namespace {

using Vector = std::vector<double>;

TEST(Margins, MirroredIndexFoldsAboutBothEnds) {
  // m = 4: ... 2 1 | 0 1 2 3 | 2 1 0 1 2 3 2 ...
  const int64_t m = 4;
  const int64_t expected[] = {3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1};
  for (int64_t k = -9; k <= 7; ++k) {
    EXPECT_EQ(wsj::mirrored_index(k, m), expected[k + 9]) << "k = " << k;
  }
  EXPECT_EQ(wsj::mirrored_index(-1, 2), 1);
  EXPECT_EQ(wsj::mirrored_index(5, 2), 1);
}

TEST(Margins, ExtensionIsTheResidualMirroredAboutTheChord) {
  // Independent long-double check of e(k) = c(k) + g[i] - c(i) on a grid
  // with a slope, a bump and noise; the grid itself is copied exactly.
  const int64_t m = 37, before = 90, after = 61;
  reference::Random random(3);
  Vector g(m);
  for (int64_t i = 0; i < m; ++i) {
    g[i] = 500.0 - 6.0 * i + 300.0 * std::exp(-0.1 * (i - 30) * (i - 30)) + random.uniform();
  }
  Vector e(before + m + after);
  wsj::extend_with_margins(g.data(), m, before, after, e.data());
  const long double slope = (static_cast<long double>(g[m - 1]) - g[0]) / (m - 1);
  auto chord = [&](int64_t k) { return g[0] + slope * k; };
  for (int64_t j = 0; j < static_cast<int64_t>(e.size()); ++j) {
    const int64_t k = j - before;
    if (k >= 0 && k < m) {
      EXPECT_EQ(e[j], g[k]) << k;
      continue;
    }
    const int64_t i = wsj::mirrored_index(k, m);
    const long double expected = chord(k) + (g[i] - chord(i));
    EXPECT_NEAR(e[j], static_cast<double>(expected), 64 * DBL_EPSILON * 1000.0) << k;
  }
}

TEST(Margins, StraightLinesContinueAndPeaksStayUpright) {
  const int64_t m = 50, before = 200, after = 200;
  // Integer line: the chord is exact, so is the continuation.
  Vector line(m);
  for (int64_t i = 0; i < m; ++i) line[i] = 1000.0 - 3.0 * i;
  Vector e(before + m + after);
  wsj::extend_with_margins(line.data(), m, before, after, e.data());
  for (int64_t j = 0; j < static_cast<int64_t>(e.size()); ++j) {
    EXPECT_EQ(e[j], 1000.0 - 3.0 * (j - before)) << j;
  }
  // A peak on a flat grid appears as a peak (above the chord) at each of its
  // mirrored places, never as a dip.
  Vector peak(m, 10.0);
  peak[20] = 60.0;
  wsj::extend_with_margins(peak.data(), m, before, after, e.data());
  for (int64_t j = 0; j < static_cast<int64_t>(e.size()); ++j) {
    const bool mirrored_peak = wsj::mirrored_index(j - before, m) == 20;
    EXPECT_EQ(e[j], mirrored_peak ? 60.0 : 10.0) << j;
  }
}

TEST(Margins, LevelledWindowIsTheResidualAboutTheChordAtTheMiddleLevel) {
  // Independent long-double check of L + g[i] - c(i) at every position, the
  // grid's own included; restoring the chord gives the grid back to
  // rounding, and a straight line becomes its middle level.
  const int64_t m = 41, before = 30, after = 77;
  reference::Random random(5);
  Vector g(m);
  for (int64_t i = 0; i < m; ++i) {
    g[i] = 800.0 + 9.0 * i + 250.0 * std::exp(-0.2 * (i - 12) * (i - 12)) + random.uniform();
  }
  Vector e(before + m + after);
  const wsj::Chord chord = wsj::extend_levelled(g.data(), m, before, after, e.data());
  const long double slope = (static_cast<long double>(g[m - 1]) - g[0]) / (m - 1);
  const long double level = (static_cast<long double>(g[0]) + g[m - 1]) / 2;
  auto c = [&](int64_t k) { return g[0] + slope * k; };
  const double tolerance = 64 * DBL_EPSILON * 1500.0;
  for (int64_t j = 0; j < static_cast<int64_t>(e.size()); ++j) {
    const int64_t i = wsj::mirrored_index(j - before, m);
    EXPECT_NEAR(e[j], static_cast<double>(level + (g[i] - c(i))), tolerance) << j;
  }
  // Both ends of the window sit at the level (plus their residual): the
  // periodic transforms join the window's ends without the chord's rise.
  EXPECT_NEAR(e[before], static_cast<double>(level), tolerance);
  EXPECT_NEAR(e[before + m - 1], static_cast<double>(level), tolerance);

  Vector back(e.begin() + before, e.begin() + before + m);
  wsj::restore_chord(chord, m, back.data());
  for (int64_t i = 0; i < m; ++i) EXPECT_NEAR(back[i], g[i], tolerance) << i;

  Vector line(m);
  for (int64_t i = 0; i < m; ++i) line[i] = 1000.0 - 4.0 * i;
  wsj::extend_levelled(line.data(), m, before, after, e.data());
  for (double v : e) EXPECT_EQ(v, 920.0);
}

TEST(Grid, LengthAndMarginsByCase) {
  struct Case {
    const char *name;
    int64_t n;
    int64_t grid;
    bool exact;
    int64_t before, after;
  };
  const Case cases[] = {
      {"shortest: three times finer", 64, 190, false, 655, 656},
      {"last three times finer", 467, 1399, false, 51, 51},
      {"first capped at 1401", 468, 1401, false, 50, 50},
      {"just below the cap", 1400, 1401, false, 50, 50},
      {"native from 1401", 1401, 1401, false, 50, 50},
      {"native, margins reach past one window", 1450, 1450, false, 50, 50},
      {"one short of the pipeline", 1500, 1500, false, 50, 50},
      {"the pipeline's own length", 1501, 1501, true, 0, 0},
      {"1501 resampled", 1501, 1501, false, 50, 50},
      {"long", 8192, 8192, false, 50, 50},
  };
  for (const auto &c : cases) {
    const int64_t m = wsj::grid_length(c.n, wsj::EdgeRule::kExact);
    EXPECT_EQ(m, c.grid) << c.name;
    const wsj::Margins margins = wsj::grid_margins(m, c.exact, wsj::EdgeRule::kExact);
    EXPECT_EQ(margins.before, c.before) << c.name;
    EXPECT_EQ(margins.after, c.after) << c.name;
    const int64_t extended = margins.extended_length(m);
    EXPECT_GE(extended, 1501) << c.name;
    if (!c.exact) {
      EXPECT_GE(std::min(margins.before, margins.after), wsj::kLeastMargin) << c.name;
    }
  }
}

TEST(Grid, MirroredEdgesFitOneWindowUpTo1501Samples) {
  // Every grid up to 1501 samples, with margins of at least 10 a side, is
  // one window; longer ones get margins of 50 and windows, as under exact
  // edges.
  struct Case {
    const char *name;
    int64_t n;
    int64_t grid;
    int64_t before, after;
  };
  const Case cases[] = {
      {"shortest: three times finer", 64, 190, 655, 656},
      {"first capped at 1401", 468, 1401, 50, 50},
      {"native from 1401", 1401, 1401, 50, 50},
      {"native, margins fill the window", 1450, 1450, 25, 26},
      {"last native", 1481, 1481, 10, 10},
      {"first resampled onto 1481", 1482, 1481, 10, 10},
      {"the pipeline's own length, resampled", 1501, 1481, 10, 10},
      {"one over: windows", 1502, 1502, 50, 50},
      {"long", 8192, 8192, 50, 50},
  };
  for (const auto &c : cases) {
    const int64_t m = wsj::grid_length(c.n, wsj::EdgeRule::kMirrored);
    EXPECT_EQ(m, c.grid) << c.name;
    for (bool pipeline_samples : {false, true}) {
      const wsj::Margins margins = wsj::grid_margins(m, pipeline_samples, wsj::EdgeRule::kMirrored);
      EXPECT_EQ(margins.before, c.before) << c.name;
      EXPECT_EQ(margins.after, c.after) << c.name;
      const int64_t extended = margins.extended_length(m);
      if (c.n <= 1501) {
        EXPECT_EQ(extended, 1501) << c.name;
      }
      EXPECT_GE(std::min(margins.before, margins.after), wsj::kLeastWindowMargin) << c.name;
    }
  }
}

}  // namespace
