// What the command line tells of despiking beside the result: the mask
// table of --mask and the warning of a --narrowest-band wider than a band
// the spectra clearly hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader_names.h"
#include "spectrum_file.h"

namespace cli {

// The replaced samples of every spectrum (masks: one per spectrum, 1 where
// despiking replaced a sample) as a table in the input's layout, header and
// dialect, 1 or 0 in place of each intensity (the axis passes through as
// written, `digits` significant digits where it is made here).
std::string format_mask(const SpectrumTable &table, const std::vector<std::vector<std::uint8_t>> &masks, int digits);

// Prints a warning for each spectrum of `table` whose narrowest band found
// with confidence (raman_denoise_despike_narrowest_band) is narrower than
// `band`, naming the spectrum, the band's place on the axis and its width.
void warn_of_narrower_bands(const SpectrumTable &table, double band, std::string_view source);

}  // namespace cli
