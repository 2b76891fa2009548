// Numbers as spectrum files write them, in and out, and the fields of a
// table as what they hold: a number, a missing value, or text.
#pragma once

#include <cstdint>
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
// subnormal as usual.  The value is the double nearest to the decimal
// number written (correctly rounded, as strtod gives it).
ParsedNumber parse_number(std::string_view field, DecimalMark mark);

// What a field of a table holds.
//   number        a finite number, or an infinity ("inf", "-Infinity")
//   missing       no value: empty, NA, N/A, NaN (any letter case, NaN with
//                 an optional sign), "-" or "--"
//   out_of_range  a number beyond the double range ("1e999")
//   text          anything else
enum class FieldKind : std::uint8_t { number, missing, out_of_range, text };

struct FieldValue {
  FieldKind kind = FieldKind::text;
  double value = 0.0;  // of a number
};

FieldValue classify_field(std::string_view field, DecimalMark mark);

// A finite number of the grammar of parse_number, without '+' or spelled
// values, read at `begin` (before `end`): the end of its text, or nullptr.
// The fast way of the table reader, which then looks at what follows;
// short decimals without exponent are read with one exact division (the
// value is the same as parse_number's).
const char *plain_number(const char *begin, const char *end, DecimalMark mark, double &value);

// True when `field` begins as a number does: an optional sign, then a digit
// or the decimal mark followed by a digit.  Used to tell a broken row of a
// table from a line of text.
bool starts_like_number(std::string_view field, DecimalMark mark);

// Appends `value` with `digits` significant digits (1 to 17, written as
// printf's %.*g would in the C locale but with the decimal mark given), or
// with kShortestDigits the shortest text that reads back as the same double;
// NaN, Inf and -Inf for the non-finite values.
void append_number(std::string &out, double value, int digits, DecimalMark mark);

constexpr int kShortestDigits = 0;
// 17 significant digits read back as the same double too.
constexpr int kRoundTripDigits = 17;

}  // namespace wsio
