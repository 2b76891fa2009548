/*
 * Turns a table already split into cells into a SpectrumFile, reading it as columns, as a map in
 * long format or as one spectrum per row. table_spectra picks the layout, from the option or by
 * trying the forms in a fixed order, and hands the table to one of columns_spectra, long_spectra
 * and wide_spectra. Each of these moves the cells into the file with take_table, gathers the
 * intensities spectrum after spectrum, and then resolves the token cells among them. Header names
 * have to be worked out before take_table, which moves the header lines away. planned_texts works
 * from the header alone and marks the columns whose texts are to be kept.
 */
#include "table_layouts.h"

#include "bits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

#include "message_text.h"
#include "number_text.h"

namespace wsio {
namespace {

std::string at_line(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line) + ": ";
}

// Cells as values: a token stands for NaN (keeping its payload, so that its
// text is found again) or for its infinity, which is noted.
void resolve_cells(SpectrumFile &file, double *cells, std::size_t count, std::size_t first_index) {
  const Tokens &tokens = file.table->tokens;
  for (std::size_t k = 0; k < count; ++k) {
    if (!Tokens::is_token(cells[k])) continue;
    const double value = tokens.value(cells[k]);
    if (std::isinf(value)) {
      // The token cell is saved before it is overwritten, because an infinity has no payload to
      // find its text by. The index counts from the start of file.spectra: cell 5 of the spectrum
      // at k = 2 with 100 samples is noted as 205.
      file.infinities.emplace_back(first_index + k, cells[k]);
      cells[k] = value;
    }
  }
}

// An axis: tokens as NaN, or as their infinity.
void resolve_axis(std::vector<double> &values, const Tokens &tokens) {
  for (double &value : values) {
    // A missing value is left as its token, which is a NaN already, so only infinities change
    // here.
    if (Tokens::is_token(value) && std::isinf(tokens.value(value))) value = tokens.value(value);
  }
}

std::vector<double> resolved_column(const ColumnStore &column, const Tokens &tokens) {
  std::vector<double> values(column.size());
  column.copy_values(values.data());
  resolve_axis(values, tokens);
  return values;
}

// Whether the finite values are strictly monotonic, and enough of them to
// be an axis's (sixteen, or `least`).
// The file takes the table as read (its dialect, header lines and cells),
// whichever layout it is read in: what writing it back needs.
void take_table(SpectrumFile &file, DelimitedTable &table) {
  // The header and the cells are moved out, so a caller reads what it needs from table.header
  // first and reaches the cells through file.table afterwards.
  file.dialect = table.dialect;
  file.trailing_separator = table.trailing_separator;
  file.header = std::move(table.header);
  file.table = std::move(table.cells);
}

// Non-finite values are skipped, not counted as breaks: 5, NaN, 4, 3 is strictly falling with
// three finite values, which passes with least = 3 but not with the default. Two equal neighbours
// among the finite values, or a change of direction, end the test at once.
bool strictly_monotonic(const double *values, std::size_t n, std::size_t least = 16) {
  int direction = 0;
  double last = 0.0;
  std::size_t finite = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) continue;
    if (finite++ > 0) {
      const int step = values[i] > last ? 1 : values[i] < last ? -1 : 0;
      if (step == 0 || (direction != 0 && step != direction)) return false;
      direction = step;
    }
    last = values[i];
  }
  return finite >= least;
}

std::string spectrum_name(const HeaderNames &names, std::size_t column, std::size_t k, bool alone) {
  // Columns without a header name are numbered by spectrum, not by table column: the first
  // spectrum is "spectrum 1" even when it stands in column 2. A spectrum that is alone gets no
  // number.
  if (column < names.columns.size() && !names.columns[column].name.empty()) return names.columns[column].name;
  return alone ? "spectrum" : "spectrum " + std::to_string(k + 1);
}

// --- columns ----------------------------------------------------------------

Outcome<SpectrumFile> columns_spectra(DelimitedTable &&table, std::string_view source, const ReadOptions &options) {
  SpectrumFile file;
  const std::size_t columns = table.columns;
  // The hint about a first row of shifts matters only when the layout was found automatically;
  // with --layout columns the user has already decided.
  const bool shift_row = table.shift_row && options.layout == LayoutChoice::automatic;
  const HeaderNames names = header_names(table.header, columns);
  file.layout = columns == 1 ? Layout::single_column : Layout::columns;
  take_table(file, table);
  TableBuilder &cells = *file.table;
  const std::size_t n = cells.rows.rows();
  // A single column has no axis: file.axis stays empty, and column_roles, with its choices and
  // notes, is not asked.
  if (columns == 1) {
    file.roles = {ColumnRole::spectrum};
  } else {
    auto roles = column_roles(names, options.columns, source);
    if (!roles) return roles.failure();
    file.roles = roles->roles;
    file.axis_column = roles->axis;
    file.axis_kind = roles->axis_kind;
    file.notes = std::move(roles->notes);
    file.axis = resolved_column(cells.columns[file.axis_column], cells.tokens);
    file.axis_name = names.columns[file.axis_column].name;
    file.axis_unit = names.units[file.axis_column];
  }
  // The order of the columns in the table sets the order of the spectra, so spectrum_columns is
  // ascending and spectrum k comes from column spectrum_columns[k].
  for (std::size_t c = 0; c < columns; ++c) {
    if (file.roles[c] == ColumnRole::spectrum) file.spectrum_columns.push_back(c);
  }
  file.count = file.spectrum_columns.size();
  file.samples = n;
  file.spectra.resize(file.count * n);
  for (std::size_t k = 0; k < file.count; ++k) {
    const std::size_t c = file.spectrum_columns[k];
    const std::vector<double> values = cells.columns[c].take_values();
    // Spectrum k fills the n values from k * n on, and resolve_cells gets the same offset so that
    // the infinities it notes are indexed in the whole array.
    std::copy(values.begin(), values.end(), file.spectra.begin() + static_cast<std::ptrdiff_t>(k * n));
    resolve_cells(file, file.spectra.data() + k * n, n, k * n);
    file.names.push_back(spectrum_name(names, c, k, columns == 1));
    // (A column named like an axis has had its note from column_roles.)
    const bool named_like_an_axis = c < names.columns.size() && axis_kind_of(names.columns[c]) != AxisKind::none;
    // This only adds a note; the column stays a spectrum. The default minimum of sixteen finite
    // values keeps short tables, where a steady rise can be chance, from drawing the note.
    if (columns > 1 && !named_like_an_axis && strictly_monotonic(file.spectra.data() + k * n, n)) {
      file.notes.push_back(std::string(source) + ": " + column_label(names, c) +
                           " is strictly monotonic, as an axis is, but is denoised as a spectrum (--axis-column " +
                           std::to_string(c + 1) + " makes it the axis; --columns LIST says which are spectra)");
    }
  }
  // The unit of the first spectrum column stands for the whole file.
  if (!file.spectrum_columns.empty()) file.intensity_unit = names.units[file.spectrum_columns[0]];
  // A first row of shifts above rows of spectra, without labels, reads as
  // columns too; where the first column is then no axis, say how else.
  if (shift_row && columns > 1 && !strictly_monotonic(file.axis.data(), n, 2)) {
    file.notes.push_back(std::string(source) + ": the first row (line " + std::to_string(cells.rows.line(0)) +
                         ") holds strictly monotonic numbers, as the shifts of one spectrum per row do, and the first "
                         "column is no axis: --layout wide reads the file as one spectrum per row");
  }
  return file;
}

// --- long format ------------------------------------------------------------

// Header names X, Y, ... then an axis and one more column; or the names
// WiRE writes, "... Wave Intensity".
// Or position names, then axis names (a shift, and a wavelength or pixel
// beside it), then an intensity.
bool long_by_names(const HeaderNames &names) {
  // The name pair "wave" and "intensity" at the end settles it, whatever stands before. Otherwise
  // every column has to fit: with X, Y, a shift, a wavelength and an intensity, the walk stops at
  // positions = 2, columns 2 and 3 must name an axis, and the last must name neither an axis nor a
  // position. The walk leaves at least two columns for the shift and the intensity.
  const std::size_t columns = names.columns.size();
  if (columns < 3) return false;
  const ColumnName &wave = names.columns[columns - 2];
  const ColumnName &value = names.columns[columns - 1];
  if (wave.base == "wave" && value.base == "intensity") return true;
  std::size_t positions = 0;
  while (positions + 2 < columns && is_position_name(names.columns[positions])) ++positions;
  if (positions == 0) return false;
  for (std::size_t c = positions; c + 1 < columns; ++c) {
    if (axis_kind_of(names.columns[c]) == AxisKind::none) return false;
  }
  return axis_kind_of(value) == AxisKind::none && !is_position_name(value);
}

// The position columns of a map in long format: those before its first
// axis column by name (WiRE's "X Y Wave Intensity", "X Y T Wave
// Intensity"), else all but the last two.
std::size_t long_position_columns(const HeaderNames &names, std::size_t columns) {
  // The search starts at column 1, so at least one position column remains even when the first
  // column is named like an axis. Without axis names, four columns give two positions and three
  // give one. Needs at least three columns, which long_spectra checks before it calls this.
  for (std::size_t c = 1; c + 1 < columns; ++c) {
    if (axis_kind_of(names.columns[c]) != AxisKind::none) return c;
  }
  return columns - 2;
}

// A position as points are told apart: its bits, every missing value (NA,
// an empty field, blanks: tokens of their own texts) the same.
std::uint64_t position_key(double value) { return std::isnan(value) ? bits_of(std::nan("")) : bits_of(value); }

bool same_position(const TableBuilder &cells, std::size_t positions, std::size_t row, std::size_t other) {
  for (std::size_t c = 0; c < positions; ++c) {
    if (position_key(cells.columns[c].value(row)) != position_key(cells.columns[c].value(other))) return false;
  }
  return true;
}

// The first row of each point: where any position column changes.
std::vector<std::size_t> point_starts(const TableBuilder &cells, std::size_t positions) {
  // Gathers the rows where each position column starts a new run and merges them: X changing at
  // row 100 and Y at rows 50, 100 and 150 give 0, 50, 100, 150. When a column cannot give its
  // runs, all rows are compared with their predecessors instead.
  const std::size_t rows = cells.rows.rows();
  std::vector<std::size_t> starts;
  bool all_runs = true;
  for (std::size_t c = 0; c < positions; ++c) {
    const auto runs = cells.columns[c].run_starts();
    if (!runs) {
      all_runs = false;
      break;
    }
    starts.insert(starts.end(), runs->begin(), runs->end());
  }
  if (!all_runs) {
    starts.clear();
    std::vector<double> previous(positions), current(positions);
    for (std::size_t r = 1; r < rows; ++r) {
      if (!same_position(cells, positions, r, r - 1)) starts.push_back(r);
    }
  }
  std::sort(starts.begin(), starts.end());
  // Columns that change on the same row each report it, so duplicates are dropped after the sort.
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  // (Runs change with the text too: two spellings of a missing value.)
  starts.erase(std::remove_if(starts.begin(), starts.end(),
                              [&](std::size_t r) { return same_position(cells, positions, r, r - 1); }),
               starts.end());
  // Row 0 has no row before it to be compared with, so it is added last, after the filter that
  // looks at r - 1.
  starts.insert(starts.begin(), 0);
  return starts;
}

// Three or four columns whose last but one repeats one strictly monotonic
// block per point, with positions constant within each block.
bool long_by_structure(const TableBuilder &cells, std::size_t columns) {
  if (columns != 3 && columns != 4) return false;
  const std::size_t rows = cells.rows.rows();
  const auto period = cells.columns[columns - 2].period();
  // At least two shifts and two points are needed, and the rows must divide evenly: 300 rows with
  // a period of 100 make three points.
  if (!period || *period < 2 || rows % *period != 0 || rows / *period < 2) return false;
  const std::vector<std::size_t> starts = point_starts(cells, columns - 2);
  // The positions have to change exactly where the shifts start again, at rows 0, 100 and 200 in
  // that example. Neighbouring blocks with the same position merge into one start, so the counts
  // differ and the table is not taken as a map.
  if (starts.size() != rows / *period) return false;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (starts[k] != k * *period) return false;
  }
  return true;
}

// Uses the texts as written, so a position reads as in the input, as in "X=1.50 Y=2"; X, Y and Z
// stand in for missing names of the first three columns.
std::string point_name(const HeaderNames &names, const TableBuilder &cells, std::size_t positions, std::size_t row) {
  static constexpr const char *kDefault[] = {"X", "Y", "Z"};
  std::string name;
  for (std::size_t c = 0; c < positions; ++c) {
    const std::string &header = names.columns[c].name;
    name += (c ? " " : "") + (header.empty() && c < 3 ? std::string(kDefault[c]) : header) + "=" +
            std::string(cells.columns[c].text(row));
  }
  return name;
}

// The axis among the axis columns of a map in long format (the columns
// from the first after the positions to the last but one): the only one,
// else by preference or --axis-column, as in a table of columns, with the
// note naming the others, which are written through.
Outcome<ColumnRoles> long_axis(const HeaderNames &names, std::size_t positions, const ColumnChoice &choice,
                               std::string_view source) {
  const std::size_t columns = names.columns.size();
  ColumnRoles out;
  out.roles.assign(columns, ColumnRole::passed);
  out.roles[columns - 1] = ColumnRole::spectrum;
  out.axis = positions;
  out.axis_kind = axis_kind_of(names.columns[positions]);
  // columns - 1 - positions is the number of candidates: five columns with two positions leave
  // two. With one candidate and no choice by the user there is nothing to decide, and the defaults
  // above hold.
  if (columns - 1 - positions > 1 || !choice.axis_column.empty()) {
    // The list for --columns is passed empty, because in this layout the last column is the
    // intensity. Of the answer only the axis, its kind and the notes are used; the roles are set
    // below from the position of each column.
    auto roles = column_roles(names, {choice.axis_column, ""}, source);
    if (!roles) return roles.failure();
    // column_roles looks at all columns and can settle on a position or on the intensity. That is
    // an error when the user named the column, and is ignored otherwise.
    const bool outside = roles->axis < positions || roles->axis + 1 >= columns;
    if (outside && !choice.axis_column.empty()) {
      return Failure{std::string(source) + ": --axis-column " + shown(choice.axis_column, 40) +
                         " names " + column_label(names, roles->axis) + ", which in this map in long format is " +
                         (roles->axis < positions ? "a position" : "the intensity") + "; the axis columns are " +
                         column_label(names, positions) + " to " + column_label(names, columns - 2),
                     Failure::Kind::option};
    }
    // (A position named like an axis, outside: the first axis column stays.)
    if (!outside) {
      out.axis = roles->axis;
      out.axis_kind = roles->axis_kind;
      out.notes = std::move(roles->notes);
    }
  }
  for (std::size_t c = positions; c + 1 < columns; ++c) {
    out.roles[c] = c == out.axis ? ColumnRole::axis : ColumnRole::other_axis;
  }
  return out;
}

Outcome<SpectrumFile> long_spectra(DelimitedTable &&table, std::string_view source, bool by_structure,
                                   const ColumnChoice &choice) {
  SpectrumFile file;
  const std::size_t columns = table.columns;
  if (columns < 3) {
    return Failure{std::string(source) + ": a map in long format has position columns, a shift and an intensity "
                   "column; this table has " + std::to_string(columns)};
  }
  const HeaderNames names = header_names(table.header, columns);
  // The layout rests on this split: positions in front, axis columns after them, the intensity
  // last.
  const std::size_t positions = long_position_columns(names, columns);
  auto roles = long_axis(names, positions, choice, source);
  if (!roles) return roles.failure();
  file.roles = roles->roles;
  file.notes = std::move(roles->notes);
  file.layout = Layout::long_format;
  take_table(file, table);
  TableBuilder &cells = *file.table;
  const std::size_t rows = cells.rows.rows();
  const ColumnStore &shifts = cells.columns[roles->axis];
  const std::vector<std::size_t> starts = point_starts(cells, positions);
  // The first point sets the number of shifts for all others; with a single point it is the whole
  // table.
  const std::size_t n = (starts.size() > 1 ? starts[1] : rows) - starts[0];

  // Catches a point whose rows come back after another point's. Keys are stored instead of doubles
  // because NaN has no order, and a set needs one.
  std::set<std::vector<std::uint64_t>> seen;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t first = starts[k];
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : rows;
    const std::string name = shown(point_name(names, cells, positions, first), 60);
    std::vector<std::uint64_t> place(positions);
    for (std::size_t c = 0; c < positions; ++c) place[c] = position_key(cells.columns[c].value(first));
    if (!seen.insert(place).second) {
      return Failure{at_line(source, cells.rows.line(first)) + "map point " + name +
                     " appears twice: the rows of each point must be together"};
    }
    // When the shift column is known to repeat with period n, comparing each row again is not
    // needed. Otherwise each shift must have the bits of the first point's shift in the same
    // place, so a missing shift must also be the same token.
    if (k > 0 && !(shifts.period() && *shifts.period() == n)) {
      for (std::size_t j = 0; j < end - first; ++j) {
        if (j >= n || bits_of(shifts.value(first + j)) != bits_of(shifts.value(j))) {
          return Failure{at_line(source, cells.rows.line(first + j)) + "map point " + name +
                         " does not have the Raman shifts of the first point (row " + std::to_string(j + 1) +
                         "): every point needs the same axis"};
        }
      }
    } else if (k > 0 && end - first > n) {
      // With the known period only the length is left to check; a point with too many rows is
      // reported at its row n + 1, the same place the loop above would name.
      return Failure{at_line(source, cells.rows.line(first + n)) + "map point " + name +
                     " does not have the Raman shifts of the first point (row " + std::to_string(n + 1) +
                     "): every point needs the same axis"};
    }
    // Together with the checks above this makes every point exactly n rows long, which lets the
    // intensity column serve as file.spectra below without being rearranged.
    if (end - first < n) {
      return Failure{at_line(source, cells.rows.line(end - 1)) + "map point " + name + " has " +
                     std::to_string(end - first) + " rows, the first point has " + std::to_string(n)};
    }
    file.names.push_back(point_name(names, cells, positions, first));
    const double x = cells.columns[0].value(first);
    // Only the first two position columns become coordinates; a further one still counts in the
    // point's name and in telling points apart.
    const double y = positions > 1 ? cells.columns[1].value(first) : std::nan("");
    file.positions.push_back(std::isfinite(x) ? x : std::nan(""));
    file.positions.push_back(std::isfinite(y) ? y : std::nan(""));
  }
  file.count = starts.size();
  file.samples = n;
  file.axis.resize(n);
  for (std::size_t j = 0; j < n; ++j) file.axis[j] = shifts.value(j);
  resolve_axis(file.axis, cells.tokens);
  file.spectra = cells.columns[columns - 1].take_values();
  resolve_cells(file, file.spectra.data(), file.spectra.size(), 0);
  file.axis_column = roles->axis;
  for (std::size_t c = 0; c < positions; ++c) file.position_columns.push_back(c);
  file.axis_name = names.columns[file.axis_column].name;
  file.axis_unit = names.units[file.axis_column];
  file.axis_kind = roles->axis_kind;
  // The name decides the kind first, then the unit; an axis with neither a telling unit nor a name
  // is marked as other, so that it does not pass for no axis.
  if (file.axis_kind == AxisKind::none) file.axis_kind = axis_kind_of_unit(file.axis_unit);
  if (file.axis_kind == AxisKind::none && file.axis_name.empty()) file.axis_kind = AxisKind::other;
  file.intensity_unit = names.units[columns - 1];
  if (by_structure) {
    file.notes.push_back(std::string(source) + ": read as a map in long format by its structure: " +
                         std::to_string(file.count) + " points of " + std::to_string(n) +
                         " shifts, positions in column" + (positions > 1 ? "s 1 and 2" : " 1") + ", shifts in column " +
                         std::to_string(columns - 1) + ", intensities in column " + std::to_string(columns) +
                         " (--layout columns reads it as columns)");
  }
  return file;
}

// --- one spectrum per row ----------------------------------------------------

// The shifts of a header line "X,Y,200,202,...": position names in front
// (at most kMostLabelColumns), then at least kShiftRowNumbers strictly
// monotonic numbers, one per remaining column; nullopt for any other line.
struct HeaderShifts {
  std::size_t labels = 0;
  std::vector<double> shifts;
};

std::optional<HeaderShifts> header_shifts(const std::vector<std::vector<std::string>> &header, std::size_t columns,
                                          DecimalMark mark) {
  // Only the last header line is looked at, and it must have one field per table column, so that
  // each shift belongs to the column below it.
  if (header.empty() || header.back().size() != columns) return std::nullopt;
  const std::vector<std::string> &line = header.back();
  HeaderShifts out;
  while (out.labels < columns && out.labels < kMostLabelColumns && is_position_name(column_name(line[out.labels]))) {
    ++out.labels;
  }
  // Without a position name in front the line is refused, however many numbers it holds.
  if (out.labels == 0 || columns < out.labels + kShiftRowNumbers) return std::nullopt;
  for (std::size_t c = out.labels; c < columns; ++c) {
    std::string_view field = line[c];
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    const ParsedNumber number = parse_number(field, mark);
    // One field that is not a finite number is enough to refuse the line, since every remaining
    // column needs its shift.
    if (number.status != ParsedNumber::Status::ok || !std::isfinite(number.value)) return std::nullopt;
    out.shifts.push_back(number.value);
  }
  if (!strictly_monotonic(out.shifts.data(), out.shifts.size(), kShiftRowNumbers) ||
      std::any_of(out.shifts.begin(), out.shifts.end(), [](double x) { return !std::isfinite(x); })) {
    return std::nullopt;
  }
  return out;
}

Outcome<SpectrumFile> wide_spectra(DelimitedTable &&table, std::string_view source,
                                   const std::optional<HeaderShifts> &in_header = std::nullopt) {
  SpectrumFile file;
  const std::size_t columns = table.columns;
  // Labels found in the header line replace the table's own count, and must do so before labels is
  // read from it.
  if (in_header) table.label_columns = in_header->labels;
  const std::size_t labels = table.label_columns;
  // With the shifts in the header, table row 0 is already a spectrum; otherwise row 0 holds the
  // shifts and spectrum k is row k + 1.
  file.first_spectrum_row = in_header ? 0 : 1;
  file.layout = Layout::wide;
  take_table(file, table);
  file.first_row = std::move(table.first_row);
  file.label_columns = labels;
  TableBuilder &cells = *file.table;
  const std::size_t rows = cells.rows.rows();
  const std::size_t first = file.first_spectrum_row;
  // Also guards the unsigned subtractions below: with the shifts in row 0, a table of one row is
  // refused, and two rows give one spectrum.
  if (rows < first + 1 || columns <= labels) {
    return Failure{std::string(source) +
                   ": one spectrum per row needs a first row of shifts and at least one row of intensities"};
  }
  const std::size_t n = columns - labels;
  file.count = rows - first;
  file.samples = n;
  if (in_header) {
    file.axis = in_header->shifts;
  } else {
    file.axis.resize(n);
    for (std::size_t j = 0; j < n; ++j) file.axis[j] = cells.columns[labels + j].value(0);
    resolve_axis(file.axis, cells.tokens);
  }
  file.spectra.resize(file.count * n);
  for (std::size_t j = 0; j < n; ++j) {
    const ColumnStore &column = cells.columns[labels + j];
    // The table is stored by column and the spectra by row, so this transposes: with two label
    // columns and the shifts in row 0, the cell at row 3, column 5 has k = 2 and j = 3 and goes to
    // 2 * n + 3.
    for (std::size_t k = 0; k < file.count; ++k) file.spectra[k * n + j] = column.value(k + first);
  }
  resolve_cells(file, file.spectra.data(), file.spectra.size(), 0);
  // The two label columns next to the shifts are tried as X and Y. A text label is a NaN cell, so
  // the first row with one ends the attempt, and the positions gathered so far are cleared after
  // the loop: there are either two for every spectrum or none.
  bool numeric_places = labels >= 2;
  for (std::size_t k = 0; k < file.count; ++k) {
    std::string name;
    for (std::size_t c = 0; c < labels; ++c) name += (c ? " " : "") + std::string(cells.columns[c].text(k + first));
    file.names.push_back(labels > 0 ? name : "spectrum " + std::to_string(k + 1));
    if (numeric_places) {
      const double x = cells.columns[labels - 2].value(k + first), y = cells.columns[labels - 1].value(k + first);
      numeric_places = std::isfinite(x) && std::isfinite(y);
      file.positions.push_back(x);
      file.positions.push_back(y);
    }
  }
  if (!numeric_places) file.positions.clear();
  // This layout has no column name or unit for its shifts, so the kind is set and not derived.
  file.axis_kind = AxisKind::raman_shift;
  file.notes.push_back(std::string(source) + ": read as one spectrum per row: " + std::to_string(file.count) +
                       " spectra of " + std::to_string(n) + " shifts (" +
                       (in_header ? "in the header line, after the labels' names" : "the first row") + ")" +
                       (labels > 0 ? ", " + std::to_string(labels) + " label column" + (labels > 1 ? "s" : "") +
                                         " in front passed through"
                                   : std::string()) +
                       " (--layout columns reads it as columns)");
  return file;
}

}  // namespace

ColumnTexts planned_texts(const std::vector<std::vector<std::string>> &header, std::size_t columns,
                          const ReadOptions &options) {
  ColumnTexts keep(columns, false);
  if (columns == 0) return keep;
  const HeaderNames names = header_names(header, columns);
  if (columns > 1) {
    // A failure is passed over here, and the first column and the rules below still apply;
    // columns_spectra asks column_roles again and returns its failure.
    if (auto roles = column_roles(names, options.columns, "")) {
      for (std::size_t c = 0; c < columns; ++c) keep[c] = roles->roles[c] != ColumnRole::spectrum;
    }
    keep[0] = true;
  }
  for (std::size_t c = 0; c < columns; ++c) keep[c] = keep[c] || is_position_name(names.columns[c]);
  // A map in long format: positions and shifts.
  if (columns <= 4) {
    // The layout is not settled yet, so up to four columns are treated as a possible map: with
    // four, columns 0 to 2 keep their texts, and the last, the intensity, only if a rule above
    // says so.
    for (std::size_t c = 0; c + 1 < columns; ++c) keep[c] = true;
  }
  return keep;
}

Outcome<SpectrumFile> table_spectra(DelimitedTable &&table, std::string_view source, const ReadOptions &options) {
  const HeaderNames names = header_names(table.header, table.columns);
  switch (options.layout) {
    case LayoutChoice::columns: return columns_spectra(std::move(table), source, options);
    case LayoutChoice::long_format: return long_spectra(std::move(table), source, false, options.columns);
    case LayoutChoice::wide: {
      // Label columns already found mean that the shifts are in the first row, so the header is
      // not searched. If neither gives labels, the first row is still read as shifts, with no
      // label columns.
      auto shifts = table.label_columns > 0 ? std::nullopt
                                            : header_shifts(table.header, table.columns, table.dialect.decimal);
      return wide_spectra(std::move(table), source, shifts);
    }
    case LayoutChoice::automatic: break;
  }
  // The order decides when a table fits several forms: label columns, shifts in the header line,
  // long format by names, then by structure, and columns for whatever is left. Names come before
  // structure, so a map recognised by its header does not get the note about having been read by
  // its structure.
  if (table.label_columns > 0) return wide_spectra(std::move(table), source);
  if (auto shifts = header_shifts(table.header, table.columns, table.dialect.decimal)) {
    return wide_spectra(std::move(table), source, shifts);
  }
  if (table.columns > 1 && long_by_names(names)) return long_spectra(std::move(table), source, false, options.columns);
  if (long_by_structure(*table.cells, table.columns)) return long_spectra(std::move(table), source, true, options.columns);
  return columns_spectra(std::move(table), source, options);
}

}  // namespace wsio
