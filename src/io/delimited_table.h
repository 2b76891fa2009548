// Tables of numbers in text files: the rows of numbers, the header lines
// above them, and the metadata, comments and text around them, read line by
// line as the lines arrive.
//
// Which line belongs where:
//   - comment lines (first non-blank character '#') and blank lines are
//     skipped wherever they are;
//   - the table starts at the first line whose fields are all numbers or
//     missing values (empty, NA, N/A, NaN, -, --), at least one a number,
//     and ends at the last line whose first field starts like a number;
//     every other line in between must be a row of as many fields;
//   - a trailing separator (a last empty field after ',' or ';') is not a
//     column;
//   - header lines are the lines directly above the table with as many
//     fields as it has columns (or one comment line whose fields all start
//     with '#', as in "#Wave<TAB>#Intensity");
//   - everything else above the table is metadata, and text below it a
//     trailer; both are skipped, but a line just above the table that starts
//     like a number is a broken row, not metadata;
//   - a first row of strictly monotonic numbers (the shifts of a table of
//     one spectrum per row) may be followed by rows with label fields in
//     front (well names, X and Y): fewer leading fields in the first row, or
//     leading empty ones; those label columns may hold any text.
//
// How fields are read (a dialect): separated by ',' ';' tabs or blanks
// (runs of spaces and tabs), with a decimal point or a decimal comma.  Every
// dialect allowed is followed through the whole file; the file is read when
// they all lead to one table.  It is refused as ambiguous when two dialects
// give different tables, or when one gives a table and another, splitting
// the rows differently, fails only on a row of a different length: that is
// what a comma does when it can be a decimal comma or a separator
// ("3189,305").  Dialects that split a line alike share its reading and
// their cells, so following several costs little more than one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "line_reader.h"
#include "outcome.h"
#include "read_limits.h"
#include "table_builder.h"

namespace wsio {

// A first row (or a header line after its label names) of at least this
// many strictly monotonic numbers may be the shifts of a table of one
// spectrum per row, with at most kMostLabelColumns label columns in front.
constexpr std::size_t kShiftRowNumbers = 8;
constexpr std::size_t kMostLabelColumns = 4;

// Which columns keep the text of their cells, to be written back as they
// were (axis columns); decided from the header when a table starts.
using ColumnTexts = std::vector<bool>;

struct TableOptions {
  std::optional<Separator> separator;  // only dialects with this separator; nullopt: any
  std::optional<DecimalMark> decimal;  // only dialects with this mark; nullopt: either
  bool labels = true;                  // leading label columns may be found
  // The bytes of the input, when known (0: not): memory is set aside for
  // the rows they can hold.
  std::size_t input_bytes = 0;
  // Header lines (fields as written) and column count -> ColumnTexts; empty:
  // no texts kept.
  std::function<ColumnTexts(const std::vector<std::vector<std::string>> &, std::size_t)> plan_texts;
};

struct DelimitedTable {
  Dialect dialect;
  std::size_t columns = 0;
  std::size_t label_columns = 0;                  // leading label columns (rows after the first)
  std::vector<std::vector<std::string>> header;   // header lines, split into fields as written
  std::unique_ptr<TableBuilder> cells;
  std::string first_row;                          // the first row's line
  std::size_t first_line = 0;
  bool trailing_separator = false;                // the rows end in a separator
  bool shift_row = false;                         // the first row may be shifts (kShiftRowNumbers, monotonic)
};

// The table in the lines of `lines`; `source` names the input in messages.
Outcome<DelimitedTable> read_delimited_table(LineInput &lines, std::string_view source, const TableOptions &options,
                                             const ReadLimits &limits);

}  // namespace wsio
