#include "number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace wsio {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char mark_char(DecimalMark mark) { return mark == DecimalMark::point ? '.' : ','; }

bool equal_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
    if (c != lower[k]) return false;
  }
  return true;
}

std::size_t digits_from(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// Position just past a well-formed number at the start of `body` (the field
// without its sign), or 0 when it is not one.
std::size_t number_length(std::string_view body, char mark) {
  std::size_t at = 0;
  const std::size_t whole = digits_from(body, at);
  at += whole;
  std::size_t fraction = 0;
  const bool has_mark = at < body.size() && body[at] == mark;
  if (has_mark) {
    ++at;
    fraction = digits_from(body, at);
    at += fraction;
  }
  const bool mantissa_ok = mark == '.' ? whole + fraction > 0
                                       : whole > 0 && (!has_mark || fraction > 0);
  if (!mantissa_ok) return 0;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < body.size() && (body[exponent] == '+' || body[exponent] == '-')) ++exponent;
    const std::size_t exponent_digits = digits_from(body, exponent);
    if (exponent_digits == 0) return 0;
    at = exponent + exponent_digits;
  }
  return at;
}

}  // namespace

ParsedNumber parse_number(std::string_view field, DecimalMark mark) {
  using Status = ParsedNumber::Status;
  const bool has_sign = !field.empty() && (field[0] == '+' || field[0] == '-');
  const bool negative = has_sign && field[0] == '-';
  const std::string_view body = field.substr(has_sign ? 1 : 0);
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (equal_ignoring_case(body, "nan")) {
    return {Status::ok, negative ? -std::numeric_limits<double>::quiet_NaN()
                                 : std::numeric_limits<double>::quiet_NaN()};
  }
  if (equal_ignoring_case(body, "inf") || equal_ignoring_case(body, "infinity")) {
    return {Status::ok, negative ? -inf : inf};
  }
  if (body.empty() || number_length(body, mark_char(mark)) != body.size()) return {};

  // strtod reads the C locale's form: the point as mark, a leading minus.
  std::string text;
  text.reserve(field.size() + 1);
  if (negative) text += '-';
  for (const char c : body) text += c == ',' ? '.' : c;
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return {Status::out_of_range, value};
  return {Status::ok, value};
}

bool starts_like_number(std::string_view field, DecimalMark mark) {
  std::size_t at = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (at < field.size() && field[at] == mark_char(mark)) ++at;
  return at < field.size() && is_digit(field[at]);
}

void append_number(std::string &out, double value, int digits, DecimalMark mark) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Inf" : "Inf";
    return;
  }
  char text[40];
#if defined(__cpp_lib_to_chars)
  const char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
#else
  // Standard libraries without floating-point to_chars (Emscripten 3.1.6's
  // libc++): to_chars in this form is defined as printf's %.*g in the C
  // locale, which the C library gives exactly.
  const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
  const char *end = text + (length > 0 ? std::min<int>(length, sizeof text - 1) : 0);
#endif
  for (const char *c = text; c != end; ++c) {
    out += *c == '.' ? mark_char(mark) : *c;
  }
}

}  // namespace wsio
