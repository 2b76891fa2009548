// Transforms of run-time length: radix-2 for powers of two, Bluestein
// otherwise; entry points on rows, workers on columns, bounded-buffer forms.
#include <algorithm>
#include <limits>

#include "fft/bluestein.h"
#include "fft/run_time_limits.h"
#include "support.h"

namespace {

using fft_test::ComplexArray;
using fft_test::RealArray;

// The input goes in as a 1-by-n row and the result comes back in a two-dimensional array. The
// shape checks are EXPECTs, so a wrong shape is reported and the values are still returned,
// counted from the sizes the transform set.
std::vector<creal_T> e_fft_of(const std::vector<double> &x) {
  RealArray row(x, true);
  ComplexArray y(2);
  e_fft(row.a, y.a);
  EXPECT_EQ(y.a->size[0], 1);
  EXPECT_EQ(y.a->size[1], static_cast<int32_T>(x.size()));
  return y.values();
}

std::vector<creal_T> b_ifft_of(const std::vector<creal_T> &x) {
  ComplexArray row(x, true), y(2);
  b_ifft(row.a, y.a);
  EXPECT_EQ(y.a->size[0], 1);
  EXPECT_EQ(y.a->size[1], static_cast<int32_T>(x.size()));
  return y.values();
}

// The transform length n is passed apart from the input, so x may be shorter or longer than n.
// RealArray makes the column a two-dimensional n-by-1 array, while the result is one-dimensional.
std::vector<creal_T> f_fft_of(const std::vector<double> &x, int32_T n) {
  RealArray column(x, false);
  ComplexArray y(1);
  f_fft(column.a, n, y.a);
  EXPECT_EQ(y.numel(), n);
  return y.values();
}

// Unlike the real column of f_fft_of, the complex column is a one-dimensional array: ComplexArray
// sets up a second dimension only for rows.
std::vector<creal_T> g_fft_of(const std::vector<creal_T> &x, int32_T n) {
  ComplexArray column(x, false), y(1);
  g_fft(column.a, n, y.a);
  EXPECT_EQ(y.numel(), n);
  return y.values();
}

// Taking the entry point as a parameter lets h_fft and j_fft share this helper. n stays a real_T
// so that fractional, huge and NaN lengths reach the entry unchanged. The size is not checked
// here; the vector form of same_bits compares sizes before bits, so a wrong length fails there.
std::vector<creal_T> filter_fft(void (*entry)(real_T, DynArray_creal_T *), real_T n) {
  ComplexArray y(2);
  entry(n, y.a);
  return y.values();
}

TEST(BluesteinLength, SmallestPowerOfTwoNotBelowTwiceLengthMinusOne) {
  // For n = 5, 2n - 1 = 9 and the next power of two is 16. For n = 536870911, 2n - 1 = 1073741821,
  // which pads to 2^30, the largest power of two an int32_T can hold.
  const struct {
    int32_T n, padded;
  } cases[] = {{2, 4},      {3, 8},       {5, 16},       {7, 16},         {12, 32},
               {100, 256},  {1000, 2048}, {1501, 4096},  {2049, 8192},    {536870911, 1073741824},
               {wsj::kLongestRunTimeLength - 1, 2 * wsj::kLongestRunTimeLength}};
  for (const auto &c : cases) EXPECT_EQ(wsj::bluestein_length(c.n), c.padded) << c.n;
}

// Lengths on both routes, inputs of the transform's length, shorter
// (zero-padded) and longer (truncated).  Every length from 1 to 512 on
// every kernel set is in every_length_test.cpp.
struct LengthCase {
  const char *name;
  int32_T n;
  // When this equals n the tests use the row entry points; otherwise they use the column workers,
  // which take the length separately.
  int32_T input_length;
};

const LengthCase kLengthCases[] = {
    {"n=1", 1, 1},           {"n=2", 2, 2},           {"n=3 (M=8)", 3, 3},
    {"n=8", 8, 8},           {"n=12 (M=32)", 12, 12}, {"n=100 (M=256)", 100, 100},
    {"n=1000 (M=2048)", 1000, 1000},
    {"n=12 from 20 values", 12, 20}, {"n=12 from 5 values", 12, 5},
    {"n=16 from 9 values", 16, 9},   {"n=16 from 30 values", 16, 30},
};

// Norm of the values that enter the transform, as the tolerances need. For n = 12 from 20 values
// only the first 12 count; for n = 12 from 5 values all 5 do, since the padding zeros would add
// nothing. n must not be negative, because it is converted to an unsigned size.
template <typename T>
double norm_of_used(const std::vector<T> &x, int32_T n) {
  return fft_test::norm2(std::vector<T>(x.begin(), x.begin() + std::min<std::size_t>(x.size(), n)));
}

TEST(RunTimeForward, MatchesDirectDft) {
  for (const auto &c : kLengthCases) {
    SCOPED_TRACE(c.name);
    // The seed mixes both lengths, so cases with the same n use different seeds: n = 12 gives 64,
    // 72 and 57 for inputs of 12, 20 and 5 values.
    const auto x = reference::Random(40 + c.n + c.input_length).uniform_vector(c.input_length);
    // The reference receives the whole input together with n, so it does its own truncation or
    // padding, independently of the code under test.
    const auto want = reference::dft_real(x, c.n);
    const auto got = c.input_length == c.n ? e_fft_of(x) : f_fft_of(x, c.n);
    EXPECT_LE(fft_test::max_error(got, want), fft_test::dft_tolerance(c.n, norm_of_used(x, c.n)));
  }
}

TEST(RunTimeInverse, MatchesDirectInverseDft) {
  for (const auto &c : kLengthCases) {
    SCOPED_TRACE(c.name);
    const auto x = fft_test::random_complex(c.input_length, 60 + c.n + c.input_length);
    const auto want = reference::dft(fft_test::widen(x), c.n, true);
    const auto got = c.input_length == c.n ? b_ifft_of(x) : g_fft_of(x, c.n);
    // The norm is that of the unscaled input; inverse_dft_tolerance itself divides by n.
    EXPECT_LE(fft_test::max_error(got, want), fft_test::inverse_dft_tolerance(c.n, norm_of_used(x, c.n)));
  }
}

// Every input is a short binary fraction, so sums, differences and halves are exact and bits can
// be compared: 0.75 + 3.25 = 4 and 0.75 - 3.25 = -2.5 forward, (0.75 + 3.25) / 2 = 2 inverse. The
// comparison also tells +0.0 from -0.0, so the zero imaginary parts must be positive.
TEST(RunTimeTransforms, SmallLengthsAreExact) {
  EXPECT_TRUE(fft_test::same_bits(e_fft_of({-0.375}), {{-0.375, 0.0}}));
  EXPECT_TRUE(fft_test::same_bits(b_ifft_of({{0.5, -0.25}}), {{0.5, -0.25}}));
  EXPECT_TRUE(fft_test::same_bits(e_fft_of({0.75, 3.25}), {{4.0, 0.0}, {-2.5, 0.0}}));
  EXPECT_TRUE(fft_test::same_bits(b_ifft_of({{0.75, -2.5}, {3.25, 0.5}}), {{2.0, -1.0}, {-1.25, -1.5}}));
}

TEST(RunTimeTransforms, RoundTrip) {
  // 8 and 1024 take the radix-2 route, the other lengths Bluestein.
  for (int32_T n : {3, 8, 100, 1000, 1024, 1501}) {
    SCOPED_TRACE(n);
    const auto x = reference::Random(80 + n).uniform_vector(n);
    const auto back = b_ifft_of(e_fft_of(x));
    double worst = 0.0;
    // The input is real, so whatever is left in the imaginary part counts as error in full.
    for (int32_T i = 0; i < n; ++i) worst = std::max({worst, std::fabs(back[i].re - x[i]), std::fabs(back[i].im)});
    EXPECT_LE(worst, fft_test::round_trip_tolerance(n, fft_test::largest(x)));
  }
}

// At 1501 points the run-time Bluestein route performs the same arithmetic
// as the fixed one; with run-time tables equal to the stored ones (as with
// glibc) the results are the same bits.
TEST(RunTimeTransforms, AgreeWithFixedLengthTransformsAt1501) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the stored tables were made with glibc's cos and sin; this C library may round them otherwise";
#endif
  const auto x = reference::Random(90).uniform_vector(1501);
  std::vector<creal_T> fixed(1501), back(1501);
  b_fft(x.data(), fixed.data());
  EXPECT_TRUE(fft_test::same_bits(e_fft_of(x), fixed)) << "forward";
  ifft(fixed.data(), back.data());
  // The inverse starts from the fixed-length spectrum rather than the run-time one, so both
  // inverses read identical input even if the forward comparison failed. It must come before fixed
  // is overwritten with the filter spectra below.
  EXPECT_TRUE(fft_test::same_bits(b_ifft_of(fixed), back)) << "inverse";
  fft(dv0, fixed.data());
  EXPECT_TRUE(fft_test::same_bits(filter_fft(h_fft, 1501.0), fixed)) << "scaling filter";
  fft(dv1, fixed.data());
  EXPECT_TRUE(fft_test::same_bits(filter_fft(j_fft, 1501.0), fixed)) << "wavelet filter";
}

TEST(FilterTransforms, TruncateOrPadTheTaps) {
  const std::vector<double> taps(dv0, dv0 + 8);
  struct Case {
    const char *name;
    real_T n;
    int32_T length;
  } cases[] = {{"n=1", 1.0, 1}, {"n=4", 4.0, 4}, {"n=4.9 truncated", 4.9, 4}, {"n=14", 14.0, 14},
               {"n=16 (radix-2)", 16.0, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto used = taps;
    used.resize(c.length, 0.0);  // the first n taps, or the taps and zeros
    const auto want = f_fft_of(used, c.length);
    // The filter entry must match f_fft bit for bit on taps cut or padded by hand, and the next
    // check holds that same result to the direct DFT. Together they bound the filter entry's
    // error.
    EXPECT_TRUE(fft_test::same_bits(filter_fft(h_fft, c.n), want));
    EXPECT_LE(fft_test::max_error(want, reference::dft_real(taps, c.length)),
              fft_test::dft_tolerance(c.length, fft_test::norm2(used)));
  }
  EXPECT_TRUE(fft_test::same_bits(filter_fft(h_fft, 1.0), {{dv0[0], 0.0}}));
  const std::vector<double> wavelet_taps(dv1, dv1 + 8);
  // Here f_fft pads the 8 taps with 4 zeros itself, instead of receiving them already padded.
  EXPECT_TRUE(fft_test::same_bits(filter_fft(j_fft, 12.0), f_fft_of(wavelet_taps, 12)));
}

TEST(BoundedFilterTransform, WritesExactlyNValues) {
  const creal_T sentinel = {12345.0, -6789.0};
  // 8 and 16 are radix-2 lengths and 14 goes through Bluestein over 32 points. 1501 fills the
  // buffer completely, leaving no tail to check.
  for (int32_T n : {1, 8, 14, 16, 1501}) {
    SCOPED_TRACE(n);
    std::vector<creal_T> buffer(1501, sentinel);
    int32_T size[2] = {-1, -1};
    c_fft(dv0, n, buffer.data(), size);
    EXPECT_EQ(size[0], 1);
    EXPECT_EQ(size[1], n);
    const auto want = filter_fft(h_fft, n);
    EXPECT_TRUE(fft_test::same_bits(buffer.data(), want.data(), n));
    // Everything past the n results must still hold the sentinel, bit for bit.
    for (int32_T i = n; i < 1501; ++i) ASSERT_TRUE(fft_test::same_bits(&buffer[i], &sentinel, 1)) << i;

    // Refilling the buffer keeps values left by c_fft from passing as output of d_fft.
    buffer.assign(1501, sentinel);
    int32_T count = -1;
    d_fft(dv1, n, buffer.data(), &count);
    EXPECT_EQ(count, n);
    EXPECT_TRUE(fft_test::same_bits(buffer.data(), filter_fft(j_fft, n).data(), n));
  }
}

TEST(BoundedFilterTransform, LengthsOutsideTheBufferWriteNothing) {
  const creal_T sentinel = {12345.0, -6789.0};
  // 0.5 truncates to length 0, and 1502 is one more than the longest length used with the
  // 1501-value buffers above.
  for (real_T n : {0.0, 0.5, -3.0, 1502.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(n);
    // One element more than 1501, so a result of 1502 values would land inside the vector and show
    // up as changed sentinels.
    std::vector<creal_T> buffer(1502, sentinel);
    int32_T size[2] = {-1, -1};
    c_fft(dv0, n, buffer.data(), size);
    EXPECT_EQ(size[0], 1);
    EXPECT_EQ(size[1], 0);
    int32_T count = -1;
    // d_fft takes an int32_T, and converting NaN or 1e12 to one is undefined in C++. Comparisons
    // with NaN are false, so both become 0, while 0.5 truncates to 0 and -3 and 1502 pass through.
    d_fft(dv0, static_cast<int32_T>(n >= -3.0 && n <= 1502.0 ? n : 0), buffer.data(), &count);
    EXPECT_EQ(count, 0);
    for (const creal_T &v : buffer) ASSERT_TRUE(fft_test::same_bits(&v, &sentinel, 1));
  }
}

TEST(RunTimeTransforms, UnsupportedLengthsGiveEmptyResults) {
  ComplexArray y(2);
  RealArray empty_row(std::vector<double>{}, true);
  e_fft(empty_row.a, y.a);
  EXPECT_EQ(y.a->size[1], 0);
  ComplexArray empty_complex_row(std::vector<creal_T>{}, true);
  b_ifft(empty_complex_row.a, y.a);
  EXPECT_EQ(y.a->size[1], 0);
  // 3e9 is beyond the range of int32_T, so this length has to be rejected while it is still a
  // real_T.
  for (real_T n : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 3e9}) {
    h_fft(n, y.a);
    EXPECT_EQ(y.numel(), 0) << n;
    j_fft(n, y.a);
    EXPECT_EQ(y.numel(), 0) << n;
  }
  // Both inputs hold values, so an empty result below can only come from the length.
  const RealArray x(std::vector<double>{1.0, 2.0, 3.0}, false);
  const ComplexArray z(std::vector<creal_T>{{1.0, 0.0}}, false);
  // kLongestRunTimeLength + 1 is not a power of two, while 1 << 21 and 1 << 30 are, so the upper
  // limit is tested for both kinds of length.
  for (int32_T n : {0, -4, wsj::kLongestRunTimeLength + 1, 1 << 21, 1 << 30}) {
    ComplexArray out(1);
    f_fft(x.a, n, out.a);
    EXPECT_EQ(out.numel(), 0) << n;
    g_fft(z.a, n, out.a);
    EXPECT_EQ(out.numel(), 0) << n;
    i_fft(n, out.a);
    EXPECT_EQ(out.numel(), 0) << n;
    k_fft(n, out.a);
    EXPECT_EQ(out.numel(), 0) << n;
  }
}

// b_ifft may write its result over its input.
TEST(RunTimeTransforms, InverseInPlace) {
  const auto x = fft_test::random_complex(12, 91);
  ComplexArray row(x, true);
  b_ifft(row.a, row.a);
  // ComplexArray copied x, so b_ifft_of still starts from the original values after row has been
  // overwritten.
  EXPECT_TRUE(fft_test::same_bits(row.values(), b_ifft_of(x)));
}

// The Bluestein route divides by n without dividing exact zeros: a zero
// imaginary part, and a zero real part beside a non-zero imaginary one, are
// +0.0.  (The radix-2 route multiplies by 1/n and may keep -0.0.)
TEST(RunTimeInverse, BluesteinZeroRule) {
  // None of these is a power of two, so each length takes the Bluestein route.
  for (int32_T n : {3, 12, 100}) {
    SCOPED_TRACE(n);
    for (const auto &input : {std::vector<creal_T>(n, {0.0, -0.0}), std::vector<creal_T>(n, {-0.0, 0.0}),
                              fft_test::random_complex(n, 92)}) {
      for (const creal_T &v : b_ifft_of(input)) {
        // -0.0 == 0.0 is true, so only signbit can tell the two zeros apart.
        ASSERT_FALSE(v.im == 0.0 && std::signbit(v.im));
        // The sign of a zero real part is checked only beside a non-zero imaginary part; when both
        // parts are zero, the real part may have either sign.
        if (v.im != 0.0) {
          ASSERT_FALSE(v.re == 0.0 && std::signbit(v.re));
        }
      }
    }
  }
}

TEST(RunTimeChirps, ValuesSymmetryAndConjugacy) {
  for (int32_T n : {1, 2, 3, 100, 1501}) {
    SCOPED_TRACE(n);
    ComplexArray forward(1), inverse(1);
    b_bluesteinSetup(n, forward.a);
    c_bluesteinSetup(n, inverse.a);
    // Stops the test before the loops below read past a chirp of the wrong size.
    ASSERT_EQ(forward.numel(), 2 * n - 1);
    ASSERT_EQ(inverse.numel(), 2 * n - 1);
    fft_test::expect_chirp(forward.a->data, n, true);
    fft_test::expect_chirp(inverse.a->data, n, false);
    for (int32_T j = 0; j < 2 * n - 1; ++j) {
      // Compared with == rather than by bits because at the centre the imaginary part is zero, and
      // negating it flips the sign of that zero.
      ASSERT_TRUE(forward.a->data[j].re == inverse.a->data[j].re &&
                  forward.a->data[j].im == -inverse.a->data[j].im);
    }
    if (n == 1501) {
      std::vector<creal_T> fixed(3001);
      bluestein_setup_impl(fixed.data());
      EXPECT_TRUE(fft_test::same_bits(forward.values(), fixed));
      bluesteinSetup(fixed.data());
      EXPECT_TRUE(fft_test::same_bits(inverse.values(), fixed));
    }
  }
  ComplexArray w(1);
  // Length 0 must give an empty chirp; the formula 2n - 1 would give -1.
  b_bluesteinSetup(0, w.a);
  EXPECT_EQ(w.numel(), 0);
}

// ---- The longest supported length ----------------------------------------------

// Both routes at their longest: 2^20 - 1 (Bluestein over 2^21 points) and
// 2^20 (radix-2).  The transform of an impulse at 1 is exp(-2 pi i k / n):
// every bin has magnitude 1 and a known phase; its inverse is the impulse
// again.
TEST(LongestLength, ImpulseTransformsAndBack) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (const int32_T n : {wsj::kLongestRunTimeLength - 1, wsj::kLongestRunTimeLength}) {
    SCOPED_TRACE(n);
    std::vector<double> impulse(n, 0.0);
    impulse[1] = 1.0;
    const auto spectrum = e_fft_of(impulse);
    ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(n));
    const double tolerance = fft_test::dft_tolerance(n, 1.0);
    double worst_magnitude = 0.0;
    // Each bin's magnitude is checked here, while the phase is checked only at the chosen bins
    // below.
    for (const creal_T &v : spectrum) worst_magnitude = std::max(worst_magnitude, std::fabs(std::hypot(v.re, v.im) - 1.0));
    // Two components each off by at most the tolerance move the magnitude by at most about 1.41
    // times as much, so a factor of 2 is enough.
    EXPECT_LE(worst_magnitude, 2.0 * tolerance);
    // The bins cover both ends and the quarter, third and half points. At n = 2^20, bin n / 4 is
    // -i and bin n / 2 is -1.
    for (const int32_T k : {0, 1, 2, 3, n / 4, n / 3, n / 2, n / 2 + 1, n - 2, n - 1}) {
      const long double angle = -2.0L * pi * k / n;
      EXPECT_NEAR(spectrum[k].re, static_cast<double>(std::cos(angle)), tolerance) << "bin " << k;
      EXPECT_NEAR(spectrum[k].im, static_cast<double>(std::sin(angle)), tolerance) << "bin " << k;
    }

    const auto back = b_ifft_of(spectrum);
    ASSERT_EQ(back.size(), static_cast<std::size_t>(n));
    const double round_trip = fft_test::round_trip_tolerance(n, 1.0);
    double worst = 0.0;
    for (int32_T i = 0; i < n; ++i) {
      worst = std::max({worst, std::fabs(back[i].re - impulse[i]), std::fabs(back[i].im)});
    }
    EXPECT_LE(worst, round_trip);
  }
}

// The chirps of the longest length: 2n - 1 values, exact centre and
// symmetry, conjugate directions, and values exp(+-i pi m^2 / n) at offsets
// where m^2 wraps modulo 2n many times.
TEST(LongestLength, Chirps) {
  const long double pi = 3.141592653589793238462643383279502884L;
  const int32_T n = wsj::kLongestRunTimeLength;
  ComplexArray forward(1), inverse(1);
  b_bluesteinSetup(n, forward.a);
  c_bluesteinSetup(n, inverse.a);
  ASSERT_EQ(forward.numel(), 2 * n - 1);
  ASSERT_EQ(inverse.numel(), 2 * n - 1);
  const creal_T *w = forward.a->data;
  EXPECT_TRUE(w[n - 1].re == 1.0 && w[n - 1].im == 0.0);
  for (int32_T m = 1; m < n; ++m) {
    ASSERT_TRUE(fft_test::same_bits(&w[n - 1 + m], &w[n - 1 - m], 1)) << m;
    ASSERT_TRUE(inverse.a->data[n - 1 + m].re == w[n - 1 + m].re && inverse.a->data[n - 1 + m].im == -w[n - 1 + m].im)
        << m;
  }
  // With 2n = 2097152, 1449 is the first offset whose square wraps: 2099601 leaves 2449. For n - 1
  // the square leaves 1, so the last value has the same angle as m = 1. The offsets are 64-bit
  // because squares near 2^40 do not fit in an int32_T.
  for (const int64_t m : {int64_t{1}, int64_t{1449}, int64_t{1023} * 1023 + 7, int64_t{n} - 1}) {
    const long double angle = pi * static_cast<long double>((m * m) % (2 * static_cast<int64_t>(n))) / n;
    EXPECT_NEAR(w[n - 1 + m].re, static_cast<double>(std::cos(angle)), fft_test::kChirpTolerance) << m;
    EXPECT_NEAR(w[n - 1 + m].im, static_cast<double>(std::sin(angle)), fft_test::kChirpTolerance) << m;
  }

  // The chirp setups enforce the length limit themselves, giving an empty array one past it.
  ComplexArray beyond(1);
  b_bluesteinSetup(n + 1, beyond.a);
  EXPECT_EQ(beyond.numel(), 0);
  c_bluesteinSetup(n + 1, beyond.a);
  EXPECT_EQ(beyond.numel(), 0);
}

}  // namespace
