// Radix-2 kernels (fixed 4096-point and run-time) and twiddle tables.
#include <climits>

#include "fft/radix2.h"
#include "support.h"

namespace {

using fft_test::ComplexArray;
using fft_test::RealArray;

// Tables of one length: cosine, forward sine, inverse sine.
struct Tables {
  // For lengths from 4 up the tables hold length / 2 + 1 entries, half a turn including both ends:
  // 5 for length 8 and 2049 for 4096. Lengths 1 and 2 have a single entry.
  RealArray cosine, forward_sine, inverse_sine;
  explicit Tables(int32_T length) {
    // With false the builder fills all three arrays; with true it would leave the inverse sine
    // empty, and the inverse helper below could not run on these tables.
    make_twiddle_tables(length, false, cosine.a, forward_sine.a, inverse_sine.a);
  }
};

// The input keeps its own size, which may differ from length: the kernel zero-pads or cuts it.
// Tables must be built for length, not for the number of input values.
std::vector<creal_T> forward(const std::vector<creal_T> &x, int32_T length, const Tables &t) {
  ComplexArray in(x, false), out;
  radix2_fft_dyn(in.a, length, t.cosine.a, t.forward_sine.a, out.a);
  EXPECT_EQ(out.numel(), length);
  return out.values();
}

// Takes the positive sine table and, unlike the forward kernel run on that same table, also
// divides by length.
std::vector<creal_T> inverse(const std::vector<creal_T> &x, int32_T length, const Tables &t) {
  ComplexArray in(x, false), out;
  radix2_ifft_dyn(in.a, length, t.cosine.a, t.inverse_sine.a, out.a);
  EXPECT_EQ(out.numel(), length);
  return out.values();
}

// A DynArray view of a stored table, for driving the run-time kernels with it.
struct TableView {
  // One row of 4096 / 2 + 1 entries, the shape the run-time kernels get from the table builder at
  // 4096 points.
  int32_T size[2] = {1, 2049};
  DynArray_real_T array;
  // The array points at this object's own size member, so a view has to stay where it was
  // constructed while its array is in use; a copy would still refer to the first object's size.
  // The cast only drops const to fit the array type, and the stored table must not be written
  // through it.
  explicit TableView(const real_T *table)
      : array{const_cast<real_T *>(table), size, 2049, 2, false} {}
};

// The run-time kernels at every power of two up to 512 (the inverse kernel
// also unscaled, through the forward kernel on the positive sine table).
TEST(Radix2Kernel, MatchesDirectDft) {
  for (int32_T length = 1; length <= 512; length *= 2) {
    SCOPED_TRACE(length);
    const Tables tables(length);
    const auto x = fft_test::random_complex(length, 100 + length);
    const auto inverse_dft = reference::dft(fft_test::widen(x), length, true);
    // The reference inverse includes the factor 1/length. Multiplying it back gives the plain sum
    // with positive exponent, which the forward kernel should produce when handed the positive
    // sine.
    auto unscaled = inverse_dft;
    for (auto &v : unscaled) v = {v.re * length, v.im * length};
    const double tolerance = fft_test::dft_tolerance(length, fft_test::norm2(x));
    EXPECT_LE(fft_test::max_error(forward(x, length, tables), reference::dft(fft_test::widen(x), length, false)),
              tolerance);
    ComplexArray in(x, false), out;
    // The direction of the transform comes from the sign of the sine table alone, so no scaling is
    // expected here and the forward tolerance applies.
    radix2_fft_dyn(in.a, length, tables.cosine.a, tables.inverse_sine.a, out.a);
    EXPECT_LE(fft_test::max_error(out.values(), unscaled), tolerance);
    EXPECT_LE(fft_test::max_error(inverse(x, length, tables), inverse_dft),
              fft_test::inverse_dft_tolerance(length, fft_test::norm2(x)));
  }
}

TEST(Radix2Kernel, ExactSmallCases) {
  // These values are short binary fractions, so sums, differences and halves are exact and can be
  // compared bit for bit. For the real parts, 0.75 + 3.25 = 4 and 0.75 - 3.25 = -2.5; the inverse
  // halves them to 2 and -1.25.
  const std::vector<creal_T> x = {{0.75, -2.5}, {3.25, 0.5}};
  {
    const Tables t(1);
    EXPECT_TRUE(fft_test::same_bits(forward({x[0]}, 1, t), {x[0]}));
    EXPECT_TRUE(fft_test::same_bits(inverse({x[0]}, 1, t), {x[0]}));  // not scaled
  }
  const Tables t(2);
  EXPECT_TRUE(fft_test::same_bits(forward(x, 2, t), {{4.0, -2.0}, {-2.5, -3.0}}));
  EXPECT_TRUE(fft_test::same_bits(inverse(x, 2, t), {{2.0, -1.0}, {-1.25, -1.5}}));
}

TEST(Radix2Kernel, ImpulseAndConstantAreExact) {
  for (int32_T length : {4, 64, 4096}) {
    SCOPED_TRACE(length);
    const Tables tables(length);
    std::vector<creal_T> impulse(length, {0.0, 0.0});
    impulse[0] = {1.0, 0.0};
    for (const creal_T &v : forward(impulse, length, tables)) {
      // Numeric equality accepts a zero of either sign, which the bitwise comparisons in the other
      // tests would not.
      ASSERT_EQ(v.re, 1.0);
      ASSERT_EQ(v.im, 0.0);
    }
    // Equal inputs cancel exactly in the first butterflies (1 - 1 = 0), so twiddle factors only
    // ever multiply zeros and no rounding can reach the result, even at 4096 points.
    const auto spectrum = forward(std::vector<creal_T>(length, {1.0, 0.0}), length, tables);
    EXPECT_EQ(spectrum[0].re, length);
    EXPECT_EQ(spectrum[0].im, 0.0);
    for (int32_T k = 1; k < length; ++k) {
      ASSERT_EQ(spectrum[k].re, 0.0) << k;
      ASSERT_EQ(spectrum[k].im, 0.0) << k;
    }
  }
}

TEST(Radix2Kernel, RoundTrip) {
  for (int32_T length : {8, 512, 4096}) {
    SCOPED_TRACE(length);
    const Tables tables(length);
    const auto x = fft_test::random_complex(length, 7);
    // The input comes back at its own size only because the inverse kernel scales by 1/length;
    // otherwise every value would be length times too large.
    const auto back = inverse(forward(x, length, tables), length, tables);
    const double tolerance = fft_test::round_trip_tolerance(length, fft_test::largest(x));
    for (int32_T i = 0; i < length; ++i) {
      ASSERT_NEAR(back[i].re, x[i].re, tolerance);
      ASSERT_NEAR(back[i].im, x[i].im, tolerance);
    }
  }
}

TEST(Radix2Kernel, InputLongerOrShorterThanLength) {
  const Tables tables(8);
  const auto ten = fft_test::random_complex(10, 3);
  const std::vector<creal_T> first_eight(ten.begin(), ten.begin() + 8);
  // Values past the transform length must have no influence, so ten values and their first eight
  // give identical bits.
  EXPECT_TRUE(fft_test::same_bits(forward(ten, 8, tables), forward(first_eight, 8, tables)));

  std::vector<creal_T> padded(ten.begin(), ten.begin() + 5);
  // This has to run before the resize below, while the vector still holds five values. The
  // kernel's implicit padding is then compared with explicit positive zeros.
  const auto five = forward(padded, 8, tables);
  padded.resize(8, {0.0, 0.0});
  EXPECT_TRUE(fft_test::same_bits(five, forward(padded, 8, tables)));
}

TEST(Radix2Kernel, UnrunnableArgumentsGiveAnEmptyResult) {
  const Tables tables(8);
  const auto x = fft_test::random_complex(8, 4);
  struct Case {
    const char *name;
    // The input and tables suit length 8 throughout, so only this value makes a case unrunnable.
    // For 64 the tables would need 33 entries but have 5, which the kernel has to notice before it
    // indexes them.
    int32_T length;
  } cases[] = {{"zero", 0}, {"negative", -8}, {"not a power of two", 6}, {"tables too short", 64}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ComplexArray in(x, false), out;
    radix2_fft_dyn(in.a, c.length, tables.cosine.a, tables.forward_sine.a, out.a);
    EXPECT_EQ(out.numel(), 0);
    radix2_ifft_dyn(in.a, c.length, tables.cosine.a, tables.inverse_sine.a, out.a);
    EXPECT_EQ(out.numel(), 0);
  }
}

// The fixed kernels are the run-time kernels at 4096 points on the stored
// tables: same algorithm, same bits.
TEST(Radix2FixedKernels, EqualRunTimeKernelOnStoredTables) {
  const TableView cosine(dv2), forward_sine(dv3), inverse_sine(dv4);
  const auto x = fft_test::random_complex(4096, 11);
  // Pads the first count values to 4096 by hand, because each fixed kernel reads a set number of
  // inputs and takes the rest as zero. The sine view has to match the flag: negative sine for the
  // forward kernel, positive for the inverse.
  auto run_time = [&](std::size_t count, const TableView &sine, bool inverse_kernel) {
    std::vector<creal_T> padded(x.begin(), x.begin() + count);
    padded.resize(4096, {0.0, 0.0});
    ComplexArray in(padded, false), out;
    (inverse_kernel ? radix2_ifft_dyn : radix2_fft_dyn)(in.a, 4096, &cosine.array, &sine.array, out.a);
    return out.values();
  };
  std::vector<creal_T> y(4096);
  // The whole 4096-value vector is passed, yet only its first 1501 values may count. The output
  // vector is shared by the three calls, so each check must directly follow its own call.
  r2br_r2dit_trig_impl(x.data(), dv2, dv3, y.data());
  EXPECT_TRUE(fft_test::same_bits(y, run_time(1501, forward_sine, false)));
  r2br_r2dit_trig(x.data(), dv2, dv3, y.data());
  EXPECT_TRUE(fft_test::same_bits(y, run_time(3001, forward_sine, false)));
  b_r2br_r2dit_trig(x.data(), dv2, dv4, y.data());
  EXPECT_TRUE(fft_test::same_bits(y, run_time(4096, inverse_sine, true)));
}

TEST(Radix2FixedKernels, RoundTripAndImpulse) {
  const auto x = fft_test::random_complex(4096, 12);
  std::vector<creal_T> spectrum(4096), back(4096);
  r2br_r2dit_trig(x.data(), dv2, dv3, spectrum.data());  // first 3001 inputs
  b_r2br_r2dit_trig(spectrum.data(), dv2, dv4, back.data());
  const double tolerance =
      fft_test::round_trip_tolerance(4096, fft_test::largest(x));
  for (int32_T i = 0; i < 4096; ++i) {
    // The forward kernel dropped inputs 3001 to 4095, so the round trip returns zeros there and
    // not the original values.
    const creal_T want = i < 3001 ? x[i] : creal_T{0.0, 0.0};
    ASSERT_NEAR(back[i].re, want.re, tolerance) << i;
    ASSERT_NEAR(back[i].im, want.im, tolerance) << i;
  }
  // Exactly as many values as this kernel reads; a shorter vector would be read past its end.
  std::vector<creal_T> impulse(1501, {0.0, 0.0});
  impulse[0] = {1.0, 0.0};
  r2br_r2dit_trig_impl(impulse.data(), dv2, dv3, spectrum.data());
  for (const creal_T &v : spectrum) ASSERT_TRUE(v.re == 1.0 && v.im == 0.0);
}

// ---- Twiddle tables -------------------------------------------------------

TEST(TwiddleTables, SmallLengthsHaveTheirExactValues) {
  // One eighth of a turn. The sine rows expect this same cosine value too, not a separately
  // computed sine, which might differ in the last bit and fail the bitwise comparison.
  const double q = std::cos(6.283185307179586 / 8.0);
  struct Case {
    const char *name;
    int32_T length;
    std::vector<double> cosine, forward_sine, inverse_sine;  // inverse entry 0 is not checked
  } cases[] = {
      {"M=1", 1, {1.0}, {0.0}, {0.0}},
      {"M=2", 2, {1.0}, {0.0}, {0.0}},
      {"M=4", 4, {1.0, 0.0, -1.0}, {0.0, -1.0, -0.0}, {0.0, 1.0, 0.0}},
      {"M=8", 8, {1.0, q, 0.0, -q, -1.0}, {0.0, -q, -1.0, -q, -0.0}, {0.0, q, 1.0, q, 0.0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RealArray cosine, sine, inverse_sine;
    make_twiddle_tables(c.length, false, cosine.a, sine.a, inverse_sine.a);
    EXPECT_EQ(cosine.a->size[0], 1);
    EXPECT_EQ(cosine.a->size[1], static_cast<int32_T>(c.cosine.size()));
    // Bitwise: the signs of the zeros are part of the tables.
    auto same = [](const std::vector<double> &a, const std::vector<double> &b, std::size_t from) {
      // Sizes are compared in full, and only then are the first from entries skipped. That order
      // keeps the subtraction from wrapping, as the tables here have at least one entry; with one
      // entry and from = 1, zero bytes are compared.
      return a.size() == b.size() && std::memcmp(a.data() + from, b.data() + from, (a.size() - from) * 8) == 0;
    };
    EXPECT_TRUE(same(cosine.values(), c.cosine, 0));
    EXPECT_TRUE(same(sine.values(), c.forward_sine, 0));
    EXPECT_TRUE(same(inverse_sine.values(), c.inverse_sine, 1));

    // Direct tables have no inverse table; the inverse form of a direct
    // transform carries the positive sine in the sine table.
    make_twiddle_tables(c.length, true, cosine.a, sine.a, inverse_sine.a);
    EXPECT_TRUE(same(sine.values(), c.forward_sine, 0));
    // The array still held the inverse table of the call before, so the builder has to shrink it
    // to nothing, not merely leave it alone.
    EXPECT_EQ(inverse_sine.numel(), 0);
    wsj::make_twiddle_tables_form(c.length, true, true, cosine.a, sine.a, inverse_sine.a);
    EXPECT_TRUE(same(cosine.values(), c.cosine, 0));
    EXPECT_TRUE(same(sine.values(), c.inverse_sine, 1));
    // Entry 0 was skipped in the bitwise check above, so it is checked here by value, with either
    // sign of zero accepted.
    EXPECT_EQ(sine.a->data[0], 0.0);
    EXPECT_EQ(inverse_sine.numel(), 0);
  }
}

// Lengths below one give the tables of length one, bit for bit, in every
// form (before, a negative length wrote ahead of the quarter-wave block).
TEST(TwiddleTables, LengthsBelowOneGiveTheTablesOfLengthOne) {
  const auto tables = [](int32_T length, bool direct, bool inverse) {
    RealArray cosine, sine, inverse_sine;
    wsj::make_twiddle_tables_form(length, direct, inverse, cosine.a, sine.a, inverse_sine.a);
    return std::vector<std::vector<double>>{cosine.values(), sine.values(), inverse_sine.values()};
  };
  const auto same_bits = [](const std::vector<std::vector<double>> &a,
                            const std::vector<std::vector<double>> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t t = 0; t < a.size(); ++t) {
      if (a[t].size() != b[t].size()) return false;
      // An empty vector may give a null data pointer, which memcmp must not receive even for zero
      // bytes. Direct forms reach this case with their empty inverse table.
      if (!a[t].empty() && std::memcmp(a[t].data(), b[t].data(), a[t].size() * sizeof(double)) != 0) {
        return false;
      }
    }
    return true;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so the handling of short lengths cannot
  // depend on negating the length.
  for (const int32_T length : {0, -1, -8, -16, -17, -4096, INT32_MIN}) {
    for (const bool direct : {false, true}) {
      for (const bool inverse : {false, true}) {
        EXPECT_TRUE(same_bits(tables(length, direct, inverse), tables(1, direct, inverse)))
            << "length " << length << ", direct " << direct << ", inverse " << inverse;
      }
    }
    RealArray cosine, sine, inverse_sine;
    make_twiddle_tables(length, false, cosine.a, sine.a, inverse_sine.a);
    EXPECT_EQ(cosine.numel(), 1) << length;
    EXPECT_EQ(inverse_sine.numel(), 1) << length;
  }
}

TEST(TwiddleTables, StoredTablesHaveExactSymmetries) {
  EXPECT_EQ(dv2[0], 1.0);
  EXPECT_EQ(dv2[1024], 0.0);
  EXPECT_EQ(dv2[2048], -1.0);
  EXPECT_EQ(dv3[1024], -1.0);
  EXPECT_EQ(dv4[1024], 1.0);
  for (double zero : {dv3[0], dv4[0], dv4[2048]}) EXPECT_TRUE(zero == 0.0 && !std::signbit(zero));
  // The last forward sine entry is a negative zero. The numeric comparisons in the loop below
  // cannot tell the two zeros apart, so the signs are tested here.
  EXPECT_TRUE(dv3[2048] == 0.0 && std::signbit(dv3[2048]));
  for (int k = 0; k <= 2048; ++k) {
    ASSERT_EQ(dv2[k], -dv2[2048 - k]) << k;
    ASSERT_EQ(dv4[k], dv4[2048 - k]) << k;
    ASSERT_EQ(dv3[k], -dv4[k]) << k;
    if (k <= 1024) {
      // A quarter turn is 1024 steps, so the cosine is the sine read backwards: at k = 0 both
      // sides are 1, at k = 1024 both are 0.
      ASSERT_EQ(dv2[k], dv4[1024 - k]) << k;
    }
  }
  // And they are the tables of 4096 points to within an ulp.
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int k = 0; k <= 2048; ++k) {
    const long double angle = 2.0L * pi * k / 4096.0L;
    ASSERT_NEAR(dv2[k], static_cast<double>(std::cos(angle)), fft_test::kTwiddleTolerance) << k;
    ASSERT_NEAR(dv4[k], static_cast<double>(std::sin(angle)), fft_test::kTwiddleTolerance) << k;
  }
}

// The stored tables were generated by the run-time construction; with the
// same mathematics library it reproduces them bit for bit.
TEST(TwiddleTables, RunTimeConstructionReproducesStoredTables) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the stored tables were made with glibc's cos and sin; this C library may round them otherwise";
#endif
  const Tables tables(4096);
  // Stops the test before the loop below indexes the raw table pointers up to entry 2048.
  ASSERT_EQ(tables.cosine.numel(), 2049);
  const struct {
    const char *name;
    const real_T *stored;
    const real_T *built;
  } pairs[] = {{"dv2", dv2, tables.cosine.a->data},
               {"dv3", dv3, tables.forward_sine.a->data},
               {"dv4", dv4, tables.inverse_sine.a->data}};
  for (const auto &pair : pairs) {
    for (int j = 0; j < 2049; ++j) {
      // Bytes are compared because == would let a zero of the wrong sign pass, such as the
      // negative zero ending dv3.
      ASSERT_EQ(std::memcmp(&pair.stored[j], &pair.built[j], sizeof(real_T)), 0) << pair.name << "[" << j << "]";
    }
  }
}

}  // namespace
