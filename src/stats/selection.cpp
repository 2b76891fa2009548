// Quickselect: partition around a pivot, keep the side that holds the wanted
// rank, and switch to a median-of-medians pivot when two partitions in a row
// have not halved the range.
#include "stats/selection.h"

#include <utility>

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

// v viewed with positions counted from 1, as ranks are.
class Positions {
 public:
  explicit Positions(real_T *v) : v_(v) {}
  real_T &operator[](int32_T i) const { return v_[i - 1]; }
  void swap(int32_T i, int32_T j) const { std::swap(v_[i - 1], v_[j - 1]); }
  const real_T *data() const { return v_; }

 private:
  real_T *v_;
};

struct Split {
  int32_T position;  // where the pivot ends up
  int32_T equal;     // values equal to the pivot in front of it
};

// Partition of v(lo..hi) around the value at `pivot`: values not above it
// gather at the front in scan order, the pivot follows them.  Counting the
// values equal to the pivot lets a run of ties end the search at once.
//
// A value equal to or below the pivot (never a NaN) swaps with the store
// position.  The scan runs in blocks: first the positions of the block that
// will move are collected, with no branch on the values (whose outcome the
// processor would mispredict about half of the time), then their swaps are
// made in scan order.  The swaps are exactly those of a plain scan: a swap
// writes only its own position and the store position, never a later
// position of the block, so the values compared are the ones a plain scan
// would meet.
Split partition(Positions v, int32_T pivot, int32_T lo, int32_T hi) {
  constexpr int32_T kBlock = 64;
  const real_T p = v[pivot];
  v.swap(pivot, hi);
  real_T *data = &v[1];  // offsets from here on count from 0
  int32_T store = lo - 1;
  int32_T equal = 0;
  int32_T moving[kBlock];
  for (int32_T start = lo - 1; start < hi - 1; start += kBlock) {
    const int32_T end = start + kBlock < hi - 1 ? start + kBlock : hi - 1;
    int32_T count = 0;
    for (int32_T i = start; i < end; ++i) {
      const real_T x = data[i];
      moving[count] = i;
      count += x <= p ? 1 : 0;
      equal += x == p ? 1 : 0;
    }
    for (int32_T m = 0; m < count; ++m) {
      const int32_T i = moving[m];
      const real_T x = data[i];
      data[i] = data[store];
      data[store] = x;
      ++store;
    }
  }
  ++store;  // back to positions counted from 1
  v.swap(store, hi);
  return {store, equal};
}

// Median of the first, middle and last value, moved to the front.
void median_of_three_to_front(Positions v, int32_T lo, int32_T hi) {
  const int32_T count = hi - lo + 1;
  if (count < 3) return;
  const int32_T mid = lo + (count - 1) / 2;
  int32_T smallest = 0;
  int32_T middle = 0;
  int32_T largest = 0;
  sort3(lo, v[lo], mid, v[mid], hi, v[hi], &smallest, &middle, &largest);
  if (middle > lo) v.swap(middle, lo);
}

// Median of medians of groups of five, built in place: each round gathers
// the group medians at the front and repeats on them until one remains.
void median_of_medians_to_front(Positions v, int32_T lo, int32_T hi) {
  int32_T count = hi - lo + 1;
  if (count < 2) return;
  do {
    int32_T groups = count / 5;
    for (int32_T j = 0; j < groups; ++j) {
      const int32_T first = lo + 5 * j;
      v.swap(wsj::group_median_index(v.data(), first, first + 4), lo + j);
    }
    if (count > 5 * groups) {
      v.swap(wsj::group_median_index(v.data(), lo + 5 * groups, lo + count - 1), lo + groups);
      ++groups;
    }
    count = groups;
  } while (count > 1);
}

}  // namespace

namespace wsj {

int32_T group_median_index(const real_T v[], int32_T lo, int32_T hi) {
  const auto at = [v](int32_T i) { return v[i - 1]; };
  const int32_T count = hi - lo + 1;
  if (count <= 2) return lo;
  int32_T p = 0;
  int32_T q = 0;
  int32_T r = 0;
  sort3(lo, at(lo), lo + 1, at(lo + 1), lo + 2, at(lo + 2), &p, &q, &r);
  if (count < 5) return q;  // a fourth value is ignored
  // Of the last two, u is the smaller and U the larger; a tie keeps their order.
  const bool swapped = at(lo + 4) < at(lo + 3);
  const int32_T u = swapped ? lo + 4 : lo + 3;
  const int32_T U = swapped ? lo + 3 : lo + 4;
  if (at(U) < at(p)) return p;
  if (at(U) < at(q)) return U;
  if (at(u) < at(q)) return q;
  if (at(u) < at(r)) return u;
  return r;
}

Selection select_rank(real_T data[], int32_T k, int32_T vlen, SelectionTrace *trace) {
  if (k > vlen || k < 1 || vlen < 1) return {rtNaN, 0, 0};
  if (vlen < 2) return {data[vlen - 1], 1, vlen};
  const Positions v(data);
  int32_T lo = 1;
  int32_T hi = vlen;
  int32_T pivot = k;  // first pivot: whatever stands at the wanted position
  int32_T partitions = 0;
  int32_T checked_count = vlen;  // range size at the previous progress check
  bool slow = false;
  while (hi > lo) {
    const Split split = partition(v, pivot, lo, hi);
    ++partitions;
    if (trace != nullptr) ++trace->partitions;
    // Narrow to the side holding rank k; stop once k falls among the ties.
    const int32_T s = split.position;
    if (s < k) {
      lo = s + 1;
    } else {
      const int32_T a = s - split.equal;
      if (a <= k) return {v[s], a, s};
      hi = s - 1;
    }
    // Progress check every second partition: slow unless the range halved.
    const int32_T count = hi - lo + 1;
    if (partitions % 2 == 0) {
      slow = count - 1 >= checked_count / 2;
      checked_count = count;
    }
    if (slow) {
      if (trace != nullptr && count >= 2) ++trace->slow_pivots;
      median_of_medians_to_front(v, lo, hi);
    } else {
      median_of_three_to_front(v, lo, hi);
    }
    pivot = lo;
  }
  // One position left: it is position k itself.
  return {v[k], k, k};
}

}  // namespace wsj

extern "C" {

// Ordering of three values by strict comparisons only, so that equal values
// keep a fixed, documented order.
void sort3(int32_T i1, real_T v1, int32_T i2, real_T v2, int32_T i3, real_T v3, int32_T *j1,
           int32_T *j2, int32_T *j3) {
  const auto order = [&](int32_T smallest, int32_T middle, int32_T largest) {
    *j1 = smallest;
    *j2 = middle;
    *j3 = largest;
  };
  if (v1 < v2) {
    if (v2 < v3) {
      order(i1, i2, i3);
    } else if (v1 < v3) {
      order(i1, i3, i2);
    } else {
      order(i3, i1, i2);
    }
  } else if (v1 < v3) {
    order(i2, i1, i3);
  } else if (v2 < v3) {
    order(i2, i3, i1);
  } else {
    order(i3, i2, i1);
  }
}

void quickselect(real_T v[1501], real_T *value, int32_T *a, int32_T *b) {
  b_quickselect(v, wsj::kSpectrumMiddleRank, wsj::kSpectrumLength, value, a, b);
}

void b_quickselect(real_T v_data[], int32_T k, int32_T vlen, real_T *value, int32_T *a,
                   int32_T *b) {
  const wsj::Selection selected = wsj::select_rank(v_data, k, vlen);
  *value = selected.value;
  *a = selected.a;
  *b = selected.b;
}

}  // extern "C"
