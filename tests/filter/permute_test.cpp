// Row <-> column copies around the filter: permute, ipermute.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {

// Checks the copies that turn the filter's row of samples into a column and back. The fixture
// gives each test an empty two-dimensional output array and the same seeded samples, and releases
// the array afterwards. The tests go from the plain round trip, through other orders and
// mismatched sizes, to sizes whose product does not fit in 32 bits.
constexpr int kN = RAMAN_DENOISE_SAMPLES;

class PermuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emxInit_real_T(&out, 2);
    x = reference::Random(3).uniform_vector(kN);
  }
  void TearDown() override { emxFree_real_T(&out); }
  DynArray_real_T *out = nullptr;
  std::vector<double> x;
};

TEST_F(PermuteTest, RoundTripRestoresTheRow) {
  std::vector<double> column(kN);
  int32_T column_size[2] = {0, 0};
  permute(x.data(), column.data(), column_size);
  EXPECT_EQ(column_size[0], kN);
  EXPECT_EQ(column_size[1], 1);
  EXPECT_EQ(column, x);

  const int32_T order[2] = {2, 1};
  ipermute(column.data(), column_size, order, out);
  ASSERT_EQ(out->size[0], 1);
  ASSERT_EQ(out->size[1], kN);
  // Stops the test before the loop below can read past a block that is too small.
  ASSERT_GE(out->capacity, kN);
  for (int k = 0; k < kN; ++k) ASSERT_EQ(out->data[k], x[k]) << k;
}

TEST_F(PermuteTest, OtherOrdersAreTheIdentity) {
  struct Case { const char *name; int32_T order[2]; int32_T x_size[2]; int copied; };
  const Case cases[] = {
      {"identity order keeps the column", {1, 2}, {kN, 1}, kN},
      {"identity order keeps a row", {1, 2}, {1, kN}, kN},
      {"unknown order treated as identity", {3, 3}, {kN, 1}, kN},
      {"size holding fewer samples copies only those", {1, 2}, {10, 1}, 10},
      {"size claiming more copies no more than 1501", {1, 2}, {kN, 2}, kN},
      {"negative size copies nothing", {1, 2}, {-1, 5}, 0},
  };
  for (const auto &c : cases) {
    // A fresh array for each case, so samples copied by an earlier case cannot show up in the
    // slack checked below.
    emxFree_real_T(&out);
    emxInit_real_T(&out, 2);
    ipermute(x.data(), c.x_size, c.order, out);
    EXPECT_EQ(out->size[0], c.x_size[0]) << c.name;
    EXPECT_EQ(out->size[1], c.x_size[1]) << c.name;
    for (int k = 0; k < c.copied; ++k) ASSERT_EQ(out->data[k], x[k]) << c.name << ", " << k;
    // Runs to the capacity, not the element count: for {kN, 2} the sizes name 3002 elements, of
    // which 1501 are copied and the rest must read zero.
    for (int k = c.copied; k < out->capacity; ++k) {
      ASSERT_EQ(out->data[k], 0.0) << c.name << ": beyond the copied samples, " << k;
    }
  }
}

// Sizes whose 32-bit product wraps: the output never gets a block smaller
// than the samples copied into it.  Sizes no array can hold end the process;
// negative sizes hold nothing and allocate nothing.
TEST_F(PermuteTest, SizesBeyondAnyArrayAreNeverWrittenPast) {
  const int32_T identity[2] = {1, 2};
  // 3 * 1431655766 = 4294967298 = 2^32 + 2, which is 2 in 32 bits; 65536 * 65536 = 2^32 becomes 0.
  const int32_T wraps_to_two[2] = {3, 1431655766};
  const int32_T wraps_to_zero[2] = {65536, 65536};
  const auto aborted = ::testing::KilledBySignal(SIGABRT);
  // The death checks run the call in a child process, so `out` is still empty here for the steps
  // that follow.
  EXPECT_EXIT(ipermute(x.data(), wraps_to_two, identity, out), aborted, "");
  EXPECT_EXIT(ipermute(x.data(), wraps_to_zero, identity, out), aborted, "");

  // The product of these two is +2147483647, so a count taken from the product alone would look
  // like a huge valid array.
  const int32_T negative[2] = {-1, -2147483647};
  ipermute(x.data(), negative, identity, out);
  EXPECT_EQ(out->size[0], -1);
  EXPECT_EQ(out->size[1], -2147483647);
  EXPECT_EQ(out->capacity, 0) << "no block for an array of no elements";

  // The next call starts from those recorded sizes (their product overflows
  // 32 bits) and still gets its 1501 samples.
  const int32_T more_negative[2] = {-2, -2147483647};
  ipermute(x.data(), more_negative, identity, out);
  const int32_T column[2] = {kN, 1};
  ipermute(x.data(), column, identity, out);
  ASSERT_GE(out->capacity, kN);
  for (int k = 0; k < kN; ++k) ASSERT_EQ(out->data[k], x[k]) << k;
}

}  // namespace
