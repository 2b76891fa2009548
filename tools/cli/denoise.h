// The denoise step: every spectrum of a table through the library.
//
// The library's pipeline takes spectra of exactly kSamples samples; other
// lengths are refused here, before any work.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum_file.h"

namespace cli {

struct Denoised {
  std::vector<std::vector<double>> result;         // one per spectrum
  std::vector<std::vector<double>> baseline_free;  // the library's normalised baseline-free
                                                   // intermediate, when asked for
};

// Why the spectra of `table` cannot be denoised ("SOURCE: found N samples,
// 1501 are required"), or nullopt.
std::optional<std::string> denoise_problem(const SpectrumTable &table, std::string_view source);

// Denoises every spectrum; `progress` is told the count done after each.
Denoised denoise_spectra(const SpectrumTable &table, bool keep_baseline_free,
                         const std::function<void(std::size_t)> &progress);

}  // namespace cli
