// Text tables as instruments and spreadsheets write them: every layout,
// separator, decimal mark, encoding and line ending of one small table reads
// to the same numbers; ambiguous and broken tables are refused with a
// message naming line and column.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "input_support.h"
#include "spectrum_file.h"
#include "table_writer.h"

namespace {

using wsio::DecimalMark;
using wsio::Separator;
using io_test::read_text;
using io_test::refusal;
using io_test::utf16;

// The first column of every table in kWritten, compared with == and no tolerance. These four
// values are exact in binary, so the reader has no rounding to excuse a difference.
const std::vector<double> kAxis = {150.25, 151.5, 152.75, 154};
// One inner vector per spectrum, that is per column and not per row: the line
// "151.5,799.125,-1.25" is kAxis[1], kSpectra[0][1] and kSpectra[1][1]. 2.5e-3 has no exact binary
// form, so the reader must round it as the compiler does, also where a table spells it 0.0025.
const std::vector<std::vector<double>> kSpectra = {{812.5, 799.125, 1203.75, 640}, {0.5, -1.25, 3e3, 2.5e-3}};

// One spelling of the small table and what the reader must find out about it. The name becomes the
// end of a test name, so it must be unique and hold only letters, digits and underscores.
struct Written {
  const char *name;
  // Raw bytes as they would stand in a file, byte-order mark included. UTF-16 entries hold NUL
  // bytes, so the string's length counts and not a terminator.
  std::string bytes;
  // The axis column's name is left out. Spectra of a table without header names are expected as
  // "spectrum 1" and "spectrum 2".
  std::vector<std::string> names;  // expected spectrum names
  // Separator and decimal mark are what the reader must detect by itself, since the tables are
  // read without options.
  Separator separator;
  DecimalMark decimal;
};

// Several entries below replace the header by cutting at the first '\n', so it must stay exactly
// one line. The final '\n' lets an entry append trailer text. The string has to be defined before
// kWritten, whose initializers read it.
const std::string kCsv = "shift,A,B\n150.25,812.5,0.5\n151.5,799.125,-1.25\n152.75,1203.75,3e3\n154,640,2.5e-3\n";
// The same rows with 150.25 written as 150,25. Cells such as 154, 640 and 3e3 carry no mark at
// all, so only some cells of a row show which mark is in use.
const std::string kSemicolonComma =
    "shift;A;B\n150,25;812,5;0,5\n151,5;799,125;-1,25\n152,75;1203,75;3e3\n154;640;2,5e-3\n";

// Expected names are UTF-8 whatever the input's encoding: the micro sign of the UTF-16 entry comes
// back as the bytes C2 B5. Inside quotes a separator belongs to the name and a doubled quote
// stands for one, so "B ""dark""" is B "dark". Of two header lines the upper one gives the names,
// not the units below it. The literal is split after \xBF where a digit follows, because a hex
// escape would otherwise take in the digits of 152.75.
const Written kWritten[] = {
    {"CommaSeparated", kCsv, {"A", "B"}, Separator::comma, DecimalMark::point},
    {"CommaAndBlank", "150.25, 812.5, 0.5\n151.5, 799.125, -1.25\n152.75, 1203.75, 3000\n154, 640, 0.0025\n",
     {"spectrum 1", "spectrum 2"}, Separator::comma, DecimalMark::point},
    {"SemicolonDecimalComma", kSemicolonComma, {"A", "B"}, Separator::semicolon, DecimalMark::comma},
    {"TabDecimalComma", "150,25\t812,5\t0,5\n151,5\t799,125\t-1,25\n152,75\t1203,75\t3e3\n154\t640\t2,5e-3\n",
     {"spectrum 1", "spectrum 2"}, Separator::tab, DecimalMark::comma},
    {"BlanksDecimalComma", "150,25  812,5 0,5\n151,5 799,125 -1,25\n 152,75 1203,75 3e3\n154 640 2,5e-3  \n",
     {"spectrum 1", "spectrum 2"}, Separator::blank, DecimalMark::comma},
    {"TabsWithHeaderOfWords",
     "Raman shift\tsample A\tsample B\r\n150.25\t812.5\t0.5\r\n151.5\t799.125\t-1.25\r\n152.75\t1203.75\t3e3\r\n"
     "154\t640\t2.5e-3\r\n",
     {"sample A", "sample B"}, Separator::tab, DecimalMark::point},
    {"MixedLineEndings", "shift A B\r150.25 812.5 0.5\r\n151.5 799.125 -1.25\n152.75 1203.75 3e3\r154 640 2.5e-3",
     {"A", "B"}, Separator::blank, DecimalMark::point},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + kCsv, {"A", "B"}, Separator::comma, DecimalMark::point},
    {"Utf16LittleEndian", utf16(kSemicolonComma, false), {"A", "B"}, Separator::semicolon, DecimalMark::comma},
    {"Utf16BigEndian", utf16("shift,\xC2\xB5-A,B\r\n" + kCsv.substr(kCsv.find('\n') + 1), true),
     {"\xC2\xB5-A", "B"}, Separator::comma, DecimalMark::point},
    {"LabSpecMetadata",
     "#Acq. time (s)=\t10\n#Range (cm-\xB9)=\t10...2000\n#Remark=\t\n#AxisUnit[1]=1/cm\n"
     "150.25\t812.5\t0.5\r\n151.5\t799.125\t-1.25\r\n152.75\t1203.75\t3e3\r\n154\t640\t2.5e-3\r\n",
     {"spectrum 1", "spectrum 2"}, Separator::tab, DecimalMark::point},
    {"RruffKeyValueLinesAndTrailer",
     "##NAMES=Test\r\n##DESCRIPTION=Single crystal, type IIA\r\n150.25, 812.5, 0.5\r\n151.5, 799.125, -1.25\r\n"
     "152.75, 1203.75, 3e3\r\n154, 640, 2.5e-3\r\n##END=\n\n\n",
     {"spectrum 1", "spectrum 2"}, Separator::comma, DecimalMark::point},
    {"MetadataTextAndTwoHeaderLines",
     "Instrument: bench spectrometer, 785 nm\nDate 2024-10-04 11:29\n\nshift,A,B\n1/cm,counts,counts\n" +
         kCsv.substr(kCsv.find('\n') + 1),
     {"A", "B"}, Separator::comma, DecimalMark::point},
    {"MarkedHeaderWithTabsAndBlanks",
     "#Wave\t \t#A \t\t #B\r\n150.25\t812.5\t0.5\r\n151.5\t799.125\t-1.25\r\n152.75\t1203.75\t3e3\r\n154\t640\t2.5e-3\r\n",
     {"A", "B"}, Separator::tab, DecimalMark::point},
    {"QuotedHeaderAndTrailerText",
     "\"shift\",\"A\",\"B\"\n" + kCsv.substr(kCsv.find('\n') + 1) + ">>>>>End Spectral Data<<<<<\n",
     {"A", "B"}, Separator::comma, DecimalMark::point},
    {"QuotedNamesHoldingCommas",
     "\"Raman shift (cm-1)\",\"A, 10 s\", \"B \"\"dark\"\"\" \n" + kCsv.substr(kCsv.find('\n') + 1),
     {"A, 10 s", "B \"dark\""}, Separator::comma, DecimalMark::point},
    {"QuotedNamesHoldingSemicolons", "\"shift\";\"A; wet\";\"B\"\n" + kSemicolonComma.substr(kSemicolonComma.find('\n') + 1),
     {"A; wet", "B"}, Separator::semicolon, DecimalMark::comma},
    {"QuotedNamesHoldingBlanks",
     "\"Raman shift\" \"sample A\"  \"sample B\"\n150.25 812.5 0.5\n151.5 799.125 -1.25\n152.75 1203.75 3e3\n"
     "154 640 2.5e-3\n",
     {"sample A", "sample B"}, Separator::blank, DecimalMark::point},
    {"QuotedNamesBetweenTabs",
     "\"Raman shift\" \t\"sample A\"\t\"sample\tB\"\n150.25\t812.5\t0.5\n151.5\t799.125\t-1.25\n"
     "152.75\t1203.75\t3e3\n154\t640\t2.5e-3\n",
     {"sample A", "sample\tB"}, Separator::tab, DecimalMark::point},
    {"ByteOrderMarksOfConcatenatedFiles",
     "\xEF\xBB\xBFshift,A,B\n150.25,812.5,0.5\n151.5,799.125,-1.25\n\xEF\xBB\xBF" "152.75,1203.75,3e3\n154,640,2.5e-3\n",
     {"A", "B"}, Separator::comma, DecimalMark::point},
    {"CommentsInsideTheTable",
     "shift,A,B\n150.25,812.5,0.5\n# lamp flicker here\n151.5,799.125,-1.25\n\n152.75,1203.75,3e3\n154,640,2.5e-3\n",
     {"A", "B"}, Separator::comma, DecimalMark::point},
};

class WrittenTables : public testing::TestWithParam<Written> {};

TEST_P(WrittenTables, ReadToTheSameNumbers) {
  const Written &written = GetParam();
  const auto table = read_text(written.bytes);
  // A refused read holds a failure in place of a table, so the test must stop here, before the
  // lines below dereference it.
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->layout, wsio::Layout::columns);
  EXPECT_EQ(table->axis, kAxis);
  EXPECT_EQ(io_test::spectra(*table), kSpectra);
  EXPECT_EQ(table->names, written.names);
  EXPECT_EQ(table->dialect.separator, written.separator);
  EXPECT_EQ(table->dialect.decimal, written.decimal);
}

// The first field of each line of a table's rows (its axis as written).
std::vector<std::string> axis_fields(const std::string &text, const wsio::SpectrumFile &file) {
  std::vector<std::string> fields;
  // Lines count from 1, as sample_line does: the counter starts at 0 and is raised before each
  // comparison. Header, comment and blank lines count too, though they give no field.
  std::size_t line = 0, begin = 0;
  std::size_t next = 0;  // index of the next sample whose line is wanted
  // The scan ends with the last sample, so trailer text is not looked at. Samples are looked for
  // in ascending line order; one whose line is never met leaves the result short, and the
  // comparison then fails.
  while (begin < text.size() && next < file.samples) {
    // A last line without a line ending gives npos, which is cut to the end of the text, as in
    // "154 640 2.5e-3" of MixedLineEndings.
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    ++line;
    if (line == file.sample_line(0, next)) {
      // The text is kept, not the number, so a changed spelling such as 154.0 for 154 would show
      // up even though the values are equal.
      fields.emplace_back(wsio::field_texts(std::string_view(text).substr(begin, end - begin), file.dialect.separator)[0]);
      ++next;
    }
    begin = end + 1;
    // "\r\n" is one line ending: for "a\r\nb", end is 1 and begin moves from 2 to 3. Without this
    // step the '\n' would count as an empty line and the numbers would run ahead of sample_line. A
    // lone '\r' needs no extra step.
    if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
  }
  return fields;
}

// What is written reads back to the same table: the dialect, the header and
// the axis as written are kept, the numbers round-trip.
TEST_P(WrittenTables, OutputReadsBackTheSame) {
  const auto table = read_text(GetParam().bytes);
  ASSERT_TRUE(table) << table.failure().message;
  const std::string output = io_test::written_back(*table);
  // The dialect found in the first read is passed in, so the second read does not depend on
  // detecting it again from the output.
  const auto again = read_text(output, io_test::dialect_options(table->dialect));
  ASSERT_TRUE(again) << again.failure().message << "\n" << output;
  EXPECT_EQ(io_test::spectra(*again), io_test::spectra(*table));
  EXPECT_EQ(again->axis, table->axis);
  // Compares all header lines with all their fields, so it also covers the units line and the axis
  // name, which names leaves out.
  EXPECT_EQ(again->header, table->header);
  EXPECT_EQ(again->dialect.separator, table->dialect.separator);
  EXPECT_EQ(again->dialect.decimal, table->dialect.decimal);
  const std::string input = GetParam().bytes;
  // axis_fields scans plain bytes, which does not work on UTF-16 input, and a UTF-8 mark would
  // stick to a field: in the concatenated entry the third one would begin with EF BB BF before
  // 152.75. That mark can stand in mid-text, hence find; rfind with position 0 matches at the
  // start only.
  if (input.rfind("\xFF\xFE", 0) != 0 && input.rfind("\xFE\xFF", 0) != 0 && input.find("\xEF\xBB\xBF") == std::string::npos) {
    EXPECT_EQ(axis_fields(output, *again), axis_fields(input, *table));
  }
}

// Each entry runs through both TEST_P bodies, under names such as
// Layouts/WrittenTables.ReadToTheSameNumbers/CommaSeparated.
INSTANTIATE_TEST_SUITE_P(Layouts, WrittenTables, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<Written> &info) { return std::string(info.param.name); });

// A plain TEST, which does not use the parameterized class of the same name. The instantiated
// suite carries the prefix Layouts/, so the two do not clash, and a filter of WrittenTables.*
// selects only the plain tests.
TEST(WrittenTables, SingleColumnWithAndWithoutHeader) {
  for (const std::string bytes : {"812.5\n799.125\n1203.75\n640\n", "intensity\n812.5\n799.125\n1203.75\n640\n"}) {
    const auto table = read_text(bytes);
    ASSERT_TRUE(table) << table.failure().message;
    EXPECT_EQ(table->layout, wsio::Layout::single_column);
    // With one column there is nothing to take as an axis: all four numbers are samples, and the
    // word above them is a header, not a fifth sample.
    EXPECT_TRUE(table->axis.empty());
    EXPECT_EQ(io_test::spectra(*table), (std::vector<std::vector<double>>{kSpectra[0]}));
  }
}

// A comma in a row reads one way only: beside a '.' (comma between columns),
// with ';' or blanks between columns (decimal comma), or with --decimal.
TEST(WrittenTables, CommasThatReadOneWayOnly) {
  struct Case {
    const char *name;
    std::string bytes;
    std::optional<DecimalMark> decimal;  // --decimal
    std::vector<std::vector<double>> spectra;
  };
  // In the first case the '.' of 6.5 settles the mark for the whole table, so "100,5" above it is
  // 100 and 5, not 100.5. In the second, two commas in a row cannot belong to one number. The last
  // two read the same bytes, and only the option decides between axis 3189 with value 305 and the
  // single value 3189.305.
  const Case cases[] = {
      {"IntegerRowsThenDecimals", "100,5\n101,6.5\n102,7.25\n", std::nullopt, {{5, 6.5, 7.25}}},
      {"TwoCommasAColumnEach", "100,5,7\n101,6,8\n", std::nullopt, {{5, 6}, {7, 8}}},
      {"DecimalPointOptionSplitsAtCommas", "3189,305\n3190,306\n", DecimalMark::point, {{305, 306}}},
      {"DecimalCommaOptionReadsOneColumn", "3189,305\n3190,306\n", DecimalMark::comma, {{3189.305, 3190.306}}},
  };
  for (const Case &c : cases) {
    const auto table = read_text(c.bytes, c.decimal ? io_test::decimal_option(*c.decimal) : wsio::ReadOptions());
    // The cases share one test, so the name is needed to tell which failed. A refused read ends
    // the loop, while wrong numbers let the later cases run.
    ASSERT_TRUE(table) << c.name << ": " << table.failure().message;
    EXPECT_EQ(io_test::spectra(*table), c.spectra) << c.name;
  }
}

// Missing values (NaN too) and infinities are values of no sample: NaN and
// the infinity in the spectrum, and written back exactly as they were read.
TEST(WrittenTables, MissingValuesAndInfinitiesAreWrittenBackAsRead) {
  const std::string text = "1.5\n2.5\nNaN\n-inf\nInfinity\n-nan\nNA\nn/a\n-\n--\n7\n";
  const auto table = read_text(text);
  ASSERT_TRUE(table) << table.failure().message;
  const std::vector<double> values = io_test::spectrum(*table, 0);
  // Guards the indexing below, which goes up to 10. All eleven lines must become samples,
  // including the lone "-" and "--".
  ASSERT_EQ(values.size(), 11u);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(values[3], -INFINITY);
  EXPECT_EQ(values[4], INFINITY);
  // NaN is unequal to itself, so EXPECT_EQ could not check these.
  for (const std::size_t i : {2, 5, 6, 7, 8, 9}) EXPECT_TRUE(std::isnan(values[i])) << i;
  EXPECT_EQ(values[10], 7);
  // Six different spellings have become NaN, so the values alone could not give this text back;
  // each cell must come out in its own spelling.
  EXPECT_EQ(io_test::written_back(*table), text);

  // The first row ends in a comma: its empty third field is a missing value of B, not a row that
  // is one field short.
  const std::string columns = "shift,A,B\n1,2,\n2,NA,5\n3,4,6\n";
  const auto missing = read_text(columns);
  ASSERT_TRUE(missing) << missing.failure().message;
  EXPECT_TRUE(std::isnan(io_test::spectrum(*missing, 0)[1]));
  EXPECT_TRUE(std::isnan(io_test::spectrum(*missing, 1)[0]));
  EXPECT_EQ(io_test::written_back(*missing), columns);

  // In columns written through, beside samples that take a result.
  const std::string passed = "Pixel,Wavelength,Raman Shift,Processed\n1,NA,100,5\n2,-inf,101,6\n3,,102,7\n";
  const auto through = read_text(passed);
  ASSERT_TRUE(through) << through.failure().message;
  // The axis is the third column, chosen although two numeric columns stand before it. Pixel and
  // Wavelength are only carried along, and their NA, -inf and empty cells must not stop the read
  // or change in the output.
  EXPECT_EQ(through->axis_name, "Raman Shift");
  EXPECT_EQ(io_test::written_back(*through), passed);
}

struct Refused {
  const char *name;
  std::string bytes;
  // Only this much of the message is compared, so an entry may end in mid-sentence.
  std::string message;  // the start of the expected message
};

// Locations are line, then character, both from 1: in "100,5x" the cell 5x starts at character 5
// and is column 2 of the table. UTF-16 faults give a byte offset from 0 that includes the mark: in
// FF FE 31 00 35 the unpaired byte is number 4. Literals with NUL bytes pass their length, since
// the string would otherwise end at the first NUL. A short map point is reported at its own first
// line, a repeated one at the line where it starts again.
const Refused kRefused[] = {
    {"DecimalCommaSingleColumn", "3189,305\n3190,306\n3191,5\n",
     "in.txt:1: ambiguous: '3189,305' reads as 2 columns (3189 | 305) with ',' between columns and a decimal "
     "point, or as 1 column (3189,305) with a decimal comma; say which with --decimal . (comma between columns) "
     "or --decimal , (decimal comma)"},
    {"IntegerPairsOneRowShort", "100,5\n101,6\n102\n103,8\n", "in.txt:1: ambiguous: '100,5' reads as 1 column"},
    {"FractionsOverIntegers", "200.25\t201.25\n1000\t1037\n1011\t1048\n",
     "in.txt:1: ambiguous: '200.25\\t201.25' reads as 2 columns (200.25 | 201.25) with tabs between columns and a "
     "decimal point, or as a header line of names above the table, with tabs between columns and a decimal comma; "
     "say which with --decimal"},
    {"DecimalCommasOneRowShort", "100\n101,5\n102,25\n", "in.txt:2: ambiguous: '101,5'"},
    {"RaggedRow", "1.5,2.5\n1.5,2.5,3.5\n", "in.txt:2:1: ragged row: 3 fields, but the table has 2 columns"},
    {"WordInACell", "1.5\n2.5\n12x\n3.5\n", "in.txt:3:1: not a number: '12x' (column 1)"},
    {"OutOfRange", "1.5\n1e999\n2.5\n", "in.txt:2:1: number out of range: '1e999' (column 1)"},
    {"ThousandsSeparator", "1.234,5;3\n1.235,5;4\n",
     "in.txt: no rows of numbers found (line 1: '1.234,5;3' is not a row of numbers)"},
    {"BrokenRowAboveTheTable", "shift,A\n100,5x\n101,6.5\n102,7.5\n",
     "in.txt:2:5: not a number: '5x' (column 2); a line just above the table that starts with a number is read as"},
    {"BrokenFirstValueOfOneColumn", "12x\n1.5\n2.5\n", "in.txt:1:1: not a number: '12x' (column 1); a line just"},
    {"TextBetweenRows", "1.5\n2.5\nsaturated\n3.5\n", "in.txt:3:1: not a number: 'saturated' (column 1)"},
    {"OnlyText", "no numbers\nhere at all\n", "in.txt: no rows of numbers found"},
    {"Empty", "", "in.txt: empty input: no samples found"},
    {"BlankLinesOnly", "\n  \r\n\t\n", "in.txt: empty input: no samples found"},
    {"Utf32", std::string("\xFF\xFE\0\0" "1\0\0\0", 8), "in.txt: UTF-32 text is not read; save the file as UTF-8"},
    {"Utf16WithoutByteOrderMark", std::string("1\0.\0" "5\0\n\0", 8), "in.txt:1: NUL byte: not a text file"},
    {"Utf16OddLength", std::string("\xFF\xFE" "1\0" "5", 5), "in.txt: not well-formed UTF-16 at byte 4"},
    {"Utf16LoneSurrogate", std::string("\xFF\xFE" "1\0\x00\xD8" "5\0", 8), "in.txt: not well-formed UTF-16 at byte 4"},
    {"MapPointTwice",
     "#X\t#Wave\t#Intensity\n1\t100\t5\n1\t101\t6\n2\t100\t7\n2\t101\t8\n1\t100\t9\n1\t101\t10\n",
     "in.txt:6: map point X=1 appears twice: the rows of each point must be together"},
    {"MapPointOnAnotherAxis", "#X\t#Wave\t#Intensity\n1\t100\t5\n1\t101\t6\n2\t100\t7\n2\t102\t8\n",
     "in.txt:5: map point X=2 does not have the Raman shifts of the first point (row 2)"},
    {"MapPointShort", "#X\t#Wave\t#Intensity\n1\t100\t5\n1\t101\t6\n2\t100\t7\n3\t100\t8\n3\t101\t9\n",
     "in.txt:4: map point X=2 has 1 rows, the first point has 2"},
};

class RefusedTables : public testing::TestWithParam<Refused> {};

TEST_P(RefusedTables, WithTheirLocation) {
  const std::string message = refusal(GetParam().bytes);
  // A message shorter than expected is compared whole and fails. The full message is printed
  // because the comparison shows only its start.
  EXPECT_EQ(message.substr(0, GetParam().message.size()), GetParam().message) << message;
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedTables, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST(RefusedTables, ControlBytesOfTheInputAreEscaped) {
  // ESC [ 2 J clears the screen of a terminal that obeys it, so the message must show the ESC byte
  // as the four characters \x1B.
  EXPECT_EQ(refusal("1.5\n2\x1B[2J\n3.5\n"), "in.txt:2:1: not a number: '2\\x1B[2J' (column 1)");
  // Column names reach the message too: the second coordinate is named by the single byte 1F,
  // taken from the header without its '#'.
  EXPECT_EQ(refusal("#X\t#\x1F\t#Wave\t#Intensity\n1\t2\t100\t5\n1\t2\t101\t6\n3\t4\t100\t7\n"),
            "in.txt:4: map point X=3 \\x1F=4 has 1 rows, the first point has 2");
}

// Two separators with the same decimal mark: a line of numbers between
// semicolons above a single column.
TEST(RefusedTables, SeparatorOptionDecides) {
  // Split at ';' the first line is a missing value and 2; split at blanks it is one word, which
  // can only be a name above the column.
  const std::string text = "NaN;2\n3.5\n4.5\n";
  EXPECT_EQ(refusal(text).rfind("in.txt:1: ambiguous: 'NaN;2' reads as a header line of names above the table, "
                                "with blanks between columns and a decimal point, or as 2 columns (NaN | 2)",
                                0),
            0u)
      << refusal(text);
  // Both readings use a decimal point, so --decimal could not settle this and the message must
  // point to --separator.
  EXPECT_NE(refusal(text).find("; say which with --separator (, ; tab or blank)"), std::string::npos);
  wsio::ReadOptions blanks;
  blanks.separator = Separator::blank;
  const auto table = read_text(text, blanks);
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->header, (std::vector<std::vector<std::string>>{{"NaN;2"}}));
  EXPECT_EQ(io_test::spectra(*table), (std::vector<std::vector<double>>{{3.5, 4.5}}));
}

TEST(RefusedTables, DecimalMarkOptionLimitsTheReadings) {
  // Without the option these rows would read as 100.5 and 3. With a decimal comma the '.' fits no
  // number, and the message names the mark in force, so the user can see why nothing was found.
  EXPECT_EQ(refusal("100.5,3\n101.5,4\n", io_test::decimal_option(DecimalMark::comma)),
            "in.txt: no rows of numbers found with a decimal comma (line 1: '100.5,3' is not a row of numbers)");
}

// A header name that begins with the Latin-1 bytes of a UTF-16 byte-order
// mark: the output starts with a UTF-8 one, and reads back as it was.
TEST(TableOutput, NeverStartsAsUtf16) {
  // The leading line break keeps FF FE away from the start of the input, so it is not taken for a
  // UTF-16 mark. The output drops that blank line, which would put the two bytes first.
  const auto table = read_text("\n\xFF\xFEname\n1.5\n2.5\n");
  ASSERT_TRUE(table) << table.failure().message;
  const std::string output = io_test::written_back(*table, 17);
  EXPECT_EQ(output, "\xEF\xBB\xBF\xFF\xFEname\n1.5\n2.5\n");
  const auto again = read_text(output);
  ASSERT_TRUE(again) << again.failure().message;
  EXPECT_EQ(again->header, table->header);
}

// The baseline-free columns are named after their spectra, in every header
// line, and the long format keeps its rows.
TEST(TableOutput, BaselineFreeColumnsAndLongFormat) {
  const auto map = read_text("#X\t#Wave\t#Intensity\n1\t100\t5\n1\t101\t6\n2\t100\t7\n2\t101\t8\n");
  ASSERT_TRUE(map) << map.failure().message;
  // Values lie spectrum after spectrum: 0.5 and 0.25 belong to X=1, 1.5 and 2 to X=2. The first
  // array replaces the intensity column and the second fills the added one. Only pointers are
  // passed, so each array must hold a value for every sample of every spectrum.
  const std::vector<double> denoised = {0.5, 0.25, 1.5, 2};
  const std::vector<double> free = {-1, -2, 3, 4};
  EXPECT_EQ(wsio::format_table(*map, {denoised.data(), free.data(), 17}),
            "#X\t#Wave\t#Intensity\t#Intensity_baseline_free\n1\t100\t0.5\t-1\n1\t101\t0.25\t-2\n"
            "2\t100\t1.5\t3\n2\t101\t2\t4\n");

  const auto wide = read_text("shift;A\n1/cm;counts\n100,5;5\n101,5;6\n");
  ASSERT_TRUE(wide) << wide.failure().message;
  // Results that are not finite are spelled NaN and -Inf. Finite ones follow the table's decimal
  // mark, so 0.125 is written 0,125.
  const std::vector<double> one = {0.125, NAN}, one_free = {-INFINITY, 2.5};
  EXPECT_EQ(wsio::format_table(*wide, {one.data(), one_free.data(), 3}),
            "shift;A;A_baseline_free\n1/cm;counts;counts_baseline_free\n100,5;0,125;-Inf\n101,5;NaN;2,5\n");
}

}  // namespace
