// What the command line tells of despiking beside the result: the mask
// table of --mask and the warning of a --narrowest-band wider than a band
// the spectra clearly hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"

namespace cli {

// Writes the replaced samples of every spectrum (masks: count x samples, 1
// where despiking replaced a sample) as a table in the input's layout,
// header and dialect, 1 or 0 in place of each intensity denoised (the axis
// and the other cells as written; `digits` significant digits where a
// number is made here), piece by piece as write_table does.
std::optional<Failure> write_mask(const InputFile &input, const std::vector<std::uint8_t> &masks, int digits,
                                  int threads, TablePieces sink, void *user);

// Prints a warning for each spectrum of `input` whose narrowest band found
// with confidence (raman_denoise_despike_narrowest_band) is narrower than
// `band`, naming the spectrum, the band's place on the axis and its width.
void warn_of_narrower_bands(const InputFile &input, double band, std::string_view source);

}  // namespace cli
