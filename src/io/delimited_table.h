// Tables of numbers in text files: the rows of numbers, the header lines
// above them, and the metadata, comments and text around them.
//
// Which line belongs where:
//   - comment lines (first non-blank character '#') and blank lines are
//     skipped wherever they are;
//   - the table starts at the first line whose fields are all numbers and
//     ends at the last line whose first field starts like a number; every
//     other line in between must be a row of the same number of numbers;
//   - header lines are the lines directly above the table with as many
//     fields as it has columns (or one comment line whose fields all start
//     with '#', as in "#Wave<TAB>#Intensity");
//   - everything else above the table is metadata, and text below it a
//     trailer; both are skipped, but a line just above the table that starts
//     like a number is a broken row, not metadata.
//
// How fields are read (a dialect): separated by ',' ';' tabs or blanks
// (runs of spaces and tabs), with a decimal point or a decimal comma.  Every
// dialect allowed is tried; the file is read when they all lead to one
// table.  It is refused as ambiguous when two dialects give different
// tables, or when one gives a table and another, splitting the rows
// differently, fails only on a row of a different length: that is what a
// comma does when it can be a decimal comma or a separator ("3189,305").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input_limits.h"
#include "number_text.h"
#include "outcome.h"

namespace wsio {

enum class Separator { comma, semicolon, tab, blank };

struct Dialect {
  Separator separator = Separator::comma;
  DecimalMark decimal = DecimalMark::point;
};

// The separator as written between fields of an output row.
char separator_char(Separator separator);

struct FieldSpan {
  std::size_t begin = 0;  // offset in the line (of the first non-blank byte)
  std::size_t size = 0;
};

// The fields of `line`, blanks around each trimmed: split at every ',' or
// ';'; at runs of tabs and blanks holding a tab ("#Wave<TAB><TAB>#Intensity"
// has two fields); or at runs of blanks and tabs.  Blanks at both ends of the
// line are ignored by the last two.  A field that is double-quoted as a
// whole ("Intensity, counts", with "" for a quote inside) keeps the
// separators inside its quotes; the quotes stay part of the field.
void split_fields(std::string_view line, Separator separator, std::vector<FieldSpan> &fields);
std::vector<std::string_view> field_texts(std::string_view line, Separator separator);

struct DelimitedTable {
  Dialect dialect;
  std::size_t columns = 0;
  std::vector<double> cells;                      // row by row, `columns` per row
  std::vector<std::size_t> row_lines;             // 1-based line number of each row
  std::vector<std::string_view> row_text;         // each row's line, into the caller's text
  std::vector<std::vector<std::string>> header;   // header lines, split into fields as written
};

struct TableOptions {
  std::optional<Separator> separator;  // only dialects with this separator; nullopt: any
  std::optional<DecimalMark> decimal;  // only dialects with this mark; nullopt: either
};

// The table in `lines`; `source` names the input in messages.  The views in
// the result point into the text `lines` point into.
Outcome<DelimitedTable> read_delimited_table(const std::vector<std::string_view> &lines,
                                             std::string_view source, const TableOptions &options,
                                             const InputLimits &limits);

}  // namespace wsio
