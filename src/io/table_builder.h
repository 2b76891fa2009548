// The cells of a table as they are read: one ColumnStore per column, the
// line of each row, and the cells that are not finite numbers.
//
// A cell is a double.  A finite number is itself; any other cell (a missing
// value, an infinity, a text label) is a NaN whose payload names its token:
// the text it was written as and the value it stands for (NaN, or the
// infinity).  So a column of numbers stays one double per row whatever it
// holds, and every cell can be written back exactly as it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "column_store.h"

namespace wsio {

class Tokens {
 public:
  // The cell of a token written as `text` standing for `value`.
  double cell(std::string_view text, double value);
  static bool is_token(double cell);
  std::string_view text(double cell) const;
  double value(double cell) const;  // NaN for missing values and labels

 private:
  std::vector<std::string> texts_;
  std::vector<double> values_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

// 1-based line of each row, held as runs of consecutive lines.
class RowLines {
 public:
  void append(std::size_t line);
  std::size_t line(std::size_t row) const;
  std::size_t rows() const { return rows_; }
  bool operator==(const RowLines &other) const { return rows_ == other.rows_ && starts_ == other.starts_; }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> starts_;  // (first row, its line)
  std::size_t rows_ = 0;
};

struct TableBuilder {
  std::vector<ColumnStore> columns;
  RowLines rows;
  Tokens tokens;
  // Whole lines of the rows where a column that keeps its texts (an axis)
  // has no finite number, so that their cells (not denoised) can be
  // written back as they were.
  std::vector<std::pair<std::size_t, std::string>> kept_rows;
  std::size_t cells = 0;
  std::size_t last_line = 0;  // of the last row

  std::string_view kept_row(std::size_t row) const;  // "" when not kept
  // Whether the two hold the same rows and the same cells (tokens by text).
  bool same_cells(const TableBuilder &other) const;
};

}  // namespace wsio
