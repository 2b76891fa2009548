// Real exports with several axis columns, missing values, units lines and
// maps of every shape (cut down, bytes as written): each read with the
// axis column, the columns passed through, the spectra and the values the
// file says, and written back with every cell it does not denoise as it
// was.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input_support.h"
#include "spectrum_file.h"

namespace {

using wsio::AxisKind;
using wsio::ColumnRole;
using wsio::Layout;

std::string file_bytes(const std::string &name) {
  std::ifstream in(io_test::fixture(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A sample the file says: its index, axis value and the first spectrum's.
struct Sample {
  std::size_t index;
  double axis;   // NaN: missing
  double value;  // NaN: missing
};

struct Export {
  const char *file;
  Layout layout;
  std::string axis_name;
  AxisKind kind;
  std::vector<ColumnRole> roles;   // columns layout: every column's role
  std::vector<std::string> names;  // the first spectra's names
  std::size_t count, samples;
  std::string axis_unit, intensity_unit;
  std::vector<Sample> samples_said;
};

constexpr ColumnRole A = ColumnRole::axis, O = ColumnRole::other_axis, S = ColumnRole::spectrum;
const double kMissing = NAN;

const Export kExports[] = {
    {"bwtek_bwram_ps_532.txt", Layout::columns, "Raman Shift", AxisKind::raman_shift, {O, O, O, A, S, S, S, S, S, S, S},
     {"Dark", "Reference", "Raw data #1", "Dark Subtracted #1", "%TR #1", "Absorbance #1", "Irradiance (W/cm^2/nm) #1"},
     7, 110, "", "",
     {{0, kMissing, 1022.7143}, {8, kMissing, 1064.5714}, {9, 145.99, 1060.7143}, {10, 148.98, 1112.7143},
      {99, 4010.28, 1104.7143}, {100, kMissing, 1103.7143}, {109, kMissing, 1088.7143}}},
    {"wasatch_enlighten785_acetonitrile.csv", Layout::columns, "Wavenumber", AxisKind::wavenumber, {O, O, A, S},
     {"Processed"}, 1, 90, "", "",
     {{0, 235.71, kMissing}, {9, 257.75, kMissing}, {10, 260.19, 38.5}, {11, 262.64, -18.5}, {89, 451.33, 38.5}}},
    {"neegala_specapp_ps_532.csv", Layout::columns, "Raman_Shift", AxisKind::raman_shift, {O, O, O, A, S, S, S},
     {"Raw_Data", "Background_Data", "Processed_Data"}, 3, 80, "", "",
     {{0, -1108.7552434383913, 1011}, {1, -1102.1878589542764, 1011}, {79, -610.2988261774233, 1820}}},
    {"witec_ascii_si_wafer_nm.txt", Layout::columns, "X-Axis", AxisKind::wavelength, {A, S},
     {"Spectrum--000--Spec.Data 1"}, 1, 80, "nm", "CCD cts",
     {{0, 530.7816803, 356.8500061}, {1, 530.8650650, 356.6000061}, {79, 537.3647834, 524.9000244}}},
    {"labspec_multiwell_map_wide.txt", Layout::wide, "", AxisKind::raman_shift, {}, {"1 1", "1 2"}, 24, 1212, "", "",
     {{0, 5.92113, 13148.3}, {1, 7.77037, 0}, {1211, 1998.78, 910.363}}},
};

bool same_or_both_missing(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

class RoleExports : public testing::TestWithParam<Export> {};

TEST_P(RoleExports, ReadAsTheFileSays) {
  const Export &expected = GetParam();
  const auto file = wsio::read_spectrum_file(io_test::fixture(expected.file), {});
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->layout, expected.layout);
  EXPECT_EQ(file->axis_name, expected.axis_name);
  EXPECT_EQ(file->axis_kind, expected.kind);
  if (!expected.roles.empty()) {
    EXPECT_EQ(file->roles, expected.roles);
  }
  ASSERT_EQ(file->count, expected.count);
  ASSERT_EQ(file->samples, expected.samples);
  for (std::size_t k = 0; k < expected.names.size(); ++k) EXPECT_EQ(file->names[k], expected.names[k]) << k;
  EXPECT_EQ(file->axis_unit, expected.axis_unit);
  if (!expected.intensity_unit.empty()) {
    EXPECT_EQ(file->intensity_unit, expected.intensity_unit);
  }
  for (const Sample &sample : expected.samples_said) {
    EXPECT_TRUE(same_or_both_missing(file->axis[sample.index], sample.axis)) << sample.index;
    if (expected.layout != Layout::wide || sample.value != 0) {
      EXPECT_TRUE(same_or_both_missing(file->spectra[sample.index], sample.value)) << sample.index;
    }
  }
}

// Written back with its own values as results, a file is its table again:
// rows of numbers as the shortest text of each double, everything else
// byte for byte (the metadata above the table is not copied).
TEST_P(RoleExports, WrittenBackAsRead) {
  const Export &expected = GetParam();
  const auto file = wsio::read_spectrum_file(io_test::fixture(expected.file), {});
  ASSERT_TRUE(file) << file.failure().message;
  const std::string written = io_test::written_back(*file);
  wsio::ReadOptions same;
  same.separator = file->dialect.separator;
  same.decimal = file->dialect.decimal;
  const auto again = wsio::read_spectrum_text(written, "again", same);
  ASSERT_TRUE(again) << again.failure().message;
  EXPECT_EQ(again->roles, file->roles);
  EXPECT_EQ(again->names, file->names);
  ASSERT_EQ(again->spectra.size(), file->spectra.size());
  for (std::size_t i = 0; i < file->spectra.size(); ++i) {
    ASSERT_TRUE(same_or_both_missing(again->spectra[i], file->spectra[i])) << i;
  }
  EXPECT_EQ(io_test::written_back(*again), written);
}

INSTANTIATE_TEST_SUITE_P(Exports, RoleExports, testing::ValuesIn(kExports),
                         [](const testing::TestParamInfo<Export> &info) {
                           std::string name = info.param.file;
                           for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The B&W Tek rows outside the selected pixels: the axis columns blank, the
// spectra's values there written back as they were read (not denoised).
TEST(RoleExports, RowsWithoutAnAxisValueAreWrittenBackAsRead) {
  const auto file = wsio::read_spectrum_file(io_test::fixture("bwtek_bwram_ps_532.txt"), {});
  ASSERT_TRUE(file) << file.failure().message;
  std::vector<double> results(file->spectra.size(), 7.0);
  const std::string written = wsio::format_table(*file, {results.data(), nullptr, wsio::kShortestDigits});
  EXPECT_NE(written.find("\n100;   ;   ;   ;1022,7143;65535,0000;2798,8571;1776,1429;0,0000;0,0000;0,0000;\n"),
            std::string::npos);
  EXPECT_NE(written.find("\n109;536,18;18650,30;145,99;7;7;7;7;7;7;7;\n"), std::string::npos);
  EXPECT_EQ(written.substr(0, written.find('\n')),
            "Pixel;Wavelength;Wavenumber;Raman Shift;Dark;Reference;Raw data #1;Dark Subtracted #1;%TR #1;"
            "Absorbance #1;Irradiance (W/cm^2/nm) #1;");
}

// A map in long format without its header line is found by its structure.
TEST(RoleExports, HeaderlessLongMapByItsStructure) {
  std::string text = file_bytes("renishaw_wire_map_3_points.txt");
  text.erase(0, text.find('\n') + 1);
  const auto file = io_test::read_text(text);
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->layout, Layout::long_format);
  EXPECT_EQ(file->count, 3u);
  EXPECT_EQ(file->samples, 70u);
  EXPECT_EQ(file->axis[0], 1808.186523);
  EXPECT_EQ(file->spectra[70], 16956.816406);
  EXPECT_EQ(file->positions, (std::vector<double>{404.763323, -427.523067, 862.248962, -314.096400, 811.949494,
                                                  -36.563067}));
  ASSERT_EQ(file->notes.size(), 1u);
  EXPECT_NE(file->notes[0].find("read as a map in long format by its structure: 3 points of 70 shifts"),
            std::string::npos);
  EXPECT_EQ(file->names[0], "X=404.763323 Y=-427.523067");
  // Asked for columns, it is a table of three spectra on the X axis.
  const auto columns = io_test::read_text(text, io_test::layout_option(wsio::LayoutChoice::columns));
  ASSERT_TRUE(columns) << columns.failure().message;
  EXPECT_EQ(columns->layout, Layout::columns);
  EXPECT_EQ(columns->count, 3u);
}

}  // namespace
