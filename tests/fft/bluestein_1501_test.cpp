// Transforms of length 1501 (Bluestein over 4096 points) and their chirps.
#include "runtime/spectrum_length.h"
#include "support.h"

namespace {

// The chirp cases below use indices and a reduced angle worked out for 1501, so a different length
// needs them worked out again.
constexpr int32_T kN = wsj::kSpectrumLength;

// Offsets m run from -(kN - 1) to kN - 1, giving 3001 entries with m = 0 at index kN - 1 = 1500.
// The setup call receives only a pointer, so the vector must have its full size beforehand.
std::vector<creal_T> forward_chirp() {
  std::vector<creal_T> w(2 * kN - 1);
  bluestein_setup_impl(w.data());
  return w;
}

std::vector<creal_T> inverse_chirp() {
  std::vector<creal_T> w(2 * kN - 1);
  bluesteinSetup(w.data());
  return w;
}

// No length is passed to b_fft, so x must already hold kN samples; the filter test pads its eight
// taps first.
std::vector<creal_T> b_fft_of(const std::vector<double> &x) {
  std::vector<creal_T> y(kN);
  b_fft(x.data(), y.data());
  return y;
}

std::vector<creal_T> ifft_of(const std::vector<creal_T> &x) {
  std::vector<creal_T> y(kN);
  ifft(x.data(), y.data());
  return y;
}

TEST(Chirp1501, ValuesSymmetryAndConjugacy) {
  const auto forward = forward_chirp();
  const auto inverse = inverse_chirp();
  fft_test::expect_chirp(forward.data(), kN, true);
  fft_test::expect_chirp(inverse.data(), kN, false);
  // Exact comparison, not a tolerance: the two chirps must be conjugate to the last bit. Since 0.0
  // == -0.0, a zero imaginary part may have either sign.
  for (int32_T j = 0; j < 2 * kN - 1; ++j) {
    ASSERT_TRUE(forward[j].re == inverse[j].re && forward[j].im == -inverse[j].im) << j;
  }
  // Offset 1, and offset 55 where m^2 = 3025 wraps to 23 modulo 3002.
  const long double pi = 3.141592653589793238462643383279502884L;
  // The angle is pi m^2 / kN. Taking 2 kN = 3002 off m^2 removes a whole turn, so 3025 may become
  // 23, and m = -1 and m = +1 share one angle.
  struct Case {
    const char *name;
    int32_T index;
    long double angle;
  } cases[] = {{"m=-1", 1499, pi / kN}, {"m=+1", 1501, pi / kN}, {"m=55", 1555, 23 * pi / kN}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(forward[c.index].re, static_cast<double>(std::cos(c.angle)), fft_test::kChirpTolerance);
    // The positive sine pins down which chirp is the forward one; the conjugacy loop alone would
    // also pass with the two swapped.
    EXPECT_NEAR(forward[c.index].im, static_cast<double>(std::sin(c.angle)), fft_test::kChirpTolerance);
  }
}

TEST(Fft1501, ForwardMatchesDirectDft) {
  const auto x = reference::Random(21).uniform_vector(kN);
  EXPECT_LE(fft_test::max_error(b_fft_of(x), reference::dft_real(x, kN)), fft_test::dft_tolerance(kN, fft_test::norm2(x)));
}

TEST(Fft1501, FilterTransformsMatchDirectDft) {
  struct Case {
    const char *name;
    const real_T *taps;
  } cases[] = {{"dv0", dv0}, {"dv1", dv1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<creal_T> y(kN);
    fft(c.taps, y.data());
    const std::vector<double> taps(c.taps, c.taps + 8);
    EXPECT_LE(fft_test::max_error(y, reference::dft_real(taps, kN)), fft_test::dft_tolerance(kN, fft_test::norm2(taps)));
    // The same transform as b_fft of the zero-padded taps, bit for bit
    // (whether served from the kept filter spectrum or not).
    auto padded = taps;
    padded.resize(kN, 0.0);
    EXPECT_TRUE(fft_test::same_bits(y, b_fft_of(padded)));
    // Equal values at a new address: a result recognised by the pointer dv0 or dv1 cannot be found
    // this way, yet the bits must still agree.
    const std::vector<double> copy = taps;
    std::vector<creal_T> from_copy(kN);
    fft(copy.data(), from_copy.data());
    EXPECT_TRUE(fft_test::same_bits(y, from_copy)) << "taps at another address";
  }
}

TEST(Fft1501, ImpulseAndConstant) {
  std::vector<double> impulse(kN, 0.0);
  impulse[0] = 1.0;
  // Sample 0 is multiplied by 1 in every bin, so a unit impulse there gives 1 + 0i throughout.
  std::vector<reference::ComplexL> ones(kN, {1.0L, 0.0L});
  EXPECT_LE(fft_test::max_error(b_fft_of(impulse), ones), fft_test::dft_tolerance(kN, 1.0));

  const std::vector<double> constant_input(kN, 1.0);
  const auto spectrum = b_fft_of(constant_input);
  std::vector<reference::ComplexL> constant(kN);
  // The 1501 ones add up in bin 0 and cancel in the other bins, where anything left is rounding.
  constant[0] = {kN, 0.0L};
  EXPECT_LE(fft_test::max_error(spectrum, constant), fft_test::same_sign_dft_tolerance(kN, kN));
}

TEST(Ifft1501, MatchesDirectInverseAndRoundTrips) {
  const auto spectrum = fft_test::random_complex(kN, 22);
  EXPECT_LE(fft_test::max_error(ifft_of(spectrum), reference::dft(fft_test::widen(spectrum), kN, true)),
            fft_test::inverse_dft_tolerance(kN, fft_test::norm2(spectrum)));

  const auto x = reference::Random(23).uniform_vector(kN);
  const auto back = ifft_of(b_fft_of(x));
  const double tolerance = fft_test::round_trip_tolerance(kN, fft_test::largest(x));
  // The input was real, so the whole imaginary part is error and is held to the same bound as the
  // real difference.
  double worst_real = 0.0, worst_imag = 0.0;
  for (int32_T i = 0; i < kN; ++i) {
    worst_real = std::max(worst_real, std::fabs(back[i].re - x[i]));
    worst_imag = std::max(worst_imag, std::fabs(back[i].im));
  }
  EXPECT_LE(worst_real, tolerance);
  EXPECT_LE(worst_imag, tolerance);
}

TEST(Ifft1501, InPlace) {
  const auto spectrum = fft_test::random_complex(kN, 25);
  // The call overwrites its input, so it works on a copy and leaves spectrum for the
  // separate-buffer result.
  auto data = spectrum;
  ifft(data.data(), data.data());
  EXPECT_TRUE(fft_test::same_bits(data, ifft_of(spectrum)));
}

// Division by 1501 never divides an exact zero: a zero imaginary part, and a
// zero real part beside a non-zero imaginary one, come out as +0.0.  (A zero
// real part beside a zero imaginary part is divided and keeps its sign.)
TEST(Ifft1501, ZeroRuleGivesPositiveZeros) {
  for (const auto &input : {std::vector<creal_T>(kN, {0.0, -0.0}), std::vector<creal_T>(kN, {-0.0, 0.0}),
                            fft_test::random_complex(kN, 24)}) {
    for (const creal_T &v : ifft_of(input)) {
      // Comparing with 0.0 cannot tell -0.0 from +0.0, hence signbit.
      ASSERT_FALSE(v.im == 0.0 && std::signbit(v.im));
      if (v.im != 0.0) {
        ASSERT_FALSE(v.re == 0.0 && std::signbit(v.re));
      }
    }
  }
  // The loop above would also accept nonzero output; this confirms that a zero spectrum really
  // gives zeros.
  for (const creal_T &v : ifft_of(std::vector<creal_T>(kN, {0.0, -0.0}))) ASSERT_TRUE(v.re == 0.0 && v.im == 0.0);
}

}  // namespace
