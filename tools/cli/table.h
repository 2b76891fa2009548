// Reading and writing the CLI's spectrum tables.
//
// A table is one optional header line and rows of numeric fields separated by
// commas, tabs or runs of blanks.  With one column, every row is one
// intensity; with more, the first column is the Raman shift and each further
// column one spectrum.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Table {
  std::vector<std::string> header;        // empty when the input had none
  char separator = ',';                   // ',' '\t' or ' ' (runs of blanks)
  std::vector<double> shift;              // empty for single-column input
  std::vector<std::string> shift_text;    // the shift fields as written, passed through
  std::vector<std::vector<double>> spectra;
  std::vector<std::string> warnings;      // e.g. non-finite values
};

struct ReadError {
  std::string message;  // "FILE:LINE:COLUMN: ..." or "FILE: ..."
};

// Parses `text`, naming `source` in messages.  Fails on an empty input,
// ragged rows, non-numeric fields and a sample count other than `samples`.
std::optional<Table> parse_table(const std::string &text, const std::string &source,
                                 std::size_t samples, ReadError &error);

// Writes the table with the same separator and header layout.
std::string format_table(const Table &table);

}  // namespace cli
