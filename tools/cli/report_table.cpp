/*
 * Turns the quality results of a file's spectra into a CSV table and into two short notes for the
 * user. Names and reports are matched by position: the reports set the number of rows, and a name
 * that is absent gives an empty field in the table or "spectrum N" in a note. Both notes come from
 * one template, which picks spectra by a flag, names the first few and counts the rest. Text and
 * numbers are appended to one growing string, and an empty note means there is nothing to say.
 */
#include "report_table.h"

#include <string_view>

#include "text.h"

namespace cli {
namespace {

void append_field(std::string &out, std::string_view text) {
  // The empty test comes before front() and back(), which are undefined on an empty string; an
  // empty name is therefore written unquoted.
  const bool quoted = text.find_first_of(",\"") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                         text.back() == '\t'));
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // A quote within the field is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_real(std::string &out, double value) {
  // The comma goes in front of the value, so a row must already hold its first field, and the last
  // one leaves no trailing comma.
  out += ',';
  append_number(out, value, kRoundTripDigits);
}

void append_integer(std::string &out, long long value) {
  out += ',';
  out += std::to_string(value);
}

}  // namespace

std::string format_report(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports) {
  std::string out =
      "index,spectrum,noise_sigma,noise_correlation,peak_height,peak_snr_before,removed_sigma,removed_to_noise,"
      "distortion,distortion_warning,narrowest_band,spikes_removed,negative_samples,peak_weight_safeguard,has_nan\n";
  for (std::size_t k = 0; k < reports.size(); ++k) {
    const raman_denoise_quality &report = reports[k];
    // The order of the appends must follow the header line above; a new column needs its place in
    // both.
    out += std::to_string(k + 1);
    out += ',';
    append_field(out, k < names.size() ? names[k] : std::string_view());
    append_real(out, report.noise_sigma);
    append_real(out, report.noise_correlation);
    append_real(out, report.peak_height);
    append_real(out, report.peak_snr_before);
    append_real(out, report.removed_sigma);
    append_real(out, report.removed_to_noise);
    append_real(out, report.distortion);
    append_integer(out, report.distortion_warning);
    append_real(out, report.narrowest_band);
    append_integer(out, report.spikes_removed);
    append_integer(out, report.negative_samples);
    append_integer(out, report.peak_weight_safeguard);
    append_integer(out, report.has_nan);
    out += '\n';
  }
  return out;
}

namespace {

// The first few of the spectra a report flag picks, named, the rest counted:
// "A (distortion 3.1), B (distortion 2.2) and 4 more"; the count in `flagged`.
template <typename Picked, typename Described>
std::string named_spectra(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports,
                          Picked picked, Described described, std::size_t &flagged) {
  constexpr std::size_t kNamed = 5;
  std::string which;
  flagged = 0;
  for (std::size_t k = 0; k < reports.size(); ++k) {
    if (!picked(reports[k])) continue;
    // Counting goes on after the naming stops: with 7 spectra picked, the sixth and seventh only
    // raise `flagged`, and the text ends in " and 2 more".
    if (++flagged > kNamed) continue;
    if (!which.empty()) which += ", ";
    // A missing or empty name is replaced by the position from 1, so k = 2 reads "spectrum 3", the
    // same number as the table's index column.
    which += k < names.size() && !names[k].empty() ? names[k] : "spectrum " + std::to_string(k + 1);
    described(reports[k], which);
  }
  if (flagged > kNamed) which += " and " + std::to_string(flagged - kNamed) + " more";
  return which;
}

}  // namespace

std::string nan_result_note(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports,
                            std::string_view source) {
  std::size_t flagged = 0;
  // The second callback adds nothing: a NaN result has no figure to show after the name.
  const std::string which = named_spectra(
      names, reports, [](const raman_denoise_quality &report) { return report.has_nan != 0; },
      [](const raman_denoise_quality &, std::string &) {}, flagged);
  if (flagged == 0) return "";
  return std::string(source) + ": the result of " + which + (flagged == 1 ? " is" : " are") +
         " NaN: the pipeline scales a spectrum by the sum of its values, and one that sums to zero (a column of "
         "zeros) has no scale; --columns LIST leaves such columns out (written through as read)";
}

std::string distortion_note(const std::vector<std::string> &names, const std::vector<raman_denoise_quality> &reports,
                            std::string_view source) {
  std::size_t flagged = 0;
  const std::string which = named_spectra(
      names, reports, [](const raman_denoise_quality &report) { return report.distortion_warning != 0; },
      [](const raman_denoise_quality &report, std::string &text) {
        text += " (distortion ";
        // Three significant digits are enough for a message, so 3.14159 shows as 3.14; the table
        // keeps the full value.
        append_number(text, report.distortion, 3);
        text += ")";
      },
      flagged);
  if (flagged == 0) return "";
  return std::string(source) + ": the result of " + which + (flagged == 1 ? " likely departs" : " likely depart") +
         " from the signal by more than the noise (structure left in input - result, in noise variances): "
         "look at the residual (--plot)";
}

}  // namespace cli
