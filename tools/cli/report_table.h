// The quality report of a file as a CSV table: a header line, then one row
// per spectrum in file order,
//   index,spectrum,noise_sigma,noise_correlation,peak_height,
//   peak_snr_before,removed_sigma,removed_to_noise,distortion,
//   distortion_warning,narrowest_band,spikes_removed,negative_samples,
//   peak_weight_safeguard,has_nan
// index counts spectra from 1 (as --plot-columns does), spectrum is the
// spectrum's name (quoted as CSV quotes a field when it holds a comma, a
// quote or blanks at either end), the rest are the fields of
// raman_denoise_quality: real numbers with 17 significant digits (they read
// back as the same double; NaN, Inf, -Inf as such), counts and flags as
// integers.  Always a comma and a decimal point, whatever the input's
// dialect; lines end in LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wavelet_smooth_jni/report.h"

namespace cli {

std::string format_report(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports);

// "SOURCE: the result of c2 (distortion 3.1) ... likely departs from the
// signal by more than the noise: ..." for the spectra whose distortion
// warning is set (the first few named, the rest counted); "" when none is.
// "SOURCE: the result of c2, c3 are NaN: ..." for the spectra whose result
// holds a NaN (their inputs are finite: the others are no samples), with
// why; "" when none does.
std::string nan_result_note(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports,
                            std::string_view source);

std::string distortion_note(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports,
                            std::string_view source);

}  // namespace cli
