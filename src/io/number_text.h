// Numbers as spectrum files write them, in and out.
#pragma once

#include <string>
#include <string_view>

namespace wsio {

enum class DecimalMark { point, comma };

struct ParsedNumber {
  enum class Status { ok, not_a_number, out_of_range };
  Status status = Status::not_a_number;
  double value = 0.0;
};

// A whole field read as a number:
//   [sign] digits [mark [digits]] [exponent]   (point: digits after it optional)
//   [sign] mark digits                         (point only: ".5")
//   [sign] nan | inf | infinity                (any letter case)
// where exponent is e or E, an optional sign and digits.  A comma mark needs
// digits on both sides ("3,5"), so "3," and ",5" are not numbers.  No
// blanks, thousands separators or hexadecimal.  Finite numbers beyond the
// double range are out_of_range; those below it round to zero or a
// subnormal as usual.
ParsedNumber parse_number(std::string_view field, DecimalMark mark);

// True when `field` begins as a number does: an optional sign, then a digit
// or the decimal mark followed by a digit.  Used to tell a broken row of a
// table from a line of text.
bool starts_like_number(std::string_view field, DecimalMark mark);

// Appends `value` with `digits` significant digits (1 to 17; 17 reads back
// as the same double), written as printf's %.*g would in the C locale but
// with the decimal mark given; NaN, Inf and -Inf for the non-finite values.
void append_number(std::string &out, double value, int digits, DecimalMark mark);

constexpr int kRoundTripDigits = 17;

}  // namespace wsio
