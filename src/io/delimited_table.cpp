#include "delimited_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// Lines kept to look back at when a table starts (its header, the line
// just above it).
constexpr std::size_t kRecentLines = 16;

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

bool is_blank_line(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank_char); }

bool is_comment_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

bool skipped_line(std::string_view line) { return is_blank_line(line) || is_comment_line(line); }

// "##LABEL=value", as JCAMP-DX and RRUFF write their metadata.
bool is_labelled_record(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line.substr(first, 2) == "##" &&
         line.find('=', first + 2) != std::string_view::npos;
}

std::string_view field_text(std::string_view line, const FieldSpan &field) {
  return line.substr(field.begin, field.size);
}

std::string location(std::string_view source, std::size_t line, std::size_t column) {
  return std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

const char *between_text(Separator separator) {
  static constexpr const char *between[] = {"','", "';'", "tabs", "blanks"};
  return between[static_cast<int>(separator)];
}

// What one dialect reads in one line.
struct Parse {
  std::vector<FieldSpan> spans;
  std::vector<FieldValue> values;
  std::size_t numbers = 0;
  std::size_t missing = 0;
  std::size_t empty = 0;
  bool trailing_empty = false;  // a last empty field after a ',' or ';'
  bool starts_like_row = false;

  // Fields without a trailing empty one: those of a row of `columns`.
  std::size_t fields_for(std::size_t columns) const {
    return trailing_empty && spans.size() == columns + 1 ? columns : spans.size();
  }
  bool data_from(std::size_t first, std::size_t count) const {
    for (std::size_t k = first; k < count; ++k) {
      if (values[k].kind != FieldKind::number && values[k].kind != FieldKind::missing) return false;
    }
    return true;
  }
  bool same_as(const Parse &other) const {
    if (spans.size() != other.spans.size() || trailing_empty != other.trailing_empty ||
        starts_like_row != other.starts_like_row) {
      return false;
    }
    for (std::size_t k = 0; k < spans.size(); ++k) {
      if (spans[k].begin != other.spans[k].begin || spans[k].size != other.spans[k].size ||
          values[k].kind != other.values[k].kind || values[k].value != other.values[k].value) {
        return false;
      }
    }
    return true;
  }
};

void add_field(Parse &parse, std::string_view line, std::size_t begin, std::size_t size, DecimalMark mark) {
  const FieldValue value = classify_field(line.substr(begin, size), mark);
  parse.spans.push_back({begin, size});
  parse.values.push_back(value);
  parse.numbers += value.kind == FieldKind::number;
  parse.missing += value.kind == FieldKind::missing;
  parse.empty += size == 0;
}

void add_number(Parse &parse, std::size_t begin, std::size_t size, double value) {
  parse.spans.push_back({begin, size});
  parse.values.push_back({FieldKind::number, value});
  ++parse.numbers;
}

// The fields of a line without quotes as split_fields splits them, each
// read as classify_field reads it, in one pass: a field that is a plain
// number is read while it is found.
void split_plain(std::string_view line, Dialect dialect, Parse &parse) {
  const char *data = line.data();
  const std::size_t n = line.size();
  const DecimalMark mark = dialect.decimal;
  double value = 0.0;
  if (dialect.separator == Separator::comma || dialect.separator == Separator::semicolon) {
    const char separator = separator_char(dialect.separator);
    std::size_t at = 0;
    for (;;) {
      std::size_t first = at;
      while (first < n && is_blank_char(data[first])) ++first;
      const char *number = plain_number(data + first, data + n, mark, value);
      std::size_t stop = number ? static_cast<std::size_t>(number - data) : n;
      std::size_t after = stop;
      while (after < n && is_blank_char(data[after])) ++after;
      if (number && (after == n || data[after] == separator)) {
        add_number(parse, first, stop - first, value);
        at = after;
      } else {
        stop = at;
        while (stop < n && data[stop] != separator) ++stop;
        std::size_t last = stop;
        while (last > first && is_blank_char(data[last - 1])) --last;
        add_field(parse, line, first, last - first, mark);
        at = stop;
      }
      if (at == n) return;
      ++at;
    }
  }
  const bool tabs = dialect.separator == Separator::tab;
  const auto ends_field = [tabs](char c) { return tabs ? c == '\t' : is_blank_char(c); };
  std::size_t at = 0, end = n;
  while (at < end && is_blank_char(data[at])) ++at;
  while (end > at && is_blank_char(data[end - 1])) --end;
  while (at < end) {
    const char *number = plain_number(data + at, data + end, mark, value);
    std::size_t stop = number ? static_cast<std::size_t>(number - data) : end;
    std::size_t after = stop;
    while (tabs && after < end && data[after] == ' ') ++after;
    if (number && (after == end || ends_field(data[after]))) {
      add_number(parse, at, stop - at, value);
    } else {
      stop = at;
      while (stop < end && !ends_field(data[stop])) ++stop;
      std::size_t last = stop;
      while (last > at && is_blank_char(data[last - 1])) --last;
      add_field(parse, line, at, last - at, mark);
    }
    at = stop;
    while (at < end && is_blank_char(data[at])) ++at;
  }
}

void parse_line(std::string_view line, Dialect dialect, Parse &parse, bool quoted) {
  parse.spans.clear();
  parse.values.clear();
  parse.numbers = parse.missing = parse.empty = 0;
  if (!quoted) {
    split_plain(line, dialect, parse);
  } else {
    std::vector<FieldSpan> spans;
    split_fields(line, dialect.separator, spans);
    for (const FieldSpan &span : spans) add_field(parse, line, span.begin, span.size, dialect.decimal);
  }
  const bool splits_at_marks = dialect.separator == Separator::comma || dialect.separator == Separator::semicolon;
  parse.trailing_empty = splits_at_marks && parse.spans.size() > 1 && parse.spans.back().size == 0;
  parse.starts_like_row = !parse.spans.empty() &&
                          (parse.values[0].kind == FieldKind::number ||
                           starts_like_number(field_text(line, parse.spans[0]), dialect.decimal));
}

// The bytes a line's readings depend on, as bits.
enum : unsigned { kComma = 1, kSemicolon = 2, kTab = 4, kSpace = 8, kDot = 16, kQuote = 32 };
constexpr std::array<unsigned char, 256> byte_classes() {
  std::array<unsigned char, 256> classes{};
  classes[','] = kComma;
  classes[';'] = kSemicolon;
  classes['\t'] = kTab;
  classes[' '] = kSpace;
  classes['.'] = kDot;
  classes['"'] = kQuote;
  return classes;
}
constexpr std::array<unsigned char, 256> kByteClass = byte_classes();

// Whether a byte of the word `x` is `c`: eight at once.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline bool has_byte(std::uint64_t x, unsigned char c) {
  const std::uint64_t v = x ^ (kOnes * c);
  return ((v - kOnes) & ~v & (kOnes << 7)) != 0;
}

// The byte classes found in `text`, a word at a time.
unsigned byte_classes_of(std::string_view text) {
  unsigned seen = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + at, sizeof x);
    seen |= (has_byte(x, ',') ? kComma : 0u) | (has_byte(x, ';') ? kSemicolon : 0u) |
            (has_byte(x, '\t') ? kTab : 0u) | (has_byte(x, ' ') ? kSpace : 0u) | (has_byte(x, '.') ? kDot : 0u) |
            (has_byte(x, '"') ? kQuote : 0u);
  }
  for (; at < text.size(); ++at) seen |= kByteClass[static_cast<unsigned char>(text[at])];
  return seen;
}

// A line as every dialect reads it, each reading made once: dialects that
// cannot split or read the line differently share one.
class LineView {
 public:
  void reset(std::string_view line) {
    line_ = line;
    std::string_view trimmed = line;
    while (!trimmed.empty() && is_blank_char(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_blank_char(trimmed.back())) trimmed.remove_suffix(1);
    skipped_ = trimmed.empty() || trimmed.front() == '#';
    if (trimmed.size() < kShortLine) {
      // One pass over a short line costs less than a search for each byte.
      const unsigned seen = byte_classes_of(trimmed);
      comma_ = (seen & kComma) != 0;
      semicolon_ = (seen & kSemicolon) != 0;
      tab_ = (seen & kTab) != 0;
      space_ = (seen & kSpace) != 0;
      dot_ = (seen & kDot) != 0;
      quote_ = (seen & kQuote) != 0;
    } else {
      const auto has = [&](char c) { return trimmed.find(c) != std::string_view::npos; };
      comma_ = has(',');
      semicolon_ = has(';');
      tab_ = has('\t');
      space_ = has(' ');
      dot_ = has('.');
      quote_ = has('"');
    }
    done_.fill(false);
  }

  // A blank or comment line: skipped wherever it is.
  bool skipped() const { return skipped_; }

  std::string_view text() const { return line_; }

  // False when no field of the line can be read as a number or missing
  // value in `dialect` (so it is no row): a separator of another dialect, a
  // quote or the other decimal mark is in a field.
  bool may_be_row(Dialect dialect) const {
    if (quote_) return false;
    if (dialect.decimal == DecimalMark::point && dialect.separator != Separator::comma && comma_) return false;
    if (dialect.decimal == DecimalMark::comma && dot_) return false;
    if (dialect.separator != Separator::semicolon && semicolon_) return false;
    if (dialect.separator == Separator::tab && !tab_ && space_) return false;
    // One field (no separator of its own) with tabs or blanks inside.
    const bool own_separator = dialect.separator == Separator::comma ? comma_ : semicolon_;
    if ((dialect.separator == Separator::comma || dialect.separator == Separator::semicolon) && !own_separator &&
        (tab_ || space_)) {
      return false;
    }
    return true;
  }

  const Parse &parse(Dialect dialect) {
    const std::size_t key = shared_key(dialect);
    if (!done_[key]) {
      parse_line(line_, dialect, parses_[key], quote_);
      done_[key] = true;
    }
    return parses_[key];
  }

  std::size_t shared_key(Dialect dialect) const {
    Separator separator = dialect.separator;
    DecimalMark mark = dialect.decimal;
    if (!quote_) {
      if (!comma_ && !semicolon_ && !tab_ && !space_) {
        separator = Separator::comma;
      } else if (separator == Separator::blank && !space_) {
        separator = Separator::tab;
      }
      if (!dot_ && !comma_) mark = DecimalMark::point;
    }
    return static_cast<std::size_t>(separator) * 2 + static_cast<std::size_t>(mark);
  }

 private:
  static constexpr std::size_t kShortLine = 256;
  std::string_view line_;
  bool skipped_ = false;
  bool comma_ = false, semicolon_ = false, tab_ = false, space_ = false, dot_ = false, quote_ = false;
  std::array<Parse, 8> parses_;
  std::array<bool, 8> done_{};
};

struct RecentLine {
  std::string text;
  std::size_t number = 0;
};

// The last kRecentLines lines, oldest first, in storage used again.
class RecentLines {
 public:
  void push(const Line &line) {
    RecentLine &slot = lines_[(first_ + count_) % kRecentLines];
    slot.text.assign(line.text);
    slot.number = line.number;
    if (count_ < kRecentLines) {
      ++count_;
    } else {
      first_ = (first_ + 1) % kRecentLines;
    }
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const RecentLine &operator[](std::size_t k) const { return lines_[(first_ + k) % kRecentLines]; }
  const RecentLine &back() const { return (*this)[count_ - 1]; }

 private:
  std::array<RecentLine, kRecentLines> lines_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

// One dialect's reading of the lines, line after line.
struct Reading {
  enum class State { searching, in_table, trailing, failed };
  enum class Result { table, no_data, ragged, bad_field, too_many };
  Dialect dialect;
  State state = State::searching;
  Result result = Result::no_data;
  Failure failure;
  std::size_t failure_line = 0;
  std::string failure_text;
  std::shared_ptr<TableBuilder> cells;
  std::size_t columns = 0;
  std::size_t label_columns = 0;
  std::size_t first_line = 0;
  std::size_t last_line = 0;  // of the last row
  std::string first_row;
  std::vector<std::vector<std::string>> header;
  std::string pending;  // the first line of text after the rows
  std::size_t pending_line = 0;
  std::size_t trailer_lines = 0;
  bool shift_row = false;  // the first row may be the shifts of a wide table
  bool trailing_separator = false;
};

class TableReader {
 public:
  TableReader(std::string_view source, const TableOptions &options, const ReadLimits &limits)
      : source_(source), options_(options), limits_(limits) {
    for (const Dialect dialect : kDialects) {
      if (options.decimal && dialect.decimal != *options.decimal) continue;
      if (options.separator && dialect.separator != *options.separator) continue;
      readings_.push_back(Reading{});
      readings_.back().dialect = dialect;
    }
  }

  Outcome<DelimitedTable> read(LineInput &lines) {
    Line line;
    for (;;) {
      auto more = lines.next(line);
      if (!more) return more.failure();
      if (!*more) break;
      if (auto stop = take(line)) return *stop;
    }
    return result();
  }

 private:
  // Reads one line into every reading still going; a failure that ends the
  // whole reading (no table far into the file).
  std::optional<Failure> take(const Line &line) {
    current_line_ = line.number;
    view_.reset(line.text);
    if (all_blank_) all_blank_ = is_blank_line(line.text);
    if (first_row_like_.empty() && !view_.skipped()) note_row_like(line);
    separate_diverging();
    bool searching = false;
    for (Reading &reading : readings_) {
      switch (reading.state) {
        case Reading::State::searching: search(reading, line); break;
        case Reading::State::in_table: continue_table(reading, line); break;
        case Reading::State::trailing: after_table(reading, line); break;
        case Reading::State::failed: break;
      }
      searching = searching || reading.state == Reading::State::searching;
      // More numbers than memory holds ends the reading at once.
      if (reading.result == Reading::Result::too_many) return reading.failure;
    }
    const bool started = std::any_of(readings_.begin(), readings_.end(),
                                     [](const Reading &r) { return r.first_line != 0; });
    if (!started && !view_.skipped() && ++text_lines_ > limits_.max_text_lines) {
      return Failure{std::string(source_) + ": no table of numbers in its first " +
                     std::to_string(limits_.max_text_lines) + " lines of text: not a spectrum file"};
    }
    if (searching) remember(line);
    return std::nullopt;
  }

  void note_row_like(const Line &line) {
    const std::size_t first = line.text.find_first_not_of(" \t+-.");
    if (first != std::string_view::npos && line.text[first] >= '0' && line.text[first] <= '9') {
      first_row_like_ = shown(line.text, 60);
      first_row_like_line_ = line.number;
    }
  }

  // The line into the ring of recent lines, its storage used again.
  void remember(const Line &line) { recent_.push(line); }

  // Readings that share their cells but read this line differently each
  // get their own copy of the cells before it is added.
  void separate_diverging() {
    std::size_t tables = 0;
    for (const Reading &reading : readings_) {
      tables += reading.state == Reading::State::in_table || reading.state == Reading::State::trailing;
    }
    if (tables < 2) return;
    for (std::size_t a = 0; a < readings_.size(); ++a) {
      Reading &first = readings_[a];
      if (first.state != Reading::State::in_table && first.state != Reading::State::trailing) continue;
      for (std::size_t b = a + 1; b < readings_.size(); ++b) {
        Reading &other = readings_[b];
        if (other.cells != first.cells || other.state != first.state) continue;
        if (view_.skipped() || view_.shared_key(first.dialect) == view_.shared_key(other.dialect)) continue;
        if (view_.parse(first.dialect).same_as(view_.parse(other.dialect))) continue;
        other.cells = std::make_shared<TableBuilder>(*first.cells);
      }
    }
  }

  void fail(Reading &reading, Reading::Result result, std::size_t line, std::string_view text, std::string message) {
    reading.state = Reading::State::failed;
    reading.result = result;
    reading.failure_line = line;
    reading.failure_text = std::string(text);
    reading.failure = Failure{std::move(message)};
  }

  // Names the first field of `parse` that is neither a number nor missing.
  void fail_on_field(Reading &reading, std::size_t line, std::string_view text, const Parse &parse,
                     std::size_t first_field, const std::string &context) {
    for (std::size_t c = first_field; c < parse.spans.size(); ++c) {
      const FieldKind kind = parse.values[c].kind;
      if (kind == FieldKind::number || kind == FieldKind::missing) continue;
      const std::string field = shown(field_text(text, parse.spans[c]), 60);
      const std::string what =
          kind == FieldKind::out_of_range ? "number out of range: '" + field + "'" : "not a number: '" + field + "'";
      fail(reading, Reading::Result::bad_field, line, text,
           location(source_, line, parse.spans[c].begin + 1) + what + " (column " + std::to_string(c + 1) + ")" +
               context);
      return;
    }
    fail(reading, Reading::Result::bad_field, line, text,
         location(source_, line, 1) + "not a row of numbers" + context);
  }

  void fail_ragged(Reading &reading, const Line &line, std::size_t fields) {
    fail(reading, Reading::Result::ragged, line.number, line.text,
         location(source_, line.number, 1) + "ragged row: " + std::to_string(fields) + " fields, but the table has " +
             std::to_string(reading.columns) + " columns");
  }

  void search(Reading &reading, const Line &line) {
    if (view_.skipped() || !view_.may_be_row(reading.dialect)) return;
    const Parse &parse = view_.parse(reading.dialect);
    const std::size_t fields = parse.trailing_empty ? parse.spans.size() - 1 : parse.spans.size();
    // Numbers, or missing values written out ("NaN", "NA", "-"), not empty
    // fields alone.
    const std::size_t empty = parse.empty - (parse.trailing_empty ? 1 : 0);
    if (!parse.data_from(0, fields) || (parse.numbers == 0 && empty > 0)) return;
    start_table(reading, line, parse, fields);
  }

  // Whether the numbers of a first row after its leading missing fields
  // are strictly monotonic and many: the shifts of a wide table.
  static bool looks_like_shifts(const Parse &parse, std::size_t leading, std::size_t fields) {
    if (fields < leading + kShiftRowNumbers) return false;
    int direction = 0;
    for (std::size_t k = leading; k < fields; ++k) {
      if (parse.values[k].kind != FieldKind::number) return false;
      if (k == leading) continue;
      const double step = parse.values[k].value - parse.values[k - 1].value;
      const int sign = step > 0 ? 1 : step < 0 ? -1 : 0;
      if (sign == 0 || (direction != 0 && sign != direction)) return false;
      direction = sign;
    }
    return true;
  }

  void start_table(Reading &reading, const Line &line, const Parse &parse, std::size_t fields) {
    // A trailing empty field is a value when the header has a column for it.
    std::size_t columns = fields;
    reading.header = header_above(reading.dialect, columns);
    if (reading.header.empty() && parse.trailing_empty) {
      auto header = header_above(reading.dialect, fields + 1);
      if (!header.empty()) {
        columns = fields + 1;
        reading.header = std::move(header);
      }
    }
    if (columns > limits_.max_columns) {
      fail(reading, Reading::Result::too_many, line.number, line.text,
           location(source_, line.number, 1) + "more than " + std::to_string(limits_.max_columns) +
               " columns: not a spectrum file");
      return;
    }
    if (auto broken = broken_line_above(reading, columns)) {
      const auto &[above, above_parse] = *broken;
      fail_on_field(reading, above.number, above.text, above_parse, 0,
                    "; a line just above the table that starts with a number is read as a row");
      return;
    }
    reading.state = Reading::State::in_table;
    reading.result = Reading::Result::table;
    reading.columns = columns;
    reading.first_line = line.number;
    reading.first_row = std::string(line.text);
    reading.trailing_separator = parse.trailing_empty && columns == fields;
    std::size_t leading = 0;
    while (leading < fields && parse.values[leading].kind == FieldKind::missing) ++leading;
    reading.shift_row = options_.labels && looks_like_shifts(parse, leading, fields);
    if (reading.shift_row && leading > 0 && leading <= kMostLabelColumns) reading.label_columns = leading;
    // Another reading that started on this line and reads it alike holds
    // the same cells (and keeps the texts either wants); alike includes the
    // blanks around fields, which ',' and ';' keep in what was written.
    const ColumnTexts texts = planned_texts(reading);
    for (Reading &other : readings_) {
      if (&other == &reading || other.first_line != line.number || other.state != Reading::State::in_table) continue;
      if (other.columns != columns || other.label_columns != reading.label_columns) continue;
      if (keeps_blanks(other.dialect.separator) != keeps_blanks(reading.dialect.separator)) continue;
      if (view_.shared_key(other.dialect) != view_.shared_key(reading.dialect) &&
          !view_.parse(other.dialect).same_as(parse)) {
        continue;
      }
      reading.cells = other.cells;
      reading.last_line = line.number;
      keep_first_row_texts(*reading.cells, texts, line, parse);
      return;
    }
    reading.cells = std::make_shared<TableBuilder>();
    TableBuilder &cells = *reading.cells;
    cells.columns.reserve(columns);
    // Rows of the first row's length the input can hold: set aside (only
    // the memory used is taken by the system).
    const std::size_t rows = options_.input_bytes / (line.text.size() + 1) + 1;
    const std::size_t reserved = std::min(rows, limits_.max_numbers / columns);
    for (std::size_t c = 0; c < columns; ++c) {
      cells.columns.emplace_back(texts[c]);
      if (!texts[c]) cells.columns.back().reserve(reserved);
    }
    append_row(reading, line, parse);
  }

  ColumnTexts planned_texts(const Reading &reading) const {
    ColumnTexts texts = options_.plan_texts ? options_.plan_texts(reading.header, reading.columns) : ColumnTexts{};
    texts.resize(reading.columns, false);
    for (std::size_t c = 0; c < reading.label_columns; ++c) texts[c] = true;
    return texts;
  }

  // Columns of a table of one row that keep no texts but are to: made
  // again with the first row's texts.
  static void keep_first_row_texts(TableBuilder &cells, const ColumnTexts &texts, const Line &line, const Parse &parse) {
    if (cells.rows.rows() != 1) return;
    for (std::size_t c = 0; c < cells.columns.size(); ++c) {
      if (!texts[c] || cells.columns[c].keeps_text()) continue;
      const double cell = cells.columns[c].value(0);
      cells.columns[c] = ColumnStore(true);
      cells.columns[c].append(cell, c < parse.spans.size() ? field_text(line.text, parse.spans[c]) : std::string_view());
      // A token in a column that keeps its texts keeps its row, as
      // append_row keeps the later ones.
      if (Tokens::is_token(cell) && cells.kept_rows.empty()) cells.kept_rows.emplace_back(0, std::string(line.text));
    }
  }

  // The header lines above a table of `columns` starting now.
  std::vector<std::vector<std::string>> header_above(Dialect dialect, std::size_t columns) const {
    std::vector<std::vector<std::string>> header;
    std::vector<FieldSpan> spans;
    for (std::size_t k = recent_.size(); k-- > 0;) {
      const RecentLine &line = recent_[k];
      if (is_blank_line(line.text)) break;
      if (k + 1 < recent_.size() && line.number + 1 != recent_[k + 1].number) break;
      split_fields(line.text, dialect.separator, spans);
      const bool trailing = (dialect.separator == Separator::comma || dialect.separator == Separator::semicolon) &&
                            spans.size() == columns + 1 && spans.back().size == 0;
      if (spans.size() != columns && !trailing) break;
      std::vector<std::string> fields;
      for (const auto text : field_texts(line.text, dialect.separator)) fields.emplace_back(text);
      // A labelled record ("##NAMES=Diamond") is metadata, never names.
      if (is_labelled_record(line.text)) break;
      if (is_comment_line(line.text)) {
        const bool all_marked = std::all_of(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(columns),
                                            [&](const FieldSpan &f) { return f.size > 0 && line.text[f.begin] == '#'; });
        if (all_marked && header.empty() && k + 1 == recent_.size()) header.push_back(std::move(fields));
        break;
      }
      header.push_back(std::move(fields));
    }
    // Only lines directly above the table (the last one remembered).
    if (!recent_.empty() && recent_.back().number + 1 != next_line_number()) header.clear();
    std::reverse(header.begin(), header.end());
    return header;
  }

  std::size_t next_line_number() const { return current_line_; }

  // The text line just above the table is a row whose numbers are broken,
  // not metadata or a header to skip, when it starts like a number and
  // holds a number (or the table has one column).  A units line such as
  // "1/cm,counts" holds no number.
  std::optional<std::pair<RecentLine, Parse>> broken_line_above(const Reading &reading, std::size_t columns) const {
    for (std::size_t k = recent_.size(); k-- > 0;) {
      const RecentLine &line = recent_[k];
      if (skipped_line(line.text)) continue;
      Parse parse;
      parse_line(line.text, reading.dialect, parse, line.text.find('"') != std::string_view::npos);
      if (!parse.starts_like_row || !(parse.numbers > 0 || columns == 1)) return std::nullopt;
      return std::make_pair(line, std::move(parse));
    }
    return std::nullopt;
  }

  void append_row(Reading &reading, const Line &line, const Parse &parse) {
    reading.last_line = line.number;
    TableBuilder &cells = *reading.cells;
    if (cells.rows.rows() > 0 && cells.last_line == line.number) return;  // added by a reading alike
    cells.last_line = line.number;
    if (cells.cells + reading.columns > limits_.max_numbers) {
      fail(reading, Reading::Result::too_many, line.number, line.text,
           location(source_, line.number, 1) + "more than " + std::to_string(limits_.max_numbers) +
               " numbers: more than the memory of this machine holds");
      return;
    }
    cells.cells += reading.columns;
    bool keep_row = false;
    for (std::size_t c = 0; c < reading.columns; ++c) {
      const std::string_view text = c < parse.spans.size() ? field_text(line.text, parse.spans[c]) : std::string_view();
      const FieldValue value = c < parse.values.size() ? parse.values[c] : FieldValue{FieldKind::missing, 0.0};
      double cell = value.value;
      if (value.kind != FieldKind::number || !std::isfinite(value.value)) {
        // Missing values and infinities are written back as they were
        // written, blanks around them included; labels are names.
        const std::string_view written = value.kind == FieldKind::text || c >= parse.spans.size()
                                             ? text
                                             : field_as_written(line.text, parse.spans[c], reading.dialect.separator);
        cell = cells.tokens.cell(written, value.kind == FieldKind::number ? value.value : std::nan(""));
        // (An empty field alone on its line would be a blank line written
        // back: the line is kept as it was.)
        keep_row = keep_row || cells.columns[c].keeps_text() || (reading.columns == 1 && text.empty());
      }
      cells.columns[c].append(cell, text);
    }
    cells.rows.append(line.number);
    if (keep_row) cells.kept_rows.emplace_back(cells.rows.rows() - 1, std::string(line.text));
  }

  // A first row of shifts followed by rows with more fields: those in
  // front are label columns, empty in the first row.
  bool take_label_columns(Reading &reading, const Line &line, const Parse &parse) {
    if (!reading.shift_row || reading.label_columns > 0) return false;
    const std::size_t fields = parse.trailing_empty ? parse.spans.size() - 1 : parse.spans.size();
    if (fields <= reading.columns || fields - reading.columns > kMostLabelColumns) return false;
    const std::size_t labels = fields - reading.columns;
    if (!parse.data_from(labels, fields)) return false;
    TableBuilder &cells = *reading.cells;
    const bool taken_alike = cells.last_line == line.number && cells.columns.size() == fields;
    if (!taken_alike) {
      if (cells.rows.rows() != 1) return false;
      std::vector<ColumnStore> columns;
      for (std::size_t c = 0; c < labels; ++c) {
        columns.emplace_back(true);
        columns.back().append(cells.tokens.cell("", std::nan("")), "");
      }
      for (ColumnStore &column : cells.columns) columns.push_back(std::move(column));
      cells.columns = std::move(columns);
      cells.cells += labels;
      cells.kept_rows.assign(1, {0, reading.first_row});
    }
    reading.columns = fields;
    reading.label_columns = labels;
    append_row(reading, line, parse);
    return true;
  }

  // Whether a line that is no row is meant as one: it starts like a
  // number, or has the table's fields with numbers after a first one (a
  // label where a table of three or more columns has none), or (with label
  // columns) has the table's fields.
  static bool meant_as_row(const Reading &reading, const Parse &parse) {
    const std::size_t fields = parse.fields_for(reading.columns);
    if (fields != reading.columns) return parse.starts_like_row;
    return parse.starts_like_row || reading.label_columns > 0 ||
           (reading.columns >= 3 && parse.numbers > 0 && parse.data_from(1, fields));
  }

  void continue_table(Reading &reading, const Line &line) {
    if (view_.skipped()) return;
    const Parse &parse = view_.parse(reading.dialect);
    const std::size_t fields = parse.fields_for(reading.columns);
    const std::size_t values = fields - std::min(fields, reading.label_columns);
    const bool has_data = parse.numbers > 0 || (values > 0 && parse.missing >= values);
    if (fields == reading.columns && has_data && parse.data_from(reading.label_columns, fields)) {
      append_row(reading, line, parse);
      return;
    }
    if (take_label_columns(reading, line, parse)) return;
    const std::size_t all = parse.trailing_empty ? parse.spans.size() - 1 : parse.spans.size();
    if (parse.numbers > 0 && parse.data_from(0, all)) {
      fail_ragged(reading, line, all);
    } else if (meant_as_row(reading, parse)) {
      fail_on_field(reading, line.number, line.text, parse, reading.label_columns, "");
    } else {
      reading.state = Reading::State::trailing;
      reading.pending = std::string(line.text);
      reading.pending_line = line.number;
      reading.trailer_lines = 1;
    }
  }

  void after_table(Reading &reading, const Line &line) {
    if (view_.skipped()) return;
    const Parse &parse = view_.parse(reading.dialect);
    if (meant_as_row(reading, parse) || (parse.numbers > 0 && parse.data_from(0, parse.spans.size()))) {
      Parse pending;
      parse_line(reading.pending, reading.dialect, pending, reading.pending.find('"') != std::string_view::npos);
      const std::string text = reading.pending;
      fail_on_field(reading, reading.pending_line, text, pending, reading.label_columns, "");
      return;
    }
    if (++reading.trailer_lines > limits_.max_text_lines) {
      fail(reading, Reading::Result::too_many, line.number, line.text,
           std::string(source_) + ":" + std::to_string(reading.pending_line) + ": more than " +
               std::to_string(limits_.max_text_lines) + " lines of text after the table: not a spectrum file");
    }
  }

  Outcome<DelimitedTable> result();
  Failure blame() const;

  std::string_view source_;
  const TableOptions &options_;
  const ReadLimits &limits_;
  std::vector<Reading> readings_;
  LineView view_;
  RecentLines recent_;
  std::size_t current_line_ = 0;
  std::size_t text_lines_ = 0;
  bool all_blank_ = true;
  std::string first_row_like_;
  std::size_t first_row_like_line_ = 0;

};

std::size_t header_lines(const Reading &reading) { return reading.header.size(); }

// Among dialects that read the same table of several columns: the one
// whose separator its rows use (a tab-separated table is not a
// blank-separated one, whatever the lines above it hold), then the one that
// finds the most header lines.  A table of one column uses no separator:
// the most header lines first (its header "Raman intensity" is one field
// between semicolons, two between blanks), then blanks.  Lower is
// preferred.
int separator_preference(const Reading &reading) {
  const std::string_view row = reading.first_row;
  const auto has = [&](char c) { return row.find(c) != std::string_view::npos; };
  switch (reading.dialect.separator) {
    case Separator::comma: return has(',') ? 0 : 2;
    case Separator::semicolon: return has(';') ? 0 : 2;
    case Separator::tab: return has('\t') ? 0 : 2;
    case Separator::blank: return has(' ') ? 0 : has('\t') ? 1 : reading.columns == 1 ? 1 : 2;
  }
  return 2;
}

bool preferred(const Reading &a, const Reading &b) {
  const int a_separator = separator_preference(a), b_separator = separator_preference(b);
  if (a.columns > 1 && a_separator != b_separator) return a_separator < b_separator;
  if (header_lines(a) != header_lines(b)) return header_lines(a) > header_lines(b);
  return a_separator < b_separator;
}

bool same_table(const Reading &a, const Reading &b) {
  if (a.cells == b.cells) return a.columns == b.columns;
  return a.columns == b.columns && a.cells && b.cells && a.cells->same_cells(*b.cells);
}

std::string reading_of_line(std::string_view line, Dialect dialect) {
  const auto fields = field_texts(line, dialect.separator);
  std::string text = std::to_string(fields.size()) + (fields.size() == 1 ? " column (" : " columns (");
  for (std::size_t c = 0; c < fields.size(); ++c) {
    text += (c ? " | " : "") + shown(fields[c], 30);
  }
  text += ")";
  if (fields.size() > 1) {
    text += std::string(" with ") + between_text(dialect.separator) + " between columns and";
  } else {
    text += " with";
  }
  text += dialect.decimal == DecimalMark::point ? " a decimal point" : " a decimal comma";
  return text;
}

std::size_t rows_of(const Reading &reading) { return reading.cells ? reading.cells->rows.rows() : 0; }

// The first line that `a` (a table) and `b` read differently.
std::size_t first_difference(const Reading &a, const Reading &b) {
  const std::size_t a_rows = rows_of(a), b_rows = rows_of(b);
  std::size_t row = 0;
  const auto same_row = [&](std::size_t r) {
    if (a.cells->rows.line(r) != b.cells->rows.line(r) || a.columns != b.columns) return false;
    for (std::size_t c = 0; c < a.columns; ++c) {
      const double x = a.cells->columns[c].value(r), y = b.cells->columns[c].value(r);
      if (!(x == y || (Tokens::is_token(x) && Tokens::is_token(y)))) return false;
    }
    return true;
  };
  while (row < a_rows && row < b_rows && same_row(row)) ++row;
  if (row < a_rows && row < b_rows) return std::min(a.cells->rows.line(row), b.cells->rows.line(row));
  if (row < a_rows) return b.result == Reading::Result::table ? a.cells->rows.line(row) : b.failure_line;
  if (row < b_rows) return b.cells->rows.line(row);
  return b.failure_line;
}

// The text of line `number` if one of the readings holds it.
std::optional<std::string_view> text_of_line(const Reading &a, const Reading &b, std::size_t number) {
  for (const Reading *reading : {&a, &b}) {
    if (reading->first_line == number) return std::string_view(reading->first_row);
    if (reading->failure_line == number) return std::string_view(reading->failure_text);
  }
  return std::nullopt;
}

Failure ambiguity(const Reading &a, const Reading &b, std::string_view source) {
  const std::size_t number = first_difference(a, b);
  std::string message = std::string(source) + ":" + std::to_string(number) + ": ambiguous: ";
  // A reading whose table starts below the line takes it as a header line
  // of names ("200.25" is no number with a decimal comma).
  const auto read_as = [number](std::string_view line, const Reading &r) {
    if (number >= r.first_line) return reading_of_line(line, r.dialect);
    return std::string("a header line of names above the table, with ") + between_text(r.dialect.separator) +
           " between columns and " + (r.dialect.decimal == DecimalMark::point ? "a decimal point" : "a decimal comma");
  };
  if (const auto line = text_of_line(a, b, number)) {
    message += "'" + shown(*line, 60) + "' reads as " + read_as(*line, a) + ", or as " + read_as(*line, b) + "; ";
  } else {
    message += "the table reads differently with " + std::string(between_text(a.dialect.separator)) + " and with " +
               between_text(b.dialect.separator) + " between columns; ";
  }
  if (a.dialect.decimal != b.dialect.decimal) {
    message += "say which with --decimal . (comma between columns) or --decimal , (decimal comma), "
               "or write ';' or a tab between columns";
  } else {
    message += "say which with --separator (, ; tab or blank)";
  }
  return {message};
}

Outcome<DelimitedTable> TableReader::result() {
  // The tables found, one per distinct result, each read by its preferred
  // dialect.
  std::vector<Reading *> tables;
  for (Reading &reading : readings_) {
    if (reading.result != Reading::Result::table) continue;
    const auto same = std::find_if(tables.begin(), tables.end(),
                                   [&](const Reading *table) { return same_table(*table, reading); });
    if (same == tables.end()) {
      tables.push_back(&reading);
    } else if (preferred(reading, **same)) {
      *same = &reading;
    }
  }
  if (tables.empty()) return blame();
  if (tables.size() > 1) return ambiguity(*tables[0], *tables[1], source_);

  Reading &chosen = *tables[0];
  for (const Reading &reading : readings_) {
    const bool splits_differently = reading.result == Reading::Result::ragged &&
                                    reading.failure_line >= chosen.first_line &&
                                    reading.failure_line <= chosen.last_line;
    if (splits_differently) return ambiguity(chosen, reading, source_);
  }
  DelimitedTable table;
  table.dialect = chosen.dialect;
  table.columns = chosen.columns;
  table.label_columns = chosen.label_columns;
  table.header = std::move(chosen.header);
  table.cells = std::make_unique<TableBuilder>(std::move(*chosen.cells));
  table.first_row = std::move(chosen.first_row);
  table.first_line = chosen.first_line;
  table.trailing_separator = chosen.trailing_separator;
  table.shift_row = chosen.shift_row;
  return table;
}

// The most likely meant of the failed readings: the one that read the most
// rows before failing.
Failure TableReader::blame() const {
  const Reading *best = nullptr;
  for (const Reading &reading : readings_) {
    if (reading.result == Reading::Result::no_data) continue;
    if (!best || rows_of(reading) > rows_of(*best)) best = &reading;
  }
  if (best) return best->failure;
  if (all_blank_) return {std::string(source_) + ": empty input: no samples found"};
  std::string message = std::string(source_) + ": no rows of numbers found";
  if (options_.separator) message += std::string(" with ") + between_text(*options_.separator) + " between columns";
  if (options_.decimal) {
    message += options_.separator ? " and" : " with";
    message += *options_.decimal == DecimalMark::point ? " a decimal point" : " a decimal comma";
  }
  // The first line that looks meant as a row shows what is wrong with them.
  if (!first_row_like_.empty()) {
    message += " (line " + std::to_string(first_row_like_line_) + ": '" + first_row_like_ + "' is not a row of numbers)";
  }
  return {message};
}

}  // namespace

Outcome<DelimitedTable> read_delimited_table(LineInput &lines, std::string_view source, const TableOptions &options,
                                             const ReadLimits &limits) {
  return TableReader(source, options, limits).read(lines);
}

}  // namespace wsio
