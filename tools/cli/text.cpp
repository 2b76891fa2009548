/*
 * Wraps the reader library's C functions for text and numbers, so that callers get strings and
 * optionals instead of buffers and status codes.
 */
#include "text.h"

#include <cmath>
#include <string>

#include "wavelet_smooth_io.h"

namespace cli {

std::string shown(std::string_view text, std::size_t max_chars) {
  // The first call has no buffer and only measures; the second fills the string, and the resize
  // drops the extra byte.
  std::string out(raman_io_shown_text(text.data(), text.size(), max_chars, nullptr, 0) + 1, '\0');
  out.resize(raman_io_shown_text(text.data(), text.size(), max_chars, out.data(), out.size()));
  return out;
}

std::string source_name(const std::string &path) { return path == "-" ? "<stdin>" : shown(path, 200); }

std::optional<double> finite_number(std::string_view text) {
  double value = 0.0;
  if (raman_io_parse_number(text.data(), text.size(), RAMAN_IO_DECIMAL_POINT, &value) != RAMAN_IO_OK) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

void append_number(std::string &out, double value, int digits) {
  // Seventeen digits with sign, point and exponent take about 24 characters.
  char text[40];
  const std::size_t length = raman_io_format_number(value, digits, RAMAN_IO_DECIMAL_POINT, text, sizeof text);
  out.append(text, length);
}

}  // namespace cli
