/*
 * Draws the input spectra, the denoised ones and their residuals by writing a gnuplot script, data
 * included, and piping it to a gnuplot process whose standard output is the caller's descriptor.
 * plot_problem checks the request against the file and has to pass before draw_plot, which uses
 * the requested spectrum numbers unchecked. Script builds the text in a fixed order, since the
 * data steps set the offsets and marks that the panel steps read. Up to kOverlaid spectra share
 * one set of axes with a legend, while more are stacked with an offset each. draw_plot then feeds
 * the child, waits for it and turns its exit status and messages into the returned problem.
 */
#include "plot.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "cleanup.h"
#include "text.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that gnuplot
// inherits this process's environment.
extern char **environ;

namespace cli {
namespace {

constexpr int kPlotDigits = 9;  // enough for any figure
// Largest stack whose curves are named at the right edge. A taller one has no names and uses that
// space for the panels.
constexpr std::size_t kLabelledStack = 40;
// Hexadecimal RRGGBB without a '#', because the digits are both pasted into gnuplot colour strings
// and parsed by strtoul in stack_data.
constexpr const char *kColours[kOverlaid] = {"0072B2", "D55E00", "009E73", "CC79A7",
                                             "E69F00", "56B4E9", "000000", "8C564B"};
constexpr const char *kTranslucent = "99";  // alpha byte of the input curves (00 opaque, FF clear)

// `text` (UTF-8) as a gnuplot single-quoted string: control characters
// shown as '?', quotes doubled.
std::string quoted(std::string_view text) {
  // Inside single quotes gnuplot gives a backslash no meaning, so only the quote needs care: it's
  // becomes 'it''s'. A newline would end the command and therefore counts as a control character.
  // Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
  std::string out = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '?';
    } else if (c == '\'') {
      out += "''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// A spectrum's name as a legend entry: at most kLegendChars characters
// (UTF-8 sequences kept whole), so the legend fits beside the panels.
std::string legend_name(const std::string &name) {
  constexpr std::size_t kLegendChars = 20;
  // `at` counts bytes and `chars` characters: after each first byte, the continuation bytes
  // (binary 10xxxxxx) are skipped along with it. A plain name of 25 letters becomes its first 20
  // and "...", and one of exactly 20 stays whole.
  std::size_t at = 0, chars = 0;
  while (at < name.size() && chars < kLegendChars) {
    ++at;
    while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
    ++chars;
  }
  return at < name.size() ? name.substr(0, at) + "..." : name;
}

// Returns 0-based indices. Requested numbers are 1-based and must be at least 1, as 0 would wrap
// around; their order and any repeats are kept.
std::vector<std::size_t> chosen_spectra(std::size_t count, const std::vector<std::size_t> &requested) {
  std::vector<std::size_t> chosen;
  if (!requested.empty()) {
    for (const std::size_t number : requested) chosen.push_back(number - 1);
  } else if (count <= kOverlaid) {
    for (std::size_t k = 0; k < count; ++k) chosen.push_back(k);
  } else {
    // Evenly spread: the first, the last, and between them equal steps.
    for (std::size_t i = 0; i < kOverlaid; ++i) {
      // Adding half the divisor rounds to the nearest index. With kOverlaid at 8 and 100 spectra
      // this gives 0, 14, 28, 42, 57, 71, 85 and 99.
      chosen.push_back((i * (count - 1) + (kOverlaid - 1) / 2) / (kOverlaid - 1));
    }
  }
  return chosen;
}

// The file's own axis comes first, then the range given by --axis, then the sample number counted
// from 1. A range of 100 to 300 over 5 samples gives 100, 150, 200, 250 and 300. A single sample
// gets x = 1 even with a range, since n - 1 would be a zero divisor.
std::vector<double> x_values(const InputFile &input, const PlotRequest &request) {
  const std::size_t n = input.samples();
  if (input.axis()) return std::vector<double>(input.axis(), input.axis() + n);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (request.axis && n > 1) {
      const auto [first, last] = *request.axis;
      x[i] = first + (last - first) * static_cast<double>(i) / static_cast<double>(n - 1);
    } else {
      x[i] = static_cast<double>(i + 1);
    }
  }
  return x;
}

// A name with its unit, unless the name holds it already.
std::string with_unit(const std::string &name, const std::string &unit) {
  if (unit.empty() || name.find(unit) != std::string::npos) return name;
  return name + " (" + unit + ")";
}

// The x axis: the axis column's name and unit; without a name, what the
// file says the axis is; single-column input: the sample, or the shift
// --axis gave.  Never "Raman shift" for what the file does not say is one.
std::string x_label(const InputFile &input, const PlotRequest &request) {
  // This fixed label leaves enhanced text on so that ^{-1} is drawn as a superscript. Labels with
  // text from the file carry noenhanced, so that a '_' or '^' in them is drawn as it stands.
  if (!input.axis()) return request.axis ? "'Raman shift (cm^{-1})'" : "'sample'";
  if (!input.axis_name().empty()) return quoted(with_unit(input.axis_name(), input.axis_unit())) + " noenhanced";
  switch (input.axis_kind()) {
    case RAMAN_IO_AXIS_RAMAN_SHIFT: return quoted(with_unit("Raman shift", input.axis_unit())) + " noenhanced";
    case RAMAN_IO_AXIS_WAVENUMBER: return quoted(with_unit("wavenumber", input.axis_unit())) + " noenhanced";
    case RAMAN_IO_AXIS_WAVELENGTH: return quoted(with_unit("wavelength", input.axis_unit())) + " noenhanced";
    case RAMAN_IO_AXIS_PIXEL: return "'pixel'";
    default: return quoted(with_unit("axis (first column)", input.axis_unit())) + " noenhanced";
  }
}

// The y axis of the upper panel: the intensities, with their unit.
std::string y_label(const InputFile &input, bool stacked) {
  const std::string label = with_unit(stacked ? "intensity (offset)" : "intensity", input.intensity_unit());
  return quoted(label) + " noenhanced";
}

// Starts inverted, with low above high, so the first finite value sets both ends. NaN and
// infinities are passed over, which keeps samples that were not denoised out of the range. With no
// finite value it stays empty and has width 0.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  bool empty() const { return !(low <= high); }
  double width() const { return empty() ? 0.0 : high - low; }
};

// The figure as a gnuplot script, data included.
class Script {
 public:
  // Keeps references, so the three arguments must outlive the object. stacked_ is computed from
  // chosen_ and relies on chosen_ being declared before it, because members are initialised in
  // declaration order. Stacking comes about only when more than kOverlaid spectra are requested,
  // as the default choice stops at that number.
  Script(const InputFile &input, const Denoised &denoised, const PlotRequest &request)
      : input_(input), denoised_(denoised), request_(request), x_(x_values(input, request)),
        chosen_(chosen_spectra(input.count(), request.columns)), stacked_(chosen_.size() > kOverlaid) {}

  // The order matters: stack_data sets step_, which replaced_data, the note in layout and the
  // stack labels use, and replaced_data sets marked_ for the upper panel. The data blocks must
  // also stand in the script before the plot commands that name them. The text is moved out, so
  // call this once.
  std::string text() {
    terminal();
    if (stacked_) {
      stack_data();
    } else {
      overlay_data();
    }
    replaced_data();
    layout();
    upper_panel();
    lower_panel();
    out_ += "unset multiplot\n";
    return std::move(out_);
  }

 private:
  // Samples that were not denoised are not drawn.
  double input(std::size_t k, std::size_t r) const {
    return input_.takes_result(k, r) ? input_.spectrum(k)[r] : std::nan("");
  }
  double result(std::size_t k, std::size_t r) const {
    // The results lie in one flat array, spectrum after spectrum: with 1000 samples each, sample 5
    // of spectrum 2 (both from 0) is element 2005.
    return input_.takes_result(k, r) ? denoised_.result[k * input_.samples() + r] : std::nan("");
  }
  // NaN on either side makes the difference NaN, so a sample left out of the curves is left out
  // here too.
  double residual(std::size_t k, std::size_t r) const { return input(k, r) - result(k, r); }

  void number(double value) {
    out_ += ' ';
    append_number(out_, value, kPlotDigits);
  }

  void terminal() {
    out_ += request_.png ? "set terminal pngcairo size 1200,800 enhanced font 'Sans,11'\n"
                         : "set terminal svg size 1200,800 dynamic enhanced font 'Sans,11' background '#ffffff'\n";
    out_ += "set encoding utf8\nset datafile missing 'NaN'\n";
  }

  // One row per sample: x, then input, denoised, residual of each spectrum.
  void overlay_data() {
    out_ += "$data << EOD\n";
    for (std::size_t r = 0; r < x_.size(); ++r) {
      number(x_[r]);
      for (const std::size_t k : chosen_) {
        number(input(k, r));
        number(result(k, r));
        number(residual(k, r));
      }
      out_ += '\n';
    }
    out_ += "EOD\n";
  }

  // One block per spectrum, a blank line between: x, input, denoised and
  // residual already offset, the input's colour (translucent) and the
  // denoised one's.
  void stack_data() {
    Range values, residuals;
    for (const std::size_t k : chosen_) {
      for (std::size_t r = 0; r < x_.size(); ++r) {
        values.add(input(k, r));
        residuals.add(residual(k, r));
      }
    }
    // One step serves the whole stack. It is a tenth wider than the range of all input values
    // shown, so neighbouring input curves cannot overlap: values from 100 to 600 give a step of
    // 550 and raise the third spectrum by 1100. Flat or empty data would give 0 and fall back to
    // 1, so the curves still stand apart.
    step_ = values.width() > 0 ? 1.1 * values.width() : 1.0;
    residual_step_ = residuals.width() > 0 ? 1.1 * residuals.width() : 1.0;
    out_ += "$data << EOD\n";
    for (std::size_t s = 0; s < chosen_.size(); ++s) {
      const std::size_t k = chosen_[s];
      const double offset = step_ * static_cast<double>(s);
      const unsigned long colour = std::strtoul(kColours[s % kOverlaid], nullptr, 16);
      // gnuplot reads a variable colour as one decimal number with the alpha in the top byte. For
      // the first colour, 0x99 << 24 | 0x0072B2 is 2566943410, which a signed 32-bit integer could
      // not hold.
      const unsigned long translucent = std::strtoul(kTranslucent, nullptr, 16) << 24 | colour;
      std::string colours(1, ' ');
      colours += std::to_string(translucent);
      colours += ' ';
      colours += std::to_string(colour);
      colours += '\n';
      for (std::size_t r = 0; r < x_.size(); ++r) {
        number(x_[r]);
        number(input(k, r) + offset);
        number(result(k, r) + offset);
        number(residual(k, r) + residual_step_ * static_cast<double>(s));
        out_ += colours;
      }
      // The blank line breaks the line gnuplot draws, which would otherwise run from the end of
      // one spectrum to the start of the next.
      out_ += '\n';
    }
    out_ += "EOD\n";
  }

  // The samples despiking replaced, of the spectra shown: x and the
  // input's value (offset as its curve), marked over the curves.
  void replaced_data() {
    if (denoised_.masks.empty()) return;
    std::string rows;
    for (std::size_t s = 0; s < chosen_.size(); ++s) {
      const std::size_t k = chosen_[s];
      const double offset = stacked_ ? step_ * static_cast<double>(s) : 0.0;
      for (std::size_t r = 0; r < x_.size(); ++r) {
        if (denoised_.masks[k * input_.samples() + r] == 0) continue;
        // number() appends to out_, so the two strings change places while a row is written. The
        // rows gather apart from the script because the $replaced block is opened only if there is
        // at least one.
        std::swap(rows, out_);
        number(x_[r]);
        number(input(k, r) + offset);
        out_ += '\n';
        std::swap(rows, out_);
      }
    }
    if (rows.empty()) return;
    out_ += "$replaced << EOD\n" + rows + "EOD\n";
    marked_ = true;
  }

  std::string replaced_marks() const {
    // The plot command may name $replaced only if that block was written, or gnuplot would fail on
    // an undefined name. The returned text begins with a comma because it continues the list of
    // curves.
    if (!marked_) return "";
    return ", $replaced using 1:2 with points pt 6 ps 1.2 lw 1.5 lc rgb '#000000' title 'replaced by despiking'";
  }

  void layout() {
    out_ += "set multiplot title " + quoted(request_.title) + " noenhanced font ',13'\n";
    // The overlay's legend or the names of a stack need the strip to the right of 0.72. Without
    // either, the panels extend to 0.96.
    const bool legend_beside = !stacked_ || chosen_.size() <= kLabelledStack;
    out_ += "set lmargin at screen 0.09\nset rmargin at screen ";
    out_ += legend_beside ? "0.72\n" : "0.96\n";
    Range xs;
    for (const double x : x_) xs.add(x);
    // Both panels share this range, so their samples line up. With a single x value the range
    // would have no width, and gnuplot is left to choose one.
    if (xs.width() > 0) {
      out_ += "set xrange [";
      append_number(out_, xs.low, kRoundTripDigits);
      out_ += ':';
      append_number(out_, xs.high, kRoundTripDigits);
      out_ += "]\n";
    }
    out_ += "set grid\nset tics nomirror\n";
    if (const std::string note = selection_note(); !note.empty()) {
      out_ += "set label 1 " + quoted(note) + " at screen 0.09, screen 0.925 left font ',10' noenhanced\n";
    }
  }

  // Tells the reader when a default choice left spectra out and how far stacked curves are
  // shifted. Indices are turned back into the 1-based numbers that --plot-columns takes. It reads
  // step_, so stack_data has to run first.
  std::string selection_note() const {
    const std::size_t count = input_.count();
    std::string note;
    if (request_.columns.empty() && count > kOverlaid) {
      note = std::to_string(chosen_.size()) + " of " + std::to_string(count) + " spectra shown (numbers";
      for (std::size_t s = 0; s < chosen_.size(); ++s) note += (s ? ", " : " ") + std::to_string(chosen_[s] + 1);
      note += "); choose others with --plot-columns";
    }
    if (stacked_) {
      note += (note.empty() ? "" : "; ") + std::to_string(chosen_.size()) +
              " spectra stacked, the first at the bottom, each offset by " + offset_text(step_);
    }
    return note;
  }

  static std::string offset_text(double step) {
    std::string text;
    append_number(text, step, 3);
    return text;
  }

  void upper_panel() {
    // The x tick labels are blanked because the lower panel, which starts just beneath at 0.36,
    // shows them for both.
    out_ += "set tmargin at screen 0.90\nset bmargin at screen 0.38\nset format x ''\nunset xlabel\n";
    out_ += "set ylabel " + y_label(input_, stacked_) + "\n";
    if (stacked_) {
      out_ += "unset key\n";
      if (chosen_.size() <= kLabelledStack) stack_labels();
      // Columns 5 and 6 of each row hold the colours of the input and the denoised curve, so one
      // plot element draws the whole stack.
      out_ += "plot $data using 1:2:5 with lines lw 1 lc rgb variable notitle, "
              "$data using 1:3:6 with lines lw 2 lc rgb variable notitle" +
              replaced_marks() + "\n";
      // Labels outlast a plot command within a multiplot, so without this the note and the names
      // would be drawn again with the lower panel.
      out_ += "unset label\n";
      return;
    }
    out_ += "set key at screen 0.735, screen 0.90 left top Left reverse noenhanced samplen 2 font ',9'\nplot ";
    for (std::size_t s = 0; s < chosen_.size(); ++s) {
      // Column 1 is x and each spectrum takes three columns: the second one shown (s = 1) has its
      // input in 5, its result in 6 and its residual in 7. The order must match overlay_data, and
      // lower_panel counts the same way from 4.
      const std::size_t column = 2 + 3 * s;
      const std::string name = legend_name(input_.name(chosen_[s]));
      const std::string colour = kColours[s];
      out_ += (s ? ", " : "");
      out_ += "$data using 1:" + std::to_string(column) + " with lines lw 1 lc rgb '#" + kTranslucent + colour +
              "' title " + quoted(name + ": input") + " noenhanced";
      out_ += ", $data using 1:" + std::to_string(column + 1) + " with lines lw 2 lc rgb '#" + colour + "' title " +
              quoted(name + ": " + request_.result) + " noenhanced";
    }
    out_ += replaced_marks() + "\nunset label\n";
  }

  void stack_labels() {
    for (std::size_t s = 0; s < chosen_.size(); ++s) {
      // Each name stands level with the denoised value of the spectrum's last sample, raised by
      // the curve's offset. Where that value is not finite, the offset alone places it.
      const double level = step_ * static_cast<double>(s) + result(chosen_[s], x_.size() - 1);
      // Tag 1 belongs to the note from layout, so the names start at 2.
      out_ += "set label " + std::to_string(s + 2) + " " + quoted(legend_name(input_.name(chosen_[s]))) +
              " at graph 1.01, first ";
      append_number(out_, std::isfinite(level) ? level : step_ * static_cast<double>(s), kPlotDigits);
      out_ += std::string(" left noenhanced textcolor rgb '#") + kColours[s % kOverlaid] + "'\n";
    }
  }

  void lower_panel() {
    out_ += "set tmargin at screen 0.36\nset bmargin at screen 0.09\nset format x '% h'\n";
    out_ += "set xlabel " + x_label(input_, request_) + "\n";
    out_ += "set ylabel 'residual (input - " + request_.result + ")'\nunset key\n";
    if (stacked_) {
      out_ += "plot $data using 1:4:6 with lines lw 1 lc rgb variable notitle\n";
      return;
    }
    out_ += "plot ";
    for (std::size_t s = 0; s < chosen_.size(); ++s) {
      out_ += (s ? ", " : "");
      out_ += "$data using 1:" + std::to_string(4 + 3 * s) + " with lines lw 1 lc rgb '#" + kColours[s] + "' notitle";
    }
    out_ += "\n";
  }

  const InputFile &input_;
  const Denoised &denoised_;
  const PlotRequest &request_;
  std::vector<double> x_;
  std::vector<std::size_t> chosen_;
  bool stacked_;
  double step_ = 0, residual_step_ = 0;
  bool marked_ = false;
  std::string out_;
};

// The last lines of what gnuplot wrote to its standard error, each made
// safe to show, indented under the message.
std::string gnuplot_messages(int fd) {
  constexpr std::size_t kLines = 4;
  std::string text;
  // The child wrote through a duplicate of this descriptor, which shares its file position, so
  // reading has to start with a rewind.
  if (lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
    // Bounds the memory used for a very talkative gnuplot. Only the end matters, as the last few
    // lines are all that is shown.
    if (text.size() > 65536) text.erase(0, text.size() - 4096);
  }
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (rest.substr(0, end).find_first_not_of(" \t\r") != std::string_view::npos) lines.push_back(rest.substr(0, end));
    // The last line may lack a newline, in which case end + 1 would reach past the text.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  std::string said;
  // Of 10 non-blank lines it starts at index 6 and shows the last 4.
  for (std::size_t k = lines.size() > kLines ? lines.size() - kLines : 0; k < lines.size(); ++k) {
    said += "\n    gnuplot: " + shown(lines[k], 160);
  }
  return said;
}

// Sends `script` to gnuplot's standard input; false when gnuplot stopped
// reading first.
bool send(int fd, const std::string &script) {
  std::size_t done = 0;
  while (done < script.size()) {
    const ssize_t n = write(fd, script.data() + done, script.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A gnuplot that has exited shows up here as EPIPE, provided SIGPIPE does not end this process
    // first.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string exit_text(int status) {
  if (WIFEXITED(status)) return "gnuplot failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  if (WIFSIGNALED(status)) return std::string("gnuplot was killed (") + strsignal(WTERMSIG(status)) + ")";
  return "gnuplot failed";
}

// The gnuplot program on PATH, or "" (looked up here rather than by
// posix_spawnp, whose failure to find it is not reported under every
// emulator).
std::string gnuplot_path() {
  const char *path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = std::min(folders.find(':'), folders.size());
    const std::string folder(folders.substr(0, colon));
    // An empty PATH entry means the current folder, so ":/usr/bin" tries ./gnuplot first.
    const std::string candidate = (folder.empty() ? "." : folder) + "/gnuplot";
    struct stat status {};
    // A folder can pass the X_OK test too, so the candidate must also be a regular file.
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    // No colon was left, so this was the last entry. Testing it after the lookup lets an empty
    // PATH, or an empty entry after a final colon, still be tried once.
    if (colon == folders.size()) return {};
    folders.remove_prefix(colon + 1);
  }
}

// posix_spawn returns its error number rather than setting errno, so it travels here. The pid is
// -1 whenever error is not 0.
struct Child {
  pid_t pid = -1;
  int error = 0;  // of posix_spawn
};

// gnuplot with its standard input from `input`, output to `out_fd`,
// messages to `messages`, and the default action of the signals this
// process handles or ignores.
Child spawn_gnuplot(const std::string &program, int input, int out_fd, int messages) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates made by dup2 stay open across the exec, while the pipe's own descriptors are
  // close-on-exec. Were the write end to survive in the child, gnuplot would hold its own input
  // open and wait forever for its end.
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, messages, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across an exec, so they have to be reset explicitly for the
  // child.
  for (const int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal_number);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char name[] = "gnuplot";
  // Without arguments gnuplot reads its commands from standard input.
  char *argv[] = {name, nullptr};
  Child child;
  child.error = posix_spawn(&child.pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (child.error != 0) child.pid = -1;
  return child;
}

}  // namespace

std::optional<std::string> plot_problem(const InputFile &input, const PlotRequest &request) {
  if (request.axis && input.axis()) {
    return std::string("--axis is for single-column input; this file has an axis column");
  }
  for (const std::size_t number : request.columns) {
    if (number > input.count()) {
      return "--plot-columns " + std::to_string(number) + ": the file has " + std::to_string(input.count()) +
             (input.count() == 1 ? " spectrum" : " spectra");
    }
  }
  return std::nullopt;
}

std::optional<std::string> draw_plot(const InputFile &input, const Denoised &denoised,
                                     const PlotRequest &request, int out_fd) {
  const std::string program = gnuplot_path();
  if (program.empty()) {
    return std::string("gnuplot is not installed (not found on PATH); install it (Debian: apt-get install "
                       "gnuplot-nox), or leave out --plot");
  }
  const std::string script = Script(input, denoised, request).text();
  // A file rather than a second pipe: nobody reads the messages while the script is being sent,
  // and a full pipe would block both processes.
  std::FILE *messages = std::tmpfile();
  int pipe_fds[2];
  if (!messages || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    if (messages) std::fclose(messages);
    return std::string("cannot start gnuplot: ") + std::strerror(errno);
  }
  const Child child = spawn_gnuplot(program, pipe_fds[0], out_fd, fileno(messages));
  // Once gnuplot has this end alone, its exit makes further writes fail. Kept open here, it would
  // let send() block on a full pipe that nobody reads.
  close(pipe_fds[0]);
  if (child.pid < 0) {
    close(pipe_fds[1]);
    std::fclose(messages);
    return "cannot start " + shown(program) + ": " + std::strerror(child.error);
  }
  set_running_child(child.pid);
  const bool sent = send(pipe_fds[1], script);
  // Closing gives gnuplot the end of its input, on which it finishes. Waiting before this would
  // never return.
  close(pipe_fds[1]);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once the child has been waited for, its pid may be given to another process, so it must not
  // stay recorded.
  set_running_child(-1);
  const std::string said = gnuplot_messages(fileno(messages));
  std::fclose(messages);

  const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::string problem;
  if (!succeeded) {
    // gnuplot's own failure goes first because it usually explains why the script was not read to
    // its end.
    problem = exit_text(status);
  } else if (!sent) {
    problem = "gnuplot stopped reading the plot commands";
  } else {
    struct stat written {};
    // gnuplot can exit with 0 and still have produced nothing. Only a regular file's size shows
    // this, as a pipe or terminal may report 0 after a good plot.
    if (fstat(out_fd, &written) == 0 && S_ISREG(written.st_mode) && written.st_size == 0) {
      problem = "gnuplot wrote nothing";
    }
  }
  if (problem.empty()) return std::nullopt;
  return problem + said;
}

}  // namespace cli
