// The reader library's Galactic SPC reader on any bytes after an SPC
// file's first two bytes (flags from the input, the version byte 0x4B),
// in process.
//
// Oracles: no read outside the bytes (the sanitizers), no point counts
// beyond the file allocated; a failure names the source, says why, and
// shows no control character; a file that is read has count x samples
// values on an axis of samples, a name per subfile; its table, written
// out, reads back to the same numbers.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "spc.h"
#include "table_writer.h"

namespace {

const std::string kSource = "fuzz-input";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  if (size < 1) return 0;
  std::string file_bytes(reinterpret_cast<const char *>(bytes), size);
  file_bytes.insert(1, 1, '\x4B');
  wsio::ReadLimits limits;
  limits.max_numbers = std::size_t{1} << 18;
  const auto file = wsio::read_spc(file_bytes, kSource, limits);
  if (!file) {
    fuzz::check_failure_message(file.failure().message, kSource);
    return 0;
  }
  FUZZ_CHECK(file->layout == wsio::Layout::spc, "read as SPC");
  FUZZ_CHECK(file->count > 0 && file->samples > 0, "subfiles of points");
  FUZZ_CHECK(file->spectra.size() == file->count * file->samples, "a value for every point of every subfile");
  FUZZ_CHECK(file->axis.size() == file->samples && file->names.size() == file->count, "an axis, a name per subfile");
  const std::string written = wsio::format_table(*file, {file->spectra.data(), nullptr, wsio::kShortestDigits});
  wsio::ReadOptions table;
  table.separator = wsio::Separator::comma;
  table.decimal = wsio::DecimalMark::point;
  table.layout = wsio::LayoutChoice::columns;
  // The axis and the subfiles' columns, whatever their labels look like.
  table.columns.axis_column = "1";
  table.columns.columns = "2-" + std::to_string(file->count + 1);
  const auto again = wsio::read_spectrum_text(written, kSource, table);
  FUZZ_CHECK(static_cast<bool>(again), "the written table is read");
  FUZZ_CHECK(again->count == file->count && again->samples == file->samples, "round trip: shape");
  for (std::size_t i = 0; i < file->samples; ++i) FUZZ_CHECK(fuzz::same_value(again->axis[i], file->axis[i]), "round trip: axis");
  for (std::size_t i = 0; i < file->spectra.size(); ++i) {
    FUZZ_CHECK(fuzz::same_value(again->spectra[i], file->spectra[i]), "round trip: values");
  }
  return 0;
}
