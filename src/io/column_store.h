// One column of a table as it is read, row by row: its values and, when
// the column may be written back as it was, the text each was written as.
//
// A column is held in the least memory its values allow, without losing a
// bit of them:
//   runs       repeated values (a map's X and Y, constant columns): one
//              entry per run
//   periodic   a block that repeats (a map's Raman shifts, one block per
//              point): the first block only
//   plain      anything else: one double per row
// It starts as runs, turns periodic when a strictly monotonic start comes
// back to its first value, and plain when either stops paying; each change
// keeps every value and text.  Values are compared bit for bit, texts
// byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wsio {

class ColumnStore {
 public:
  explicit ColumnStore(bool keep_text = false) : keep_text_(keep_text) {}

  void append(double value, std::string_view text) {
    // The common case first: one more double of a column of values.
    if (form_ == Form::plain && !keep_text_ && !monotonic_) {
      values_.push_back(value);
      ++rows_;
      return;
    }
    append_other(value, text);
  }

  std::size_t size() const { return rows_; }
  // Sets aside room for `rows` values.
  void reserve(std::size_t rows) { values_.reserve(rows); }
  bool keeps_text() const { return keep_text_; }
  double value(std::size_t row) const;
  std::string_view text(std::size_t row) const;  // "" when texts are not kept
  // Every value, in row order, into out[0 .. size()).
  void copy_values(double *out) const;
  // The rows of the repeating block, when the column is one block repeated
  // (its last repetition may be incomplete).
  std::optional<std::size_t> period() const;
  // Row indices where the value changes (each run's first row after the
  // first), when the column is held as runs.
  std::optional<std::vector<std::size_t>> run_starts() const;
  // Every value, in row order; the column keeps its texts but no values
  // after this (it is meant for the columns handed over whole).
  std::vector<double> take_values();

 private:
  enum class Form { runs, periodic, plain };
  struct Run {
    std::uint64_t bits;
    std::size_t end;  // one past its last row
    std::size_t text;  // index into the kept texts
  };

  void append_other(double value, std::string_view text);
  bool starts_again(std::uint64_t bits, std::string_view text) const;
  void append_plain(double value, std::string_view text);
  void to_plain();
  void add_text(std::string_view text);
  std::string_view kept_text(std::size_t index) const;
  bool matches(std::size_t index, std::uint64_t bits, std::string_view text) const;
  void track_monotonic(double value);

  bool keep_text_;
  Form form_ = Form::runs;
  std::size_t rows_ = 0;
  std::vector<Run> runs_;
  std::vector<double> values_;       // plain: every row; periodic: the block
  std::size_t period_ = 0;
  std::string text_bytes_;           // kept texts, one after the other
  std::vector<std::size_t> text_ends_;
  // Rows from the first that are strictly monotonic, and their direction.
  std::size_t monotonic_rows_ = 0;
  int direction_ = 0;
  bool monotonic_ = true;
};

}  // namespace wsio
