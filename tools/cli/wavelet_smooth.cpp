// wavelet-smooth: denoises Raman spectra of 1501 samples from the command line
// with libwavelet_smooth_jni, optionally plotting input and result.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "table.h"
#include "wavelet_smooth_jni/pipeline.h"
#include "wavelet_smooth_jni/version.h"

extern char **environ;

namespace {

constexpr std::size_t kSamples = 1501;

enum ExitCode { kOk = 0, kBadInput = 1, kUsage = 2, kIoError = 3 };

const char kHelp[] = R"(usage: wavelet-smooth [OPTIONS] [INPUT]

Denoises Raman spectra of exactly 1501 samples, keeping their background and
scale.  INPUT is a file, or standard input when omitted or "-".

Input layout (an optional header line first; fields separated by commas,
tabs or blanks):
  one column            1501 intensities
  two or more columns   Raman shift, then one intensity column per spectrum
The output has the same layout, with the denoised intensities in place of
the input ones and the shift column passed through unchanged.

Options:
  -o, --output FILE   write the result to FILE instead of standard output
      --baseline-free also write, after each denoised column, the normalised
                      baseline-free intermediate the library computes
      --plot FILE     draw input and denoised spectra into FILE (.svg or
                      .png; needs gnuplot)
  -h, --help          show this help
      --version       show the program's and the library's version

NaN and infinite values are accepted (a spectrum containing NaN is denoised
to NaN) and reported as a warning on standard error.

Exit status:
  0  success
  1  bad input data (wrong sample count, non-numeric field, ragged rows,
     empty input); nothing is written
  2  wrong command-line usage
  3  a file could not be read or written, or the plot could not be made

Example:
  wavelet-smooth --plot spectrum.svg -o denoised.csv spectrum.csv
)";

struct Options {
  std::string input = "-";
  std::string output;  // empty: standard output
  std::string plot;
  bool baseline_free = false;
  bool version = false;
};

bool ends_with(const std::string &s, const std::string &suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int usage_error(const std::string &message) {
  std::cerr << "wavelet-smooth: " << message << "\n"
            << "Try 'wavelet-smooth --help'.\n";
  return kUsage;
}

// Returns kOk, or the exit code to stop with.
int parse_arguments(int argc, char **argv, Options &options, bool &help) {
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string &into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(options.output)) return usage_error(arg + " needs a file name");
    } else if (arg == "--plot") {
      if (!value(options.plot)) return usage_error("--plot needs a file name");
      if (!ends_with(options.plot, ".svg") && !ends_with(options.plot, ".png")) {
        return usage_error("--plot file must end in .svg or .png: " + options.plot);
      }
    } else if (arg == "--baseline-free") {
      options.baseline_free = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else if (have_input) {
      return usage_error("only one input file can be given");
    } else {
      options.input = arg;
      have_input = true;
    }
  }
  return kOk;
}

bool read_all(const std::string &path, std::string &text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// Writes through a temporary file in the same folder and renames it into
// place, so a failure never leaves a partial output file.
// A temporary file for `path` in the same folder, with the permissions a
// plainly created file would get (mkstemp makes it private).
int make_temporary(const std::string &path, std::string &temporary) {
  temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd >= 0) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

bool write_atomically(const std::string &path, const std::string &content) {
  std::string temporary;
  const int fd = make_temporary(path, temporary);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = (close(fd) == 0) && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

struct Denoised {
  std::vector<std::vector<double>> result;
  std::vector<std::vector<double>> baseline_free;
};

Denoised denoise_all(const cli::Table &table) {
  Denoised out;
  for (const auto &spectrum : table.spectra) {
    std::vector<double> work = spectrum;
    std::vector<double> result(kSamples);
    raman_denoise(work.data(), result.data());
    out.result.push_back(std::move(result));
    out.baseline_free.push_back(std::move(work));
  }
  return out;
}

cli::Table result_table(const cli::Table &input, const Denoised &denoised, bool baseline_free) {
  cli::Table out;
  out.separator = input.separator;
  out.shift = input.shift;
  out.shift_text = input.shift_text;
  const std::size_t first_spectrum_column = input.shift.empty() ? 0 : 1;
  if (!input.header.empty()) {
    if (first_spectrum_column) out.header.push_back(input.header[0]);
  }
  for (std::size_t k = 0; k < denoised.result.size(); ++k) {
    out.spectra.push_back(denoised.result[k]);
    if (!input.header.empty()) out.header.push_back(input.header[first_spectrum_column + k]);
    if (baseline_free) {
      out.spectra.push_back(denoised.baseline_free[k]);
      if (!input.header.empty()) {
        out.header.push_back(input.header[first_spectrum_column + k] + "_baseline_free");
      }
    }
  }
  return out;
}

// The figure is drawn by gnuplot from a data file of our own; the user's file
// name never enters the gnuplot script (gnuplot writes to its standard
// output, which is redirected to a temporary file that is renamed into place).
bool plot(const cli::Table &input, const Denoised &denoised, const std::string &path) {
  char data_path[] = "/tmp/wavelet-smooth-plot-XXXXXX";
  const int data_fd = mkstemp(data_path);
  if (data_fd < 0) return false;
  {
    std::ostringstream data;
    data.precision(17);
    for (std::size_t r = 0; r < kSamples; ++r) {
      data << (input.shift.empty() ? static_cast<double>(r + 1) : input.shift[r]);
      for (std::size_t k = 0; k < input.spectra.size(); ++k) {
        data << ' ' << input.spectra[k][r] << ' ' << denoised.result[k][r];
      }
      data << '\n';
    }
    const std::string text = data.str();
    const bool written = write(data_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(data_fd);
    if (!written) {
      unlink(data_path);
      return false;
    }
  }

  const bool png = ends_with(path, ".png");
  std::ostringstream script;
  script << (png ? "set terminal pngcairo size 1200,700 font 'Sans,11'\n"
                 : "set terminal svg size 1200,700 dynamic font 'Sans,11'\n")
         << "set xlabel '" << (input.shift.empty() ? "sample number" : "Raman shift (cm^{-1})")
         << "'\nset ylabel 'intensity'\nset key top right box opaque\nset grid\n"
         << "set title 'wavelet-smooth: input and denoised spectrum'\nplot ";
  for (std::size_t k = 0; k < input.spectra.size(); ++k) {
    const std::size_t column = 2 + 2 * k;
    const std::string suffix = input.spectra.size() > 1 ? " " + std::to_string(k + 1) : "";
    script << (k ? ", " : "") << "'" << data_path << "' using 1:" << column
           << " with lines lw 1 lc rgb '#9ecae1' title 'input" << suffix << "', '" << data_path
           << "' using 1:" << column + 1 << " with lines lw 2 lc rgb '#08519c' title 'denoised"
           << suffix << "'";
  }
  script << "\n";

  std::string temporary;
  const int out_fd = make_temporary(path, temporary);
  int pipe_fds[2];
  bool ok = out_fd >= 0 && pipe(pipe_fds) == 0;
  pid_t child = -1;
  if (ok) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    char program[] = "gnuplot";
    char *child_argv[] = {program, nullptr};
    ok = posix_spawnp(&child, "gnuplot", &actions, nullptr, child_argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    const std::string text = script.str();
    if (ok) ok = write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(pipe_fds[1]);
    int status = 0;
    if (child > 0) ok = waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0 && ok;
  }
  if (out_fd >= 0) {
    ok = close(out_fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
  }
  unlink(data_path);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  bool help = false;
  if (const int code = parse_arguments(argc, argv, options, help); code != kOk) return code;
  if (help) {
    std::cout << kHelp;
    return kOk;
  }
  if (options.version) {
    // The program's own version, then that of the library it runs with.
    std::cout << "wavelet-smooth " << RAMAN_DENOISE_VERSION << "\nlibwavelet_smooth_jni "
              << raman_denoise_version() << "\n";
    return kOk;
  }

  std::string text;
  const std::string source = options.input == "-" ? "<stdin>" : options.input;
  if (!read_all(options.input, text)) {
    std::cerr << "wavelet-smooth: " << source << ": cannot read: " << std::strerror(errno) << "\n";
    return kIoError;
  }
  cli::ReadError error;
  const auto table = cli::parse_table(text, source, kSamples, error);
  if (!table) {
    std::cerr << "wavelet-smooth: " << error.message << "\n";
    return kBadInput;
  }
  for (const auto &warning : table->warnings) std::cerr << "wavelet-smooth: warning: " << warning << "\n";

  const Denoised denoised = denoise_all(*table);
  const std::string output = cli::format_table(result_table(*table, denoised, options.baseline_free));
  if (options.output.empty()) {
    std::cout << output << std::flush;
    if (!std::cout) return kIoError;
  } else if (!write_atomically(options.output, output)) {
    std::cerr << "wavelet-smooth: " << options.output << ": cannot write: " << std::strerror(errno)
              << "\n";
    return kIoError;
  }
  if (!options.plot.empty() && !plot(*table, denoised, options.plot)) {
    std::cerr << "wavelet-smooth: " << options.plot << ": cannot make the plot (is gnuplot installed?)\n";
    return kIoError;
  }
  return kOk;
}
