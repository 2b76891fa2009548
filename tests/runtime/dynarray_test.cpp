#include <gtest/gtest.h>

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
