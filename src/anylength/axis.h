// The caller's axis: its checks, its direction and whether it is equally
// spaced, and the positions of the samples in ascending axis order.
#pragma once

#include <cstdint>

namespace wsj {

// Sample i in ascending axis order is element at(i) of the caller's arrays.
struct AxisOrder {
  int64_t n;
  bool descending;
  int64_t at(int64_t i) const { return descending ? n - 1 - i : i; }
};

// The first problem of an axis: a status (RAMAN_DENOISE_OK when there is
// none) and the element where it shows (the non-finite value, the second of
// two equal neighbours, the first step against the direction of the first).
struct AxisFault {
  int status;
  int64_t index;
};

// Checks, each over the whole axis before the next: every value finite, no
// two neighbours equal, one direction throughout.  n >= 1.
AxisFault check_axis(const double axis[], int64_t n);

// Direction and spacing of a checked axis (NULL: equally spaced, ascending).
struct AxisShape {
  AxisOrder order;
  bool equally_spaced;
};
AxisShape axis_shape(const double axis[], int64_t n);

// The ascending index of the first sample whose position, scaled as
// ascending_positions scales it, does not exceed the one before; -1 when
// every position exceeds the one before (always for an equally spaced or
// absent axis).
int64_t first_merged_position(const double axis[], const AxisShape &shape);

// Positions of the samples in ascending order: the sample numbers
// 0, 1, ..., n - 1 when the axis is equally spaced or absent; otherwise the
// axis values times the power of two that brings the mean step into [1, 2)
// (exact, and no spline changes under a scaling of its abscissa).  Returns
// false when that scaling makes two positions equal (an axis whose smallest
// step lies some 2^-1000 below its span), true otherwise.
bool ascending_positions(const double axis[], const AxisShape &shape, double positions[]);

}  // namespace wsj
