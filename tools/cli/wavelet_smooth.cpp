// wavelet-smooth: denoises Raman spectra from the command line with
// libwavelet_smooth_jni, optionally plotting input, result and residual.
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "bounded_read.h"
#include "cleanup.h"
#include "denoise.h"
#include "file_identity.h"
#include "options.h"
#include "despike_outputs.h"
#include "output_file.h"
#include "plot.h"
#include "progress.h"
#include "report_table.h"
#include "spectrum_file.h"
#include "table_writer.h"
#include "wavelet_smooth_jni.h"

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

// Where the results of one input go: checked before any work.
struct Targets {
  std::optional<OutputPlan> output;  // none: standard output
  std::optional<OutputPlan> plot;    // none: no plot
  std::optional<OutputPlan> report;  // none: no report, or standard output
  std::optional<OutputPlan> mask;    // none: no mask
  bool report_to_stdout = false;
};

int plan_targets(const std::string &output, const Options &options, Targets &targets) {
  targets.report_to_stdout = options.report == "-";
  const std::string report = targets.report_to_stdout ? std::string() : options.report;
  for (const auto &[path, plan] : {std::pair{&output, &targets.output}, std::pair{&options.plot, &targets.plot},
                                   std::pair{&report, &targets.report}, std::pair{&options.mask, &targets.mask}}) {
    if (path->empty()) continue;
    auto planned = plan_output(*path);
    if (!planned) return failed(planned.failure());
    *plan = *planned;
  }
  return kOk;
}

// The input read and checked against what is asked of it.
struct Work {
  SpectrumTable table;
  DenoisePlan plan;
  DespikePlan despike;
  PlotRequest request;
};

int read_and_check(const std::string &input, const Options &options, bool plotting, std::optional<Work> &work) {
  const std::string source = source_name(input);
  ReadOptions reading;
  reading.separator = options.separator;
  reading.decimal = options.decimal;
  auto table = read_spectrum_file(input, reading);
  if (!table) return failed(table.failure());
  for (const auto &warning : table->warnings) print_message("warning: " + warning);
  auto plan = plan_denoise(*table, source, options.exact);
  if (!plan) return failed(plan.failure());
  if (options.baseline_free && !plan->exact) {
    return failed("--baseline-free needs equally spaced spectra of exactly " + std::to_string(RAMAN_DENOISE_SAMPLES) +
                      " samples (only they have the library's baseline-free intermediate); " + plan->note,
                  kUsage);
  }
  auto despike = plan_despike(*table, options.despike, source);
  if (!despike) return failed(despike.failure().message, kUsage);
  PlotRequest request{input == "-" ? "standard input" : input, options.axis, options.plot_columns, options.plot_png};
  if (options.despike_only) request.result = "despiked";
  if (plotting) {
    if (auto problem = plot_problem(*table, request)) return failed(*problem, kUsage);
  }
  work.emplace(Work{std::move(*table), std::move(*plan), std::move(*despike), std::move(request)});
  return kOk;
}

// The plot and the report (into their temporary files, when they have
// them) and the output are made completely, then put in place: a failure on
// the way leaves nothing.
int write_results(const Work &work, const Denoised &denoised, const std::string &text, const Targets &targets,
                  int digits) {
  std::optional<OutputFile> plot_file;
  if (targets.plot) {
    auto file = OutputFile::open(*targets.plot);
    if (!file) return failed(file.failure());
    if (auto problem = draw_plot(work.table, denoised, work.request, file->fd())) {
      return failed("cannot make the plot " + targets.plot->shown_name + ": " + *problem, kIoError);
    }
    plot_file.emplace(std::move(*file));
  }
  std::optional<OutputFile> report_file;
  if (targets.report) {
    auto file = OutputFile::open(*targets.report);
    if (!file) return failed(file.failure());
    if (auto problem = file->write_all(format_report(work.table.names, denoised.reports))) {
      return failed(*problem, kIoError);
    }
    report_file.emplace(std::move(*file));
  }
  std::optional<OutputFile> mask_file;
  if (targets.mask) {
    auto file = OutputFile::open(*targets.mask);
    if (!file) return failed(file.failure());
    if (auto problem = file->write_all(format_mask(work.table, denoised.masks, digits))) {
      return failed(*problem, kIoError);
    }
    mask_file.emplace(std::move(*file));
  }
  if (!targets.output) {
    if (auto problem = write_all_to(STDOUT_FILENO, text, "standard output")) return failed(*problem, kIoError);
  } else {
    auto file = OutputFile::open(*targets.output);
    if (!file) return failed(file.failure());
    if (auto problem = file->write_all(text)) return failed(*problem, kIoError);
    if (auto problem = file->commit()) return failed(*problem, kIoError);
  }
  if (targets.report_to_stdout) {
    const std::string report = format_report(work.table.names, denoised.reports);
    if (auto problem = write_all_to(STDOUT_FILENO, report, "standard output")) return failed(*problem, kIoError);
  }
  for (auto *file : {&report_file, &plot_file, &mask_file}) {
    if (!*file) continue;
    if (auto problem = (*file)->commit()) return failed(*problem, kIoError);
  }
  return kOk;
}

// One input to one output ("" = standard output), file `index` of `count`.
int denoise_file(const std::string &input, const std::string &output, const Options &options, std::size_t index,
                 std::size_t count) {
  Targets targets;
  if (const int code = plan_targets(output, options, targets); code != kOk) return code;
  std::optional<Work> work;
  if (const int code = read_and_check(input, options, targets.plot.has_value(), work); code != kOk) return code;
  if (!work->plan.note.empty()) print_message("note: " + work->plan.note);
  if (!work->despike.note.empty()) print_message("note: " + work->despike.note);

  progress_begin_file(index, count, work->table.spectra.size());
  DenoiseRun run;
  run.threads = options.threads;
  run.keep_baseline_free = options.baseline_free;
  run.despike = work->despike;
  run.keep_masks = !options.mask.empty() || targets.plot.has_value();
  run.despike_only = options.despike_only;
  if (options.despike.narrowest_band > 0.0) warn_of_narrower_bands(work->table, options.despike.narrowest_band, source_name(input));
  if (progress_bar_shown()) run.progress = [](std::size_t spectra) { progress_update(spectra); };
  const auto done = denoise_spectra(work->table, work->plan, source_name(input), run);
  if (!done) return failed(done.failure());
  if (const std::string note = distortion_note(work->table.names, done->reports, source_name(input)); !note.empty()) {
    print_message("note: " + note);
  }
  const std::string text = format_table(
      work->table, OutputColumns{&done->result, options.baseline_free ? &done->baseline_free : nullptr, options.digits});
  return write_results(*work, *done, text, targets, options.digits);
}

// Every file the run reads or writes, for the collision check.  One input:
// the input, the output, the plot and the report, standard input and
// output where they carry an input or a result.  Several: the inputs and
// the output derived from each.
std::vector<NamedFile> files_of_run(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                                    const Options &options) {
  std::vector<NamedFile> files;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k] == "-") {
      files.push_back({"standard input", "", false, STDIN_FILENO});
    } else {
      files.push_back({"the input " + source_name(inputs[k]), inputs[k], false});
    }
    const std::string of = inputs.size() > 1 ? " (of " + source_name(inputs[k]) + ")" : "";
    if (outputs[k].empty()) {
      files.push_back({"standard output", "", true, STDOUT_FILENO});
    } else {
      files.push_back({"the output " + source_name(outputs[k]) + of, outputs[k], true});
    }
  }
  if (!options.plot.empty()) files.push_back({"the plot " + source_name(options.plot), options.plot, true});
  if (!options.mask.empty()) files.push_back({"the mask " + source_name(options.mask), options.mask, true});
  if (options.report == "-") {
    files.push_back({"standard output", "", true, STDOUT_FILENO});
  } else if (!options.report.empty()) {
    files.push_back({"the report " + source_name(options.report), options.report, true});
  }
  return files;
}

// With several inputs: none given twice (under any name).
std::optional<std::string> input_given_twice(const std::vector<std::string> &inputs) {
  std::vector<FileIdentity> seen;
  for (const auto &input : inputs) {
    const FileIdentity identity = identify({"", input, false});
    for (std::size_t k = 0; k < seen.size(); ++k) {
      if (same_file(identity, seen[k])) {
        const std::string also = input == inputs[k] ? "" : " (also as " + source_name(inputs[k]) + ")";
        return source_name(input) + " is given twice" + also;
      }
    }
    seen.push_back(identity);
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
    if (auto problem = input_given_twice(inputs)) return failed(*problem, kUsage);
  }
  // Before any work: no result may overwrite an input or another result.
  if (auto problem = collision(files_of_run(inputs, outputs, options))) return failed(*problem, kUsage);

  int worst = kOk;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    worst = std::max(worst, denoise_file(inputs[k], outputs[k], options, k, inputs.size()));
  }
  progress_end();
  return worst;
}
