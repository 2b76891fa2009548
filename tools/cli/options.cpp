/*
 * Turns the command line into an Options value and holds the rules for naming outputs.
 * parse_arguments first walks the arguments from left to right, splitting off attached values and
 * checking each value by itself, and then checks how the options go together, once all of them are
 * known. The small parsers above it return false or nullopt on bad text and leave the wording of
 * the error to it. Errors are printed here and come back as kUsage. The help text is a template
 * whose numbers are filled in from the constants the program is built with, and the two naming
 * functions must agree on what a derived output looks like.
 */
#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "denoise.h"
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

INPUT is a file, a folder (its files, in name order), or standard input
when omitted or "-".  With one input file the result goes to standard
output (or -o FILE); with several, or with --output-dir DIR, each input goes
to its own file named after it: DIR/NAME.EXT gives DIR/NAME.denoised.EXT
(DIR/NAME gives DIR/NAME.denoised; a JCAMP-DX or SPC file, told by its
first bytes, DIR/NAME.denoised.csv: the CSV table it gives), in
--output-dir DIR when given.  Such
outputs are never replaced without --force, and among several inputs the
program's own outputs (NAME.denoised.EXT) are skipped, with a note.

Input: a text table, a JCAMP-DX file or a Galactic SPC file.
  one column     the intensities of one spectrum
  columns        axis columns, then one spectrum per column: the axis is
                 the Raman shift, else the wavenumber, the wavelength or
                 the pixel column, by header name (--axis-column chooses;
                 without names, the first column); other axis columns are
                 written through unchanged; --columns says which are spectra
  long           a map, one row per point and shift (X, Y, shift,
                 intensity), with or without a header
  wide           one spectrum per row under a first row of shifts, label
                 columns (well names, X, Y) in front
--layout says which when the names and the structure do not.  Fields are
separated by ',' ';' tabs or blanks, with a decimal point or a decimal
comma; UTF-8 (with or without BOM), Latin-1 metadata, UTF-16 with BOM, any
line endings.  Lines starting with '#' and metadata above the table are
skipped; the header lines are the lines just above it with one field per
column (names, then units).  Empty fields, NA, N/A, NaN, - and -- are
missing values; a trailing separator is no column.  JCAMP-DX:
##XYDATA=(X++(Y..Y)) in plain numbers, or ##XYPOINTS=(XY..XY).  SPC: the
new format, least significant byte first.  A file that could be read two
ways (a comma that may be a decimal comma or a separator, as in "3189,305")
is refused: --decimal says which.

Each spectrum is denoised over its samples with a value on an axis value,
from the first to the last of them (the range the instrument selected);
gaps of up to {LONGEST_GAP} missing samples inside are filled by the cubic
interpolation of the any-length path, with a note.  Everything not denoised
is written back exactly as it was read.

Every spectrum is denoised with mirrored margins, so that its first samples
are not smoothed together with its last (--exact: the pipeline's own result
for {SAMPLES} equally spaced samples).

Output: the layout, header and separators of the input, with the denoised
intensities in place of the input ones; the axis and the other axis columns
passed through as written; metadata and comment lines are not copied
(JCAMP-DX and SPC input give CSV).  Numbers are written as the shortest
text that reads back as the same double; NaN, Inf, -Inf as such.

Options:
  -o, --output FILE      write the result to FILE (one input only)
      --output-dir DIR   write each result to DIR/NAME.denoised.EXT (DIR is
                         made when missing)
      --force            replace existing NAME.denoised.EXT outputs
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
                                      positions of a map
                         Bare --despike: map for a map whose points form a
                         raster, sequence for another map (its points in
                         file order), else alone (the columns of a table may
                         be unrelated samples).  A scene finds far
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
                         negative samples: raman_denoise_quality in
                         wavelet_smooth_jni/report.h); one input only;
                         "-": standard output, when the result goes to a
                         file (-o).  Spectra whose result likely departs
                         from the signal by more than the noise get a note
                         on standard error, with or without it
      --decimal . | ,    the decimal mark of the input (a point: commas
                         separate columns; a comma: it is a decimal comma)
      --separator , | ; | tab | blank
                         the column separator of the input, when more than
                         one would read it (also: comma, semicolon)
      --layout auto | columns | long | wide
                         how the table holds its spectra (default: found
                         from the header names and the structure, with a
                         note when from the structure)
      --axis-column NAME|N
                         the axis column, by header name or number from 1
                         (digits are a number)
      --columns LIST     the spectrum columns, by number from 1, ranges or
                         names (e.g. 5,7-9 or Raw_Data); the others are
                         written through unchanged
      --precision N      significant digits of the numbers written (1-17;
                         default: the shortest text that reads back)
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

A progress bar is shown on standard error when it is a terminal, for files
of {LONG_RUN} spectra or more and for several files.

Limits: no fixed count of lines or bytes; a file holds as many numbers as
this machine's memory takes (32 bytes each through the run).  A line longer
than 1 MiB must hold a field separator per 64 bytes, and none is longer
than 64 MiB; a table has at most a million columns; the first byte or number
past a limit ends the reading.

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
  2  wrong command-line usage (also an option the file does not allow, an
     output that exists without --force)
  3  a file could not be read or written, or the plot could not be made
With several inputs, each is done on its own: a failing one is named and
the others go on; the status is the worst, and a last line counts the
failures.

Examples:
  wavelet-smooth --plot spectrum.svg -o denoised.csv spectrum.csv
  wavelet-smooth --decimal , export.txt > denoised.txt
  wavelet-smooth map_*.txt          # writes map_*.denoised.txt
  wavelet-smooth --output-dir clean/ exports/   # every file of exports/
  wavelet-smooth --axis-column "Raman Shift" --columns 7,8 bwtek.txt
  wavelet-smooth --despike --report quality.csv -o clean.txt map.txt
)";

// Prints and returns kUsage in one step, so that a check can end parsing with a single return
// statement.
int usage_error(const std::string &message) {
  print_message(message + "\nTry 'wavelet-smooth --help'.");
  return kUsage;
}

// Only `text` is folded to lower case, and only A to Z, so `suffix` must be given in lower case:
// "PLOT.PNG" ends with ".png", but a suffix of ".PNG" would match nothing.
bool ends_with_ignoring_case(const std::string &text, const std::string &suffix) {
  // Must come before the comparison, which walks backwards over suffix.size() characters of `text`
  // and would run past its front if it were shorter.
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

std::optional<double> number_argument(const std::string &text) { return finite_number(text); }

// Accepts plain decimal digits only: no sign, blank or empty text. Zero is accepted, so callers
// that need at least 1 test for it themselves.
std::optional<std::size_t> count_argument(const std::string &text) {
  // Nine digits bound the value at 999,999,999, which fits a 32-bit int; the casts to int in
  // parse_arguments rely on this. The digit test also keeps out "-1", which strtoul would accept
  // and wrap to a huge number.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Splits at the first colon and sets options.axis only when both halves are numbers: "150:1650"
// gives the pair (150, 1650). The first may be the larger, for a descending axis.
bool parse_axis(const std::string &text, Options &options) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const auto first = number_argument(text.substr(0, colon));
  const auto last = number_argument(text.substr(colon + 1));
  // Two equal ends would leave an axis of no width to spread the samples over.
  if (!first || !last || *first == *last) return false;
  options.axis = std::make_pair(*first, *last);
  return true;
}

// `how` is empty for a bare --despike and holds the text after '=' otherwise. "--despike="
// therefore arrives as an empty string, matches no name and is refused, unlike the bare option.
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
    // The text after the four characters of "map:": "map:12" gives a width of 12, while "map:",
    // "map:0" and "map:-3" are refused.
    const auto width = count_argument(how->substr(4));
    if (!width || *width == 0) return false;
    request.mode = Mode::map;
    request.map_width = static_cast<long long>(*width);
  } else {
    return false;
  }
  return true;
}

// Reads a list such as "1,4,10-12" into 1, 4, 10, 11, 12. Columns are appended to those already in
// options.plot_columns, so a second --plot-columns adds to the first. On a bad item it returns
// false with the earlier items already added, which does no harm as long as the caller gives up on
// the options, as parse_arguments does.
bool parse_plot_columns(const std::string &text, Options &options) {
  std::size_t begin = 0;
  // The bound is `<=` so that an empty last item is still looked at: for "1," the second round
  // starts at 2, the text's size, finds an empty item and refuses the list. An empty list is
  // refused in the same way.
  while (begin <= text.size()) {
    // find gives npos for the last item, and min turns that into the end of the text; `begin` then
    // becomes size + 1 and the loop ends.
    const std::size_t end = std::min(text.find(',', begin), text.size());
    const std::string item = text.substr(begin, end - begin);
    const std::size_t dash = item.find('-');
    const auto low = count_argument(item.substr(0, dash));
    // A single number is a range of itself. Only the first dash splits, so "1-2-3" leaves "2-3" as
    // the upper end, which is not a count, and is refused.
    const auto high = dash == std::string::npos ? low : count_argument(item.substr(dash + 1));
    // The order of the tests matters: the values are unsigned, so `*high < *low` has to be ruled
    // out before the subtraction, or "5-2" would wrap around. The last test caps how many columns
    // one range can add to the list.
    if (!low || !high || *low == 0 || *high < *low || *high - *low > 1'000'000) return false;
    for (std::size_t k = *low; k <= *high; ++k) {
      // Duplicates are dropped and the order of first mention is kept: "3,1-3" gives 3, 1, 2.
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
  // One row per placeholder of the template. A new {NAME} in the help text needs a row here, or it
  // is printed with its braces.
  const std::pair<const char *, std::size_t> values[] = {
      {"{SAMPLES}", RAMAN_DENOISE_SAMPLES},       {"{MIN_SAMPLES}", RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES},
      {"{OVERLAID}", kOverlaid},                  {"{MOST_THREADS}", RAMAN_DENOISE_MAX_THREADS},
      {"{LONG_RUN}", kLongRunSpectra},            {"{LONGEST_GAP}", kLongestGap},
  };
  std::string text = kHelpTemplate;
  for (const auto &[name, value] : values) {
    // Each search resumes at the number just written. That number is digits only and cannot
    // contain a placeholder, so the loop ends. The braces are part of the name searched for, which
    // keeps {SAMPLES} from matching inside {MIN_SAMPLES}.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, std::strlen(name), std::to_string(value));
    }
  }
  return text;
}

// Puts ".denoised" between stem and extension: "data/run.txt" gives "data/run.denoised.txt", or
// "out/run.denoised.txt" with the output folder "out". It works on the text of the path alone and
// does not look at the disk. A change to the pattern has to be made in is_derived_output_name too,
// or the program's own outputs would no longer be recognised.
std::string derived_output_name(const std::string &input, const std::string &output_dir, ResultForm form) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = input.find_last_of('.');
  // The dot must lie inside the file name, not at its start, and have something after it. So
  // "a.b/run" (a dot in the folder), ".hidden" and "run." all count as having no extension and get
  // ".denoised" at the end.
  const bool has_extension = dot != std::string::npos && dot > name && dot + 1 < input.size();
  const std::string stem = has_extension ? input.substr(0, dot) : input;
  // The csv form replaces whatever extension there was: "run.spc" gives "run.denoised.csv", and a
  // bare "run" gives the same name.
  const std::string extension = form == ResultForm::csv ? ".csv" : has_extension ? input.substr(dot) : "";
  const std::string derived = stem + ".denoised" + extension;
  if (output_dir.empty()) return derived;
  const std::string folder = output_dir.back() == '/' ? output_dir : output_dir + "/";
  // `name` was measured in `input` but fits `derived` as well, since the stem keeps the folder
  // part unchanged at the front. Cutting there drops the input's folder, so inputs of the same
  // name from different folders get the same path in the output folder.
  return folder + derived.substr(name);
}

// Tells from the name alone whether a path has the form derived_output_name gives:
// "map.denoised.txt" and "map.denoised" do, while "map.denoised.tar.gz" and "map.denoisedx" do
// not.
bool is_derived_output_name(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  constexpr std::string_view kMark = ".denoised";
  // The last mark is the one that counts, so a name that was derived twice, such as
  // "a.denoised.denoised.txt", is still recognised.
  const std::size_t at = name.rfind(kMark);
  // A mark at the very start leaves no NAME in front of it, so a file called just ".denoised" is
  // an ordinary input.
  if (at == std::string::npos || at == 0) return false;
  const std::size_t after = at + kMark.size();
  // NAME.denoised, or NAME.denoised.EXT with an extension of no dot.
  return after == name.size() || (name[after] == '.' && after + 1 < name.size() &&
                                  name.find('.', after + 1) == std::string::npos);
}

// Fills `options` and returns kOk, or prints the first problem found and returns kUsage, with
// `options` then only partly filled. The caller should look at help and version before anything
// else, because the checks on combinations are skipped when either is set.
int parse_arguments(int argc, char **argv, Options &options) {
  bool only_inputs = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is standard input and not an option, so it is tested before the leading dash. An
    // empty argument is kept as an input too. After "--" everything lands here, a second "--"
    // included.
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
    // Splits at the first '=', so a value may contain more of them: "--axis-column=a=b" gives the
    // value "a=b". The value has to be taken before `arg` is cut down to the option's name.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      attached = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    } else if (arg.size() > 2 && (arg[1] == 'o' || arg[1] == 'j')) {
      attached = arg.substr(2);
      arg = arg.substr(0, 2);
    }
    // Captures by reference: taking the next argument moves the loop's own `i`, so that argument
    // is not read again as an option or input. It is taken whatever it looks like: "-o --force"
    // names a file "--force". An attached value wins and leaves `i` alone.
    auto value = [&](std::string &into) {
      if (attached) {
        into = *attached;
        return true;
      }
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    // This list and the chain of branches below have to be kept in step. An option with a branch
    // but no entry here would see an empty `text`, and one listed here without a branch would
    // swallow its value and then be reported as unknown.
    const bool takes_value = arg == "-o" || arg == "--output" || arg == "--plot" || arg == "--decimal" ||
                             arg == "--layout" || arg == "--axis-column" || arg == "--columns" ||
                             arg == "--output-dir" ||
                             arg == "--separator" || arg == "-j" || arg == "--jobs" ||
                             arg == "--precision" || arg == "--axis" || arg == "--plot-columns" ||
                             arg == "--narrowest-band" || arg == "--report" || arg == "--mask";
    // The value of --despike is optional and counts only when attached with '='. In "--despike
    // map" the word "map" is therefore an input file, which is why this option stays out of the
    // list above.
    const bool may_take_value = arg == "--despike";
    // Catches a value on a plain flag, such as "--force=1". An unknown option with '=' is reported
    // here as well, before the chain is reached.
    if (attached && !takes_value && !may_take_value) return usage_error(shown(arg) + " takes no value");
    std::string text;
    // This covers a missing value only. An empty one, as in "--output=", gets through, and the
    // branches below refuse it, either by testing for empty text or because it matches none of
    // their choices.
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
      // The cast cannot overflow, since count_argument allows nine digits at most.
      options.threads = static_cast<int>(*threads);
    } else if (arg == "--plot") {
      options.plot = text;
      // The ending alone decides the picture's format, in either case of letters; a file name with
      // any other ending, or an empty one, is refused.
      options.plot_png = ends_with_ignoring_case(text, ".png");
      if (!options.plot_png && !ends_with_ignoring_case(text, ".svg")) {
        return usage_error("--plot file must end in .svg or .png: " + shown(text));
      }
    } else if (arg == "--despike") {
      if (!parse_despike(attached, options.despike)) {
        // Dereferencing `attached` holds because parse_despike accepts a missing value, so a
        // refusal means there was one.
        return usage_error("--despike takes alone, sequence, map or map:WIDTH (WIDTH from 1), not " +
                           shown(*attached));
      }
    } else if (arg == "--narrowest-band") {
      const auto band = number_argument(text);
      // Written as a negated `>=` so that a NaN would be refused as well, which a plain `<` would
      // let through.
      if (!band || !(*band >= RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) {
        // The cast to int keeps the message short: to_string of a double would print six decimals.
        return usage_error("--narrowest-band takes a width in samples from " +
                           std::to_string(static_cast<int>(RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) + ", not " +
                           shown(text));
      }
      options.despike.narrowest_band = *band;
    } else if (arg == "--despike-only") {
      options.despike_only = true;
    } else if (arg == "--mask") {
      // Unlike --report, the mask cannot go to standard output, so "-" is refused along with an
      // empty name.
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
        options.read.decimal = RAMAN_IO_DECIMAL_POINT;
      } else if (text == "," || text == "comma") {
        options.read.decimal = RAMAN_IO_DECIMAL_COMMA;
      } else {
        return usage_error("--decimal takes . or , (or point, comma), not " + shown(text));
      }
    } else if (arg == "--separator") {
      if (text == "," || text == "comma") {
        options.read.separator = RAMAN_IO_SEPARATOR_COMMA;
      } else if (text == ";" || text == "semicolon") {
        options.read.separator = RAMAN_IO_SEPARATOR_SEMICOLON;
      } else if (text == "tab") {
        options.read.separator = RAMAN_IO_SEPARATOR_TAB;
      } else if (text == "blank") {
        options.read.separator = RAMAN_IO_SEPARATOR_BLANK;
      } else {
        return usage_error("--separator takes , ; tab or blank (or comma, semicolon), not " + shown(text));
      }
    } else if (arg == "--layout") {
      if (text == "auto") {
        options.read.layout = RAMAN_IO_LAYOUT_AUTO;
      } else if (text == "columns") {
        options.read.layout = RAMAN_IO_LAYOUT_COLUMNS;
      } else if (text == "long") {
        options.read.layout = RAMAN_IO_LAYOUT_LONG;
      } else if (text == "wide") {
        options.read.layout = RAMAN_IO_LAYOUT_WIDE;
      } else {
        return usage_error("--layout takes auto, columns, long or wide, not " + shown(text));
      }
    } else if (arg == "--axis-column") {
      if (text.empty()) return usage_error("--axis-column needs a column name or number");
      options.read.axis_column = text;
    } else if (arg == "--columns") {
      if (text.empty()) return usage_error("--columns needs a list of columns (numbers from 1, ranges, names)");
      options.read.columns = text;
    } else if (arg == "--output-dir") {
      if (text.empty()) return usage_error("--output-dir needs a folder name");
      options.output_dir = text;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--precision") {
      const auto digits = count_argument(text);
      // 0 is refused because write_table reads it as "the shortest text that reads back", which is
      // what leaving the option out is for. Seventeen significant digits are enough to give back
      // any double exactly.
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

  // Help and version win over the combination checks below, but not over a malformed argument:
  // "--help --bogus" has already failed in the loop.
  if (options.help || options.version) return kOk;
  // Counts the arguments as given: a folder is one input here, however many files it holds, so the
  // checks on `several` do not cover that case.
  const bool several = options.inputs.size() > 1;
  if (several && !options.output.empty()) {
    return usage_error("-o takes one input; with several, each is written to NAME.denoised.EXT");
  }
  if (!options.output.empty() && !options.output_dir.empty()) {
    return usage_error("-o and --output-dir exclude each other: -o names the one output, --output-dir the folder of all");
  }
  // Outputs in the folder are named after their inputs, and with no input at all the program reads
  // standard input, so an empty list is refused just as "-" is.
  if (!options.output_dir.empty() &&
      (options.inputs.empty() || std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())) {
    return usage_error("--output-dir names outputs after their inputs: standard input has no name (use -o FILE)");
  }
  if (several && !options.plot.empty()) return usage_error("--plot takes one input");
  if (several && !options.report.empty()) return usage_error("--report takes one input");
  // Without -o the result itself goes to standard output, and the two tables would be mixed there.
  if (options.report == "-" && options.output.empty()) {
    return usage_error("--report - needs -o FILE: the result goes to standard output");
  }
  // Has to run before the --narrowest-band and --mask checks, which ask whether despiking is on:
  // "--despike-only --mask m.csv" passes because of it. A mode chosen with --despike=HOW is kept,
  // wherever it stands on the command line.
  if (options.despike_only && options.despike.mode == DespikeRequest::Mode::off) {
    options.despike.mode = DespikeRequest::Mode::fitting;
  }
  // 0.0 stands for "not given"; the option's own lower bound keeps a given width from being 0.
  if (options.despike.narrowest_band != 0.0 && options.despike.mode == DespikeRequest::Mode::off) {
    return usage_error("--narrowest-band needs --despike");
  }
  if (!options.mask.empty() && options.despike.mode == DespikeRequest::Mode::off) {
    return usage_error("--mask needs --despike (or --despike-only)");
  }
  if (several && !options.mask.empty()) return usage_error("--mask takes one input");
  // Both the report and the baseline-free intermediate come from the denoising that --despike-only
  // leaves out. When both are asked for, the message names --baseline-free.
  if (options.despike_only && (!options.report.empty() || options.baseline_free)) {
    return usage_error(std::string(options.baseline_free ? "--baseline-free" : "--report") +
                       " needs denoising: it cannot go with --despike-only");
  }
  // A lone "-" is fine; among several inputs it has no name to derive an output from.
  if (several && std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end()) {
    return usage_error("standard input (-) cannot be one of several inputs");
  }
  // Both options affect the plot alone, so giving them without --plot is an error instead of being
  // ignored. When both are given, the message names --axis.
  if ((options.axis || !options.plot_columns.empty()) && options.plot.empty()) {
    return usage_error(std::string(options.axis ? "--axis" : "--plot-columns") + " needs --plot");
  }
  // The intermediate is the pipeline's own, of its own samples.
  if (options.baseline_free) options.exact = true;
  return kOk;
}

}  // namespace cli
