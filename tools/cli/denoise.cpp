#include "denoise.h"

#include "wavelet_smooth_jni/pipeline.h"
#include "wavelet_smooth_jni/types.h"

namespace cli {
namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;

}  // namespace

std::optional<std::string> denoise_problem(const SpectrumTable &table, std::string_view source) {
  const std::size_t samples = sample_count(table);
  if (samples == kSamples) return std::nullopt;
  return std::string(source) + ": found " + std::to_string(samples) + " samples, " + std::to_string(kSamples) +
         " are required";
}

Denoised denoise_spectra(const SpectrumTable &table, bool keep_baseline_free,
                         const std::function<void(std::size_t)> &progress) {
  Denoised out;
  out.result.reserve(table.spectra.size());
  for (const auto &spectrum : table.spectra) {
    std::vector<double> work = spectrum;  // the library leaves its intermediate here
    std::vector<double> result(kSamples);
    raman_denoise(work.data(), result.data());
    out.result.push_back(std::move(result));
    if (keep_baseline_free) out.baseline_free.push_back(std::move(work));
    progress(out.result.size());
  }
  return out;
}

}  // namespace cli
