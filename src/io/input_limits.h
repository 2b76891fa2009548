// Bounds on what is read as a spectrum file.  A spectrum file holds a few
// thousand rows (a map written one row per point and shift: up to about a
// million) of at most a few thousand numbers; anything larger is refused at
// the first byte past a bound, before it costs time or memory.
#pragma once

#include <cstddef>

namespace wsio {

struct InputLimits {
  std::size_t max_bytes = std::size_t{128} << 20;      // whole input
  std::size_t max_line_bytes = std::size_t{1} << 20;   // one line, terminator excluded
  std::size_t max_lines = 1'000'000;
  std::size_t max_numbers = std::size_t{1} << 24;      // cells of the table
};

}  // namespace wsio
