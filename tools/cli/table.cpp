/*
 * Turns the text of a spectrum table into columns of doubles, and such a table back into text.
 * parse_table splits the text into lines, takes the separator from the first line that is not
 * blank, then checks and stores row after row; the first problem ends it with a message and no
 * table. format_table writes the header, the shift fields as they were read and the spectra, using
 * the stored separator. It relies on columns of equal length, which parse_table ensures by
 * refusing ragged rows.
 */
#include "table.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace cli {
namespace {

struct Field {
  std::string text;
  std::size_t column;  // 1-based character position in the line
};

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream(text);
  while (std::getline(stream, line)) {
    // getline leaves the carriage return of a CRLF line end in place; kept, it would make the last
    // field fail as a number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are stored too, so that an index plus 1 is the line number used in messages.
    lines.push_back(line);
  }
  return lines;
}

bool blank(const std::string &line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

char detect_separator(const std::string &line) {
  // The comma goes first: in a line with both commas and tabs, the tabs are only padding, which
  // split_fields trims.
  if (line.find(',') != std::string::npos) return ',';
  if (line.find('\t') != std::string::npos) return '\t';
  return ' ';
}

std::vector<Field> split_fields(const std::string &line, char separator) {
  std::vector<Field> fields;
  auto trimmed = [&](std::size_t begin, std::size_t end) {
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    // The column is that of the first character left after trimming: in "1, 2" the second field
    // starts at index 3 and gets column 4.
    fields.push_back({line.substr(begin, end - begin), begin + 1});
  };
  if (separator == ' ') {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // Blanks at the end of the line stop the loop here, so they add no empty field.
      if (i == line.size()) break;
      const std::size_t begin = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      trimmed(begin, i);
    }
    return fields;
  }
  std::size_t begin = 0;
  // The loop goes one step past the last character to close the last field; "1,2," thus gives
  // three fields, the third one empty.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == separator) {
      trimmed(begin, i);
      begin = i + 1;
    }
  }
  return fields;
}

// Whole-field number, including nan and inf spellings.
std::optional<double> parse_number(const std::string &text) {
  // For an empty text strtod would leave end at the start, which is also the end of the text, and
  // the test below would accept it as 0.
  if (text.empty()) return std::nullopt;
  errno = 0;
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string location(const std::string &source, std::size_t line, std::size_t column) {
  return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace

std::optional<Table> parse_table(const std::string &text, const std::string &source,
                                 std::size_t samples, ReadError &error) {
  const auto lines = split_lines(text);
  std::size_t first = 0;
  while (first < lines.size() && blank(lines[first])) ++first;
  if (first == lines.size()) {
    error.message = source + ": empty input: no samples found, " + std::to_string(samples) +
                    " are required";
    return std::nullopt;
  }

  Table table;
  table.separator = detect_separator(lines[first]);
  std::size_t columns = 0;
  std::vector<std::vector<double>> values;  // by column
  std::vector<std::string> first_column_text;
  std::size_t non_finite = 0;
  std::size_t first_non_finite_line = 0;

  for (std::size_t index = first; index < lines.size(); ++index) {
    const std::size_t line_number = index + 1;
    if (blank(lines[index])) continue;
    const auto fields = split_fields(lines[index], table.separator);

    // A first line that is not all numbers is the header.
    if (index == first) {
      // One field that is not a number, an empty one included, makes the line a header. Otherwise
      // it falls through and is stored as the first row. In both cases it sets the column count
      // for the rest.
      bool numeric = true;
      for (const auto &f : fields) numeric = numeric && parse_number(f.text).has_value();
      columns = fields.size();
      values.assign(columns, {});
      if (!numeric) {
        for (const auto &f : fields) table.header.push_back(f.text);
        continue;
      }
    }
    if (fields.size() != columns) {
      error.message = location(source, line_number, 1) + "ragged row: " +
                      std::to_string(fields.size()) + " fields, but the table has " +
                      std::to_string(columns) + " columns";
      return std::nullopt;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const auto number = parse_number(fields[c].text);
      if (!number) {
        error.message = location(source, line_number, fields[c].column) +
                        "not a number: '" + fields[c].text + "' (column " +
                        std::to_string(c + 1) + ")";
        return std::nullopt;
      }
      // The count covers every non-finite value, those in the shift column too, but only the first
      // one sets the line for the warning. The value itself is stored unchanged.
      if (!std::isfinite(*number) && non_finite++ == 0) first_non_finite_line = line_number;
      values[c].push_back(*number);
    }
    first_column_text.push_back(fields[0].text);
  }

  // The first column stands for all, as ragged rows were refused above. A table with only a header
  // has 0 rows here.
  const std::size_t rows = values.empty() ? 0 : values[0].size();
  if (rows != samples) {
    error.message = source + ": found " + std::to_string(rows) + " samples, " +
                    std::to_string(samples) + " are required";
    return std::nullopt;
  }
  if (non_finite > 0) {
    table.warnings.push_back(source + ":" + std::to_string(first_non_finite_line) + ": " +
                             std::to_string(non_finite) +
                             " NaN or infinite value(s); a spectrum containing NaN is "
                             "denoised to NaN");
  }
  if (columns == 1) {
    table.spectra.push_back(std::move(values[0]));
  } else {
    table.shift = std::move(values[0]);
    // The text is kept beside the numbers so that a shift such as 200.50 is written back as it was
    // and not reformatted.
    table.shift_text = std::move(first_column_text);
    for (std::size_t c = 1; c < columns; ++c) table.spectra.push_back(std::move(values[c]));
  }
  return table;
}

std::string format_table(const Table &table) {
  const std::string separator = table.separator == ' ' ? " " : std::string(1, table.separator);
  std::string out;
  auto join = [&](const std::vector<std::string> &fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += separator;
      out += fields[i];
    }
    out += '\n';
  };
  if (!table.header.empty()) join(table.header);
  const std::size_t rows = table.spectra.empty() ? 0 : table.spectra[0].size();
  // The longest text "%.17g" gives for a double, such as -2.2250738585072014e-308, has 24
  // characters, so 32 are enough with the terminating null.
  char number[32];
  std::vector<std::string> fields;
  for (std::size_t r = 0; r < rows; ++r) {
    fields.clear();
    if (!table.shift_text.empty()) fields.push_back(table.shift_text[r]);
    for (const auto &spectrum : table.spectra) {
      std::snprintf(number, sizeof number, "%.17g", spectrum[r]);
      fields.emplace_back(number);
    }
    join(fields);
  }
  return out;
}

}  // namespace cli
