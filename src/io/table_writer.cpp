#include "table_writer.h"

namespace wsio {
namespace {

class RowWriter {
 public:
  RowWriter(std::string &out, Dialect dialect, int digits)
      : out_(out), separator_(separator_char(dialect.separator)), decimal_(dialect.decimal), digits_(digits) {}

  void text(std::string_view field) {
    next();
    out_ += field;
  }
  void number(double value) {
    next();
    append_number(out_, value, digits_, decimal_);
  }
  void end() {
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
  bool first_ = true;
};

// Header fields of the columns before the spectra (none, the axis, or the
// positions and the axis).
std::size_t leading_columns(const SpectrumTable &input) {
  switch (input.layout) {
    case SpectrumTable::Layout::single_column: return 0;
    case SpectrumTable::Layout::columns:
    case SpectrumTable::Layout::jcamp: return 1;
    case SpectrumTable::Layout::long_format: return input.positions.empty() ? 1 : input.positions[0].size() + 1;
  }
  return 0;
}

void write_header(const SpectrumTable &input, const OutputColumns &columns, RowWriter &row) {
  const std::size_t leading = leading_columns(input);
  for (const auto &line : input.header) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      row.text(line[c]);
      if (c >= leading && columns.baseline_free) row.text(line[c] + "_baseline_free");
    }
    row.end();
  }
}

void write_values(const OutputColumns &columns, std::size_t spectrum, std::size_t r, RowWriter &row) {
  row.number((*columns.denoised)[spectrum][r]);
  if (columns.baseline_free) row.number((*columns.baseline_free)[spectrum][r]);
}

// The table, row by row.
std::string format_rows(const SpectrumTable &input, const OutputColumns &columns) {
  std::string out;
  const std::size_t n = sample_count(input);
  const std::size_t spectra = input.spectra.size();
  out.reserve(n * spectra * (columns.baseline_free ? 2 : 1) * (columns.digits + 8) + 64);
  RowWriter row(out, input.dialect, columns.digits);
  write_header(input, columns, row);
  if (input.layout == SpectrumTable::Layout::long_format) {
    for (std::size_t k = 0; k < spectra; ++k) {
      for (std::size_t r = 0; r < n; ++r) {
        for (const auto &position : input.positions[k]) row.text(position);
        row.text(input.axis_text[k * n + r]);
        write_values(columns, k, r, row);
        row.end();
      }
    }
    return out;
  }
  for (std::size_t r = 0; r < n; ++r) {
    if (!input.axis_text.empty()) {
      row.text(input.axis_text[r]);
    } else if (!input.axis.empty()) {
      row.number(input.axis[r]);
    }
    for (std::size_t k = 0; k < spectra; ++k) write_values(columns, k, r, row);
    row.end();
  }
  return out;
}

// Bytes at the start of a text that say it is UTF-16.
bool starts_as_utf16(const std::string &text) {
  return text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;
}

}  // namespace

std::string format_table(const SpectrumTable &input, const OutputColumns &columns) {
  std::string out = format_rows(input, columns);
  // A header name beginning with the Latin-1 bytes of a UTF-16 byte-order
  // mark: a UTF-8 one first says how the text is to be read.
  if (starts_as_utf16(out)) out.insert(0, "\xEF\xBB\xBF");
  return out;
}

}  // namespace wsio
