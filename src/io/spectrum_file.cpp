/*
 * Tells which form an input has and turns it into a SpectrumFile. The first 512 bytes decide
 * whether it is SPC; if not, they are put back in front of the source and the text is read by
 * lines. The lines up to the first data line then tell JCAMP-DX from a table, and they are passed
 * on too, as a source is read only once. The entry points by path or from memory resolve the
 * limits first, then share the same path.
 */
#include "spectrum_file.h"

#include <algorithm>
#include <cmath>

#include "delimited_table.h"
#include "file_source.h"
#include "jcamp.h"
#include "line_reader.h"
#include "spc.h"
#include "table_layouts.h"

namespace wsio {
namespace {

// Lines read ahead to tell a JCAMP-DX file: its records come before its
// first data line.
constexpr std::size_t kHeadLines = 4096;

// Skips blanks, signs and points, so "  -.5" counts as data while a label such as "##TITLE=" does
// not.
bool starts_like_data(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t+-.");
  return first != std::string_view::npos && line[first] >= '0' && line[first] <= '9';
}

AxisKind jcamp_axis_kind(std::string_view units) {
  const AxisKind kind = axis_kind_of_unit(units);
  if (kind != AxisKind::none) return kind;
  // Reached only when the unit is not known as it stands; spelled-out forms such as "NANOMETERS"
  // are matched here without regard to case.
  std::string lower;
  for (const char c : units) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.find("nanomet") != std::string::npos) return AxisKind::wavelength;
  return AxisKind::other;
}

SpectrumFile jcamp_file(JcampSpectrum &&spectrum) {
  SpectrumFile file;
  file.layout = Layout::jcamp;
  file.dialect = {Separator::comma, DecimalMark::point};
  file.header = {{"shift", "intensity"}};
  // The title may be empty, and the spectrum still needs a name.
  file.names = {spectrum.title.empty() ? "intensity" : spectrum.title};
  file.count = 1;
  // Read before spectrum.y is moved away below, after which its size would no longer be the count.
  file.samples = spectrum.y.size();
  file.axis = std::move(spectrum.x);
  file.axis_unit = spectrum.x_units;
  file.axis_kind = jcamp_axis_kind(spectrum.x_units);
  file.intensity_unit = spectrum.y_units;
  file.lines = std::move(spectrum.lines);
  file.spectra = std::move(spectrum.y);
  return file;
}

// Options that choose nothing in the layout found are noted as not used,
// not dropped in silence: a JCAMP-DX or SPC file has one layout and no
// columns, one spectrum per row no columns, a map in long format one
// intensity column.
Outcome<SpectrumFile> with_unused_options_noted(Outcome<SpectrumFile> &&file, std::string_view name,
                                                const ReadOptions &options) {
  // A failure passes through unchanged; the layout can be asked only of a file that was read.
  if (!file) return std::move(file);
  const Layout layout = file->layout;
  const bool coded = layout == Layout::spc || layout == Layout::jcamp;
  std::string unused;
  const auto add = [&unused](const char *option) { unused += (unused.empty() ? "" : ", ") + std::string(option); };
  if (coded && options.layout != LayoutChoice::automatic) add("--layout");
  if ((coded || layout == Layout::wide) && !options.columns.axis_column.empty()) add("--axis-column");
  if ((coded || layout == Layout::wide || layout == Layout::long_format) && !options.columns.columns.empty()) {
    add("--columns");
  }
  if (unused.empty()) return std::move(file);
  const char *why = layout == Layout::spc     ? "a Galactic SPC file has one axis and its spectra, no columns to choose"
                    : layout == Layout::jcamp ? "a JCAMP-DX file has one axis and its spectra, no columns to choose"
                    : layout == Layout::wide  ? "one spectrum per row has its shifts in a row, no columns to choose"
                                              : "a map in long format has one column of intensities";
  file->notes.push_back(std::string(name) + ": " + why + "; not used: " + unused);
  return std::move(file);
}

// The lines of a text up to its first line of data (at most kHeadLines):
// what tells a JCAMP-DX file from a table.
Outcome<std::vector<std::string>> head_lines(LineReader &reader) {
  std::vector<std::string> head;
  Line line;
  while (head.size() < kHeadLines) {
    auto more = reader.next(line);
    if (!more) return more.failure();
    if (!*more) break;
    head.emplace_back(line.text);
    // The data line itself is kept in the head, since it has already been taken from the reader
    // and would otherwise be lost.
    if (starts_like_data(line.text)) break;
  }
  return head;
}

bool is_jcamp_head(const std::vector<std::string> &head) {
  return is_jcamp(std::vector<std::string_view>(head.begin(), head.end()));
}

Outcome<SpectrumFile> read_text_lines(ByteSource &source, std::string_view name, const ReadOptions &options,
                                      const ReadLimits &limits) {
  LineReader reader(source, name, limits);
  auto read_head = head_lines(reader);
  if (!read_head) return read_head.failure();
  std::vector<std::string> head = std::move(*read_head);
  Line line;
  if (is_jcamp_head(head)) {
    std::vector<std::string> lines = std::move(head);
    for (;;) {
      auto more = reader.next(line);
      if (!more) return more.failure();
      if (!*more) break;
      // Lines stand in for numbers here, which bounds the memory before anything is decoded.
      if (lines.size() > limits.max_numbers) {
        return Failure{std::string(name) + ": more than " + std::to_string(limits.max_numbers) +
                       " lines: more than the memory of this machine holds"};
      }
      lines.emplace_back(line.text);
    }
    // These views point into `lines`, which must not change until read_jcamp is done.
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    auto spectrum = read_jcamp(views, name);
    if (!spectrum) return spectrum.failure();
    return with_unused_options_noted(jcamp_file(std::move(*spectrum)), name, options);
  }
  // The reader is already past the head, so those lines go in along with it.
  ReplayedLines lines(std::move(head), 1, reader);
  TableOptions table_options;
  table_options.separator = options.separator;
  table_options.decimal = options.decimal;
  table_options.labels = options.layout == LayoutChoice::automatic || options.layout == LayoutChoice::wide;
  table_options.input_bytes = source.size_hint();
  // Holds `options` by reference, which is enough because the table is read before this function
  // returns.
  table_options.plan_texts = [&options](const std::vector<std::vector<std::string>> &header, std::size_t columns) {
    return planned_texts(header, columns, options);
  };
  auto table = read_delimited_table(lines, name, table_options, limits);
  if (!table) return table.failure();
  return with_unused_options_noted(table_spectra(std::move(*table), name, options), name, options);
}

}  // namespace

// 0 means that no line is known, as for an SPC file, which has none, or when no table was kept.
std::size_t SpectrumFile::sample_line(std::size_t k, std::size_t i) const {
  switch (layout) {
    case Layout::single_column:
    case Layout::columns: return table ? table->rows.line(i) : 0;
    // The spectra follow one another row by row: with 100 samples each, sample 5 of spectrum 2 is
    // at row 205.
    case Layout::long_format: return table ? table->rows.line(k * samples + i) : 0;
    // A whole spectrum stands in one row, so the sample number plays no part.
    case Layout::wide: return table ? table->rows.line(k + first_spectrum_row) : 0;
    case Layout::jcamp: return i < lines.size() ? lines[i] : 0;
    case Layout::spc: return 0;
  }
  return 0;
}

std::string_view SpectrumFile::written_as(std::size_t index) const {
  double cell = spectra[index];
  if (std::isinf(cell)) {
    // A binary search, so infinities must be kept sorted by sample index. An entry gives the cell
    // to word in place of the infinity; without one, the sign alone chooses the text.
    const auto found = std::lower_bound(infinities.begin(), infinities.end(), index,
                                        [](const auto &entry, std::size_t i) { return entry.first < i; });
    if (found == infinities.end() || found->first != index) return cell < 0 ? "-Inf" : "Inf";
    cell = found->second;
  }
  // An empty result means there is no special wording, and the value is an ordinary number.
  if (!std::isnan(cell)) return {};
  return table ? table->tokens.text(cell) : std::string_view("NaN");
}

// Expects limits that are already resolved: a max_numbers of 0 would be taken as a bound of zero,
// not as "choose one".
Outcome<SpectrumFile> read_spectrum_source(ByteSource &source, std::string_view name, const ReadOptions &options) {
  const ReadLimits limits = options.limits;
  std::string prefix;
  auto peeked = read_up_to(source, prefix, kSpcHeaderBytes);
  if (!peeked) return peeked.failure();
  if (looks_like_spc(prefix)) {
    auto bytes = read_spc_bytes(std::move(prefix), source, name, limits);
    if (!bytes) return bytes.failure();
    return with_unused_options_noted(read_spc(*bytes, name, limits), name, options);
  }
  // The bytes read for the test are gone from the source, so they are put in front of it again.
  PrefixedSource rest(std::move(prefix), source);
  return read_text_lines(rest, name, options, limits);
}

Outcome<Layout> probe_spectrum_form(ByteSource &source, std::string_view name, const ReadLimits &limits) {
  std::string prefix;
  auto peeked = read_up_to(source, prefix, kSpcHeaderBytes);
  if (!peeked) return peeked.failure();
  if (looks_like_spc(prefix)) return Layout::spc;
  PrefixedSource rest(std::move(prefix), source);
  LineReader reader(rest, name, limits);
  auto head = head_lines(reader);
  if (!head) return head.failure();
  // Layout::columns stands for any delimited table here; its real layout is not worked out.
  return is_jcamp_head(*head) ? Layout::jcamp : Layout::columns;
}

Outcome<Layout> probe_spectrum_file(const std::string &path) {
  auto source = open_input(path);
  if (!source) return source.failure();
  return probe_spectrum_form(**source, source_name(path), resolved_limits({}, physical_memory_bytes()));
}

Outcome<SpectrumFile> read_spectrum_text(std::string_view bytes, std::string_view name, const ReadOptions &options) {
  MemorySource source(bytes);
  ReadOptions resolved = options;
  // Memory is given as unknown, so an unset max_numbers becomes 2^28.
  resolved.limits = resolved_limits(options.limits, 0);
  return read_spectrum_source(source, name, resolved);
}

Outcome<SpectrumFile> read_spectrum_file(const std::string &path, const ReadOptions &options) {
  auto source = open_input(path);
  if (!source) return source.failure();
  ReadOptions resolved = options;
  resolved.limits = resolved_limits(options.limits, physical_memory_bytes());
  return read_spectrum_source(**source, source_name(path), resolved);
}

}  // namespace wsio
