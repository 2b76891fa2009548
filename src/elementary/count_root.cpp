// n^(1/3) of a sample count as C's pow(n, 0.3333333333333333) would give it
// correctly rounded: read from a table made with MPFR.
#include "elementary/count_root_table.h"
#include "elementary/elementary.h"

namespace wsj::elementary {

double count_root(int count) {
  if (count < 0 || count > kLargestCount) return __builtin_nan("");
  return kCountRoot[count];
}

}  // namespace wsj::elementary
