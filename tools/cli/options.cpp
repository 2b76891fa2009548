#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "input_limits.h"
#include "message_text.h"
#include "plot.h"
#include "progress.h"
#include "wavelet_smooth_jni.h"

namespace cli {

namespace {

// The help text; {NAME} stands for a value defined elsewhere.
constexpr const char kHelpTemplate[] = R"(usage: wavelet-smooth [OPTIONS] [INPUT...]

Denoises Raman spectra, keeping their background and scale.  Any length from
{MIN_SAMPLES} samples works, on the file's axis (single column: equally
spaced): spectra other than {SAMPLES} equally spaced samples are brought onto
the library's {SAMPLES}-sample pipeline and back (resampled, or in overlapping
windows), with a note on standard error saying how.  A descending axis gives
the mirror image of the ascending result.

INPUT is a file, or standard input when omitted or "-".  With one
input the result goes to standard output (or -o FILE); with several, each
INPUT goes to its own file named after it: DIR/NAME.EXT gives
DIR/NAME.denoised.EXT (DIR/NAME gives DIR/NAME.denoised).

Input: a text table or a JCAMP-DX file.
  one column            the intensities of one spectrum
  two or more columns   the Raman shift (or pixel), then one spectrum per column
  map in long format    header X, Y, ..., Wave, Intensity: one row per point
                        and shift, read as one spectrum per point
Fields are separated by ',' ';' tabs or blanks, with a decimal point or a
decimal comma; UTF-8 (with or without BOM), Latin-1 metadata, UTF-16 with
BOM, any line endings.  Lines starting with '#' and metadata above the table
are skipped; the header lines are the lines just above it with one field
per column.  JCAMP-DX: ##XYDATA=(X++(Y..Y)) in plain numbers, or
##XYPOINTS=(XY..XY).  A file that could be read two ways (a comma that may
be a decimal comma or a separator, as in "3189,305") is refused: --decimal
says which.

Every spectrum is denoised with mirrored margins, so that its first samples
are not smoothed together with its last (--exact: the pipeline's own result
for {SAMPLES} equally spaced samples).

Output: the layout, header and separators of the input, with the denoised
intensities in place of the input ones; the axis column passed through as
written; metadata and comment lines are not copied.  Numbers have 17
significant digits (they read back exactly); NaN, Inf, -Inf as such.

Options:
  -o, --output FILE      write the result to FILE (one input only)
  -j, --jobs N           denoise the spectra of a file on N threads (default
                         and 0: every online CPU; 1: one after the other;
                         at most one per spectrum and {MOST_THREADS} in all); the
                         results are the same bits for every N
      --exact            take equally spaced spectra of exactly {SAMPLES} samples
                         as the pipeline does, without margins: exactly its
                         result (the ends see each other); other spectra as
                         the library's any-length call does
      --baseline-free    also write, after each denoised column, the
                         normalised baseline-free intermediate the library
                         computes (for {SAMPLES} equally spaced samples only;
                         implies --exact)
      --despike[=HOW]    remove cosmic-ray spikes from every spectrum before
                         denoising; HOW is one of
                           alone      each spectrum on its own
                           sequence   the spectra in file order are one scene
                                      (repeated acquisitions, a line scan):
                                      each is judged against the one before
                                      and the one after it
                           map:WIDTH  a raster map of WIDTH spectra per row,
                                      in row order: each is judged against
                                      those above, below, left and right
                           map        the same, WIDTH read off the X and Y
                                      positions of a map in long format
                         Bare --despike: map for a map in long format whose
                         points form a raster, else alone (the columns of a
                         table may be unrelated samples).  A scene finds far
                         more spikes than a spectrum alone: use it when the
                         spectra are of one sample.
      --narrowest-band W with --despike: the full width at half maximum, in
                         samples, of the narrowest real band (at least 2);
                         no band that wide is cut, and a larger W finds
                         more spikes.  Default: estimated from each
                         spectrum's clear bands (1.5 to 3); a warning names
                         a clear band narrower than a W given
      --despike-only     write the despiked spectra, not denoised (implies
                         --despike when no --despike=HOW is given)
      --mask FILE        with --despike: write the samples despiking
                         replaced as a table of 1 (replaced) and 0 in the
                         layout of the input; one input only
      --report FILE      write a quality report: a CSV table with a row per
                         spectrum (noise, peak height and signal-to-noise,
                         what was removed, distortion, spikes removed,
                         negative samples; see the README); one input only;
                         "-": standard output, when the result goes to a
                         file (-o).  Spectra whose result likely departs
                         from the signal by more than the noise get a note
                         on standard error, with or without it
      --decimal . | ,    the decimal mark of the input (a point: commas
                         separate columns; a comma: it is a decimal comma)
      --separator , | ; | tab | blank
                         the column separator of the input, when more than
                         one would read it (also: comma, semicolon)
      --precision N      significant digits of the numbers written (1-17)
      --plot FILE        draw input, denoised (or despiked) spectra and residual
                         into FILE
                         (.svg or .png; one input only; needs gnuplot)
      --axis FIRST:LAST  x axis of the plot for single-column input: the
                         shift of the first and of the last sample
      --plot-columns LIST
                         spectra to plot, by number from 1 (e.g. 1,4,10-12);
                         default: all up to {OVERLAID}, else {OVERLAID} spread evenly, with a
                         note; more than {OVERLAID} are drawn as an offset stack
  -h, --help             show this help
      --version          show the program's and the library's version
  --                     the arguments after it are input files

NaN and infinite values are accepted (a spectrum containing NaN is denoised
to NaN) and reported as a warning on standard error.  A progress bar is shown
on standard error when it is a terminal, for files of {LONG_RUN} spectra or more and
for several files.

Limits: an input of at most {MAX_BYTES} bytes, {MAX_LINES} lines of at most
{MAX_LINE_BYTES} bytes each, {MAX_NUMBERS} numbers; the first byte past a
limit ends the reading.

Output files: a new or regular file is written whole to a temporary file
beside it, then renamed into place (a failure leaves the old file as it
was); a FIFO or device is written directly; a symbolic link is followed.  A
file with several names (hard links), a read-only file, a folder or a link to
nothing is refused.  A result that would overwrite an input or another result
(compared as files: ./x.csv and x.csv, links, standard input and output) is
refused before any work, with status 2.

Exit status:
  0  success
  1  bad input data (too few samples, an axis with repeated, non-finite or
     turning values, an ambiguous or broken table, not a spectrum file);
     nothing is written
  2  wrong command-line usage
  3  a file could not be read or written, or the plot could not be made
With several inputs, each is done on its own; the status is the worst.

Examples:
  wavelet-smooth --plot spectrum.svg -o denoised.csv spectrum.csv
  wavelet-smooth --decimal , export.txt > denoised.txt
  wavelet-smooth map_*.txt          # writes map_*.denoised.txt
  wavelet-smooth --despike --report quality.csv -o clean.txt map.txt
)";

int usage_error(const std::string &message) {
  print_message(message + "\nTry 'wavelet-smooth --help'.");
  return kUsage;
}

bool ends_with_ignoring_case(const std::string &text, const std::string &suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

std::optional<double> number_argument(const std::string &text) {
  const ParsedNumber parsed = parse_number(text, DecimalMark::point);
  if (parsed.status != ParsedNumber::Status::ok || !std::isfinite(parsed.value)) return std::nullopt;
  return parsed.value;
}

std::optional<std::size_t> count_argument(const std::string &text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 10));
}

bool parse_axis(const std::string &text, Options &options) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const auto first = number_argument(text.substr(0, colon));
  const auto last = number_argument(text.substr(colon + 1));
  if (!first || !last || *first == *last) return false;
  options.axis = std::make_pair(*first, *last);
  return true;
}

bool parse_despike(const std::optional<std::string> &how, DespikeRequest &request) {
  using Mode = DespikeRequest::Mode;
  if (!how) {
    request.mode = Mode::fitting;
  } else if (*how == "alone") {
    request.mode = Mode::alone;
  } else if (*how == "sequence") {
    request.mode = Mode::sequence;
  } else if (*how == "map") {
    request.mode = Mode::map;
  } else if (how->rfind("map:", 0) == 0) {
    const auto width = count_argument(how->substr(4));
    if (!width || *width == 0) return false;
    request.mode = Mode::map;
    request.map_width = static_cast<long long>(*width);
  } else {
    return false;
  }
  return true;
}

bool parse_plot_columns(const std::string &text, Options &options) {
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find(',', begin), text.size());
    const std::string item = text.substr(begin, end - begin);
    const std::size_t dash = item.find('-');
    const auto low = count_argument(item.substr(0, dash));
    const auto high = dash == std::string::npos ? low : count_argument(item.substr(dash + 1));
    if (!low || !high || *low == 0 || *high < *low || *high - *low > 1'000'000) return false;
    for (std::size_t k = *low; k <= *high; ++k) {
      if (std::find(options.plot_columns.begin(), options.plot_columns.end(), k) == options.plot_columns.end()) {
        options.plot_columns.push_back(k);
      }
    }
    begin = end + 1;
  }
  return true;
}

}  // namespace

std::string help_text() {
  const InputLimits limits;
  const std::pair<const char *, std::size_t> values[] = {
      {"{SAMPLES}", RAMAN_DENOISE_SAMPLES},       {"{MIN_SAMPLES}", RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES},
      {"{OVERLAID}", kOverlaid},                  {"{MOST_THREADS}", RAMAN_DENOISE_MAX_THREADS},
      {"{LONG_RUN}", kLongRunSpectra},            {"{MAX_BYTES}", limits.max_bytes},
      {"{MAX_LINES}", limits.max_lines},          {"{MAX_LINE_BYTES}", limits.max_line_bytes},
      {"{MAX_NUMBERS}", limits.max_numbers},
  };
  std::string text = kHelpTemplate;
  for (const auto &[name, value] : values) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, std::strlen(name), std::to_string(value));
    }
  }
  return text;
}

std::string derived_output_name(const std::string &input) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = input.find_last_of('.');
  const bool has_extension = dot != std::string::npos && dot > name && dot + 1 < input.size();
  if (!has_extension) return input + ".denoised";
  return input.substr(0, dot) + ".denoised" + input.substr(dot);
}

int parse_arguments(int argc, char **argv, Options &options) {
  bool only_inputs = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    // "--name=value" and "-oVALUE" give the value in the same argument.
    std::optional<std::string> attached;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      attached = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    } else if (arg.size() > 2 && (arg[1] == 'o' || arg[1] == 'j')) {
      attached = arg.substr(2);
      arg = arg.substr(0, 2);
    }
    auto value = [&](std::string &into) {
      if (attached) {
        into = *attached;
        return true;
      }
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    const bool takes_value = arg == "-o" || arg == "--output" || arg == "--plot" || arg == "--decimal" ||
                             arg == "--separator" || arg == "-j" || arg == "--jobs" ||
                             arg == "--precision" || arg == "--axis" || arg == "--plot-columns" ||
                             arg == "--narrowest-band" || arg == "--report" || arg == "--mask";
    const bool may_take_value = arg == "--despike";
    if (attached && !takes_value && !may_take_value) return usage_error(shown(arg) + " takes no value");
    std::string text;
    if (takes_value && !value(text)) return usage_error(shown(arg) + " needs a value");
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-o" || arg == "--output") {
      if (text.empty()) return usage_error(arg + " needs a file name");
      options.output = text;
    } else if (arg == "-j" || arg == "--jobs") {
      const auto threads = count_argument(text);
      if (!threads) return usage_error(arg + " takes a thread count (0: every online CPU), not " + shown(text));
      options.threads = static_cast<int>(*threads);
    } else if (arg == "--plot") {
      options.plot = text;
      options.plot_png = ends_with_ignoring_case(text, ".png");
      if (!options.plot_png && !ends_with_ignoring_case(text, ".svg")) {
        return usage_error("--plot file must end in .svg or .png: " + shown(text));
      }
    } else if (arg == "--despike") {
      if (!parse_despike(attached, options.despike)) {
        return usage_error("--despike takes alone, sequence, map or map:WIDTH (WIDTH from 1), not " +
                           shown(*attached));
      }
    } else if (arg == "--narrowest-band") {
      const auto band = number_argument(text);
      if (!band || !(*band >= RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) {
        return usage_error("--narrowest-band takes a width in samples from " +
                           std::to_string(static_cast<int>(RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) + ", not " +
                           shown(text));
      }
      options.despike.narrowest_band = *band;
    } else if (arg == "--despike-only") {
      options.despike_only = true;
    } else if (arg == "--mask") {
      if (text.empty() || text == "-") return usage_error("--mask needs a file name");
      options.mask = text;
    } else if (arg == "--report") {
      if (text.empty()) return usage_error("--report needs a file name (or - for standard output)");
      options.report = text;
    } else if (arg == "--baseline-free") {
      options.baseline_free = true;
    } else if (arg == "--exact") {
      options.exact = true;
    } else if (arg == "--decimal") {
      if (text == "." || text == "point") {
        options.decimal = DecimalMark::point;
      } else if (text == "," || text == "comma") {
        options.decimal = DecimalMark::comma;
      } else {
        return usage_error("--decimal takes . or , (or point, comma), not " + shown(text));
      }
    } else if (arg == "--separator") {
      if (text == "," || text == "comma") {
        options.separator = Separator::comma;
      } else if (text == ";" || text == "semicolon") {
        options.separator = Separator::semicolon;
      } else if (text == "tab") {
        options.separator = Separator::tab;
      } else if (text == "blank") {
        options.separator = Separator::blank;
      } else {
        return usage_error("--separator takes , ; tab or blank (or comma, semicolon), not " + shown(text));
      }
    } else if (arg == "--precision") {
      const auto digits = count_argument(text);
      if (!digits || *digits < 1 || *digits > 17) return usage_error("--precision takes 1 to 17, not " + shown(text));
      options.digits = static_cast<int>(*digits);
    } else if (arg == "--axis") {
      if (!parse_axis(text, options)) {
        return usage_error("--axis takes FIRST:LAST, two different numbers such as 150:1650, not " + shown(text));
      }
    } else if (arg == "--plot-columns") {
      if (!parse_plot_columns(text, options)) {
        return usage_error("--plot-columns takes numbers from 1 and ranges, such as 1,4,10-12, not " + shown(text));
      }
    } else {
      return usage_error("unknown option " + shown(arg));
    }
  }

  if (options.help || options.version) return kOk;
  const bool several = options.inputs.size() > 1;
  if (several && !options.output.empty()) {
    return usage_error("-o takes one input; with several, each is written to NAME.denoised.EXT");
  }
  if (several && !options.plot.empty()) return usage_error("--plot takes one input");
  if (several && !options.report.empty()) return usage_error("--report takes one input");
  if (options.report == "-" && options.output.empty()) {
    return usage_error("--report - needs -o FILE: the result goes to standard output");
  }
  if (options.despike_only && options.despike.mode == DespikeRequest::Mode::off) {
    options.despike.mode = DespikeRequest::Mode::fitting;
  }
  if (options.despike.narrowest_band != 0.0 && options.despike.mode == DespikeRequest::Mode::off) {
    return usage_error("--narrowest-band needs --despike");
  }
  if (!options.mask.empty() && options.despike.mode == DespikeRequest::Mode::off) {
    return usage_error("--mask needs --despike (or --despike-only)");
  }
  if (several && !options.mask.empty()) return usage_error("--mask takes one input");
  if (options.despike_only && (!options.report.empty() || options.baseline_free)) {
    return usage_error(std::string(options.baseline_free ? "--baseline-free" : "--report") +
                       " needs denoising: it cannot go with --despike-only");
  }
  if (several && std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end()) {
    return usage_error("standard input (-) cannot be one of several inputs");
  }
  if ((options.axis || !options.plot_columns.empty()) && options.plot.empty()) {
    return usage_error(std::string(options.axis ? "--axis" : "--plot-columns") + " needs --plot");
  }
  // The intermediate is the pipeline's own, of its own samples.
  if (options.baseline_free) options.exact = true;
  return kOk;
}

}  // namespace cli
