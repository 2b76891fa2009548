#include "table_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallel_blocks.h"

namespace wsio {
namespace {

// About this many bytes of output are formatted as one block.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// Fields of rows into a text.
class RowWriter {
 public:
  RowWriter(std::string &out, const SpectrumFile &input, int digits)
      : out_(out), separator_(separator_char(input.dialect.separator)), decimal_(input.dialect.decimal),
        digits_(digits), trailing_(input.trailing_separator) {}

  void text(std::string_view field) {
    next();
    out_ += field;
  }
  void number(double value) {
    next();
    append_number(out_, value, digits_, decimal_);
  }
  void shortest(double value) {
    next();
    append_number(out_, value, kShortestDigits, decimal_);
  }
  // A line as it was written, whole.
  void line(std::string_view text) {
    out_ += text;
    out_ += '\n';
    first_ = true;
  }
  void end(bool table_row = true) {
    if (table_row && trailing_) out_ += separator_;
    out_ += '\n';
    first_ = true;
  }

 private:
  void next() {
    if (!first_) out_ += separator_;
    first_ = false;
  }

  std::string &out_;
  char separator_;
  DecimalMark decimal_;
  int digits_;
  bool trailing_;
  bool first_ = true;
};

// The rows of the output, one by one, for each layout.
class TableRows {
 public:
  TableRows(const SpectrumFile &input, const OutputColumns &columns) : input_(input), columns_(columns) {
    spectrum_of_.assign(input.roles.size(), SIZE_MAX);
    for (std::size_t k = 0; k < input.spectrum_columns.size(); ++k) spectrum_of_[input.spectrum_columns[k]] = k;
  }

  // The header lines, and a first row written as it was (wide).
  void head(RowWriter &row) const {
    for (const auto &line : input_.header) {
      for (std::size_t c = 0; c < line.size(); ++c) {
        row.text(line[c]);
        if (columns_.baseline_free && is_spectrum_column(c)) row.text(line[c] + "_baseline_free");
      }
      row.end(false);
    }
    if (input_.layout == Layout::wide && input_.first_spectrum_row > 0) row.line(input_.first_row);
  }

  std::size_t count() const {
    switch (input_.layout) {
      case Layout::long_format: return input_.count * n();
      case Layout::wide: return input_.count;
      default: return n();
    }
  }

  // Fields of a row, about.
  std::size_t fields() const {
    switch (input_.layout) {
      case Layout::long_format: return input_.roles.size();
      case Layout::wide: return input_.label_columns + n();
      case Layout::jcamp:
      case Layout::spc: return 1 + input_.count;
      default: return input_.roles.size();
    }
  }

  // Row r; `spans` is the caller's to use again.
  void write(std::size_t r, RowWriter &row, std::vector<FieldSpan> &spans) const {
    switch (input_.layout) {
      case Layout::single_column:
      case Layout::columns: return columns_row(r, row, spans);
      case Layout::long_format: return long_row(r, row, spans);
      case Layout::wide: return wide_row(r, row, spans);
      case Layout::jcamp:
      case Layout::spc: return axis_row(r, row);
    }
  }

 private:
  std::size_t n() const { return input_.samples; }

  bool is_spectrum_column(std::size_t c) const {
    switch (input_.layout) {
      case Layout::single_column:
      case Layout::columns: return c < input_.roles.size() && input_.roles[c] == ColumnRole::spectrum;
      case Layout::long_format: return c + 1 == input_.roles.size();
      case Layout::jcamp:
      case Layout::spc: return c >= 1;
      case Layout::wide: return false;
    }
    return false;
  }

  // Field `column` of a kept line as it was written: with the blanks
  // around it, when separators mark the fields.
  std::string_view field_of(std::string_view line, std::size_t column, std::vector<FieldSpan> &spans) const {
    split_fields(line, input_.dialect.separator, spans);
    if (column >= spans.size()) return {};
    return field_as_written(line, spans[column], input_.dialect.separator);
  }

  // The result of sample i of spectrum k, or the input as it was written.
  void sample(std::size_t k, std::size_t i, std::string_view kept_row, std::size_t column, RowWriter &row,
              std::vector<FieldSpan> &spans) const {
    const std::size_t index = k * n() + i;
    if (takes_result(input_, k, i)) {
      row.number(columns_.results[index]);
      if (columns_.baseline_free) row.number(columns_.baseline_free[index]);
      return;
    }
    const double value = input_.spectra[index];
    const auto as_read = [&] {
      if (!std::isfinite(value)) {
        row.text(input_.written_as(index));
      } else if (!kept_row.empty()) {
        row.text(field_of(kept_row, column, spans));
      } else {
        row.shortest(value);
      }
    };
    as_read();
    if (columns_.baseline_free) as_read();
  }

  // A cell of a column written through: its kept text, else its value, or
  // the token (a missing value, an infinity, a label) as it was written.
  void passed(std::size_t c, std::size_t row_index, RowWriter &row) const {
    const TableBuilder &cells = *input_.table;
    const ColumnStore &column = cells.columns[c];
    if (column.keeps_text()) return row.text(column.text(row_index));
    const double cell = column.value(row_index);
    if (Tokens::is_token(cell)) return row.text(cells.tokens.text(cell));
    row.shortest(cell);
  }

  bool row_takes_result(std::size_t r) const {
    for (std::size_t k = 0; k < input_.count; ++k) {
      if (takes_result(input_, k, r)) return true;
    }
    return false;
  }

  bool spectrum_takes_result(std::size_t k) const {
    for (std::size_t i = 0; i < n(); ++i) {
      if (takes_result(input_, k, i)) return true;
    }
    return false;
  }

  void columns_row(std::size_t r, RowWriter &row, std::vector<FieldSpan> &spans) const {
    const TableBuilder &cells = *input_.table;
    const std::string_view kept = cells.kept_row(r);
    // A kept row that takes no result is written as it was, byte for byte
    // (a row outside the selected range).
    if (!kept.empty() && !columns_.baseline_free && !row_takes_result(r)) return row.line(kept);
    for (std::size_t c = 0; c < input_.roles.size(); ++c) {
      if (spectrum_of_[c] != SIZE_MAX) {
        sample(spectrum_of_[c], r, kept, c, row, spans);
      } else {
        passed(c, r, row);
      }
    }
    row.end();
  }

  void long_row(std::size_t r, RowWriter &row, std::vector<FieldSpan> &spans) const {
    const TableBuilder &cells = *input_.table;
    // Positions and axis columns as read, then the intensity.
    const std::size_t intensity = input_.roles.size() - 1;
    for (std::size_t c = 0; c < intensity; ++c) passed(c, r, row);
    sample(r / n(), r % n(), cells.kept_row(r), intensity, row, spans);
    row.end();
  }

  void wide_row(std::size_t k, RowWriter &row, std::vector<FieldSpan> &spans) const {
    const TableBuilder &cells = *input_.table;
    const std::size_t r = k + input_.first_spectrum_row;
    const std::string_view kept = cells.kept_row(r);
    if (!kept.empty() && !spectrum_takes_result(k)) return row.line(kept);
    for (std::size_t c = 0; c < input_.label_columns; ++c) passed(c, r, row);
    for (std::size_t i = 0; i < n(); ++i) sample(k, i, kept, input_.label_columns + i, row, spans);
    row.end();
  }

  void axis_row(std::size_t i, RowWriter &row) const {
    std::vector<FieldSpan> none;
    row.number(input_.axis[i]);
    for (std::size_t k = 0; k < input_.count; ++k) sample(k, i, {}, 0, row, none);
    row.end(false);
  }

  const SpectrumFile &input_;
  const OutputColumns &columns_;
  std::vector<std::size_t> spectrum_of_;
};

// Bytes at the start of a text that say it is UTF-16.
bool starts_as_utf16(std::string_view text) {
  return text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

}  // namespace

bool takes_result(const SpectrumFile &input, std::size_t k, std::size_t i) {
  if (!std::isfinite(input.spectra[k * input.samples + i])) return false;
  return input.axis.empty() || std::isfinite(input.axis[i]);
}

bool write_table(const SpectrumFile &input, const OutputColumns &columns, const OutputSink &sink) {
  const TableRows rows(input, columns);
  std::string head;
  RowWriter head_row(head, input, columns.digits);
  rows.head(head_row);
  // A header name beginning with the Latin-1 bytes of a UTF-16 byte-order
  // mark: a UTF-8 one first says how the text is read.
  if (starts_as_utf16(head)) head.insert(0, "\xEF\xBB\xBF");
  const std::size_t count = rows.count();
  const std::size_t block_rows = std::max<std::size_t>(1, kBlockBytes / (24 * (rows.fields() + 1)));
  const std::size_t blocks = (count + block_rows - 1) / block_rows;
  bool started = !head.empty();
  if (started && !sink(head)) return false;
  return in_parallel_blocks(
      blocks, columns.threads,
      [&](std::size_t block, std::string &out) {
        RowWriter row(out, input, columns.digits);
        std::vector<FieldSpan> spans;
        const std::size_t end = std::min(count, (block + 1) * block_rows);
        for (std::size_t r = block * block_rows; r < end; ++r) rows.write(r, row, spans);
      },
      [&](std::string &out) {
        if (!started && starts_as_utf16(out)) out.insert(0, "\xEF\xBB\xBF");
        started = true;
        return sink(out);
      });
}

std::string format_table(const SpectrumFile &input, const OutputColumns &columns) {
  std::string out;
  write_table(input, columns, [&out](std::string_view piece) {
    out.append(piece);
    return true;
  });
  return out;
}

}  // namespace wsio
