#include "report_table.h"

#include <string_view>

#include "number_text.h"
#include "reader_names.h"

namespace cli {
namespace {

void append_field(std::string &out, std::string_view text) {
  const bool quoted = text.find_first_of(",\"") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                         text.back() == '\t'));
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_real(std::string &out, double value) {
  out += ',';
  append_number(out, value, kRoundTripDigits, DecimalMark::point);
}

void append_integer(std::string &out, long long value) {
  out += ',';
  out += std::to_string(value);
}

}  // namespace

std::string format_report(const std::vector<std::string> &names, const std::vector<raman_denoise_report> &reports) {
  std::string out =
      "index,spectrum,noise_sigma,peak_snr_before,output_noise_sigma,peak_snr_after,spikes_removed,"
      "negative_samples,peak_weight_safeguard,has_nan\n";
  for (std::size_t k = 0; k < reports.size(); ++k) {
    const raman_denoise_report &report = reports[k];
    out += std::to_string(k + 1);
    out += ',';
    append_field(out, k < names.size() ? names[k] : std::string_view());
    append_real(out, report.noise_sigma);
    append_real(out, report.peak_snr_before);
    append_real(out, report.output_noise_sigma);
    append_real(out, report.peak_snr_after);
    append_integer(out, report.spikes_removed);
    append_integer(out, report.negative_samples);
    append_integer(out, report.peak_weight_safeguard);
    append_integer(out, report.has_nan);
    out += '\n';
  }
  return out;
}

}  // namespace cli
