// The output table: the input's layout, header and dialect, with results in
// place of the input's spectra.
//
// Written with its result: every sample of a spectrum with a finite value
// on a finite axis value (the samples a denoiser takes).  Every other cell
// is written as it was read: axis columns, the columns passed through,
// positions and labels, missing values and infinities, and the values
// outside a spectrum's axis (as read where the row was kept, else as the
// shortest number that reads back as the same double).  Header lines keep
// their fields; with a second result (the baseline-free intermediate) each
// spectrum column is followed by one named after it with "_baseline_free"
// appended.  JCAMP-DX input gives a "shift,intensity" table, SPC input one
// of the axis and a column per subfile under the file's labels.  Lines end
// in LF; a table that would begin with the bytes of a UTF-16 byte-order
// mark begins with a UTF-8 one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "number_text.h"
#include "spectrum_file.h"

namespace wsio {

struct OutputColumns {
  const double *results = nullptr;        // count x samples, as the input's spectra
  const double *baseline_free = nullptr;  // nullptr, or count x samples (not for one spectrum per row)
  int digits = kShortestDigits;           // significant digits of the numbers written
  int threads = 1;                        // that format the rows: 1 the calling thread, 0 every CPU
};

// Takes each piece of the output in turn; false stops the writing.
using OutputSink = std::function<bool(std::string_view)>;

// Writes the table in pieces of about a megabyte, in order, each handed to
// the sink on the calling thread (the rows formatted on columns.threads
// threads); false when the sink stopped it.
bool write_table(const SpectrumFile &input, const OutputColumns &columns, const OutputSink &sink);

// The whole table as one text.
std::string format_table(const SpectrumFile &input, const OutputColumns &columns);

// Whether sample i of spectrum k takes its result (a finite value on a
// finite axis value).
bool takes_result(const SpectrumFile &input, std::size_t k, std::size_t i);

}  // namespace wsio
