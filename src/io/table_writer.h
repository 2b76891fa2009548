// The output table: the input's layout, header and dialect, with denoised
// spectra in place of the input ones.
#pragma once

#include <string>
#include <vector>

#include "spectrum_file.h"

namespace wsio {

struct OutputColumns {
  const std::vector<std::vector<double>> *denoised = nullptr;       // one per input spectrum
  const std::vector<std::vector<double>> *baseline_free = nullptr;  // nullptr, or one per spectrum:
                                                                    // written after each denoised column
  int digits = kRoundTripDigits;                                    // significant digits of the numbers written
};

// The axis passes through as written (JCAMP-DX input: written with `digits`
// digits, under the header "shift,intensity"); header lines keep their
// fields, each baseline-free column named after its spectrum's field with
// "_baseline_free" appended.  Lines end in LF.
std::string format_table(const SpectrumTable &input, const OutputColumns &columns);

}  // namespace wsio
