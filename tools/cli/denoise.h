// The denoise step: every spectrum of a table through the library, on the
// table's axis (single-column input: equally spaced, first sample first).
//
// Spectra of any length from RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES samples go
// through raman_denoise_any_length_batch, which brings them onto the fixed
// pipeline's 1501 samples (resampled, or in overlapping windows) and back;
// equally spaced spectra of exactly 1501 samples are taken as they are by
// raman_denoise_batch and give exactly raman_denoise's result (read in
// ascending axis order).  Only those have the library's baseline-free
// intermediate.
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

struct DenoiseRun {
  int threads = 0;                 // worker threads; 0: every online CPU
  bool keep_baseline_free = false;
  // Told the count of spectra done as they finish, on the calling thread;
  // empty: not told.
  std::function<void(std::size_t)> progress;
};

// Denoises every spectrum of a planned table in one batch on `run.threads`
// threads: the same bits whatever the thread count.
Outcome<Denoised> denoise_spectra(const SpectrumTable &table, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run);

}  // namespace cli
