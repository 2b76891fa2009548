#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "runtime/growth.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {

// Sizes an array to rows x cols by the calling protocol and returns its capacity.
int32_T resize(DynArray_real_T *a, int32_T rows, int32_T cols) {
  const int32_T old_numel = a->size[0] * a->size[1];
  a->size[0] = rows;
  a->size[1] = cols;
  emxEnsureCapacity_real_T(a, old_numel);
  return a->capacity;
}

TEST(DynArray, NewArrayIsEmpty) {
  DynArray_real_T *a = nullptr;
  emxInit_real_T(&a, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(a->numDims, 2);
  EXPECT_EQ(a->size[0], 0);
  EXPECT_EQ(a->size[1], 0);
  EXPECT_EQ(a->capacity, 0);
  EXPECT_TRUE(a->ownsData);
  EXPECT_EQ(resize(a, 0, 0), 0) << "room for nothing allocates nothing";
  EXPECT_EQ(a->data, nullptr);
  emxFree_real_T(&a);
  EXPECT_EQ(a, nullptr);
  emxFree_real_T(&a);  // a null handle value is accepted
}

TEST(DynArray, GrowthSizes) {
  struct Case { const char *name; int32_T rows, cols, capacity; };
  const Case cases[] = {
      {"one element", 1, 1, 16},   {"sixteen", 4, 4, 16},     {"seventeen", 1, 17, 32},
      {"1501", 1, 1501, 2048},     {"5 x 1501", 5, 1501, 8192}, {"4096", 1, 4096, 4096},
  };
  for (const auto &c : cases) {
    DynArray_real_T *a = nullptr;
    emxInit_real_T(&a, 2);
    EXPECT_EQ(resize(a, c.rows, c.cols), c.capacity) << c.name;
    emxFree_real_T(&a);
  }
}

TEST(DynArray, RegrowthKeepsLiveElementsAndZeroesTheRest) {
  DynArray_real_T *a = nullptr;
  emxInit_real_T(&a, 2);
  ASSERT_EQ(resize(a, 1, 1501), 2048);
  for (int32_T i = 0; i < 2048; ++i) a->data[i] = i + 1.0;  // including the slack
  ASSERT_EQ(resize(a, 1, 3000), 4096);
  for (int32_T i = 0; i < 1501; ++i) ASSERT_EQ(a->data[i], i + 1.0) << i;
  for (int32_T i = 1501; i < 4096; ++i) ASSERT_EQ(a->data[i], 0.0) << i;

  real_T *block = a->data;
  EXPECT_EQ(resize(a, 1, 10), 4096) << "a smaller size keeps the block";
  EXPECT_EQ(a->data, block);
  EXPECT_EQ(a->data[20], 21.0) << "nothing is cleared when no growth is needed";
  emxFree_real_T(&a);
}

// Elements past the kept ones read as zero whether the block is new or
// reused: shrinking and growing again must not bring old values back.
TEST(DynArray, NewElementsAreZeroWhenTheBlockIsReused) {
  struct Case { const char *name; int32_T first, shrunk, regrown; };
  const Case cases[] = {
      {"10 -> 5 -> 10", 10, 5, 10},
      {"1501 -> 0 -> 1501", 1501, 0, 1501},
      {"16 -> 1 -> 16 (whole capacity)", 16, 1, 16},
      {"100 -> 50 -> 80 (regrown less than before)", 100, 50, 80},
  };
  for (const auto &c : cases) {
    DynArray_real_T *a = nullptr;
    emxInit_real_T(&a, 2);
    resize(a, 1, c.first);
    for (int32_T i = 0; i < c.first; ++i) a->data[i] = i + 1.0;
    real_T *block = a->data;
    resize(a, 1, c.shrunk);
    resize(a, 1, c.regrown);
    EXPECT_EQ(a->data, block) << c.name << ": the block is reused";
    for (int32_T i = 0; i < c.shrunk; ++i) ASSERT_EQ(a->data[i], i + 1.0) << c.name << ", " << i;
    for (int32_T i = c.shrunk; i < c.regrown; ++i) ASSERT_EQ(a->data[i], 0.0) << c.name << ", " << i;
    emxFree_real_T(&a);
  }
}

// Negative sizes describe no elements: nothing is allocated for them, in
// particular not the block that the 32-bit product of the sizes would name.
TEST(DynArray, NegativeSizesHoldNoElements) {
  struct Case { const char *name; int32_T rows, cols; };
  const Case cases[] = {
      {"both negative, product 2^31 - 1 in 32 bits", -1, -2147483647},
      {"both negative, small product", -3, -5},
      {"one negative", -1, 5},
      {"negative and zero", 0, -7},
  };
  for (const auto &c : cases) {
    DynArray_real_T *a = nullptr;
    emxInit_real_T(&a, 2);
    EXPECT_EQ(resize(a, c.rows, c.cols), 0) << c.name;
    EXPECT_EQ(a->data, nullptr) << c.name;
    EXPECT_EQ(a->size[0], c.rows) << c.name << ": the sizes stay as written";
    EXPECT_EQ(a->size[1], c.cols) << c.name;
    emxFree_real_T(&a);
  }
}

// An old element count beyond what the block holds keeps just the block
// (nothing is read past it); the rest is zero.
TEST(DynArray, OldCountBeyondTheBlockKeepsOnlyTheBlock) {
  real_T storage[4] = {1, 2, 3, 4};
  int32_T size[2] = {1, 40};
  DynArray_real_T wrapped{storage, size, 4, 2, false};
  emxEnsureCapacity_real_T(&wrapped, 1000);
  ASSERT_NE(wrapped.data, storage);
  for (int32_T i = 0; i < 4; ++i) EXPECT_EQ(wrapped.data[i], storage[i]) << i;
  for (int32_T i = 4; i < 40; ++i) ASSERT_EQ(wrapped.data[i], 0.0) << i;
  std::free(wrapped.data);
}

// Sizes whose product exceeds the largest capacity cannot be honoured; the
// process ends rather than handing back a block smaller than the sizes
// (before, the product wrapped in 32 bits and a small block came back).
TEST(DynArrayDeathTest, SizesNoArrayCanHoldAbort) {
  struct Case { const char *name; int32_T rows, cols; };
  const Case cases[] = {
      {"3 x 1431655766 (wraps to 2)", 3, 1431655766},
      {"65536 x 65536 (wraps to 0)", 65536, 65536},
      {"2^31 - 1 x 2", 2147483647, 2},
  };
  for (const auto &c : cases) {
    EXPECT_EXIT(
        {
          DynArray_real_T *a = nullptr;
          emxInit_real_T(&a, 2);
          resize(a, c.rows, c.cols);
        },
        ::testing::KilledBySignal(SIGABRT), "")
        << c.name;
  }
  EXPECT_EXIT(
      {
        DynArray_int32_T *a = nullptr;
        emxInit_int32_T(&a, 3);
        for (int32_T d = 0; d < 3; ++d) a->size[d] = 2048;  // 2^33, wraps to 0
        emxEnsureCapacity_int32_T(a, 0);
      },
      ::testing::KilledBySignal(SIGABRT), "")
      << "three dimensions";
}

TEST(DynArray, GrowthRuleNearTheInt32Limit) {
  // Too large to allocate in a test, so the rule the arrays use is checked
  // directly.
  EXPECT_EQ(wsj::grown_capacity(1073741824, 1073741825), 2147483647);
  EXPECT_EQ(wsj::grown_capacity(536870912, 536870913), 1073741824);
  EXPECT_EQ(wsj::grown_capacity(0, 7505), 8192);
  EXPECT_EQ(wsj::grown_capacity(2048, 3000), 4096);
  EXPECT_EQ(wsj::grown_capacity(100, 50), 100);
}

TEST(DynArray, WrappedStorageIsCopiedNotFreed) {
  real_T storage[4] = {1, 2, 3, 4};
  int32_T size[2] = {1, 4};
  DynArray_real_T wrapped{storage, size, 4, 2, false};
  size[1] = 40;
  emxEnsureCapacity_real_T(&wrapped, 4);
  EXPECT_NE(wrapped.data, storage);
  EXPECT_TRUE(wrapped.ownsData);
  EXPECT_EQ(wrapped.capacity, 64);
  EXPECT_EQ(wrapped.data[3], 4.0);
  EXPECT_EQ(wrapped.data[4], 0.0);
  EXPECT_EQ(storage[3], 4.0);
  std::free(wrapped.data);
}

TEST(DynArray, ComplexAndIntegerMembersFollowTheSameRule) {
  DynArray_creal_T *c = nullptr;
  emxInit_creal_T1(&c, 1);
  c->size[0] = 4096;
  emxEnsureCapacity_creal_T1(c, 0);
  EXPECT_EQ(c->capacity, 4096);
  EXPECT_EQ(c->data[4095].im, 0.0);
  emxFree_creal_T(&c);
  EXPECT_EQ(c, nullptr);

  DynArray_int32_T *k = nullptr;
  emxInit_int32_T(&k, 2);
  k->size[0] = 1;
  k->size[1] = 51;
  emxEnsureCapacity_int32_T(k, 0);
  EXPECT_EQ(k->capacity, 64);
  emxFree_int32_T(&k);
}

}  // namespace
