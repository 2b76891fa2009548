// Spectrum files as the reader library reads them: one or more
// spectra on one axis, from a delimited text table or a JCAMP-DX file.
//
// Table layouts:
//   one column          intensities of one spectrum, no axis
//   several columns     the axis (Raman shift, or pixel), then one column
//                       per spectrum
//   map, long format    header "X Y ... Wave Intensity" (the names as
//                       Renishaw WiRE writes them, '#' marks allowed): one
//                       row per map point and shift, the rows of each point
//                       together; every point must have the same axis
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "delimited_table.h"
#include "input_limits.h"
#include "number_text.h"
#include "outcome.h"

namespace wsio {

struct SpectrumTable {
  enum class Layout { single_column, columns, long_format, jcamp };
  Layout layout = Layout::single_column;
  Dialect dialect;                               // how the input was written; the output follows it
  std::vector<std::vector<std::string>> header;  // header lines, fields as written
  std::string axis_name;                         // the axis column's header name, or empty
  std::vector<std::string> names;                // one per spectrum: header name or a made-up one
  std::vector<double> axis;                      // empty for single-column input
  // The axis as written: axis.size() entries (columns), spectra × axis.size()
  // (long format, spectrum by spectrum), or none (JCAMP-DX: numbers made here).
  std::vector<std::string> axis_text;
  std::vector<std::size_t> sample_lines;         // 1-based line of each sample (of the first spectrum)
  std::vector<std::vector<double>> spectra;      // each of the axis's length
  // Long format only: each spectrum's position fields, as written.
  std::vector<std::vector<std::string>> positions;
  std::vector<std::string> warnings;             // e.g. NaN values, worded for the user
};

struct ReadOptions {
  std::optional<Separator> separator;  // the column separator, when the user gave it
  std::optional<DecimalMark> decimal;  // the decimal mark, when the user gave it
  InputLimits limits;
};

// The spectra in the bytes of a file; `source` names it in messages.
Outcome<SpectrumTable> read_spectrum_text(std::string bytes, std::string_view source, const ReadOptions &options);

// The spectra in the file at `path` ("-": standard input).
Outcome<SpectrumTable> read_spectrum_file(const std::string &path, const ReadOptions &options);

// Samples per spectrum.
std::size_t sample_count(const SpectrumTable &table);

}  // namespace wsio
