#include "spectrum_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "bounded_read.h"
#include "jcamp.h"
#include "message_text.h"
#include "text_encoding.h"

namespace wsio {
namespace {

// A header field as a name: without '#' marks, surrounding blanks and
// double quotes ("" inside quotes standing for one quote).
std::string name_of(std::string_view field) {
  while (!field.empty() && (field.front() == '#' || field.front() == ' ')) field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::string(field);
  std::string name;
  const std::string_view quoted = field.substr(1, field.size() - 2);
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    name += quoted[at];
    if (quoted[at] == '"' && at + 1 < quoted.size() && quoted[at + 1] == '"') ++at;
  }
  return name;
}

std::string lower(std::string text) {
  for (char &c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

std::vector<std::string> column_names(const DelimitedTable &table) {
  std::vector<std::string> names(table.columns);
  if (!table.header.empty()) {
    for (std::size_t c = 0; c < table.columns; ++c) names[c] = name_of(table.header[0][c]);
  }
  return names;
}

bool is_long_format(const std::vector<std::string> &names) {
  const std::size_t n = names.size();
  return n >= 3 && lower(names[n - 2]) == "wave" && lower(names[n - 1]) == "intensity";
}

// "N NaN or infinite value(s)" at the first row holding one.
void warn_non_finite(const std::vector<double> &cells, std::size_t columns, const std::vector<std::size_t> &lines,
                     std::string_view source, std::vector<std::string> &warnings) {
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (std::isfinite(cells[k])) continue;
    if (count++ == 0) first = lines[k / columns];
  }
  if (count == 0) return;
  warnings.push_back(std::string(source) + ":" + std::to_string(first) + ": " + std::to_string(count) +
                     " NaN or infinite value(s); a spectrum containing NaN is denoised to NaN");
}

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string at_line(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line) + ": ";
}

SpectrumTable columns_table(DelimitedTable &&table, std::string_view source) {
  SpectrumTable out;
  out.dialect = table.dialect;
  const auto names = column_names(table);
  const std::size_t rows = table.row_lines.size();
  const std::size_t first_spectrum = table.columns == 1 ? 0 : 1;
  out.layout = table.columns == 1 ? SpectrumTable::Layout::single_column : SpectrumTable::Layout::columns;
  if (first_spectrum == 1) {
    out.axis_name = names[0];
    out.axis.reserve(rows);
    out.axis_text.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      out.axis.push_back(table.cells[r * table.columns]);
      out.axis_text.emplace_back(field_texts(table.row_text[r], table.dialect.separator)[0]);
    }
  }
  out.sample_lines = table.row_lines;
  for (std::size_t c = first_spectrum; c < table.columns; ++c) {
    std::vector<double> spectrum(rows);
    for (std::size_t r = 0; r < rows; ++r) spectrum[r] = table.cells[r * table.columns + c];
    out.spectra.push_back(std::move(spectrum));
    const std::string made_up = table.columns == 1 ? "spectrum" : "spectrum " + std::to_string(c);
    out.names.push_back(names[c].empty() ? made_up : names[c]);
  }
  warn_non_finite(table.cells, table.columns, table.row_lines, source, out.warnings);
  out.header = std::move(table.header);
  return out;
}

// A map written one row per point and shift, regrouped into one spectrum
// per point.
Outcome<SpectrumTable> long_format_table(DelimitedTable &&table, std::string_view source) {
  SpectrumTable out;
  out.layout = SpectrumTable::Layout::long_format;
  out.dialect = table.dialect;
  const auto names = column_names(table);
  const std::size_t columns = table.columns;
  const std::size_t place_columns = columns - 2;
  const std::size_t rows = table.row_lines.size();
  const auto cell = [&](std::size_t r, std::size_t c) { return table.cells[r * columns + c]; };
  const auto place_of = [&](std::size_t r) {
    std::vector<std::uint64_t> place(place_columns);
    for (std::size_t c = 0; c < place_columns; ++c) place[c] = bits_of(cell(r, c));
    return place;
  };
  out.axis_name = names[columns - 2];

  std::set<std::vector<std::uint64_t>> seen;
  std::vector<std::uint64_t> current;
  std::size_t row_in_point = 0;
  std::string point_name;
  for (std::size_t r = 0; r < rows; ++r) {
    const auto fields = field_texts(table.row_text[r], table.dialect.separator);
    auto place = place_of(r);
    const bool new_point = r == 0 || place != current;
    if (new_point) {
      if (r > 0 && row_in_point != out.axis.size()) {
        return Failure{at_line(source, table.row_lines[r - 1]) + "map point " + shown(point_name, 60) + " has " +
                       std::to_string(row_in_point) + " rows, the first point has " + std::to_string(out.axis.size())};
      }
      point_name.clear();
      std::vector<std::string> texts;
      for (std::size_t c = 0; c < place_columns; ++c) {
        texts.emplace_back(fields[c]);
        point_name += (c ? " " : "") + names[c] + "=" + texts.back();
      }
      if (!seen.insert(place).second) {
        return Failure{at_line(source, table.row_lines[r]) + "map point " + shown(point_name, 60) +
                       " appears twice: the rows of each point must be together"};
      }
      current = std::move(place);
      row_in_point = 0;
      out.positions.push_back(std::move(texts));
      out.names.push_back(point_name);
      out.spectra.emplace_back();
    }
    const double shift = cell(r, columns - 2);
    if (out.spectra.size() == 1) {
      out.axis.push_back(shift);
      out.sample_lines.push_back(table.row_lines[r]);
    } else if (row_in_point >= out.axis.size() || bits_of(shift) != bits_of(out.axis[row_in_point])) {
      return Failure{at_line(source, table.row_lines[r]) + "map point " + shown(point_name, 60) +
                     " does not have the Raman shifts of the first point (row " + std::to_string(row_in_point + 1) +
                     "): every point needs the same axis"};
    }
    out.axis_text.emplace_back(fields[columns - 2]);
    out.spectra.back().push_back(cell(r, columns - 1));
    ++row_in_point;
  }
  if (row_in_point != out.axis.size()) {
    return Failure{at_line(source, table.row_lines[rows - 1]) + "map point " + shown(point_name, 60) + " has " +
                   std::to_string(row_in_point) + " rows, the first point has " + std::to_string(out.axis.size())};
  }
  warn_non_finite(table.cells, columns, table.row_lines, source, out.warnings);
  out.header = std::move(table.header);
  return out;
}

SpectrumTable jcamp_table(JcampSpectrum &&spectrum, std::string_view source) {
  SpectrumTable out;
  out.layout = SpectrumTable::Layout::jcamp;
  out.dialect = {Separator::comma, DecimalMark::point};
  out.header = {{"shift", "intensity"}};
  out.names = {spectrum.title.empty() ? "intensity" : spectrum.title};
  std::vector<double> cells;
  cells.reserve(2 * spectrum.y.size());
  for (std::size_t k = 0; k < spectrum.y.size(); ++k) {
    cells.push_back(spectrum.x[k]);
    cells.push_back(spectrum.y[k]);
  }
  warn_non_finite(cells, 2, spectrum.lines, source, out.warnings);
  out.axis = std::move(spectrum.x);
  out.sample_lines = std::move(spectrum.lines);
  out.spectra = {std::move(spectrum.y)};
  return out;
}

}  // namespace

Outcome<SpectrumTable> read_spectrum_text(std::string bytes, std::string_view source, const ReadOptions &options) {
  auto text = decoded_text(std::move(bytes), source);
  if (!text) return text.failure();
  const auto lines = split_lines(*text);
  if (is_jcamp(lines)) {
    auto spectrum = read_jcamp(lines, source);
    if (!spectrum) return spectrum.failure();
    return jcamp_table(std::move(*spectrum), source);
  }
  auto table = read_delimited_table(lines, source, TableOptions{options.separator, options.decimal}, options.limits);
  if (!table) return table.failure();
  if (is_long_format(column_names(*table))) return long_format_table(std::move(*table), source);
  return columns_table(std::move(*table), source);
}

Outcome<SpectrumTable> read_spectrum_file(const std::string &path, const ReadOptions &options) {
  auto bytes = read_input(path, options.limits);
  if (!bytes) return bytes.failure();
  return read_spectrum_text(std::move(*bytes), source_name(path), options);
}

std::size_t sample_count(const SpectrumTable &table) {
  return table.spectra.empty() ? 0 : table.spectra[0].size();
}

}  // namespace wsio
