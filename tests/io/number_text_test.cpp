// Numbers in and out: the grammar of a field, round trips of every double,
// digits as printf writes them, non-finite spellings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "number_text.h"

namespace {

using wsio::DecimalMark;
using wsio::ParsedNumber;
using Status = ParsedNumber::Status;

// One row of the grammar table. `value` is compared only where `status` is ok, so the 0 in the
// refused rows is a filler and not an expected result.
struct Field {
  const char *text;
  DecimalMark mark;
  Status status;
  double value;
};

// The two marks exclude each other: "3189,305" is 3189.305 with the comma and no number with the
// point. They also differ at the edges: ".5" and "5." are numbers, ",5" and "5," are not. Too
// small a number is ok and reads as zero, too large a one has a status of its own.
const Field kFields[] = {
    {"829.8808126", DecimalMark::point, Status::ok, 829.8808126},
    {"-0.5e-3", DecimalMark::point, Status::ok, -0.5e-3},
    {"+12", DecimalMark::point, Status::ok, 12},
    {".5", DecimalMark::point, Status::ok, 0.5},
    {"5.", DecimalMark::point, Status::ok, 5},
    {"1E+03", DecimalMark::point, Status::ok, 1000},
    {"3189,305", DecimalMark::comma, Status::ok, 3189.305},
    {"-2,5e-3", DecimalMark::comma, Status::ok, -2.5e-3},
    {"4.9e-324", DecimalMark::point, Status::ok, 4.9e-324},  // subnormal
    {"1e-400", DecimalMark::point, Status::ok, 0.0},         // below the range: zero
    {"1e999", DecimalMark::point, Status::out_of_range, 0},
    {"-1e999", DecimalMark::point, Status::out_of_range, 0},
    {"3189,305", DecimalMark::point, Status::not_a_number, 0},
    {"3189.305", DecimalMark::comma, Status::not_a_number, 0},
    {"5,", DecimalMark::comma, Status::not_a_number, 0},
    {",5", DecimalMark::comma, Status::not_a_number, 0},
    {"1.234,5", DecimalMark::comma, Status::not_a_number, 0},
    {"", DecimalMark::point, Status::not_a_number, 0},
    {"-", DecimalMark::point, Status::not_a_number, 0},
    {".", DecimalMark::point, Status::not_a_number, 0},
    {"1e", DecimalMark::point, Status::not_a_number, 0},
    {"1e+", DecimalMark::point, Status::not_a_number, 0},
    {"0x1p3", DecimalMark::point, Status::not_a_number, 0},
    {"1 2", DecimalMark::point, Status::not_a_number, 0},
    {"12x", DecimalMark::point, Status::not_a_number, 0},
    {"--1", DecimalMark::point, Status::not_a_number, 0},
    {"nanx", DecimalMark::point, Status::not_a_number, 0},
};

TEST(NumberText, FieldGrammar) {
  for (const Field &field : kFields) {
    const ParsedNumber parsed = wsio::parse_number(field.text, field.mark);
    EXPECT_EQ(parsed.status, field.status) << "'" << field.text << "'";
    if (field.status == Status::ok) {
      EXPECT_EQ(parsed.value, field.value) << "'" << field.text << "'";
    }
  }
}

TEST(NumberText, NonFiniteSpellings) {
  // NaN equals nothing, itself included, so these go through isnan and not EXPECT_EQ.
  for (const char *text : {"nan", "NaN", "-nan", "NAN", "+nan"}) {
    EXPECT_TRUE(std::isnan(wsio::parse_number(text, DecimalMark::point).value)) << text;
  }
  for (const char *text : {"inf", "Inf", "+Infinity", "INF"}) {
    EXPECT_EQ(wsio::parse_number(text, DecimalMark::comma).value, INFINITY) << text;
  }
  EXPECT_EQ(wsio::parse_number("-Inf", DecimalMark::point).value, -INFINITY);

  std::string out;
  // append_number adds to the end of `out`, so one string collects all four. NaN loses its sign on
  // the way out, infinity keeps it.
  for (const double value : {NAN, -NAN, INFINITY, -INFINITY}) {
    wsio::append_number(out, value, 17, DecimalMark::point);
    out += ' ';
  }
  EXPECT_EQ(out, "NaN NaN Inf -Inf ");
}

// Comparing bit patterns tells -0.0 from 0.0, which == calls equal. The memcpy reads the bytes
// without breaking the aliasing rules.
std::uint64_t bits(double value) {
  std::uint64_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// 17 significant digits read back as the same double, for doubles of every
// exponent (random bit patterns), zeros of both signs and the extremes.
TEST(NumberText, SeventeenDigitsRoundTrip) {
  // A fixed seed draws the same patterns in every run, so a failure can be repeated.
  std::mt19937_64 random(20241004);
  std::vector<double> values = {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 829.8808126};
  for (int k = 0; k < 100000; ++k) {
    const std::uint64_t pattern = random();
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    // A pattern with all exponent bits set is an infinity or a NaN, about one in 2048. Those are
    // dropped, since a NaN's sign and payload would not survive being written as "NaN".
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const DecimalMark mark : {DecimalMark::point, DecimalMark::comma}) {
    for (const double value : values) {
      std::string text;
      wsio::append_number(text, value, wsio::kRoundTripDigits, mark);
      const ParsedNumber parsed = wsio::parse_number(text, mark);
      ASSERT_EQ(parsed.status, Status::ok) << text;
      ASSERT_EQ(bits(parsed.value), bits(value)) << text;
    }
  }
}

// Fewer digits are written as printf's %.*g writes them.
TEST(NumberText, DigitsAsPrintfWritesThem) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int k = 0; k < 20000; ++k) {
    // Magnitudes stay below 10 * 2^30, about 1.1e10, and go down to tiny fractions, so %g takes
    // both its plain and its exponent form.
    const double value = std::ldexp(mantissa(random), exponent(random));
    // Runs through 1 to 17 digits: k = 16 gives 17, k = 17 starts again at 1.
    const int digits = 1 + k % 17;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*g", digits, value);
    std::string text;
    wsio::append_number(text, value, digits, DecimalMark::point);
    ASSERT_EQ(text, expected) << digits;
    std::string comma;
    wsio::append_number(comma, value, digits, DecimalMark::comma);
    // Changes `text` in place, so this must follow its comparison with printf's output. The comma
    // form may differ from the point form in the mark alone.
    for (char &c : text) c = c == '.' ? ',' : c;
    ASSERT_EQ(comma, text);
  }
}

TEST(NumberText, StartsLikeANumber) {
  // Only the start counts: "1/cm" and a date pass although neither is a number as a whole. A sign
  // or a mark without a digit after it is not enough.
  for (const char *text : {"1/cm", "-5x", ".5", "+0", "2024-01-01"}) {
    EXPECT_TRUE(wsio::starts_like_number(text, DecimalMark::point)) << text;
  }
  for (const char *text : {"shift", "#Wave", "-", ".", ",5", "", "Pixel 1"}) {
    EXPECT_FALSE(wsio::starts_like_number(text, DecimalMark::point)) << text;
  }
  // Looser than parse_number, which refuses ",5" with the comma.
  EXPECT_TRUE(wsio::starts_like_number(",5", DecimalMark::comma));
}

}  // namespace

namespace {

// The table reader's fast way gives parse_number's value, bit for bit, for
// decimals of every length, sign and place of the mark (short ones go
// through one exact division, long ones and exponents through the full
// reader), and stops where the number stops.
TEST(NumberText, PlainNumbersAsParseNumberReadsThem) {
  std::mt19937_64 random(20250102);
  for (int k = 0; k < 200000; ++k) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // Either part may have no digits, so the text can also come out empty or as "-", "." or "e5",
    // which both readers must refuse.
    const int whole = static_cast<int>(random() % 19), fraction = static_cast<int>(random() % 25);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
    const bool marked = random() % 8 != 0;
    if (marked) text += '.';
    for (int d = 0; marked && d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 10 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    for (const DecimalMark mark : {DecimalMark::point, DecimalMark::comma}) {
      std::string field = text;
      if (mark == DecimalMark::comma) std::replace(field.begin(), field.end(), '.', ',');
      // Worked out for each mark, as the answer can differ: "5." is a number, "5," is not.
      const ParsedNumber expected = wsio::parse_number(field, mark);
      // The tab and the digit after the field show whether reading stops at its end or runs on.
      const std::string followed = field + "\t7";
      double value = 0;
      const char *stop = wsio::plain_number(followed.data(), followed.data() + followed.size(), mark, value);
      // Read means stopped exactly at the field's end. For an empty field that end is also the
      // start, so a refusal has to return some other pointer.
      const bool read = stop == followed.data() + field.size();
      ASSERT_EQ(read, expected.status == Status::ok && std::isfinite(expected.value)) << field;
      if (read) {
        ASSERT_EQ(bits(value), bits(expected.value)) << field;
      }
    }
  }
}

}  // namespace
