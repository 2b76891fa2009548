// The command-line tool's table parser, run in process on any text.
//
// Oracles: a failure names the source and says why; a table that parses
// has spectra of the required sample count (and as many shifts, if any),
// and writing it out and parsing that again gives the same table (header,
// separator, shift text, sample values).
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "table.h"

namespace {

const std::string kSource = "fuzz-input";

bool same_samples(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz::same_value(a[i], b[i])) return false;
  }
  return true;
}

// A header cell holding a carriage return does not survive the round trip
// yet (the reader takes a trailing one for a CRLF line end; reproducers in
// tests/fuzz/findings/table/).
bool header_has_carriage_return(const cli::Table &table) {
  for (const auto &f : table.header) {
    if (f.find('\r') != std::string::npos) return true;
  }
  return false;
}

void check_table(const cli::Table &table, std::size_t samples) {
  FUZZ_CHECK(!table.spectra.empty(), "at least one spectrum");
  for (const auto &spectrum : table.spectra) FUZZ_CHECK(spectrum.size() == samples, "sample count");
  FUZZ_CHECK(table.shift.empty() || table.shift.size() == samples, "one shift per sample");
  FUZZ_CHECK(table.shift_text.size() == table.shift.size(), "shift text for each shift");

  if (header_has_carriage_return(table)) return;
  const std::string written = cli::format_table(table);
  cli::ReadError error;
  const auto again = cli::parse_table(written, kSource, samples, error);
  FUZZ_CHECK(again.has_value(), "a written table parses");
  FUZZ_CHECK(again->header == table.header, "round trip: header");
  FUZZ_CHECK(again->separator == table.separator, "round trip: separator");
  FUZZ_CHECK(again->shift_text == table.shift_text, "round trip: shift text");
  FUZZ_CHECK(same_samples(again->shift, table.shift), "round trip: shifts");
  FUZZ_CHECK(again->spectra.size() == table.spectra.size(), "round trip: spectrum count");
  for (std::size_t s = 0; s < table.spectra.size(); ++s) {
    FUZZ_CHECK(same_samples(again->spectra[s], table.spectra[s]), "round trip: samples");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  // The first byte picks the sample count; small counts let short inputs
  // reach the full parse, 1501 is the library's.
  static constexpr std::size_t kSampleCounts[] = {1, 2, 3, 5, 8, 1501};
  if (size == 0) return 0;
  const std::size_t samples = kSampleCounts[bytes[0] % std::size(kSampleCounts)];
  const std::string text(reinterpret_cast<const char *>(bytes) + 1, size - 1);

  cli::ReadError error;
  const auto table = cli::parse_table(text, kSource, samples, error);
  if (!table) {
    FUZZ_CHECK(error.message.rfind(kSource, 0) == 0, "a failure names the source");
    FUZZ_CHECK(error.message.size() > kSource.size() + 2, "a failure says why");
    return 0;
  }
  check_table(*table, samples);
  return 0;
}
