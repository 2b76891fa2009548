// Decimal exponents and powers of ten without log10 or pow: floor(log10 x)
// from the binary exponent and one exact comparison with a power of ten,
// 10^k read from a table of correctly rounded values.
#include <cstdint>

#include "elementary/binary64.h"
#include "elementary/decimal_table.h"
#include "elementary/elementary.h"

namespace wsj::elementary {
namespace {

constexpr double kLog10Of2 = 0.30102999566398120;  // RN(log10 2)

// e with 2^e <= x < 2^(e+1), for positive finite x (subnormals included).
int binary_exponent(double x) {
  const int biased = biased_exponent(x);
  if (biased != 0) return biased - 1023;
  return -1074 + bit_length(bits_of(x) & ((uint64_t{1} << 52) - 1)) - 1;
}

// x >= 10^k exactly.  A double other than the nearest one to 10^k lies on
// the same side of 10^k as of the nearest (no double lies between them), and
// the nearest itself lies at or above 10^k unless it was rounded down.
bool at_least_power_of_ten(double x, int k) {
  const DecimalPower &p = kDecimalPowers[k - kLowestDecimalPower];
  if (x != p.nearest) return x > p.nearest;
  return !p.below;
}

}  // namespace

// With 2^e <= x < 2^(e+1) and k = floor(e log10 2): 10^k <= 2^e <= x and
// x < 2^(e+1) < 10^(k+2), so floor(log10 x) is k or k + 1.  The product
// e * RN(log10 2) floors to floor(e log10 2) for every |e| <= 1074: those
// are at least 2e-4 from an integer, the product's error is below 2e-13.
int floor_log10(double x) {
  const int e = binary_exponent(x);
  const double estimate = static_cast<double>(e) * kLog10Of2;
  int k = static_cast<int>(estimate);
  if (static_cast<double>(k) > estimate) --k;  // floor for negative e
  return at_least_power_of_ten(x, k + 1) ? k + 1 : k;
}

double power_of_ten(int k) {
  if (k < kLowestDecimalPower) return 0.0;
  if (k > kHighestDecimalPower) return kInfinity;
  return kDecimalPowers[k - kLowestDecimalPower].nearest;
}

}  // namespace wsj::elementary
