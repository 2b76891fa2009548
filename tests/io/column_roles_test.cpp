// Column roles from header names and units, the user's choices, and the
// notes that say what was chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column_roles.h"
#include "input_support.h"

namespace {

using wsio::AxisKind;
using wsio::ColumnRole;

// Small tables are fed in as text and the tests check which role each column gets, whether from
// its header name, its unit, its position or the caller's choice. The first test calls the name
// and unit functions directly; the others read whole tables and compare roles, notes, refusals or
// the rewritten table. Several of them share kFourAxes, so a column moved or renamed there changes
// expected roles and messages in more than one test. The one-letter constants let a list of roles
// be read in column order.
constexpr ColumnRole A = ColumnRole::axis, O = ColumnRole::other_axis, S = ColumnRole::spectrum,
                     P = ColumnRole::passed;

TEST(ColumnRoles, NamesAndUnits) {
  struct Case {
    const char *field;
    const char *base;
    const char *unit;
    AxisKind kind;
  };
  // The base is lower case with '_' and '-' turned into spaces, and quotes and a '#' at either end
  // dropped, but the 1 of "Raw data #1" stays. A unit may stand in round or square brackets or
  // after a comma, and a "#1" behind the bracket belongs to neither part.
  const Case cases[] = {
      {"Raman Shift (cm-1)", "raman shift", "cm-1", AxisKind::raman_shift},
      {"#Wave", "wave", "", AxisKind::raman_shift},
      {"Raman_Shift", "raman shift", "", AxisKind::raman_shift},
      {"Wavenumbers", "wavenumbers", "", AxisKind::wavenumber},
      {"Wavelength [nm]", "wavelength", "nm", AxisKind::wavelength},
      {"Pixels #", "pixels", "", AxisKind::pixel},
      {"\"Pixel\"", "pixel", "", AxisKind::pixel},
      {"X-Axis", "x axis", "", AxisKind::other},
      {"Intensity, counts", "intensity", "counts", AxisKind::none},
      {"Raw data #1", "raw data 1", "", AxisKind::none},
      {"Irradiance (W/cm^2/nm) #1", "irradiance", "W/cm^2/nm", AxisKind::none},
  };
  for (const Case &c : cases) {
    const wsio::ColumnName name = wsio::column_name(c.field);
    EXPECT_EQ(name.base, c.base) << c.field;
    EXPECT_EQ(name.unit, c.unit) << c.field;
    EXPECT_EQ(wsio::axis_kind_of(name), c.kind) << c.field;
  }
  // Text cells alone do not make a units line: a pair of column names and a setting with its value
  // are both turned down below.
  EXPECT_TRUE(wsio::is_units_line({"nm", "CCD cts"}));
  EXPECT_TRUE(wsio::is_units_line({"1/cm", "counts", "counts"}));
  EXPECT_FALSE(wsio::is_units_line({"Pixel", "Intensity"}));
  EXPECT_FALSE(wsio::is_units_line({"Model", "WP-785X"}));
}

// The axis by preference, the other axis columns passed through, whatever
// their order; a units line gives the kind of a plain "X-Axis".
TEST(ColumnRoles, AxisByPreference) {
  struct Case {
    const char *name;
    // May hold two lines, as in UnitsLineGivesTheKind, where the units stand under the names.
    std::string header;
    // Also sets how many cells each generated row gets, so it needs one entry per header column.
    std::vector<ColumnRole> roles;
    AxisKind kind;
  };
  // Raman shift wins over wavenumber, wavenumber over wavelength, and wavelength over pixel. With
  // no axis name at all, as in "Time,A,B", the first column is taken and its kind stays none.
  const Case cases[] = {
      {"ShiftBeforeWavenumber", "Pixels,Wavelength,Wavenumbers,Raman_Shift,Raw", {O, O, O, A, S}, AxisKind::raman_shift},
      {"WavenumberBeforeWavelength", "Pixel,Wavelength,Wavenumber,Processed", {O, O, A, S}, AxisKind::wavenumber},
      {"WavelengthBeforePixel", "Counts,Pixel,Wavelength [nm]", {S, O, A}, AxisKind::wavelength},
      {"PixelAlone", "Pixels #,Intensity (a.u.)", {A, S}, AxisKind::pixel},
      {"NoAxisNameFirstColumn", "Time,A,B", {A, S, S}, AxisKind::none},
      {"UnitsLineGivesTheKind", "X-Axis,Spectrum 1\nnm,CCD cts", {A, S}, AxisKind::wavelength},
  };
  for (const Case &c : cases) {
    std::string text = c.header + "\n";
    for (int r = 0; r < 3; ++r) {
      // Row r, column k holds r * 10 + k + 1 and a half, so row 1 starts 11.5, 12.5. Every column
      // rises by 10 a row, which leaves the header alone to tell them apart.
      for (std::size_t k = 0; k < c.roles.size(); ++k) text += (k ? "," : "") + std::to_string(r * 10 + k + 1) + ".5";
      text += "\n";
    }
    const auto file = io_test::read_text(text);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->roles, c.roles) << c.name;
    EXPECT_EQ(file->axis_kind, c.kind) << c.name;
  }
}

// The first four columns are named like axes and rise in every row. The last two repeat their
// first value in the second row, so neither runs strictly up or down.
const std::string kFourAxes =
    "Pixels,Wavelength,Wavenumbers,Raman_Shift,Raw_Data,Background_Data\n"
    "0,502.5,14045.1,-1108.8,1011,1016\n1,502.7,14045.9,-1102.2,1011,1016\n2,502.9,14046.7,-1095.6,970,977\n";

// No file with several axis columns is read without saying which is the
// axis and how to choose another.
TEST(ColumnRoles, SeveralAxisColumnsAreNamed) {
  const auto file = io_test::read_text(kFourAxes);
  ASSERT_TRUE(file) << file.failure().message;
  // Stops the test before notes[0] would index an empty list.
  ASSERT_FALSE(file->notes.empty());
  EXPECT_EQ(file->notes[0],
            "in.txt: the axis is column 4 'Raman_Shift' (Raman shift); written through unchanged, not denoised: "
            "column 1 'Pixels', column 2 'Wavelength', column 3 'Wavenumbers' (--axis-column NAME|N chooses "
            "another axis)");
  // Passed through as written, never denoised.
  std::vector<double> results(file->spectra.size(), 5.0);
  // Two spectra of three samples make six results, one for each cell of the last two columns; the
  // other cells must come back with their own text.
  EXPECT_EQ(wsio::format_table(*file, {results.data(), nullptr, 0}),
            "Pixels,Wavelength,Wavenumbers,Raman_Shift,Raw_Data,Background_Data\n"
            "0,502.5,14045.1,-1108.8,5,5\n1,502.7,14045.9,-1102.2,5,5\n2,502.9,14046.7,-1095.6,5,5\n");
}

TEST(ColumnRoles, ChosenByTheUser) {
  struct Case {
    const char *name;
    wsio::ColumnChoice choice;
    std::vector<ColumnRole> roles;
  };
  // Each choice is the axis column, then the list of columns to denoise, with numbers counted from
  // 1. Listing "5" turns the unlisted spectrum in column 6 into a passed one, while the other axis
  // columns keep their role. "3,5-6" means columns 3, 5 and 6, and makes a spectrum of a column
  // named like an axis.
  const Case cases[] = {
      {"AxisByName", {"Wavenumbers", ""}, {O, O, A, O, S, S}},
      {"AxisByNumber", {"1", ""}, {A, O, O, O, S, S}},
      {"ColumnsByNumber", {"", "5"}, {O, O, O, A, S, P}},
      {"ColumnsByName", {"", "Background_Data"}, {O, O, O, A, P, S}},
      {"AxisColumnDenoisedWhenListed", {"", "3,5-6"}, {O, O, S, A, S, S}},
  };
  for (const Case &c : cases) {
    wsio::ReadOptions options;
    options.columns = c.choice;
    const auto file = io_test::read_text(kFourAxes, options);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->roles, c.roles) << c.name;
  }
  // A column passed through keeps its text; one named like an axis but
  // listed is denoised, with a note.
  wsio::ReadOptions listed;
  listed.columns.columns = "3,5";
  const auto file = io_test::read_text(kFourAxes, listed);
  ASSERT_TRUE(file) << file.failure().message;
  bool noted = false;
  // Searches all the notes, since the test does not fix the place of this one among them.
  for (const auto &note : file->notes) noted = noted || note.find("column 3 'Wavenumbers' is named like an axis") != std::string::npos;
  EXPECT_TRUE(noted);
  std::vector<double> results(file->spectra.size(), 5.0);
  const std::string written = wsio::format_table(*file, {results.data(), nullptr, 0});
  // In the first row columns 3 and 5 become 5, while the unlisted column 6 keeps its 1016. The
  // line breaks at both ends make the match cover the whole row.
  EXPECT_NE(written.find("\n0,502.5,5,-1108.8,5,1016\n"), std::string::npos) << written;

  // Digits are column numbers, also where a column is named so (a table
  // written with numbers for names).
  wsio::ReadOptions numbered;
  // Column 2 is the one named "1", but the choice must land on column 1; if the name won, the axis
  // would be the second column.
  numbered.columns.axis_column = "1";
  const auto named_by_numbers = io_test::read_text("Raman shift,1,0\n100,5,7\n101,6,8\n102,7,9\n", numbered);
  ASSERT_TRUE(named_by_numbers) << named_by_numbers.failure().message;
  EXPECT_EQ(named_by_numbers->roles, (std::vector<ColumnRole>{A, S, S}));
}

TEST(ColumnRoles, ChoicesTheFileDoesNotAllow) {
  struct Case {
    const char *name;
    wsio::ColumnChoice choice;
    // Only the start of the message, so the list of columns that follows need not be repeated
    // here.
    const char *message;
  };
  const Case cases[] = {
      {"NoSuchName", {"Shift", ""}, "in.txt: --axis-column Shift: no such column (the table has 6 columns: column 1"},
      {"NumberPastTheLast", {"", "7"}, "in.txt: --columns 7: no such column (the table has 6 columns"},
      {"AxisListed", {"", "4"}, "in.txt: --columns lists the axis, column 4 'Raman_Shift': it is not denoised"},
  };
  for (const Case &c : cases) {
    wsio::ReadOptions options;
    options.columns = c.choice;
    const auto file = io_test::read_text(kFourAxes, options);
    ASSERT_FALSE(file) << c.name;
    // The kind is checked as well as the text, because it marks the choice as the cause and not
    // the contents of the table.
    EXPECT_EQ(file.failure().kind, wsio::Failure::Kind::option) << c.name;
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(file.failure().message.rfind(c.message, 0), 0u) << c.name << ": " << file.failure().message;
  }
  // Wavelength is preferred as the axis and Pixel becomes the other axis, so no column is left to
  // denoise.
  EXPECT_EQ(io_test::refusal("Pixel,Wavelength\n1,500.5\n2,501.5\n"),
            "in.txt: no spectrum to denoise: every column is an axis or left out (column 2 'Wavelength' is the axis); "
            "--columns LIST says which columns are spectra");
}

// A spectrum column that runs strictly up or down, as an axis does, is
// denoised all the same, with a note naming it and the options.
TEST(ColumnRoles, AxisLookingColumnIsNoted) {
  std::string text;
  for (int r = 0; r < 16; ++r) {
    // Column 2 runs 500.5, 501.5, 504.5 up to 725.5, always rising but in uneven steps. Column 3
    // cycles through 10.5, 11.5 and 12.5, so it must not be noted.
    text += std::to_string(r + 1) + "," + std::to_string(500 + r * r) + ".5," + std::to_string(10 + r % 3) + ".5\n";
  }
  const auto file = io_test::read_text(text);
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->roles, (std::vector<ColumnRole>{A, S, S}));
  // Exactly one note: column 1 is the axis and column 3 is not monotonic, so neither may add
  // another.
  ASSERT_EQ(file->notes.size(), 1u);
  EXPECT_EQ(file->notes[0], "in.txt: column 2 is strictly monotonic, as an axis is, but is denoised as a spectrum "
                            "(--axis-column 2 makes it the axis; --columns LIST says which are spectra)");
}

}  // namespace
