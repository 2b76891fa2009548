#include "number_text.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

namespace wsio {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char mark_char(DecimalMark mark) { return mark == DecimalMark::point ? '.' : ','; }

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (lower_char(text[k]) != lower[k]) return false;
  }
  return true;
}

// The non-finite values spelled out: NaN or an infinity.
enum class Spelled { none, nan, infinity };

Spelled spelled_value(std::string_view body) {
  if (body.size() < 3 || body.size() > 8) return Spelled::none;
  if (equal_ignoring_case(body, "nan")) return Spelled::nan;
  if (equal_ignoring_case(body, "inf") || equal_ignoring_case(body, "infinity")) return Spelled::infinity;
  return Spelled::none;
}

#if defined(__cpp_lib_to_chars)

const char *digits_text(char *text, std::size_t size, double value, int digits) {
  return std::to_chars(text, text + size, value, std::chars_format::general, digits).ptr;
}

const char *shortest_text(char *text, std::size_t size, double value) {
  return std::to_chars(text, text + size, value).ptr;
}

#else

// Standard libraries without floating-point to_chars (Emscripten 3.1.6's
// libc++).  With a precision, to_chars is defined as printf's %.*g in the C
// locale, which the C library gives exactly.
const char *digits_text(char *text, std::size_t size, double value, int digits) {
  const int length = std::snprintf(text, size, "%.*g", digits, value);
  return text + (length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), size - 1) : 0);
}

// The fewest correctly rounded digits that read back as `value` (printf's
// %.*e at 1 to 17 digits), laid out as to_chars lays out its shortest form:
// fixed or scientific, whichever is shorter, fixed on a tie.
const char *shortest_text(char *text, std::size_t size, double value) {
  char scientific[40];
  int length = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    length = std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    double back = 0.0;
    fast_float::from_chars(scientific, scientific + length, back);
    if (back == value) break;
  }
  const std::string_view form(scientific, static_cast<std::size_t>(length));
  const bool negative = form[0] == '-';
  const std::size_t e = form.find('e');
  std::string digits;
  for (std::size_t k = negative ? 1 : 0; k < e; ++k) {
    if (form[k] != '.') digits += form[k];
  }
  const int exponent = std::atoi(scientific + e + 1);
  std::string fixed = negative ? "-" : "";
  if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (whole >= digits.size()) {
      fixed += digits + std::string(whole - digits.size(), '0');
    } else {
      fixed += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const std::string_view chosen = fixed.size() <= form.size() ? std::string_view(fixed) : form;
  const std::size_t count = std::min(chosen.size(), size);
  std::copy(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(count), text);
  return text + count;
}

#endif

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal number without exponent whose digits make an integer below 2^53
// with at most 22 of them after the mark, read at `begin`: its value is
// that integer divided by a power of ten, both exact, so the one division
// rounds it correctly (as every correct reader rounds it).  The end of its
// digits, or nullptr when it is no such number.
const char *short_decimal(const char *begin, const char *end, char mark, double &value) {
  const char *at = begin;
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;
  int count = 0, after_mark = 0;
  bool marked = false, whole = false;
  for (; at < end; ++at) {
    const char c = *at;
    if (c >= '0' && c <= '9') {
      if (++count > 15) return nullptr;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      after_mark += marked;
      whole = whole || !marked;
    } else if (c == mark && !marked) {
      marked = true;
    } else {
      break;
    }
  }
  if (count == 0 || after_mark > 22) return nullptr;
  if (at < end && (*at == 'e' || *at == 'E')) return nullptr;
  // A comma mark needs digits on both sides of it (a point may have none
  // on one side).
  if (marked && mark == ',' && (!whole || after_mark == 0)) return nullptr;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[after_mark];
  value = negative ? -magnitude : magnitude;
  return at;
}

}  // namespace

const char *plain_number(const char *begin, const char *end, DecimalMark mark, double &value) {
  if (begin == end) return nullptr;
  if (const char *stop = short_decimal(begin, end, mark == DecimalMark::point ? '.' : ',', value)) return stop;
  const char first = *begin;
  const bool point = mark == DecimalMark::point;
  if (!((first >= '0' && first <= '9') || first == '-' || (point && first == '.'))) return nullptr;
  const fast_float::parse_options options{fast_float::chars_format::general, point ? '.' : ','};
  const auto result = fast_float::from_chars_advanced(begin, end, value, options);
  if (result.ec != std::errc() || !std::isfinite(value)) return nullptr;
  if (!point) {
    // A comma mark needs a digit on both sides.
    for (const char *c = begin; c < result.ptr; ++c) {
      if (*c != ',') continue;
      if (c == begin || c + 1 == result.ptr || c[-1] < '0' || c[-1] > '9' || c[1] < '0' || c[1] > '9') return nullptr;
    }
  }
  return result.ptr;
}

ParsedNumber parse_number(std::string_view field, DecimalMark mark) {
  using Status = ParsedNumber::Status;
  const bool has_sign = !field.empty() && (field[0] == '+' || field[0] == '-');
  const bool negative = has_sign && field[0] == '-';
  const std::string_view body = field.substr(has_sign ? 1 : 0);
  if (body.empty()) return {};
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (!is_digit(body[0]) && body[0] != mark_char(mark)) {
    switch (spelled_value(body)) {
      case Spelled::nan:
        return {Status::ok, negative ? -std::numeric_limits<double>::quiet_NaN()
                                     : std::numeric_limits<double>::quiet_NaN()};
      case Spelled::infinity: return {Status::ok, negative ? -inf : inf};
      case Spelled::none: break;
    }
    return {};
  }
  // fast_float reads the grammar of a point mark (".5" and "5." included)
  // and rounds correctly; a comma mark also needs a digit on both sides.
  double value = 0.0;
  const fast_float::parse_options options{fast_float::chars_format::general, mark_char(mark)};
  const auto result = fast_float::from_chars_advanced(body.data(), body.data() + body.size(), value, options);
  if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return {};
  if (mark == DecimalMark::comma) {
    const std::size_t comma = body.find(',');
    if (comma != std::string_view::npos &&
        (comma == 0 || comma + 1 == body.size() || !is_digit(body[comma + 1]))) {
      return {};
    }
  }
  if (std::isinf(value)) return {Status::out_of_range, negative ? -value : value};
  return {Status::ok, negative ? -value : value};
}

FieldValue classify_field(std::string_view field, DecimalMark mark) {
  if (field.empty()) return {FieldKind::missing, 0.0};
  const char first = field[0];
  // The common case first: a plain decimal number of a decimal point.
  if (mark == DecimalMark::point && (is_digit(first) || first == '-' || first == '.')) {
    double value = 0.0;
    const char *end = field.data() + field.size();
    const auto result = fast_float::from_chars(field.data(), end, value);
    if (result.ec == std::errc() && result.ptr == end && std::isfinite(value)) return {FieldKind::number, value};
  }
  if (is_digit(first) || first == '.' || first == ',' || first == '+' || first == '-' || first == 'n' ||
      first == 'N' || first == 'i' || first == 'I') {
    const ParsedNumber parsed = parse_number(field, mark);
    if (parsed.status == ParsedNumber::Status::out_of_range) return {FieldKind::out_of_range, 0.0};
    if (parsed.status == ParsedNumber::Status::ok) {
      if (std::isnan(parsed.value)) return {FieldKind::missing, 0.0};
      return {FieldKind::number, parsed.value};
    }
  }
  if (field == "-" || field == "--" || equal_ignoring_case(field, "na") || equal_ignoring_case(field, "n/a")) {
    return {FieldKind::missing, 0.0};
  }
  return {FieldKind::text, 0.0};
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
  const char *end = digits == kShortestDigits ? shortest_text(text, sizeof text, value)
                                              : digits_text(text, sizeof text, value, digits);
  const std::size_t start = out.size();
  out.append(text, static_cast<std::size_t>(end - text));
  if (mark == DecimalMark::comma) {
    for (std::size_t k = start; k < out.size(); ++k) {
      if (out[k] == '.') out[k] = ',';
    }
  }
}

}  // namespace wsio
