// The reader library's spectrum-file reader (text tables of every dialect,
// encoding and layout, missing values, JCAMP-DX) and its table writer, run
// in process on any bytes.
//
// Oracles: a failure names the source, says why, and shows no control
// character of the input; a file that is read has spectra of one length on
// an axis of that length, a name for each, positions for maps only; and
// writing it out and reading that again in the dialect and layout it was
// read in (the separator, decimal mark and layout a user can give) gives
// the same file: header, axis, names, positions and samples (missing ones
// missing), and writing that gives the same bytes again; the form its first
// bytes say (probe_spectrum_form) is the one reading found.
#include <cmath>
#include <cstdint>
#include <string>

#include "byte_source.h"
#include "fuzz_support.h"
#include "spectrum_file.h"
#include "table_writer.h"

namespace {

using wsio::Layout;
using wsio::SpectrumFile;

const std::string kSource = "fuzz-input";

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz::same_value(a[i], b[i])) return false;
  }
  return true;
}

void check_shape(const SpectrumFile &file) {
  FUZZ_CHECK(file.count > 0 && file.samples > 0, "at least one spectrum of samples");
  FUZZ_CHECK(file.spectra.size() == file.count * file.samples, "spectra of one length");
  FUZZ_CHECK(file.names.size() == file.count, "a name per spectrum");
  const bool has_axis = file.layout != Layout::single_column;
  FUZZ_CHECK(file.axis.size() == (has_axis ? file.samples : 0), "an axis value per sample");
  FUZZ_CHECK(file.positions.empty() || file.positions.size() == 2 * file.count, "two positions per map point");
  for (std::size_t i = 0; i < file.samples; ++i) FUZZ_CHECK(file.sample_line(0, i) > 0, "a line per sample");
}

wsio::LayoutChoice layout_of(Layout layout) {
  switch (layout) {
    case Layout::long_format: return wsio::LayoutChoice::long_format;
    case Layout::wide: return wsio::LayoutChoice::wide;
    default: return wsio::LayoutChoice::columns;
  }
}

void check_round_trip(const SpectrumFile &file, const wsio::ReadOptions &given) {
  const std::string written = wsio::format_table(file, {file.spectra.data(), nullptr, wsio::kShortestDigits});
  wsio::ReadOptions options = given;
  options.separator = file.dialect.separator;
  options.decimal = file.dialect.decimal;
  options.layout = layout_of(file.layout);
  options.limits.max_numbers = 0;
  // JCAMP-DX has no columns to choose; its table is read as it is.
  if (file.layout == Layout::jcamp) options.columns = {};
  const auto again = wsio::read_spectrum_text(written, kSource, options);
  FUZZ_CHECK(static_cast<bool>(again), "a written table is read");
  const bool jcamp = file.layout == Layout::jcamp;
  const bool one_column = file.layout == Layout::single_column;
  FUZZ_CHECK(again->layout == (jcamp ? Layout::columns : one_column ? Layout::single_column : file.layout),
             "round trip: layout");
  FUZZ_CHECK(again->dialect == file.dialect, "round trip: dialect");
  FUZZ_CHECK(again->header == file.header, "round trip: header");
  if (!jcamp) FUZZ_CHECK(again->names == file.names, "round trip: names");
  FUZZ_CHECK(same_values(again->axis, file.axis), "round trip: axis");
  FUZZ_CHECK(same_values(again->positions, file.positions), "round trip: map positions");
  FUZZ_CHECK(again->count == file.count && again->samples == file.samples, "round trip: shape");
  FUZZ_CHECK(same_values(again->spectra, file.spectra), "round trip: samples");
  const std::string twice = wsio::format_table(*again, {again->spectra.data(), nullptr, wsio::kShortestDigits});
  FUZZ_CHECK(twice == written, "written again: the same bytes");
}

void check_probe(const SpectrumFile &file, const std::string &text, const wsio::ReadOptions &options) {
  wsio::MemorySource source(text);
  const auto form = wsio::probe_spectrum_form(source, kSource, wsio::resolved_limits(options.limits, 0));
  FUZZ_CHECK(static_cast<bool>(form), "a file that is read is probed");
  const bool coded = file.layout == Layout::jcamp || file.layout == Layout::spc;
  FUZZ_CHECK(*form == (coded ? file.layout : Layout::columns), "the probe tells the form reading found");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  // The first two bytes pick what a user would give: the decimal mark, the
  // separator, the layout, and a bound on the numbers, so that short inputs
  // reach it.
  if (size < 2) return 0;
  wsio::ReadOptions options;
  switch (bytes[0] % 3) {
    case 1: options.decimal = wsio::DecimalMark::point; break;
    case 2: options.decimal = wsio::DecimalMark::comma; break;
    default: break;
  }
  switch ((bytes[0] >> 2) % 8) {
    case 1: options.separator = wsio::Separator::comma; break;
    case 2: options.separator = wsio::Separator::semicolon; break;
    case 3: options.separator = wsio::Separator::tab; break;
    case 4: options.separator = wsio::Separator::blank; break;
    default: break;
  }
  options.limits.max_numbers = bytes[0] & 0x80 ? 64 : std::size_t{1} << 20;
  switch (bytes[1] % 8) {
    case 1: options.layout = wsio::LayoutChoice::columns; break;
    case 2: options.layout = wsio::LayoutChoice::long_format; break;
    case 3: options.layout = wsio::LayoutChoice::wide; break;
    default: break;
  }
  if (bytes[1] & 0x10) options.columns.axis_column = "2";
  if (bytes[1] & 0x20) options.columns.columns = "3-4";
  const std::string text(reinterpret_cast<const char *>(bytes) + 2, size - 2);

  const auto file = wsio::read_spectrum_text(text, kSource, options);
  if (!file) {
    fuzz::check_failure_message(file.failure().message, kSource);
    return 0;
  }
  check_shape(*file);
  for (const auto &note : file->notes) FUZZ_CHECK(fuzz::shows_no_control(note), "notes show no control character");
  check_round_trip(*file, options);
  check_probe(*file, text, options);
  return 0;
}
