// JCAMP-DX spectra: the plain forms read to their points, the compressed and
// unsupported forms refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_support.h"
#include "table_writer.h"

namespace {

using io_test::read_text;
using io_test::refusal;

// Short JCAMP-DX texts are built on this common head and read either to their points or to a
// refusal. The two accepted forms describe the same seven points, so both are checked against kX
// and kY, and one of them is also written out as a table and read again. The refusal messages
// carry line numbers, so a line added to or taken from the five here shifts the numbers expected
// in kRefused.
const std::string kHead =
    "##TITLE=calcite, 785 nm\r\n##JCAMP-DX=4.24 $$ written by hand\r\n##DATA TYPE=RAMAN SPECTRUM\r\n"
    "##XUNITS=1/CM\r\n##YUNITS=ARBITRARY UNITS\r\n";

// 7 points from 1000 down to 988 cm-1 (step -2), Y in units of 0.25.
const std::string kXyData = kHead +
                            "##FIRSTX=1000\r\n##LASTX=988\r\n##NPOINTS=7\r\n##X_FACTOR=0.01\r\n##Y FACTOR=0.25\r\n"
                            "##XYDATA=(X++(Y..Y))\r\n"
                            "100000 10 12 14\r\n"
                            "99400  16,18 $$ a comment\r\n"
                            "99000 20 22\r\n"
                            "##END=\r\n";

// The step is (988 - 1000) / (7 - 1) = -2. The x that opens each data line is scaled by 0.01 and
// must agree with it: 99400 gives 994, the fourth point, after three values on the line before.
const std::vector<double> kX = {1000, 998, 996, 994, 992, 990, 988};
// The written numbers 10 to 22 times the factor 0.25, so 10 gives 2.5 and 22 gives 5.5.
const std::vector<double> kY = {2.5, 3, 3.5, 4, 4.5, 5, 5.5};

TEST(Jcamp, XyDataInPlainNumbers) {
  // The labels "X_FACTOR" and "Y FACTOR" must count as the same ones as "XFACTOR" and "YFACTOR",
  // and the text after "$$" must not be read as data.
  const auto table = read_text(kXyData);
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->layout, wsio::Layout::jcamp);
  EXPECT_EQ(table->axis, kX);
  EXPECT_EQ(io_test::spectra(*table), (std::vector<std::vector<double>>{kY}));
  // The comma in the title does not split it: the whole title names the spectrum.
  EXPECT_EQ(table->names, (std::vector<std::string>{"calcite, 785 nm"}));
}

TEST(Jcamp, XyPointsInPairs) {
  // Each pair brings its own x, so no ##FIRSTX= or ##LASTX= is needed. Commas, blanks, semicolons
  // and line ends are mixed on purpose within and between the pairs.
  const std::string text = kHead + "##NPOINTS=7\n##YFACTOR=0.25\n##XYPOINTS=(XY..XY)\n"
                                   "1000, 10; 998, 12\n996,14 994,16\n992, 18\n990 20; 988 22\n##END=\n";
  const auto table = read_text(text);
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->axis, kX);
  EXPECT_EQ(io_test::spectra(*table), (std::vector<std::vector<double>>{kY}));
}

// The output is a table of the points, which reads back to them.
TEST(Jcamp, OutputReadsBackAsATable) {
  const auto table = read_text(kXyData);
  ASSERT_TRUE(table) << table.failure().message;
  // Seventeen significant digits are enough to tell any two doubles apart, which lets the
  // comparisons below ask for exact equality.
  const std::string output = io_test::written_back(*table, 17);
  EXPECT_EQ(output.substr(0, output.find('\n')), "shift,intensity");
  const auto again = read_text(output);
  ASSERT_TRUE(again) << again.failure().message;
  EXPECT_EQ(again->axis, kX);
  EXPECT_EQ(io_test::spectra(*again), io_test::spectra(*table));
}

struct Refused {
  const char *name;
  std::string bytes;
  std::string message;  // the start of the expected message
};

std::string with_data(const std::string &lines, const std::string &form = "##XYDATA=(X++(Y..Y))") {
  return kHead + "##FIRSTX=1000\n##LASTX=988\n##NPOINTS=7\n" + form + "\n" + lines + "##END=\n";
}

// Positions count from 1 and point at the offending item: in TooManyPoints the eighth value, 24,
// starts at column 27. In CheckValueOff three points come first, so the next line should open with
// 994, not 980. In CountDiffers the x values agree and only the total, 3 + 2 = 5, is wrong.
const Refused kRefused[] = {
    {"SqueezedForm", with_data("1000@A0B2\n"),
     "in.txt:10:1: compressed JCAMP-DX data (ASDF form: SQZ, DIF or DUP characters, as in '1000@A0B2') is not read; "
     "export the spectrum uncompressed (AFFN)"},
    {"DifferenceForm", with_data("1000 A0JJ%\n"), "in.txt:10:6: compressed JCAMP-DX data (ASDF form"},
    {"DuplicateForm", with_data("1000 10 S\n"), "in.txt:10:9: compressed JCAMP-DX data (ASDF form"},
    {"PackedForm", with_data("1000+10+12-14\n"), "in.txt:10:1: packed JCAMP-DX data (PAC form"},
    {"CountDiffers", with_data("1000 10 12 14\n994 16 18\n"), "in.txt: JCAMP-DX data has 5 points, ##NPOINTS= says 7"},
    {"TooManyPoints", with_data("1000 10 12 14 16 18 20 22 24\n"), "in.txt:10:27: more points than ##NPOINTS=7"},
    {"CheckValueOff", with_data("1000 10 12 14\n980 16 18 20 22\n"),
     "in.txt:11:1: JCAMP-DX X check value 980 does not match point 4"},
    {"MissingFirstX", kHead + "##LASTX=988\n##NPOINTS=7\n##XYDATA=(X++(Y..Y))\n1000 10\n",
     "in.txt: JCAMP-DX ##FIRSTX= is missing"},
    {"FactorNotANumber", kHead + "##FIRSTX=1000\n##LASTX=988\n##NPOINTS=7\n##YFACTOR=half\n##XYDATA=(X++(Y..Y))\n",
     "in.txt:9: JCAMP-DX ##YFACTOR= is not a number: 'half'"},
    {"CountBeyondAnyFile", kHead + "##FIRSTX=1000\n##LASTX=988\n##NPOINTS=1e20\n##XYDATA=(X++(Y..Y))\n1000 10\n",
     "in.txt:8: JCAMP-DX ##NPOINTS= is not a count of points"},
    {"OtherVariableList", with_data("1000 10\n", "##XYDATA=(X++(R..R))"),
     "in.txt:9: JCAMP-DX data form ##XYDATA=(X++(R..R)) is not read"},
    {"NTuples", kHead + "##NTUPLES=RAMAN SPECTRUM\n", "in.txt:6: JCAMP-DX NTUPLES data is not read"},
    {"SeveralBlocks", kHead + "##BLOCKS=2\n", "in.txt:6: JCAMP-DX file of several blocks is not read"},
    {"PeaksOnly", kHead + "##PEAK TABLE=(XY..XY)\n1000,5\n##END=\n",
     "in.txt: JCAMP-DX file without ##XYDATA= or ##XYPOINTS= (it holds a peak table, not a spectrum)"},
    {"PointsWithoutY", kHead + "##XYPOINTS=(XY..XY)\n1000,5 998\n", "in.txt:7: JCAMP-DX ##XYPOINTS= line with an x"},
};

class JcampRefused : public testing::TestWithParam<Refused> {};

TEST_P(JcampRefused, NamingTheForm) {
  // A text that is read after all gives an empty message, which cannot match the expected start,
  // so wrongly accepting a form fails here too.
  const std::string message = refusal(GetParam().bytes);
  EXPECT_EQ(message.substr(0, GetParam().message.size()), GetParam().message) << message;
}

// The case names serve directly as test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Forms, JcampRefused, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

}  // namespace
