// Real instrument and database exports (cut down), each read to the numbers
// written in it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "input_support.h"
#include "spectrum_file.h"

namespace {

using cli::SpectrumTable;
using Layout = SpectrumTable::Layout;

// One expected reading: the fixture's file name and what the reader must return for it. names and
// spectra run in parallel, one entry per spectrum, and each inner vector of spectra is as long as
// axis.
struct Export {
  const char *file;
  Layout layout;
  std::string axis_name;
  std::vector<std::string> names;
  std::vector<double> axis;
  std::vector<std::vector<double>> spectra;
};

// Axes keep the direction the reader must return: some fall (3513.15 to 3504.22), others rise
// (2040 to 2047), so sorting in the reader would fail here. Entries with an empty axis_name expect
// the name "spectrum 1". The long_format entry has three spectra of four values sharing one axis
// of four.
const Export kExports[] = {
    {"horiba_labspec_acetonitrile.txt", Layout::columns, "", {"spectrum 1"},
     {3513.15, 3511.88, 3510.6, 3509.33, 3508.05, 3506.77, 3505.49, 3504.22},
     {{331.5, 335, 317.5, 318, 302, 307.5, 302.5, 294}}},
    {"labspec_latin1_paracetamol_A2.txt", Layout::columns, "", {"spectrum 1"},
     {10.0615, 10.8907, 11.7199, 12.549, 13.3779, 14.2068, 15.0355, 15.8641},
     {{202, 202.35, 202.226, 192.959, 175.946, 173.496, 170.643, 168.842}}},
    {"renishaw_wire_acetonitrile.txt", Layout::columns, "Wave", {"Intensity"},
     {3199.438477, 3198.732422, 3198.026367, 3197.319336, 3196.613281, 3195.906250, 3195.199219, 3194.492188},
     {{59.220352, 45.286152, 69.658493, 41.787594, 69.633484, 38.291542, 31.323818, 38.277790}}},
    {"renishaw_wire_map_3_points.txt", Layout::long_format, "Wave",
     {"X=404.763323 Y=-427.523067", "X=862.248962 Y=-314.096400", "X=811.949494 Y=-36.563067"},
     {1808.186523, 1807.220703, 1806.254883, 1805.288086},
     {{19434.511719, 19134.031250, 19315.894531, 19347.503906},
      {16956.816406, 17236.925781, 17083.123047, 17382.462891},
      {19712.074219, 19763.003906, 19832.716797, 19976.214844}}},
    {"wasatch_acetonitrile.csv", Layout::columns, "Pixel", {"Intensity"},
     {-601.2798364891678, -597.3991174005423, -593.5195684611572, -589.6411903055523, -585.7639835664231,
      -581.8879488745515, -578.0130868588785, -574.1393981464535},
     {{1036.0, 1036.0, 1040.0, 1032.0, 1063.0, 1091.0, 1036.0, 1047.0}}},
    {"openraman_acetonitrile_pixels.csv", Layout::columns, "Pixels #", {"Intensity (a.u.)"},
     {2040, 2041, 2042, 2043, 2044, 2045, 2046, 2047},
     {{8.01027e-01, 8.01376e-01, 8.00492e-01, 8.03527e-01, 7.97535e-01, 8.00810e-01, 7.99716e-01, 8.01617e-01}}},
    {"rruff_diamond_R050206_processed.txt", Layout::columns, "", {"spectrum 1"},
     {117.3977, 117.8798, 118.3619, 118.8441, 119.3262, 119.8083, 120.2904, 120.7725},
     {{0.0000000E+00, 1.339422, 0.1602120, 0.4796660, 0.3804260, 0.2255520, 0.6107140, 0.1933250}}},
};

class InstrumentExports : public testing::TestWithParam<Export> {};

TEST_P(InstrumentExports, ReadToTheNumbersWritten) {
  const Export &expected = GetParam();
  const auto table = cli::read_spectrum_file(cli_test::fixture(expected.file), {});
  // Stops this test on a failed read, since the checks below dereference table.
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->layout, expected.layout);
  EXPECT_EQ(table->axis_name, expected.axis_name);
  EXPECT_EQ(table->names, expected.names);
  // Vectors of doubles compare exactly, without tolerance, so a literal in kExports must convert
  // to the very double the reader returns.
  EXPECT_EQ(table->axis, expected.axis);
  EXPECT_EQ(table->spectra, expected.spectra);
  // A read that succeeds but warns also fails the test.
  EXPECT_TRUE(table->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, InstrumentExports, testing::ValuesIn(kExports),
                         [](const testing::TestParamInfo<Export> &info) {
                           std::string name = info.param.file;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must be unique: "wasatch_acetonitrile.csv" becomes
                           // "wasatch_acetonitrile_csv". File names differing only in punctuation
                           // would collide. The cast matters because isalnum is undefined for
                           // negative char values.
                           for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(InstrumentExports, MapKeepsEachPointsPositionAndRows) {
  const auto table = cli::read_spectrum_file(cli_test::fixture("renishaw_wire_map_3_points.txt"), {});
  ASSERT_TRUE(table) << table.failure().message;
  const std::vector<std::vector<std::string>> positions = {
      {"404.763323", "-427.523067"}, {"862.248962", "-314.096400"}, {"811.949494", "-36.563067"}};
  // Positions are compared as text, so trailing zeros such as in "-314.096400" must survive.
  EXPECT_EQ(table->positions, positions);
  // Three points of four rows give 12 texts, although axis holds the four shared values once.
  // Asserted before indexing.
  ASSERT_EQ(table->axis_text.size(), 12u);
  // Index 4 is the second point's first row, where the axis starts over.
  EXPECT_EQ(table->axis_text[4], "1808.186523");
  EXPECT_EQ(table->header, (std::vector<std::vector<std::string>>{{"#X", "#Y", "#Wave", "#Intensity"}}));
}

}  // namespace
