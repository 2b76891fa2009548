#include "delimited_table.h"

#include <algorithm>
#include <cstring>

#include "message_text.h"

namespace wsio {
namespace {

constexpr Dialect kDialects[] = {
    {Separator::comma, DecimalMark::point},     {Separator::semicolon, DecimalMark::point},
    {Separator::semicolon, DecimalMark::comma}, {Separator::tab, DecimalMark::point},
    {Separator::tab, DecimalMark::comma},       {Separator::blank, DecimalMark::point},
    {Separator::blank, DecimalMark::comma},
};

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

bool is_blank_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), is_blank_char);
}

bool is_comment_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

bool skipped_line(std::string_view line) { return is_blank_line(line) || is_comment_line(line); }

std::string_view field_text(std::string_view line, const FieldSpan &field) {
  return line.substr(field.begin, field.size);
}

std::string location(std::string_view source, std::size_t line_index, std::size_t column) {
  return std::string(source) + ":" + std::to_string(line_index + 1) + ":" + std::to_string(column) + ": ";
}

// One dialect's view of the lines: where its table is, what it holds, or
// where and why it fails.
struct Reading {
  enum class Result { table, no_data, ragged, bad_field, too_many_numbers };
  Dialect dialect;
  Result result = Result::no_data;
  Failure failure;
  std::size_t failure_line = 0;  // index into the lines
  std::size_t first = 0;         // index of the first row (when one was found)
  std::size_t last = 0;          // index of the last line of the table
  std::size_t columns = 0;
  std::vector<double> cells;
  std::vector<std::size_t> rows;  // line index of each row
  std::size_t header_begin = 0;   // header lines: [header_begin, first)
};

class DialectReader {
 public:
  DialectReader(const std::vector<std::string_view> &lines, std::string_view source, Dialect dialect,
                const InputLimits &limits)
      : lines_(lines), source_(source), limits_(limits) {
    reading_.dialect = dialect;
  }

  Reading read() {
    if (!find_first_row()) return std::move(reading_);
    find_last_line();
    if (read_rows() && check_line_above()) {
      find_header();
      reading_.result = Reading::Result::table;
    }
    return std::move(reading_);
  }

 private:
  const Dialect &dialect() const { return reading_.dialect; }

  void split(std::size_t index) { split_fields(lines_[index], dialect().separator, fields_); }

  ParsedNumber number(std::size_t index, const FieldSpan &field) const {
    return parse_number(field_text(lines_[index], field), dialect().decimal);
  }

  bool all_numbers(std::size_t index) const {
    return std::all_of(fields_.begin(), fields_.end(), [&](const FieldSpan &field) {
      return number(index, field).status == ParsedNumber::Status::ok;
    });
  }

  // A line meant as a row: its first field is a number, or starts as one.
  bool starts_like_row(std::size_t index) const {
    if (fields_.empty()) return false;
    const std::string_view first = field_text(lines_[index], fields_[0]);
    return starts_like_number(first, dialect().decimal) ||
           parse_number(first, dialect().decimal).status == ParsedNumber::Status::ok;
  }

  bool fail(Reading::Result result, std::size_t index, std::string message) {
    reading_.result = result;
    reading_.failure_line = index;
    reading_.failure.message = std::move(message);
    return false;
  }

  // Names the first field of line `index` that is not a number.
  bool fail_on_field(std::size_t index, const std::string &context) {
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      const ParsedNumber parsed = number(index, fields_[c]);
      if (parsed.status == ParsedNumber::Status::ok) continue;
      const std::string text = shown(field_text(lines_[index], fields_[c]), 60);
      const std::string what = fields_[c].size == 0 ? "empty field"
                               : parsed.status == ParsedNumber::Status::out_of_range
                                   ? "number out of range: '" + text + "'"
                                   : "not a number: '" + text + "'";
      return fail(Reading::Result::bad_field, index,
                  location(source_, index, fields_[c].begin + 1) + what + " (column " +
                      std::to_string(c + 1) + ")" + context);
    }
    return true;
  }

  bool find_first_row() {
    for (std::size_t index = 0; index < lines_.size(); ++index) {
      if (skipped_line(lines_[index])) continue;
      split(index);
      if (!fields_.empty() && all_numbers(index)) {
        reading_.first = index;
        reading_.columns = fields_.size();
        return true;
      }
    }
    return false;
  }

  void find_last_line() {
    reading_.last = reading_.first;
    for (std::size_t index = lines_.size(); index-- > reading_.first;) {
      if (skipped_line(lines_[index])) continue;
      split(index);
      if (starts_like_row(index)) {
        reading_.last = index;
        return;
      }
    }
  }

  bool read_rows() {
    for (std::size_t index = reading_.first; index <= reading_.last; ++index) {
      if (skipped_line(lines_[index])) continue;
      split(index);
      // A row of numbers of another length is ragged; any other bad row
      // has a field that is not a number.
      if (!all_numbers(index)) return fail_on_field(index, "");
      if (fields_.size() != reading_.columns) {
        return fail(Reading::Result::ragged, index,
                    location(source_, index, 1) + "ragged row: " + std::to_string(fields_.size()) +
                        " fields, but the table has " + std::to_string(reading_.columns) + " columns");
      }
      if (reading_.cells.size() + fields_.size() > limits_.max_numbers) {
        return fail(Reading::Result::too_many_numbers, index,
                    location(source_, index, 1) + "more than " + std::to_string(limits_.max_numbers) +
                        " numbers: not a spectrum file");
      }
      for (const FieldSpan &field : fields_) reading_.cells.push_back(number(index, field).value);
      reading_.rows.push_back(index);
    }
    return true;
  }

  // The text line just above the table is a row whose numbers are broken,
  // not metadata or a header to skip, when it starts like a number and
  // holds a number (or the table has one column).  A units line such as
  // "1/cm,counts" holds no number.
  bool check_line_above() {
    for (std::size_t index = reading_.first; index-- > 0;) {
      if (skipped_line(lines_[index])) continue;
      split(index);
      const bool holds_number = std::any_of(fields_.begin(), fields_.end(), [&](const FieldSpan &field) {
        return number(index, field).status == ParsedNumber::Status::ok;
      });
      if (!starts_like_row(index) || !(holds_number || reading_.columns == 1)) return true;
      return fail_on_field(index, "; a line just above the table that starts with a number is read as a row");
    }
    return true;
  }

  void find_header() {
    std::size_t begin = reading_.first;
    while (begin > 0 && !is_blank_line(lines_[begin - 1])) {
      const std::size_t index = begin - 1;
      split(index);
      if (fields_.size() != reading_.columns) break;
      if (is_comment_line(lines_[index])) {
        const bool all_marked = std::all_of(fields_.begin(), fields_.end(), [&](const FieldSpan &f) {
          return f.size > 0 && lines_[index][f.begin] == '#';
        });
        if (all_marked && begin == reading_.first) begin = index;
        break;
      }
      begin = index;
    }
    reading_.header_begin = begin;
  }

  const std::vector<std::string_view> &lines_;
  std::string_view source_;
  const InputLimits &limits_;
  Reading reading_;
  std::vector<FieldSpan> fields_;
};

bool same_table(const Reading &a, const Reading &b) {
  return a.columns == b.columns && a.rows == b.rows && a.cells.size() == b.cells.size() &&
         std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * sizeof(double)) == 0;
}

// Among dialects that read the same table: the one that finds the most
// header lines (a single column's header "Raman intensity" is one field
// between semicolons, two between blanks), then the one whose separator the
// rows actually use (a tab file is tab-separated, not blank-separated);
// with one column, blanks.  Lower is preferred.
int separator_preference(const Reading &reading, const std::vector<std::string_view> &lines) {
  const std::string_view row = lines[reading.first];
  const auto has = [&](char c) { return row.find(c) != std::string_view::npos; };
  switch (reading.dialect.separator) {
    case Separator::comma: return has(',') ? 0 : 2;
    case Separator::semicolon: return has(';') ? 0 : 2;
    case Separator::tab: return has('\t') ? 0 : 2;
    case Separator::blank: return has(' ') || has('\t') ? 0 : 1;
  }
  return 2;
}

bool preferred(const Reading &a, const Reading &b, const std::vector<std::string_view> &lines) {
  const std::size_t a_header = a.first - a.header_begin, b_header = b.first - b.header_begin;
  if (a_header != b_header) return a_header > b_header;
  return separator_preference(a, lines) < separator_preference(b, lines);
}

std::string reading_of_line(std::string_view line, Dialect dialect) {
  const auto fields = field_texts(line, dialect.separator);
  std::string text = std::to_string(fields.size()) + (fields.size() == 1 ? " column (" : " columns (");
  for (std::size_t c = 0; c < fields.size(); ++c) {
    text += (c ? " | " : "") + shown(fields[c], 30);
  }
  text += ")";
  if (fields.size() > 1) {
    static constexpr const char *between[] = {"','", "';'", "tabs", "blanks"};
    text += std::string(" with ") + between[static_cast<int>(dialect.separator)] + " between columns and";
  } else {
    text += " with";
  }
  text += dialect.decimal == DecimalMark::point ? " a decimal point" : " a decimal comma";
  return text;
}

// The first line that `a` and `b` read differently.
std::size_t first_difference(const Reading &a, const Reading &b) {
  std::size_t row = 0;
  while (row < a.rows.size() && row < b.rows.size() && a.rows[row] == b.rows[row] &&
         a.columns == b.columns &&
         std::memcmp(&a.cells[row * a.columns], &b.cells[row * b.columns], a.columns * sizeof(double)) == 0) {
    ++row;
  }
  if (row < a.rows.size() && row < b.rows.size()) return std::min(a.rows[row], b.rows[row]);
  if (row < a.rows.size()) return b.result == Reading::Result::table ? a.rows[row] : b.failure_line;
  if (row < b.rows.size()) return b.rows[row];
  return b.failure_line;
}

Failure ambiguity(const Reading &a, const Reading &b, const std::vector<std::string_view> &lines,
                  std::string_view source) {
  const std::size_t index = first_difference(a, b);
  const std::string_view line = lines[index];
  std::string message = std::string(source) + ":" + std::to_string(index + 1) + ": ambiguous: '" +
                        shown(line, 60) + "' reads as " + reading_of_line(line, a.dialect) + ", or as " +
                        reading_of_line(line, b.dialect) + "; ";
  if (a.dialect.decimal != b.dialect.decimal) {
    message += "say which with --decimal . (comma between columns) or --decimal , (decimal comma), "
               "or write ';' or a tab between columns";
  } else {
    message += "say which with --separator (, ; tab or blank)";
  }
  return {message};
}

// The most likely meant of the failed readings: the one that read the most
// rows before failing.
Failure blame(const std::vector<Reading> &readings, const std::vector<std::string_view> &lines,
              std::string_view source, const TableOptions &options) {
  const Reading *best = nullptr;
  for (const Reading &reading : readings) {
    if (reading.result == Reading::Result::no_data) continue;
    if (!best || reading.rows.size() > best->rows.size()) best = &reading;
  }
  if (best) return best->failure;
  if (std::all_of(lines.begin(), lines.end(), is_blank_line)) {
    return {std::string(source) + ": empty input: no samples found"};
  }
  std::string message = std::string(source) + ": no rows of numbers found";
  if (options.separator) {
    static constexpr const char *between[] = {"','", "';'", "tabs", "blanks"};
    message += std::string(" with ") + between[static_cast<int>(*options.separator)] + " between columns";
  }
  if (options.decimal) {
    message += options.separator ? " and" : " with";
    message += *options.decimal == DecimalMark::point ? " a decimal point" : " a decimal comma";
  }
  // The first line that looks meant as a row shows what is wrong with them.
  const auto row_like = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t+-.");
    return first != std::string_view::npos && line[first] >= '0' && line[first] <= '9' && !is_comment_line(line);
  });
  if (row_like != lines.end()) {
    message += " (line " + std::to_string(row_like - lines.begin() + 1) + ": '" + shown(*row_like, 60) +
               "' is not a row of numbers)";
  }
  return {message};
}

DelimitedTable table_of(Reading &&reading, const std::vector<std::string_view> &lines) {
  DelimitedTable table;
  table.dialect = reading.dialect;
  table.columns = reading.columns;
  table.cells = std::move(reading.cells);
  table.row_lines.reserve(reading.rows.size());
  table.row_text.reserve(reading.rows.size());
  for (const std::size_t index : reading.rows) {
    table.row_lines.push_back(index + 1);
    table.row_text.push_back(lines[index]);
  }
  for (std::size_t index = reading.header_begin; index < reading.first; ++index) {
    std::vector<std::string> fields;
    for (const auto text : field_texts(lines[index], reading.dialect.separator)) fields.emplace_back(text);
    table.header.push_back(std::move(fields));
  }
  return table;
}

}  // namespace

char separator_char(Separator separator) {
  switch (separator) {
    case Separator::comma: return ',';
    case Separator::semicolon: return ';';
    case Separator::tab: return '\t';
    case Separator::blank: return ' ';
  }
  return ',';
}

namespace {

// The end of the double-quoted text that starts at `open` ("" stands for a
// quote inside it): the offset after its closing quote, or npos when the
// quote is not closed on the line.
std::size_t after_closing_quote(std::string_view line, std::size_t open) {
  for (std::size_t at = open + 1; at < line.size(); ++at) {
    if (line[at] != '"') continue;
    if (at + 1 < line.size() && line[at + 1] == '"') {
      ++at;
      continue;
    }
    return at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

void split_fields(std::string_view line, Separator separator, std::vector<FieldSpan> &fields) {
  fields.clear();
  const auto trimmed = [&](std::size_t begin, std::size_t end) {
    while (begin < end && is_blank_char(line[begin])) ++begin;
    while (end > begin && is_blank_char(line[end - 1])) --end;
    fields.push_back({begin, end - begin});
  };
  // Where a field that starts with a double quote at `first` ends when it is
  // quoted as a whole (separators inside belong to it): at the first
  // separator after the closing quote and the blanks after it, or the end of
  // the line (npos otherwise: the field is read as it stands).
  const auto quoted_field_end = [&](std::size_t first, auto is_separator, bool blanks_before_separator) {
    if (first >= line.size() || line[first] != '"') return std::string_view::npos;
    std::size_t at = after_closing_quote(line, first);
    if (at == std::string_view::npos) return at;
    if (blanks_before_separator) {
      while (at < line.size() && is_blank_char(line[at]) && !is_separator(line[at])) ++at;
    }
    return at == line.size() || is_separator(line[at]) ? at : std::string_view::npos;
  };
  if (separator == Separator::comma || separator == Separator::semicolon) {
    const char mark = separator_char(separator);
    const auto is_mark = [mark](char c) { return c == mark; };
    std::size_t begin = 0;
    while (true) {
      std::size_t first = begin;
      while (first < line.size() && is_blank_char(line[first])) ++first;
      std::size_t at = quoted_field_end(first, is_mark, true);
      if (at == std::string_view::npos) {
        at = begin;
        while (at < line.size() && line[at] != mark) ++at;
      }
      trimmed(begin, at);
      if (at == line.size()) return;
      begin = at + 1;
    }
  }
  std::size_t at = 0;
  std::size_t end = line.size();
  while (at < end && is_blank_char(line[at])) ++at;
  while (end > at && is_blank_char(line[end - 1])) --end;
  const bool tabs = separator == Separator::tab;
  const auto ends_field = [tabs](char c) { return tabs ? c == '\t' : is_blank_char(c); };
  while (at < end) {
    // A field ends at the next tab (tab separator) or blank; the separator
    // is the run of blanks and tabs from there.
    std::size_t stop = quoted_field_end(at, ends_field, tabs);
    if (stop == std::string_view::npos) {
      stop = at;
      while (stop < end && !ends_field(line[stop])) ++stop;
    } else if (stop > end) {
      stop = end;  // only the line's trailing blanks after the quotes
    }
    trimmed(at, stop);
    at = stop;
    while (at < end && is_blank_char(line[at])) ++at;
  }
}

std::vector<std::string_view> field_texts(std::string_view line, Separator separator) {
  std::vector<FieldSpan> spans;
  split_fields(line, separator, spans);
  std::vector<std::string_view> texts;
  texts.reserve(spans.size());
  for (const FieldSpan &span : spans) texts.push_back(field_text(line, span));
  return texts;
}

Outcome<DelimitedTable> read_delimited_table(const std::vector<std::string_view> &lines,
                                             std::string_view source, const TableOptions &options,
                                             const InputLimits &limits) {
  std::vector<Reading> readings;
  for (const Dialect dialect : kDialects) {
    if (options.decimal && dialect.decimal != *options.decimal) continue;
    if (options.separator && dialect.separator != *options.separator) continue;
    readings.push_back(DialectReader(lines, source, dialect, limits).read());
  }

  // The tables found, one per distinct result, each read by its preferred
  // dialect.
  std::vector<Reading *> tables;
  for (Reading &reading : readings) {
    if (reading.result != Reading::Result::table) continue;
    const auto same = std::find_if(tables.begin(), tables.end(),
                                   [&](const Reading *table) { return same_table(*table, reading); });
    if (same == tables.end()) {
      tables.push_back(&reading);
    } else if (preferred(reading, **same, lines)) {
      *same = &reading;
    }
  }
  if (tables.empty()) return blame(readings, lines, source, options);
  if (tables.size() > 1) return ambiguity(*tables[0], *tables[1], lines, source);

  Reading &chosen = *tables[0];
  for (const Reading &reading : readings) {
    const bool splits_differently = reading.result == Reading::Result::ragged &&
                                    reading.failure_line >= chosen.first &&
                                    reading.failure_line <= chosen.last;
    if (splits_differently) return ambiguity(chosen, reading, lines, source);
  }
  return table_of(std::move(chosen), lines);
}

}  // namespace wsio
