/*
 * Turns a zero max_numbers into a real bound; 8 GiB gives 2^28 numbers.
 */
#include "read_limits.h"

namespace wsio {

ReadLimits resolved_limits(ReadLimits limits, std::size_t memory_bytes) {
  if (limits.max_numbers == 0) {
    limits.max_numbers = memory_bytes > 0 ? memory_bytes / kBytesPerNumber : std::size_t{1} << 28;
  }
  return limits;
}

}  // namespace wsio
