// Spectrum files as the reader library reads them: one or more spectra on
// one axis, from a text table, a JCAMP-DX file or a Galactic SPC file.
//
// Table layouts (--layout auto finds them from the names and the structure):
//   one column      intensities of one spectrum, no axis
//   columns         axis columns (Raman shift, wavenumber, wavelength,
//                   pixel; column_roles.h says which is the axis), then one
//                   column per spectrum; other axis columns pass through
//   long            a map, one row per point and shift: position columns
//                   (X, Y), the shift, the intensity; the rows of each point
//                   together, every point on the first point's shifts.
//                   Axis columns beside the shift (a wavelength, a pixel)
//                   pass through, the axis chosen among them as in columns.
//                   Found by its names ("X Y Wave Intensity") or, without
//                   them, by its structure: three or four columns, the last
//                   but one repeating one block of strictly monotonic values
//                   per point, the ones before it constant within a block
//   wide            one spectrum per row: the first row holds the shifts,
//                   label columns in front of the rows (well names, X, Y)
//                   pass through; or a header line holds them after the
//                   names of its position labels ("X,Y,200,202,...")
// Missing values (empty, NA, N/A, NaN, -, --) are NaN in the spectra and
// in the axis; infinities stay infinities.  Every value keeps the text it
// was written as where it is written back (table_writer.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "column_roles.h"
#include "fields.h"
#include "outcome.h"
#include "read_limits.h"
#include "table_builder.h"

namespace wsio {

enum class Layout { single_column, columns, long_format, wide, jcamp, spc };

// The layout asked for.
enum class LayoutChoice { automatic, columns, long_format, wide };

struct ReadOptions {
  std::optional<Separator> separator;  // the column separator, when the user gave it
  std::optional<DecimalMark> decimal;  // the decimal mark, when the user gave it
  LayoutChoice layout = LayoutChoice::automatic;
  ColumnChoice columns;                // --axis-column, --columns
  ReadLimits limits;                   // max_numbers 0: from the machine's memory
};

struct SpectrumFile {
  Layout layout = Layout::single_column;
  Dialect dialect;                               // how the input was written; the output follows it
  std::vector<std::vector<std::string>> header;  // header lines, fields as written
  std::size_t count = 0;                         // spectra
  std::size_t samples = 0;                       // per spectrum
  std::vector<double> axis;                      // `samples` values; empty: no axis (one column)
  AxisKind axis_kind = AxisKind::none;
  std::string axis_name;                         // the axis column's name, or ""
  std::string axis_unit;
  std::string intensity_unit;
  std::vector<std::string> names;                // one per spectrum: header name or a made-up one
  std::vector<double> spectra;                   // count x samples, spectrum after spectrum
  std::vector<double> positions;                 // maps: count x 2 (X, Y; NaN where absent); else empty
  std::vector<std::string> notes;                // how the file was read, worded for the user

  // What writing the table back needs.
  std::unique_ptr<TableBuilder> table;           // text tables: the cells as read
  std::vector<ColumnRole> roles;                 // columns: the role of each column
  std::vector<std::size_t> spectrum_columns;     // columns: the column of each spectrum
  std::vector<std::size_t> position_columns;     // long: the position columns
  std::size_t axis_column = 0;                   // columns and long: the axis column
  std::size_t label_columns = 0;                 // wide: label columns in front
  std::string first_row;                         // wide: the shifts row as written ("": in the header)
  std::size_t first_spectrum_row = 1;            // wide: the table row of spectrum 0 (0: shifts in the header)
  bool trailing_separator = false;               // text tables: rows end in a separator
  std::vector<std::pair<std::size_t, double>> infinities;  // index in spectra, its token cell
  std::vector<std::size_t> lines;                // jcamp: the line of each sample

  // 1-based line of sample i of spectrum k (0 when the file has no lines).
  std::size_t sample_line(std::size_t k, std::size_t i) const;
  // The text spectra[index] was written as, when it is not a finite number.
  std::string_view written_as(std::size_t index) const;
};

// The spectra in the bytes of `source`; `source_name` names it in messages.
Outcome<SpectrumFile> read_spectrum_source(ByteSource &source, std::string_view source_name,
                                           const ReadOptions &options);

// The form of the input in `source` from its first bytes: Layout::spc,
// Layout::jcamp, or Layout::columns for a text table (whose layout only
// reading it tells).  Reads the first 512 bytes and the lines up to the
// first line of data, no more.
Outcome<Layout> probe_spectrum_form(ByteSource &source, std::string_view source_name, const ReadLimits &limits);
// The same for the file at `path` (a regular file: what is read of a pipe
// is gone for a later read).
Outcome<Layout> probe_spectrum_file(const std::string &path);

// The spectra in `bytes`.
Outcome<SpectrumFile> read_spectrum_text(std::string_view bytes, std::string_view source_name,
                                         const ReadOptions &options);

// The spectra in the file at `path` ("-": standard input).
Outcome<SpectrumFile> read_spectrum_file(const std::string &path, const ReadOptions &options);

}  // namespace wsio
