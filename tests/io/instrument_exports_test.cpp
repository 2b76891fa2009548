// Real instrument and database exports (cut down), each read to the numbers
// written in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "input_support.h"
#include "spectrum_file.h"

namespace {

using wsio::Layout;

// The numbers of the first rows and of the last row, and the row count.
struct Export {
  // Looked up in the fixture directory, and also turned into the test's name below, so no two
  // entries may give the same name.
  const char *file;
  Layout layout;
  // Empty where the reader is expected to report no name for the axis; the spectrum in those
  // entries is called "spectrum 1".
  std::string axis_name;
  std::vector<std::string> names;
  std::size_t rows;                                // samples per spectrum
  std::vector<double> first_axis;                  // the first rows' axis values
  // Each inner list must be as long as first_axis, because its length decides how many values are
  // compared: four for the map, eight for the others.
  std::vector<std::vector<double>> first_values;   // per spectrum, the first rows' values
  double last_axis;
  // Indexed by spectrum without a size check of its own, so it needs as many entries as
  // first_values.
  std::vector<double> last_values;                 // per spectrum
};

// Values are compared as exact doubles, so each literal must have the digits that stand in the
// export. Axes that run downwards, such as 3513.15 to 3411.31, are expected in file order and not
// sorted.
const Export kExports[] = {
    {"horiba_labspec_acetonitrile.txt", Layout::columns, "", {"spectrum 1"}, 80,
     {3513.15, 3511.88, 3510.6, 3509.33, 3508.05, 3506.77, 3505.49, 3504.22},
     {{331.5, 335, 317.5, 318, 302, 307.5, 302.5, 294}}, 3411.31, {205.5}},
    {"labspec_latin1_paracetamol_A2.txt", Layout::columns, "", {"spectrum 1"}, 80,
     {10.0615, 10.8907, 11.7199, 12.549, 13.3779, 14.2068, 15.0355, 15.8641},
     {{202, 202.35, 202.226, 192.959, 175.946, 173.496, 170.643, 168.842}}, 75.2118, {239.919}},
    {"renishaw_wire_acetonitrile.txt", Layout::columns, "Wave", {"Intensity"}, 80,
     {3199.438477, 3198.732422, 3198.026367, 3197.319336, 3196.613281, 3195.906250, 3195.199219, 3194.492188},
     {{59.220352, 45.286152, 69.658493, 41.787594, 69.633484, 38.291542, 31.323818, 38.277790}}, 3143.257812,
     {54.960114}},
    {"renishaw_wire_map_3_points.txt", Layout::long_format, "Wave",
     {"X=404.763323 Y=-427.523067", "X=862.248962 Y=-314.096400", "X=811.949494 Y=-36.563067"}, 70,
     {1808.186523, 1807.220703, 1806.254883, 1805.288086},
     {{19434.511719, 19134.031250, 19315.894531, 19347.503906},
      {16956.816406, 17236.925781, 17083.123047, 17382.462891},
      {19712.074219, 19763.003906, 19832.716797, 19976.214844}},
     1741.054688, {21548.519531, 18837.066406, 21694.134766}},
    {"wasatch_acetonitrile.csv", Layout::columns, "Pixel", {"Intensity"}, 80,
     {-601.2798364891678, -597.3991174005423, -593.5195684611572, -589.6411903055523, -585.7639835664231,
      -581.8879488745515, -578.0130868588785, -574.1393981464535},
     {{1036.0, 1036.0, 1040.0, 1032.0, 1063.0, 1091.0, 1036.0, 1047.0}}, -298.3556765189387, {1072.0}},
    {"openraman_acetonitrile_pixels.csv", Layout::columns, "Pixels #", {"Intensity (a.u.)"}, 80,
     {1968, 1969, 1970, 1971, 1972, 1973, 1974, 1975},
     {{8.06099e-01, 7.99847e-01, 8.02305e-01, 7.98692e-01, 7.99521e-01, 7.99178e-01, 7.99619e-01, 8.00393e-01}}, 2047,
     {8.01617e-01}},
    {"rruff_diamond_R050206_processed.txt", Layout::columns, "", {"spectrum 1"}, 80,
     {117.3977, 117.8798, 118.3619, 118.8441, 119.3262, 119.8083, 120.2904, 120.7725},
     {{0.0000000E+00, 1.339422, 0.1602120, 0.4796660, 0.3804260, 0.2255520, 0.6107140, 0.1933250}}, 155.4849,
     {64.12062}},
};

// The count is capped at the vector's size, so a spectrum that came out too short gives a shorter
// list and fails the comparison instead of being read past its end.
std::vector<double> head(const std::vector<double> &values, std::size_t count) {
  return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(count, values.size()))};
}

class InstrumentExports : public testing::TestWithParam<Export> {};

TEST_P(InstrumentExports, ReadToTheNumbersWritten) {
  const Export &expected = GetParam();
  // Default options, so the reader has to find the layout and the separator of each export by
  // itself.
  const auto table = wsio::read_spectrum_file(io_test::fixture(expected.file), {});
  ASSERT_TRUE(table) << table.failure().message;
  EXPECT_EQ(table->layout, expected.layout);
  EXPECT_EQ(table->axis_name, expected.axis_name);
  EXPECT_EQ(table->names, expected.names);
  // These two sizes are asserted, not just expected, because the lines below call back() and index
  // the expected lists by spectrum.
  ASSERT_EQ(table->axis.size(), expected.rows);
  ASSERT_EQ(table->count, expected.first_values.size());
  const std::size_t first = expected.first_axis.size();
  EXPECT_EQ(head(table->axis, first), expected.first_axis);
  EXPECT_EQ(table->axis.back(), expected.last_axis);
  for (std::size_t k = 0; k < table->count; ++k) {
    // The spectra lie one after another in a single array; this copies out the stretch of spectrum
    // k.
    const std::vector<double> values = io_test::spectrum(*table, k);
    EXPECT_EQ(head(values, first), expected.first_values[k]) << k;
    EXPECT_EQ(values.back(), expected.last_values[k]) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, InstrumentExports, testing::ValuesIn(kExports),
                         [](const testing::TestParamInfo<Export> &info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so "wasatch_acetonitrile.csv" becomes
                           // "wasatch_acetonitrile_csv".
                           std::string name = info.param.file;
                           // The cast is needed because isalnum is undefined for negative values,
                           // which a plain char can hold.
                           for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(InstrumentExports, MapKeepsEachPointsPositionAndRows) {
  const auto table = wsio::read_spectrum_file(io_test::fixture("renishaw_wire_map_3_points.txt"), {});
  ASSERT_TRUE(table) << table.failure().message;
  // X and Y alternate, two numbers per spectrum, so point k has its pair at 2k and 2k + 1.
  const std::vector<double> positions = {404.763323, -427.523067, 862.248962, -314.096400, 811.949494, -36.563067};
  EXPECT_EQ(table->positions, positions);
  // The header cells keep their '#', although the axis name is reported as "Wave" without it.
  EXPECT_EQ(table->header, (std::vector<std::vector<std::string>>{{"#X", "#Y", "#Wave", "#Intensity"}}));
  // Written back, every row keeps its positions and shift as written.
  const std::string output = io_test::written_back(*table);
  // The first row of the second point. The zeros that end -314.096400 show that the position's
  // text is kept, since a number printed afresh in its shortest form would lose them.
  EXPECT_NE(output.find("\n862.248962\t-314.096400\t1808.186523\t16956.816406\n"), std::string::npos);
}

}  // namespace
