// wavelet-smooth: denoises Raman spectra from the command line with
// libwavelet_smooth_jni, optionally plotting input, result and residual.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bounded_read.h"
#include "cleanup.h"
#include "denoise.h"
#include "options.h"
#include "output_file.h"
#include "plot.h"
#include "progress.h"
#include "spectrum_file.h"
#include "table_writer.h"
#include "wavelet_smooth_jni/types.h"
#include "wavelet_smooth_jni/version.h"

namespace {

using namespace cli;

int failed(const Failure &failure) {
  print_message(failure.message);
  return failure.kind == Failure::Kind::io ? kIoError : kBadInput;
}

int failed(const std::string &message, int code) {
  print_message(message);
  return code;
}

// One input to one output ("" = standard output).  Targets are checked
// before the work; the plot and the output are made completely before
// either is put in place, so a failure leaves nothing behind.
int denoise_file(const std::string &input, const std::string &output, const Options &options, std::size_t index,
                 std::size_t count) {
  std::optional<OutputPlan> output_plan, plot_plan;
  if (!output.empty()) {
    auto plan = plan_output(output);
    if (!plan) return failed(plan.failure());
    output_plan = *plan;
  }
  if (!options.plot.empty()) {
    auto plan = plan_output(options.plot);
    if (!plan) return failed(plan.failure());
    plot_plan = *plan;
  }

  const std::string source = source_name(input);
  ReadOptions reading;
  reading.separator = options.separator;
  reading.decimal = options.decimal;
  auto table = read_spectrum_file(input, reading);
  if (!table) return failed(table.failure());
  for (const auto &warning : table->warnings) print_message("warning: " + warning);
  const auto plan = plan_denoise(*table, source);
  if (!plan) return failed(plan.failure());
  if (options.baseline_free && !plan->exact) {
    return failed("--baseline-free needs equally spaced spectra of exactly " + std::to_string(RAMAN_DENOISE_SAMPLES) +
                      " samples (only they have the library's baseline-free intermediate); " + plan->note,
                  kUsage);
  }
  const PlotRequest request{input == "-" ? "standard input" : input, options.axis, options.plot_columns,
                            options.plot_png};
  if (plot_plan) {
    if (auto problem = plot_problem(*table, request)) return failed(*problem, kUsage);
  }

  if (!plan->note.empty()) print_message("note: " + plan->note);

  progress_begin_file(index, count, table->spectra.size());
  const auto done = denoise_spectra(*table, *plan, source, options.baseline_free,
                                    [](std::size_t spectra) { progress_update(spectra); });
  if (!done) return failed(done.failure());
  const Denoised &denoised = *done;
  const std::string text = format_table(
      *table, OutputColumns{&denoised.result, options.baseline_free ? &denoised.baseline_free : nullptr, options.digits});

  std::optional<OutputFile> plot_file;
  if (plot_plan) {
    auto file = OutputFile::open(*plot_plan);
    if (!file) return failed(file.failure());
    if (auto problem = draw_plot(*table, denoised, request, file->fd())) {
      return failed("cannot make the plot " + plot_plan->shown_name + ": " + *problem, kIoError);
    }
    plot_file.emplace(std::move(*file));
  }
  if (!output_plan) {
    if (auto problem = write_all_to(STDOUT_FILENO, text, "standard output")) return failed(*problem, kIoError);
  } else {
    auto file = OutputFile::open(*output_plan);
    if (!file) return failed(file.failure());
    if (auto problem = file->write_all(text)) return failed(*problem, kIoError);
    if (auto problem = file->commit()) return failed(*problem, kIoError);
  }
  if (plot_file) {
    if (auto problem = plot_file->commit()) return failed(*problem, kIoError);
  }
  return kOk;
}

bool same_file(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// With several inputs, the derived output names: none may be an input or
// the output of another input.
std::optional<std::string> naming_problem(const std::vector<std::string> &inputs,
                                          const std::vector<std::string> &outputs) {
  std::vector<struct stat> input_files;
  for (const auto &input : inputs) {
    struct stat status {};
    if (stat(input.c_str(), &status) == 0) input_files.push_back(status);
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (std::find(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(k), outputs[k]) !=
        outputs.begin() + static_cast<std::ptrdiff_t>(k)) {
      return source_name(inputs[k]) + " is given twice";
    }
    struct stat status {};
    if (stat(outputs[k].c_str(), &status) != 0) continue;
    for (const auto &input_file : input_files) {
      if (same_file(status, input_file)) {
        return "the output of " + source_name(inputs[k]) + ", " + source_name(outputs[k]) +
               ", is one of the inputs: not overwritten";
      }
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char **argv) {
  install_cleanup_handlers();
  Options options;
  if (parse_arguments(argc, argv, options) != kOk) return kUsage;
  if (options.help) {
    if (auto problem = write_all_to(STDOUT_FILENO, help_text(), "standard output")) return failed(*problem, kIoError);
    return kOk;
  }
  if (options.version) {
    // The program's own version, then that of the library it runs with.
    const std::string text = std::string("wavelet-smooth ") + RAMAN_DENOISE_VERSION + "\nlibwavelet_smooth_jni " +
                             raman_denoise_version() + "\n";
    if (auto problem = write_all_to(STDOUT_FILENO, text, "standard output")) return failed(*problem, kIoError);
    return kOk;
  }
  enable_progress_if_terminal();

  const std::vector<std::string> inputs = options.inputs.empty() ? std::vector<std::string>{"-"} : options.inputs;
  std::vector<std::string> outputs;
  if (inputs.size() == 1) {
    outputs.push_back(options.output);
  } else {
    for (const auto &input : inputs) outputs.push_back(derived_output_name(input));
    if (auto problem = naming_problem(inputs, outputs)) return failed(*problem, kUsage);
  }

  int worst = kOk;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    worst = std::max(worst, denoise_file(inputs[k], outputs[k], options, k, inputs.size()));
  }
  progress_end();
  return worst;
}
