// The reader library's JCAMP-DX reader on any text after a JCAMP-DX record,
// in process.
//
// Oracles: a failure names the source, says why, and shows no control
// character of the input; a spectrum that is read has an abscissa, a value
// and a line for every point, lines in file order; its table, written out,
// reads back to the same points.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "spectrum_file.h"
#include "table_writer.h"

namespace {

const std::string kSource = "fuzz-input";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  // Read as JCAMP-DX whatever follows.
  const std::string text = "##JCAMP-DX=4.24\n" + std::string(reinterpret_cast<const char *>(bytes), size);
  wsio::ReadOptions options;
  options.limits.max_numbers = std::size_t{1} << 20;
  const auto file = wsio::read_spectrum_text(text, kSource, options);
  if (!file) {
    fuzz::check_failure_message(file.failure().message, kSource);
    return 0;
  }
  FUZZ_CHECK(file->layout == wsio::Layout::jcamp, "read as JCAMP-DX");
  FUZZ_CHECK(file->count == 1 && file->samples > 0, "one spectrum of points");
  FUZZ_CHECK(file->axis.size() == file->samples && file->spectra.size() == file->samples, "x and y of every point");
  for (std::size_t i = 0; i < file->samples; ++i) {
    FUZZ_CHECK(file->sample_line(0, i) > 1, "a line for every point");
    FUZZ_CHECK(i == 0 || file->sample_line(0, i) >= file->sample_line(0, i - 1), "lines in file order");
  }
  const std::string written = wsio::format_table(*file, {file->spectra.data(), nullptr, wsio::kShortestDigits});
  wsio::ReadOptions table;
  table.separator = wsio::Separator::comma;
  table.decimal = wsio::DecimalMark::point;
  table.layout = wsio::LayoutChoice::columns;
  const auto again = wsio::read_spectrum_text(written, kSource, table);
  FUZZ_CHECK(static_cast<bool>(again), "the written table is read");
  FUZZ_CHECK(again->samples == file->samples, "round trip: points");
  for (std::size_t i = 0; i < file->samples; ++i) {
    FUZZ_CHECK(fuzz::same_value(again->axis[i], file->axis[i]), "round trip: x");
    FUZZ_CHECK(fuzz::same_value(again->spectra[i], file->spectra[i]), "round trip: y");
  }
  return 0;
}
