#include "despike_outputs.h"

#include "denoise.h"
#include "number_text.h"
#include "progress.h"
#include "table_writer.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace cli {
namespace {

std::string number(double value, int digits) {
  std::string text;
  append_number(text, value, digits, DecimalMark::point);
  return text;
}

}  // namespace

std::string format_mask(const SpectrumTable &table, const std::vector<std::vector<std::uint8_t>> &masks, int digits) {
  std::vector<std::vector<double>> flags;
  flags.reserve(masks.size());
  for (const auto &mask : masks) flags.emplace_back(mask.begin(), mask.end());
  return format_table(table, OutputColumns{&flags, nullptr, digits});
}

void warn_of_narrower_bands(const SpectrumTable &table, double band, std::string_view source) {
  const std::size_t n = table.spectra.empty() ? 0 : table.spectra[0].size();
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return;
  // Judged in ascending axis order, as despiking sees the samples.
  const double *axis = table.axis.empty() ? nullptr : table.axis.data();
  const bool descending = descending_axis(table);
  const auto at = [&](std::size_t i) { return descending ? n - 1 - i : i; };
  std::vector<double> ascending(n);
  for (std::size_t k = 0; k < table.spectra.size(); ++k) {
    for (std::size_t i = 0; i < n; ++i) ascending[i] = table.spectra[k][at(i)];
    double kept = 0.0;
    double width = 0.0;
    int64_t top = -1;
    if (raman_denoise_despike_narrowest_band(ascending.data(), 1, static_cast<int64_t>(n), &kept, &width, &top) !=
            RAMAN_DENOISE_OK ||
        top < 0 || !(width < band)) {
      continue;
    }
    const auto sample = at(static_cast<std::size_t>(top));
    const std::string place = axis != nullptr ? "at " + number(table.axis[sample], 6) : "at sample " + std::to_string(sample + 1);
    print_message("warning: " + std::string(source) + ": spectrum " + std::to_string(k + 1) + " (" + table.names[k] +
                  ") holds a band " + place + " about " + number(width, 2) + " samples wide, narrower than " +
                  "--narrowest-band " + number(band, 6) + ": despiking may cut it (without --narrowest-band " +
                  "it keeps " + number(kept, 2) + ")");
  }
}

}  // namespace cli
