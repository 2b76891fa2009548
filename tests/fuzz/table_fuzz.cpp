// The reader library's spectrum-file reader (text tables of every
// dialect and encoding, maps in long format, JCAMP-DX) and its table
// writer, run in process on any bytes.
//
// Oracles: a failure names the source, says why, and shows no control
// character of the input; a file that is read has spectra of one length on
// an axis of that length, each layout's pieces in step; and writing it out
// and reading that again in the dialect it was read in (the separator and
// decimal mark a user can give) gives the same table: layout, dialect,
// header, axis as written, names, positions and samples.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "spectrum_file.h"
#include "table_writer.h"

namespace {

using wsio::SpectrumTable;
using Layout = SpectrumTable::Layout;

const std::string kSource = "fuzz-input";

bool same_samples(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz::same_value(a[i], b[i])) return false;
  }
  return true;
}

bool shows_no_control(const std::string &message) {
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void check_shape(const SpectrumTable &table) {
  FUZZ_CHECK(!table.spectra.empty(), "at least one spectrum");
  const std::size_t n = wsio::sample_count(table);
  FUZZ_CHECK(n > 0, "samples in every spectrum");
  for (const auto &spectrum : table.spectra) FUZZ_CHECK(spectrum.size() == n, "spectra of one length");
  FUZZ_CHECK(table.names.size() == table.spectra.size(), "a name per spectrum");
  FUZZ_CHECK(table.sample_lines.size() == n, "a line per sample");
  const bool has_axis = table.layout != Layout::single_column;
  FUZZ_CHECK(table.axis.size() == (has_axis ? n : 0), "an axis value per sample");
  const std::size_t texts = table.layout == Layout::long_format ? n * table.spectra.size()
                            : table.layout == Layout::columns  ? n
                                                               : 0;
  FUZZ_CHECK(table.axis_text.size() == texts, "the axis text of every row");
  const bool long_format = table.layout == Layout::long_format;
  FUZZ_CHECK(table.positions.size() == (long_format ? table.spectra.size() : 0), "a position per map point");
}

void check_round_trip(const SpectrumTable &table) {
  const std::string written = wsio::format_table(table, {&table.spectra, nullptr, wsio::kRoundTripDigits});
  wsio::ReadOptions dialect;
  dialect.separator = table.dialect.separator;
  dialect.decimal = table.dialect.decimal;
  const auto again = wsio::read_spectrum_text(written, kSource, dialect);
  FUZZ_CHECK(static_cast<bool>(again), "a written table is read");
  const bool jcamp = table.layout == Layout::jcamp;
  FUZZ_CHECK(again->layout == (jcamp ? Layout::columns : table.layout), "round trip: layout");
  FUZZ_CHECK(again->dialect.separator == table.dialect.separator, "round trip: separator");
  FUZZ_CHECK(again->dialect.decimal == table.dialect.decimal, "round trip: decimal mark");
  FUZZ_CHECK(again->header == table.header, "round trip: header");
  if (!jcamp) {
    FUZZ_CHECK(again->axis_text == table.axis_text, "round trip: axis as written");
    FUZZ_CHECK(again->names == table.names, "round trip: names");
  }
  FUZZ_CHECK(same_samples(again->axis, table.axis), "round trip: axis");
  FUZZ_CHECK(again->positions == table.positions, "round trip: map positions");
  FUZZ_CHECK(again->spectra.size() == table.spectra.size(), "round trip: spectrum count");
  for (std::size_t k = 0; k < table.spectra.size(); ++k) {
    FUZZ_CHECK(same_samples(again->spectra[k], table.spectra[k]), "round trip: samples");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  // The first byte picks the decimal mark and the separator a user would
  // give (or none), and a bound on the numbers, so that short inputs reach
  // it.
  if (size == 0) return 0;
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
  const std::string text(reinterpret_cast<const char *>(bytes) + 1, size - 1);

  const auto table = wsio::read_spectrum_text(text, kSource, options);
  if (!table) {
    const std::string &message = table.failure().message;
    FUZZ_CHECK(message.rfind(kSource, 0) == 0, "a failure names the source");
    FUZZ_CHECK(message.size() > kSource.size() + 2, "a failure says why");
    FUZZ_CHECK(shows_no_control(message), "a failure shows no control character");
    return 0;
  }
  check_shape(*table);
  for (const auto &warning : table->warnings) FUZZ_CHECK(shows_no_control(warning), "warnings show no control");
  check_round_trip(*table);
  return 0;
}
