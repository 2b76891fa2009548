// Maps and tables of every shape: long format by names or by structure,
// one spectrum per row with and without label columns, the layout asked
// for, missing values and trailing separators, and the dialect judged on
// the table's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input_support.h"

namespace {

using wsio::Layout;
using wsio::LayoutChoice;

// A long-format map of `points` points of `shifts` rows, blanks or tabs
// between fields: X, Y, shift, intensity (X runs along rows of three).
std::string long_map(std::size_t points, std::size_t shifts, char separator = '\t') {
  std::string text;
  for (std::size_t p = 0; p < points; ++p) {
    for (std::size_t j = 0; j < shifts; ++j) {
      text += std::to_string(p % 3) + separator + std::to_string(p / 3) + separator + std::to_string(100 + 2 * j) +
              ".5" + separator + std::to_string(1000 + 10 * p + j) + "\n";
    }
  }
  return text;
}

TEST(Layouts, LongByNamesOrByStructure) {
  struct Case {
    const char *name;
    std::string text;
    bool noted;  // found by structure
  };
  const Case cases[] = {
      {"WiReNames", "#X\t#Y\t#Wave\t#Intensity\n" + long_map(6, 4), false},
      {"PositionAndShiftNames", "X (um),Y (um),Raman shift (cm-1),Counts\n" + long_map(6, 4, ','), false},
      {"NoHeader", long_map(6, 4), true},
      {"NoHeaderBlanks", long_map(6, 4, ' '), true},
  };
  for (const Case &c : cases) {
    const auto file = io_test::read_text(c.text);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->layout, Layout::long_format) << c.name;
    EXPECT_EQ(file->count, 6u) << c.name;
    EXPECT_EQ(file->samples, 4u) << c.name;
    EXPECT_EQ(file->axis, (std::vector<double>{100.5, 102.5, 104.5, 106.5})) << c.name;
    EXPECT_EQ(file->spectra[4 * 5 + 3], 1053) << c.name;
    EXPECT_EQ(file->positions[2 * 5], 2) << c.name;
    EXPECT_EQ(file->positions[2 * 5 + 1], 1) << c.name;
    EXPECT_EQ(file->notes.size(), c.noted ? 1u : 0u) << c.name;
    // Written back row for row, positions and shifts as written.
    const std::string written = io_test::written_back(*file);
    EXPECT_EQ(written.substr(written.find('\n', written.size() > 0 && !c.noted ? 0 : std::string::npos) + 1),
              c.text.substr(c.noted ? 0 : c.text.find('\n') + 1))
        << c.name;
  }
}

// Axis columns beside the shift (a wavelength, a pixel): the axis by
// preference or --axis-column, the others written through as read, as in a
// table of columns; an --axis-column outside them is refused.
TEST(Layouts, LongWithSeveralAxisColumns) {
  std::string text = "X,Y,Pixel,Wavelength [nm],Raman Shift,Intensity\n";
  for (int p = 0; p < 2; ++p) {
    for (int j = 0; j < 4; ++j) {
      text += std::to_string(p) + ",0," + std::to_string(j) + "," + std::to_string(532 + j) + ".50," +
              std::to_string(100 + 3 * j) + ".25," + std::to_string(1000 + 10 * p + j) + "\n";
    }
  }
  constexpr wsio::ColumnRole P = wsio::ColumnRole::passed, A = wsio::ColumnRole::axis,
                             O = wsio::ColumnRole::other_axis, S = wsio::ColumnRole::spectrum;
  struct Case {
    const char *name;
    std::string axis_column;
    std::vector<wsio::ColumnRole> roles;
    std::vector<double> axis;
    const char *note;
  };
  const Case cases[] = {
      {"ByPreference", "", {P, P, O, O, A, S}, {100.25, 103.25, 106.25, 109.25},
       "in.txt: the axis is column 5 'Raman Shift' (Raman shift); written through unchanged, not denoised: column 3 "
       "'Pixel', column 4 'Wavelength [nm]' (--axis-column NAME|N chooses another axis)"},
      {"Chosen", "Wavelength", {P, P, O, A, O, S}, {532.5, 533.5, 534.5, 535.5},
       "in.txt: the axis is column 4 'Wavelength [nm]' (wavelength); written through unchanged, not denoised: "
       "column 3 'Pixel', column 5 'Raman Shift' (--axis-column NAME|N chooses another axis)"},
  };
  for (const Case &c : cases) {
    wsio::ReadOptions options;
    options.columns.axis_column = c.axis_column;
    const auto file = io_test::read_text(text, options);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->layout, Layout::long_format) << c.name;
    EXPECT_EQ(file->roles, c.roles) << c.name;
    EXPECT_EQ(file->count, 2u) << c.name;
    EXPECT_EQ(file->axis, c.axis) << c.name;
    EXPECT_EQ(file->spectra[4 + 3], 1013) << c.name;
    EXPECT_EQ(file->notes, std::vector<std::string>{c.note}) << c.name;
    EXPECT_EQ(io_test::written_back(*file), text) << c.name;
  }
  wsio::ReadOptions position;
  position.columns.axis_column = "X";
  EXPECT_EQ(io_test::refusal(text, position),
            "in.txt: --axis-column X names column 1 'X', which in this map in long format is a position; the axis "
            "columns are column 3 'Pixel' to column 5 'Raman Shift'");
}

// A column beside the positions (a time, a temperature) is written through
// as it was read, its missing values included.
TEST(Layouts, LongColumnsBesideThePositionsWrittenAsRead) {
  const std::string text = "X,Y,T,Wave,Intensity\n1,2,NA,100,5\n1,2,NA,101,6\n3,2,,100,7\n3,2,,101,8\n";
  const auto file = io_test::read_text(text);
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->layout, Layout::long_format);
  EXPECT_EQ(file->count, 2u);
  EXPECT_EQ(io_test::written_back(*file), text);
}

// Missing positions, however spelled (NA, an empty field, blanks), are one
// position: the rows of a point stay together, each written as it was.
TEST(Layouts, LongMissingPositionsSpelledApartAreOnePoint) {
  const std::string text = "NA,0,100,5\n,0,101,6\n 3,0,100,7\n3,0,101,8\n";
  const auto file = io_test::read_text(text, io_test::layout_option(LayoutChoice::long_format));
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->count, 2u);
  EXPECT_EQ(file->samples, 2u);
  EXPECT_EQ(file->names, (std::vector<std::string>{"X=NA Y=0", "X=3 Y=0"}));
  EXPECT_EQ(io_test::written_back(*file), text.substr(0, text.find(" 3")) + "3,0,100,7\n3,0,101,8\n");
  EXPECT_EQ(io_test::refusal("NA,0,100,5\n,0,101,6\n3,0,100,7\n3,0,101,8\n-,0,100,9\n--,0,101,9\n",
                             io_test::layout_option(LayoutChoice::long_format)),
            "in.txt:5: map point X=- Y=0 appears twice: the rows of each point must be together");
}

// Three columns that only look like a map stay columns: a block that does
// not repeat, or positions that change inside a block.
TEST(Layouts, TablesThatAreNoMaps) {
  const auto file = io_test::read_text("1,100.5,7\n1,101.5,8\n2,100.5,9\n2,102.5,10\n");
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->layout, Layout::columns);
  const auto columns = io_test::read_text("100.5,1,7\n101.5,2,8\n102.5,3,9\n103.5,1,10\n");
  ASSERT_TRUE(columns) << columns.failure().message;
  EXPECT_EQ(columns->layout, Layout::columns);
}

// Column choices a layout has no use for are noted as not used.
TEST(Layouts, ColumnChoicesALayoutCannotUseAreNoted) {
  wsio::ReadOptions options;
  options.columns.columns = "2";
  const auto map = io_test::read_text("#X\t#Y\t#Wave\t#Intensity\n" + long_map(6, 4), options);
  ASSERT_TRUE(map) << map.failure().message;
  EXPECT_EQ(map->notes, std::vector<std::string>{"in.txt: a map in long format has one column of intensities; not "
                                                 "used: --columns"});
  options.columns.axis_column = "1";
  std::string wide = ",,200.5,201.5,202.5,203.5,204.5,205.5,206.5,207.5\n";
  for (int r = 1; r <= 2; ++r) wide += "1," + std::to_string(r) + ",1,2,3,4,5,6,7,8\n";
  const auto rows = io_test::read_text(wide, options);
  ASSERT_TRUE(rows) << rows.failure().message;
  EXPECT_EQ(rows->notes.back(), "in.txt: one spectrum per row has its shifts in a row, no columns to choose; not "
                                "used: --axis-column, --columns");
}

TEST(Layouts, LongAskedForIsChecked) {
  const auto options = io_test::layout_option(LayoutChoice::long_format);
  EXPECT_EQ(io_test::refusal("1,100.5,7\n1,101.5,8\n2,100.5,9\n2,102.5,10\n", options),
            "in.txt:4: map point X=2 does not have the Raman shifts of the first point (row 2): every point needs "
            "the same axis");
  EXPECT_EQ(io_test::refusal("100.5,7\n101.5,8\n", options).rfind("in.txt: a map in long format has position", 0),
            0u);
  const auto file = io_test::read_text(long_map(6, 4), options);
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_TRUE(file->notes.empty());
}

// One spectrum per row: the shifts first, label columns in front of the
// rows (fewer fields in the first row, or empty ones), as LabSpec writes a
// multiwell plate.
TEST(Layouts, WideWithLabelColumns) {
  std::string shifts;
  for (int j = 0; j < 10; ++j) shifts += "\t" + std::to_string(200 + j) + ".25";
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> names;
    bool positions;
  };
  std::string tabs = shifts + "\n";
  std::string comma = ",";
  std::string words = "," + std::string();
  for (int j = 0; j < 10; ++j) comma += "," + std::to_string(200 + j) + ".25";
  for (int j = 0; j < 10; ++j) words += (j ? "," : "") + std::to_string(200 + j) + ".25";
  comma += "\n";
  words += "\n";
  for (int r = 1; r <= 3; ++r) {
    std::string values;
    for (int j = 0; j < 10; ++j) values += std::to_string(1000 * r + j) + ".5" + (j < 9 ? "" : "");
    std::string tab_values, comma_values;
    for (int j = 0; j < 10; ++j) {
      tab_values += "\t" + std::to_string(1000 * r + j) + ".5";
      comma_values += "," + std::to_string(1000 * r + j) + ".5";
    }
    tabs += "1\t" + std::to_string(r) + tab_values + "\n";
    comma += "1," + std::to_string(r) + comma_values + "\n";
    words += "A" + std::to_string(r) + comma_values + "\n";
  }
  const Case cases[] = {
      {"TabsCollapsed", "#Range=\t200...209\n" + tabs.substr(1), {"1 1", "1 2", "1 3"}, true},
      {"EmptyLeadingFields", comma, {"1 1", "1 2", "1 3"}, true},
      {"WellNames", words, {"A1", "A2", "A3"}, false},
      {"ShiftsInTheHeaderAfterPositionNames", "X,Y" + comma.substr(1), {"1 1", "1 2", "1 3"}, true},
  };
  for (const Case &c : cases) {
    const auto file = io_test::read_text(c.text);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->layout, Layout::wide) << c.name;
    EXPECT_EQ(file->count, 3u) << c.name;
    EXPECT_EQ(file->samples, 10u) << c.name;
    EXPECT_EQ(file->axis[9], 209.25) << c.name;
    EXPECT_EQ(file->spectra[10 * 2 + 9], 3009.5) << c.name;
    EXPECT_EQ(file->names, c.names) << c.name;
    EXPECT_EQ(file->positions.empty(), !c.positions) << c.name;
    const std::string written = io_test::written_back(*file);
    const std::string table = c.text.substr(c.text[0] == '#' ? c.text.find('\n') + 1 : 0);
    EXPECT_EQ(written, table) << c.name;
  }
  // Spectra named by numbers after an axis (or after names that are no
  // positions) are columns, as are fewer shifts than a row of them holds.
  std::string numbered = "shift";
  for (int k = 1; k <= 9; ++k) numbered += "," + std::to_string(k);
  numbered += "\n";
  for (int r = 0; r < 20; ++r) {
    numbered += std::to_string(100 + r);
    for (int k = 1; k <= 9; ++k) numbered += "," + std::to_string(1000 * k + r);
    numbered += "\n";
  }
  for (const std::string &text : {numbered, "Time,Temp" + numbered.substr(numbered.find(',', 6)),
                                   std::string("X,Y,200,201,202\n1,1,5,6,7\n1,2,5,6,8\n")}) {
    const auto columns = io_test::read_text(text);
    ASSERT_TRUE(columns) << text.substr(0, 30) << ": " << columns.failure().message;
    EXPECT_EQ(columns->layout, Layout::columns) << text.substr(0, 30);
  }
  // Asked for columns, the labelled rows are no rows of a table.
  EXPECT_EQ(io_test::refusal(words, io_test::layout_option(LayoutChoice::columns)),
            "in.txt:2:1: not a number: 'A1' (column 1)");
}

// One spectrum per row without labels reads as columns as well: where the
// first column is then no axis, a note says that --layout wide reads it.
TEST(Layouts, WideWithoutLabelsIsNamedInANote) {
  std::string text;
  for (int j = 0; j < 10; ++j) text += (j ? "\t" : "") + std::to_string(200 + j) + ".25";
  text += "\n";
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 10; ++j) text += (j ? "\t" : "") + std::to_string(1000 + ((j * 37 + r * 23) % 50)) + ".5";
    text += "\n";
  }
  const auto columns = io_test::read_text(text);
  ASSERT_TRUE(columns) << columns.failure().message;
  EXPECT_EQ(columns->layout, Layout::columns);
  ASSERT_FALSE(columns->notes.empty());
  EXPECT_EQ(columns->notes.back(),
            "in.txt: the first row (line 1) holds strictly monotonic numbers, as the shifts of one spectrum per row "
            "do, and the first column is no axis: --layout wide reads the file as one spectrum per row");
  const auto wide = io_test::read_text(text, io_test::layout_option(LayoutChoice::wide));
  ASSERT_TRUE(wide) << wide.failure().message;
  EXPECT_EQ(wide->count, 4u);
  EXPECT_EQ(wide->axis[9], 209.25);
  EXPECT_EQ(io_test::written_back(*wide), text);
  // A table whose first column is an axis gets no such note.
  const auto table = io_test::read_text("shift,a,b,c,d,e,f,g,h\n" + std::string("100,1,2,3,4,5,6,7,8\n101,2,1,3,4,5,6,7,8\n"));
  ASSERT_TRUE(table) << table.failure().message;
  for (const std::string &note : table->notes) EXPECT_EQ(note.find("--layout wide"), std::string::npos) << note;
}

// A trailing separator is no column; an empty last field where the header
// has a column is a missing value.
TEST(Layouts, TrailingSeparators) {
  const auto trailing = io_test::read_text("shift;A;B;\n100,5;1,5;2,5;\n101,5;3,5;;\n102,5;5,5;6,5;\n");
  ASSERT_TRUE(trailing) << trailing.failure().message;
  EXPECT_EQ(trailing->count, 2u);
  EXPECT_TRUE(std::isnan(trailing->spectra[3 + 1]));
  EXPECT_EQ(io_test::written_back(*trailing), "shift;A;B;\n100,5;1,5;2,5;\n101,5;3,5;;\n102,5;5,5;6,5;\n");
  const auto empty_last = io_test::read_text("shift,A,B\n100.5,1.5,\n101.5,3.5,4.5\n");
  ASSERT_TRUE(empty_last) << empty_last.failure().message;
  EXPECT_EQ(empty_last->count, 2u);
  EXPECT_TRUE(std::isnan(empty_last->spectra[2]));
}

// Issue 22, item 6: a map in long format below a metadata line of as many
// blank-separated words is read as the map, in the separator its rows use,
// with its header line or without it; the metadata line is no header.
TEST(Layouts, SeparatorJudgedOnTheTable) {
  const auto rows = [](char separator) {
    std::string text;
    for (const char *x : {"100", "200"}) {
      for (int w = 500; w < 504; ++w) {
        text += std::string(x) + separator + "0" + separator + std::to_string(w) + separator + std::to_string(w * 3) + "\n";
      }
    }
    return text;
  };
  using Header = std::vector<std::vector<std::string>>;
  struct Case {
    const char *name;
    std::string text;
    wsio::Separator separator;
    Header header;
  };
  const std::string metadata = "Date 2024-10-04 operator: name\n";
  const Case cases[] = {
      {"TabsWithHeader", metadata + "X\tY\tWave\tIntensity\n" + rows('\t'), wsio::Separator::tab,
       Header{{"X", "Y", "Wave", "Intensity"}}},
      {"TabsWithoutHeader", metadata + rows('\t'), wsio::Separator::tab, Header{}},
      {"CommasWithHeader", metadata + "X,Y,Wave,Intensity\n" + rows(','), wsio::Separator::comma,
       Header{{"X", "Y", "Wave", "Intensity"}}},
      {"SemicolonsWithoutHeader", metadata + rows(';'), wsio::Separator::semicolon, Header{}},
  };
  for (const Case &c : cases) {
    const auto file = io_test::read_text(c.text);
    ASSERT_TRUE(file) << c.name << ": " << file.failure().message;
    EXPECT_EQ(file->layout, Layout::long_format) << c.name;
    EXPECT_EQ(file->dialect.separator, c.separator) << c.name;
    EXPECT_EQ(file->header, c.header) << c.name;
    EXPECT_EQ(file->count, 2u) << c.name;
    EXPECT_EQ(file->samples, 4u) << c.name;
    EXPECT_EQ(file->names, (std::vector<std::string>{"X=100 Y=0", "X=200 Y=0"})) << c.name;
    EXPECT_EQ(file->spectra[4 + 3], 503 * 3) << c.name;
  }
}

}  // namespace
