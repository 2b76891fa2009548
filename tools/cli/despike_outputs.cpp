/*
 * Turns the outcome of despiking into what the user sees. Mask bytes are widened to numbers and go
 * through the table writer that the input's layout drives. Separately, each complete spectrum is
 * searched for its narrowest band, and a message is printed where that band is narrower than the
 * limit given.
 */
#include "despike_outputs.h"

#include <cmath>

#include "progress.h"
#include "text.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace cli {
namespace {

std::string number(double value, int digits) {
  std::string text;
  append_number(text, value, digits);
  return text;
}

}  // namespace

std::optional<Failure> write_mask(const InputFile &input, const std::vector<std::uint8_t> &masks, int digits,
                                  int threads, TablePieces sink, void *user) {
  const std::vector<double> flags(masks.begin(), masks.end());
  return write_table(input, flags.data(), nullptr, digits, threads, sink, user);
}

void warn_of_narrower_bands(const InputFile &input, double band, std::string_view source) {
  const std::size_t n = input.samples();
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return;
  // Judged in ascending axis order, as despiking sees the samples; spectra
  // with samples that are not denoised are left out.
  const double *axis = input.axis();
  // The axis is shared by the spectra, so one value that is not finite ends the check for the
  // whole file. Without an axis the loop does not run.
  for (std::size_t i = 0; axis && i < n; ++i) {
    if (!std::isfinite(axis[i])) return;
  }
  const bool descending = axis != nullptr && axis[1] < axis[0];
  // The mapping is its own inverse: with n = 5 and a descending axis, 1 gives 3 and 3 gives 1. It
  // therefore serves both to fill the buffer and to take a found position back to file order.
  const auto at = [&](std::size_t i) { return descending ? n - 1 - i : i; };
  std::vector<double> ascending(n);
  for (std::size_t k = 0; k < input.count(); ++k) {
    const double *spectrum = input.spectrum(k);
    bool whole = true;
    for (std::size_t i = 0; i < n; ++i) {
      ascending[i] = spectrum[at(i)];
      whole = whole && std::isfinite(ascending[i]);
    }
    if (!whole) continue;
    double kept = 0.0;
    double width = 0.0;
    int64_t top = -1;
    // A failed call, no band found (top still -1) or a band at least as wide as the limit gives no
    // warning. The negated comparison also skips a width that is NaN.
    if (raman_denoise_despike_narrowest_band(ascending.data(), 1, static_cast<int64_t>(n), &kept, &width, &top) !=
            RAMAN_DENOISE_OK ||
        top < 0 || !(width < band)) {
      continue;
    }
    const auto sample = at(static_cast<std::size_t>(top));
    const std::string place = axis != nullptr ? "at " + number(axis[sample], 6) : "at sample " + std::to_string(sample + 1);
    print_message("warning: " + std::string(source) + ": spectrum " + std::to_string(k + 1) + " (" + input.name(k) +
                  ") holds a band " + place + " about " + number(width, 2) + " samples wide, narrower than " +
                  "--narrowest-band " + number(band, 6) + ": despiking may cut it (without --narrowest-band " +
                  "it keeps " + number(kept, 2) + ")");
  }
}

}  // namespace cli
