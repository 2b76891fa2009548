// The quality report of a file as a CSV table: a header line, then one row
// per spectrum in file order,
//   index,spectrum,noise_sigma,peak_snr_before,output_noise_sigma,
//   peak_snr_after,spikes_removed,negative_samples,peak_weight_safeguard,has_nan
// index counts spectra from 1 (as --plot-columns does), spectrum is the
// spectrum's name (quoted as CSV quotes a field when it holds a comma, a
// quote or blanks at either end), the rest are the fields of
// raman_denoise_report: real numbers with 17 significant digits (they read
// back as the same double; NaN, Inf, -Inf as such), counts and flags as
// integers.  Always a comma and a decimal point, whatever the input's
// dialect; lines end in LF.
#pragma once

#include <string>
#include <vector>

#include "wavelet_smooth_jni/despike.h"

namespace cli {

std::string format_report(const std::vector<std::string> &names, const std::vector<raman_denoise_report> &reports);

}  // namespace cli
