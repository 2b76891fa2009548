// The command line of wavelet-smooth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "delimited_table.h"
#include "number_text.h"
#include "reader_names.h"

namespace cli {

enum ExitCode { kOk = 0, kBadInput = 1, kUsage = 2, kIoError = 3 };

// How --despike asked for the spectra of a file to be despiked.
struct DespikeRequest {
  enum class Mode {
    off,       // no --despike
    fitting,   // bare --despike: a map for a raster map in long format, else each spectrum alone
    alone,     // --despike=alone
    sequence,  // --despike=sequence: the spectra of the file in order
    map,       // --despike=map[:WIDTH]
  };
  Mode mode = Mode::off;
  long long map_width = 0;      // --despike=map:WIDTH; 0: read off the map's positions
  double narrowest_band = 0.0;  // --narrowest-band; 0: estimated from each spectrum
};

struct Options {
  std::vector<std::string> inputs;  // none: standard input
  std::string output;               // -o; empty: standard output, or the derived names
  std::string plot;                 // --plot FILE
  bool plot_png = false;
  bool baseline_free = false;
  bool exact = false;  // --exact: 1501 equally spaced samples as raman_denoise takes them
  std::optional<DecimalMark> decimal;
  std::optional<Separator> separator;
  int digits = kRoundTripDigits;
  std::optional<std::pair<double, double>> axis;  // --axis FIRST:LAST
  std::vector<std::size_t> plot_columns;          // 1-based spectrum numbers; empty: the default choice
  int threads = 0;                                // -j; 0: every online CPU
  DespikeRequest despike;
  bool despike_only = false;                      // --despike-only: write the despiked spectra, not denoised
  std::string mask;                               // --mask FILE: the replaced samples as 0/1; empty: none
  std::string report;                             // --report FILE ("-": standard output); empty: none
  bool help = false;
  bool version = false;
};

// The text of --help.
std::string help_text();

// Reads argv into `options`; on a usage error prints the message and
// returns kUsage, else kOk.
int parse_arguments(int argc, char **argv, Options &options);

// The output name of `input` when several inputs are given:
// "DIR/NAME.denoised.EXT" for "DIR/NAME.EXT", "DIR/NAME.denoised" without
// an extension.
std::string derived_output_name(const std::string &input);

}  // namespace cli
