// Bounds on what is read as a spectrum file.  None is a fixed count of
// lines or bytes: a file is as long as the numbers it holds need, and the
// bounds only stop what cannot be a spectrum file before it costs time or
// memory, at the first byte or number past them.
#pragma once

#include <cstddef>

namespace wsio {

struct ReadLimits {
  // Numbers kept in memory (table cells, SPC points); 0: as many as the
  // machine's memory holds at kBytesPerNumber each.
  std::size_t max_numbers = 0;
  // Fields of one table row: a million spectra side by side.
  std::size_t max_columns = std::size_t{1} << 20;
  // One line: past dense_line_bytes a line must hold at least one field
  // separator (, ; tab or blank) per kBytesPerField bytes, so that what is
  // held of it is in proportion to the fields it gives; never more than
  // max_line_bytes (a million fields of 64 bytes).
  std::size_t dense_line_bytes = std::size_t{1} << 20;
  std::size_t max_line_bytes = std::size_t{64} << 20;
  // Lines of text (metadata above the table, a trailer below it) around
  // the table: a file with more is not a spectrum file.
  std::size_t max_text_lines = 100'000;
};

constexpr std::size_t kBytesPerField = 64;
// What one number read costs through a whole run: its double, its result,
// the working copies of the denoiser and the text written.
constexpr std::size_t kBytesPerNumber = 32;

// `limits` with max_numbers filled in from `memory_bytes` (0: unknown, then
// 2^28 numbers).
ReadLimits resolved_limits(ReadLimits limits, std::size_t memory_bytes);

}  // namespace wsio
