// The denoise step: every spectrum of a table through the library, on the
// table's axis (single-column input: equally spaced, first sample first).
//
// Spectra of any length from RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES samples go
// through raman_denoise_any_length, which brings them onto the fixed
// pipeline's 1501 samples (resampled, or in overlapping windows) and back;
// equally spaced spectra of exactly 1501 samples are taken as they are and
// give exactly raman_denoise's result (read in ascending axis order).  Only
// those have the library's baseline-free intermediate.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"
#include "spectrum_file.h"

namespace cli {

struct DenoisePlan {
  bool exact = false;  // equally spaced samples of exactly 1501: no resampling, no windows
  std::string note;    // how the spectra are brought to the pipeline ("" when exact)
};

// Checks that the spectra of `table` can be denoised (their length, the
// axis: finite, no repeats, one direction) and says how they will be; the
// failure names the line of the first bad axis value.
Outcome<DenoisePlan> plan_denoise(const SpectrumTable &table, std::string_view source);

struct Denoised {
  std::vector<std::vector<double>> result;         // one per spectrum
  std::vector<std::vector<double>> baseline_free;  // the library's normalised baseline-free
                                                   // intermediate, when asked for (exact plans only)
};

// Denoises every spectrum of a planned table; `progress` is told the count
// done after each.
Outcome<Denoised> denoise_spectra(const SpectrumTable &table, const DenoisePlan &plan, std::string_view source,
                                  bool keep_baseline_free, const std::function<void(std::size_t)> &progress);

}  // namespace cli
