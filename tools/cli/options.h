// The command line of wavelet-smooth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input_file.h"
#include "outcome.h"
#include "text.h"

namespace cli {

// How --despike asked for the spectra of a file to be despiked.
struct DespikeRequest {
  enum class Mode {
    off,       // no --despike
    fitting,   // bare --despike: a map for a raster map, a sequence for other maps, else each alone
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
  std::string output_dir;           // --output-dir; empty: each output beside its input
  bool force = false;               // --force: derived outputs replace existing files
  std::string plot;                 // --plot FILE
  bool plot_png = false;
  bool baseline_free = false;
  bool exact = false;               // --exact: 1501 equally spaced samples as raman_denoise takes them
  ReadChoices read;                 // --separator, --decimal, --layout, --axis-column, --columns
  int digits = kShortestDigits;     // --precision; 0: the shortest text that reads back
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

// What a result is written as: the input's own layout, or a CSV table (the
// result of a JCAMP-DX or SPC file).
enum class ResultForm { as_input, csv };

// The output name of `input` when several inputs are given or
// --output-dir is: "DIR/NAME.denoised.EXT" for "DIR/NAME.EXT",
// "DIR/NAME.denoised" without an extension, "DIR/NAME.denoised.csv" for a
// CSV result; in `output_dir` when it is not empty.
std::string derived_output_name(const std::string &input, const std::string &output_dir = "",
                                ResultForm form = ResultForm::as_input);

// Whether `path` is named as this program names its outputs
// (NAME.denoised.EXT or NAME.denoised).
bool is_derived_output_name(const std::string &path);

}  // namespace cli
