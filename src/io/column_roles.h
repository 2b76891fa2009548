// What each column of a table is, from its header name and unit: an axis
// (Raman shift, wavenumber, wavelength, pixel), a map position (X, Y, Z), or
// a spectrum.
//
// Names are compared without letter case, '#' marks, quotes, and with '_',
// '-', '.' read as blanks; a unit follows in brackets or after a comma
// ("Raman Shift (cm-1)", "Wavelength [nm]", "Intensity, counts").  The axis
// is the first column of the most preferred kind: Raman shift, then
// wavenumber, then wavelength, then pixel, then a plain "X-Axis"; with none,
// the first column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace wsio {

enum class AxisKind { none, raman_shift, wavenumber, wavelength, pixel, other };

// The kind's name in messages and plot labels ("Raman shift", "pixel").
const char *axis_kind_text(AxisKind kind);

struct ColumnName {
  std::string name;  // as a name: without '#' marks, quotes and surrounding blanks
  std::string base;  // normalised, without the unit: "raman shift"
  std::string unit;  // as written, without brackets: "cm-1"
};

ColumnName column_name(std::string_view header_field);

// The axis kind a column's name (or its unit, for a plain "X-Axis") says,
// or AxisKind::none for a name that is no axis's.
AxisKind axis_kind_of(const ColumnName &name);
// The kind a unit alone says ("nm": wavelength, "1/cm": Raman shift).
AxisKind axis_kind_of_unit(std::string_view unit);

// Whether the name is a map position's: X, Y or Z, with or without a unit.
bool is_position_name(const ColumnName &name);

// Whether a header line is one of units ("nm,CCD cts", "1/cm,counts").
bool is_units_line(const std::vector<std::string> &fields);

// The names and units of a table's columns from its header lines: the
// names from the line above a units line (or the last line), units from
// the units line and from the names.  Empty strings where there are none.
struct HeaderNames {
  std::vector<ColumnName> columns;
  std::vector<std::string> units;  // per column, from the units line or the name
};
HeaderNames header_names(const std::vector<std::vector<std::string>> &header, std::size_t columns);

// How the user chose columns: --axis-column NAME|N, --columns LIST.
struct ColumnChoice {
  std::string axis_column;  // "" : from the names
  std::string columns;      // "" : every column that is no axis
};

enum class ColumnRole { axis, other_axis, spectrum, passed };

struct ColumnRoles {
  std::vector<ColumnRole> roles;
  std::size_t axis = 0;
  AxisKind axis_kind = AxisKind::none;
  std::vector<std::string> notes;  // worded for the user
};

// The roles of the columns of a table with these names (more than one
// column); `source` names the input in messages.  A choice that names no
// column, an axis chosen as a spectrum, or no spectrum left is a failure.
Outcome<ColumnRoles> column_roles(const HeaderNames &names, const ColumnChoice &choice, std::string_view source);

// The 0-based columns a list such as "2,4-6,Raw data" names (numbers from
// 1, ranges, names), or a failure naming the item that names none.
Outcome<std::vector<std::size_t>> listed_columns(const std::string &list, const HeaderNames &names,
                                                 std::string_view option, std::string_view source);

// How a column is shown in messages: "column 3 'Raman_Shift'".
std::string column_label(const HeaderNames &names, std::size_t column);

}  // namespace wsio
