// wavelet-smooth: denoises Raman spectra from the command line with
// libwavelet_smooth_jni, optionally plotting input, result and residual.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "cleanup.h"
#include "denoise.h"
#include "despike_outputs.h"
#include "file_identity.h"
#include "input_file.h"
#include "options.h"
#include "output_file.h"
#include "plot.h"
#include "progress.h"
#include "report_table.h"
#include "text.h"
#include "wavelet_smooth_jni.h"

namespace {

using namespace cli;

// Prints the message and returns the exit status, so a caller can report and leave in one
// statement. This overload takes both from a Failure; the next is for a bare message, where the
// caller chooses the status.
int failed(const Failure &failure) {
  print_message(failure.message);
  return failure.status;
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
  // "-" marks standard output and is no path. The local copy is emptied in that case, so the loop
  // below plans no file for the report.
  targets.report_to_stdout = options.report == "-";
  const std::string report = targets.report_to_stdout ? std::string() : options.report;
  for (const auto &[path, plan] : {std::pair{&output, &targets.output}, std::pair{&options.plot, &targets.plot},
                                   std::pair{&report, &targets.report}, std::pair{&options.mask, &targets.mask}}) {
    // An empty path leaves its plan unset, which write_results takes as not asked for or, for the
    // output, as standard output.
    if (path->empty()) continue;
    auto planned = plan_output(*path);
    if (!planned) return failed(planned.failure());
    *plan = *planned;
  }
  return kOk;
}

// The input read and checked against what is asked of it.
struct Work {
  InputFile input;
  DenoisePlan plan;
  DespikePlan despike;
  PlotRequest request;
};

// Each step needs the one before: the file is read, the denoising planned from it, the despiking
// from both. `work` is filled only at the end, so on any other status than kOk it stays as the
// caller passed it.
int read_and_check(const std::string &input, const Options &options, bool plotting, std::optional<Work> &work) {
  const std::string source = source_name(input);
  auto file = InputFile::read(input, options.read);
  if (!file) return failed(file.failure());
  for (const auto &note : file->notes()) print_message("note: " + note);
  auto plan = plan_denoise(*file, source, options.exact);
  if (!plan) return failed(plan.failure());
  if (options.baseline_free && (!plan->exact || file->layout() == RAMAN_IO_LAYOUT_WIDE)) {
    // The plan's first note gives the reason when there is one; with no notes, the message names
    // the row layout.
    std::string why = plan->notes.empty() ? "one spectrum per row has no column for it" : plan->notes[0];
    return failed("--baseline-free needs equally spaced spectra of exactly " + std::to_string(RAMAN_DENOISE_SAMPLES) +
                      " samples in columns (only they have the library's baseline-free intermediate); " + why,
                  kUsage);
  }
  auto despike = plan_despike(*file, *plan, options.despike, source);
  if (!despike) return failed(despike.failure());
  // The braces fill PlotRequest in the order its fields are declared: title, axis, columns, png.
  // `result` is left out and keeps its default "denoised" unless the next line changes it, so a
  // field inserted in the struct shifts these values.
  PlotRequest request{input == "-" ? "standard input" : shown(input, 200), options.axis, options.plot_columns,
                      options.plot_png};
  if (options.despike_only) request.result = "despiked";
  if (plotting) {
    // Checked here, before the denoising, so that a wrong spectrum number is refused without the
    // long computation.
    if (auto problem = plot_problem(*file, request)) return failed(*problem, kUsage);
  }
  work.emplace(Work{std::move(*file), std::move(*plan), std::move(*despike), std::move(request)});
  return kOk;
}

// The table's pieces to a result file, or to standard output.
std::string piece_to_file(std::string_view piece, void *user) {
  // `user` is the OutputFile that write_results passes along with this function. Success is an
  // empty string here, while write_all returns an empty optional, hence the value_or.
  return static_cast<OutputFile *>(user)->write_all(piece).value_or("");
}

std::string piece_to_stdout(std::string_view piece, void *) {
  return write_all_to(STDOUT_FILENO, piece, "standard output").value_or("");
}

// The plot and the report (into their temporary files, when they have
// them) and the output are made completely, then put in place: a failure on
// the way leaves nothing.
int write_results(const Work &work, const Denoised &denoised, const Options &options, const Targets &targets) {
  // A null pointer tells write_table that no baseline-free values were asked for.
  const double *baseline_free = options.baseline_free ? denoised.baseline_free.data() : nullptr;
  const std::vector<std::string> names = work.input.names();
  std::optional<OutputFile> plot_file;
  if (targets.plot) {
    auto file = OutputFile::open(*targets.plot);
    if (!file) return failed(file.failure());
    if (auto problem = draw_plot(work.input, denoised, work.request, file->fd())) {
      return failed("cannot make the plot " + targets.plot->shown_name + ": " + *problem, kIoError);
    }
    // Moved out of the block so that the open file lives until the commits at the end of the
    // function.
    plot_file.emplace(std::move(*file));
  }
  std::optional<OutputFile> report_file;
  if (targets.report) {
    auto file = OutputFile::open(*targets.report);
    if (!file) return failed(file.failure());
    if (auto problem = file->write_all(format_report(names, denoised.reports))) return failed(*problem, kIoError);
    report_file.emplace(std::move(*file));
  }
  std::optional<OutputFile> mask_file;
  if (targets.mask) {
    auto file = OutputFile::open(*targets.mask);
    if (!file) return failed(file.failure());
    if (auto problem = write_mask(work.input, denoised.masks, options.digits, options.threads, piece_to_file, &*file)) {
      return failed(*problem);
    }
    mask_file.emplace(std::move(*file));
  }
  // What is written to standard output cannot be taken back, so this comes after the plot, the
  // report file and the mask have been made without failure.
  if (!targets.output) {
    if (auto problem = write_table(work.input, denoised.result.data(), baseline_free, options.digits,
                                   options.threads, piece_to_stdout, nullptr)) {
      return failed(*problem);
    }
  } else {
    auto file = OutputFile::open(*targets.output);
    if (!file) return failed(file.failure());
    if (auto problem = write_table(work.input, denoised.result.data(), baseline_free, options.digits,
                                   options.threads, piece_to_file, &*file)) {
      return failed(*problem);
    }
    // The output is put in place ahead of the plot, report and mask; if its writing or commit
    // fails, none of those has been committed.
    if (auto problem = file->commit()) return failed(*problem, kIoError);
  }
  // Printed after the table is finished, so a table that fails is not followed by a report.
  if (targets.report_to_stdout) {
    const std::string report = format_report(names, denoised.reports);
    if (auto problem = write_all_to(STDOUT_FILENO, report, "standard output")) return failed(*problem, kIoError);
  }
  // An empty optional here is a file that was not asked for.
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
  // The targets come first, so an output that cannot be planned is reported before the input is
  // read. Whether a plot is planned also decides if read_and_check tests the plot request.
  if (const int code = plan_targets(output, options, targets); code != kOk) return code;
  std::optional<Work> work;
  if (const int code = read_and_check(input, options, targets.plot.has_value(), work); code != kOk) return code;
  for (const auto &note : work->plan.notes) print_message("note: " + note);
  if (!work->despike.note.empty()) print_message("note: " + work->despike.note);

  // Starts the bar's state for this file; it must come before progress_bar_shown() is asked below,
  // which answers for the current file.
  progress_begin_file(index, count, work->input.count());
  DenoiseRun run;
  run.threads = options.threads;
  run.keep_baseline_free = options.baseline_free;
  run.despike = work->despike;
  // A plot keeps the masks too, even without --mask, since draw_plot is handed the same Denoised.
  run.keep_masks = !options.mask.empty() || targets.plot.has_value();
  run.despike_only = options.despike_only;
  if (options.despike.narrowest_band > 0.0) {
    warn_of_narrower_bands(work->input, options.despike.narrowest_band, source_name(input));
  }
  // Without a bar the callback is left unset, so the run has no progress to report.
  if (progress_bar_shown()) run.progress = [](std::size_t spectra) { progress_update(spectra); };
  const auto done = denoise_spectra(work->input, work->plan, source_name(input), run);
  if (!done) return failed(done.failure());
  // The two functions share one signature and return "" when they have nothing to say. The notes
  // are printed before the results are written, so they appear even if the writing then fails.
  for (const auto note_of : {nan_result_note, distortion_note}) {
    if (const std::string note = note_of(work->input.names(), done->reports, source_name(input)); !note.empty()) {
      print_message("note: " + note);
    }
  }
  return write_results(*work, *done, options, targets);
}

// Every file the run reads or writes, for the collision check.  One input:
// the input, the output, the plot and the report, standard input and
// output where they carry an input or a result.  Several: the inputs and
// the output derived from each.
std::vector<NamedFile> files_of_run(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                                    const Options &options) {
  // `outputs` must be as long as `inputs`, output k belonging to input k. Each entry holds the
  // wording for messages, the path, whether it is written, and for standard streams the descriptor
  // in place of a path.
  std::vector<NamedFile> files;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k] == "-") {
      files.push_back({"standard input", "", false, STDIN_FILENO});
    } else {
      files.push_back({"the input " + source_name(inputs[k]), inputs[k], false});
    }
    // With several inputs the message also says which input an output belongs to, as the user did
    // not type the derived name.
    const std::string of = inputs.size() > 1 ? " (of " + source_name(inputs[k]) + ")" : "";
    if (outputs[k].empty()) {
      files.push_back({"standard output", "", true, STDOUT_FILENO});
    } else {
      files.push_back({"the output " + source_name(outputs[k]) + of, outputs[k], true});
    }
  }
  // main refuses these options for more than one input, so the plot, mask and report added here
  // belong to the single input.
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
    // Each earlier input added one identity, so seen[k] belongs to inputs[k]. Files are compared
    // by identity, not by spelling: after a.csv, ./a.csv gives "./a.csv is given twice (also as
    // a.csv)".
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


// The inputs of the run: each folder named stands for its files (not
// those inside its folders, nor hidden ones), in name order.
Outcome<std::vector<std::string>> expanded_inputs(const std::vector<std::string> &given, bool &folder_given) {
  std::vector<std::string> inputs;
  for (const std::string &input : given) {
    struct stat status {};
    // "-" and paths that stat cannot reach pass through unchanged; a missing file is then reported
    // when it is read, and the other inputs still run. An empty path fails stat as well, so
    // input.back() below has a character to look at.
    if (input == "-" || stat(input.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      inputs.push_back(input);
      continue;
    }
    // Set even if the folder holds one file or none: main then derives output names instead of
    // writing to standard output.
    folder_given = true;
    DIR *folder = opendir(input.c_str());
    if (!folder) return Failure{source_name(input) + ": cannot read the folder: " + std::strerror(errno), kIoError};
    std::vector<std::string> files;
    while (const dirent *entry = readdir(folder)) {
      // Besides hidden files this drops "." and "..", which readdir lists too.
      if (entry->d_name[0] == '.') continue;
      const std::string path = (input.back() == '/' ? input : input + "/") + entry->d_name;
      struct stat file {};
      // stat follows links, so a link to a regular file counts as a file. An entry that vanished
      // since it was listed fails stat and is left out.
      if (stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) files.push_back(path);
    }
    closedir(folder);
    // readdir promises no order. The sort covers one folder at a time, so folders and files keep
    // the order in which they were given.
    std::sort(files.begin(), files.end());
    if (files.empty()) print_message("note: " + source_name(input) + ": a folder without files");
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

// Among several inputs, this program's own outputs (NAME.denoised.EXT) are
// not inputs: left out, with one note naming them.
std::vector<std::string> without_own_outputs(const std::vector<std::string> &inputs) {
  std::vector<std::string> kept, skipped;
  // Each input goes to one of the two lists, and both keep the given order.
  for (const std::string &input : inputs) (is_derived_output_name(input) ? skipped : kept).push_back(input);
  if (!skipped.empty()) {
    std::string names;
    // At most five names are shown: with 7 skipped, the note says 7, names five and ends the list
    // in ", ...".
    for (std::size_t k = 0; k < skipped.size() && k < 5; ++k) names += (k ? ", " : "") + source_name(skipped[k]);
    if (skipped.size() > 5) names += ", ...";
    print_message("note: skipped " + std::to_string(skipped.size()) + " input" + (skipped.size() > 1 ? "s" : "") +
                  " named as this program's outputs (NAME.denoised.EXT): " + names +
                  " (give such a file alone to denoise it)");
  }
  return kept;
}

// A JCAMP-DX or SPC file's result is a CSV table, and named so; the form is
// told from the file's first bytes (regular files only: what is read of a
// pipe is gone).  A file that cannot be probed keeps its extension: reading
// it fails later with the reason.
ResultForm result_form(const std::string &input) {
  struct stat status {};
  if (input == "-" || stat(input.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return ResultForm::as_input;
  // The probe replaces this value with the layout it finds.
  int layout = RAMAN_IO_LAYOUT_AUTO;
  if (raman_io_probe_file(input.c_str(), &layout, nullptr, 0) != RAMAN_IO_OK) return ResultForm::as_input;
  return layout == RAMAN_IO_LAYOUT_JCAMP || layout == RAMAN_IO_LAYOUT_SPC ? ResultForm::csv : ResultForm::as_input;
}

// Makes `folder` and the folders above it that are missing.
std::optional<std::string> made_folder(const std::string &folder) {
  // Walks the path from the top, one folder longer each time: "out/a" tries "out", then "out/a".
  // The search starts at 1 so that the leading slash of an absolute path gives no empty part. At
  // the last part find returns npos, substr takes the whole path, and the loop ends below before
  // npos is advanced.
  for (std::size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    struct stat status {};
    if (stat(part.c_str(), &status) == 0) {
      // A part that exists must be a folder, since nothing can be made beneath a plain file.
      // EEXIST from mkdir is accepted because another process may have made the folder after the
      // stat.
      if (!S_ISDIR(status.st_mode)) return "--output-dir " + source_name(folder) + ": " + source_name(part) + " is not a folder";
    } else if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      return "--output-dir " + source_name(folder) + ": cannot make " + source_name(part) + ": " + std::strerror(errno);
    }
    if (at == std::string::npos) return std::nullopt;
  }
}

// A named output (never -o FILE) that exists is replaced only with --force.
bool exists_unforced(const std::string &output, const Options &options) {
  struct stat status {};
  // lstat looks at the name itself, so a link counts as existing even when its target is gone.
  return !options.force && lstat(output.c_str(), &status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  // Installed before anything else, so the handlers are in place by the time an output file is
  // opened.
  install_cleanup_handlers();
  Options options;
  if (parse_arguments(argc, argv, options) != kOk) return kUsage;
  if (options.help) {
    // Written through write_all_to so that a failing standard output ends in an error status and
    // not in silent success.
    if (auto problem = write_all_to(STDOUT_FILENO, help_text(), "standard output")) return failed(*problem, kIoError);
    return kOk;
  }
  if (options.version) {
    // The program's own version, then those of the libraries it runs with.
    const std::string text = std::string("wavelet-smooth ") + RAMAN_DENOISE_VERSION + "\nlibwavelet_smooth_jni " +
                             raman_denoise_version() + "\nlibwavelet_smooth_io " + raman_io_version() + "\n";
    if (auto problem = write_all_to(STDOUT_FILENO, text, "standard output")) return failed(*problem, kIoError);
    return kOk;
  }
  enable_progress_if_terminal();

  bool folder_given = false;
  // No input at all means standard input, the same as giving "-".
  auto expanded = expanded_inputs(options.inputs.empty() ? std::vector<std::string>{"-"} : options.inputs, folder_given);
  if (!expanded) return failed(expanded.failure());
  std::vector<std::string> inputs = *expanded;
  // Decided from the list before this program's own outputs are dropped. For a.csv and
  // a.denoised.csv one input remains, yet its result still goes to a named file and not to
  // standard output.
  const bool named_outputs = inputs.size() > 1 || folder_given || !options.output_dir.empty();
  // A single file given by name is not filtered, which is how a former output can be denoised
  // again.
  if (inputs.size() > 1 || folder_given) inputs = without_own_outputs(inputs);
  if (inputs.empty()) {
    print_message("no input to denoise");
    return kUsage;
  }
  if (named_outputs && !options.output.empty()) {
    return failed("-o takes one input; with several, each is written to NAME.denoised.EXT", kUsage);
  }
  // Each of these options holds one path, which the results of several inputs would share. The
  // message names the first one given, in the order plot, report, mask.
  if (inputs.size() > 1 && (!options.plot.empty() || !options.report.empty() || !options.mask.empty())) {
    return failed(std::string(!options.plot.empty() ? "--plot" : !options.report.empty() ? "--report" : "--mask") +
                      " takes one input",
                  kUsage);
  }
  std::vector<std::string> outputs;
  if (!named_outputs) {
    // Empty without -o, which stands for standard output from here on.
    outputs.push_back(options.output);
  } else {
    for (const auto &input : inputs) outputs.push_back(derived_output_name(input, options.output_dir, result_form(input)));
    // Tested before the general collision check, so a repeated input is reported as such and not
    // as two results with the same name.
    if (auto problem = input_given_twice(inputs)) return failed(*problem, kUsage);
  }
  // Before any work: no result may overwrite an input or another result.
  if (auto problem = collision(files_of_run(inputs, outputs, options))) return failed(*problem, kUsage);
  // Made only after the checks above, so a refused command line leaves no new folder behind.
  if (!options.output_dir.empty()) {
    if (auto problem = made_folder(options.output_dir)) return failed(*problem, kIoError);
  }

  // One input's failure does not stop the others; the exit status is the highest code met, with
  // kOk as the start.
  int worst = kOk;
  std::vector<std::string> failures;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    int status;
    // Looked up just before the file's turn and ahead of reading it, so an output that may not be
    // replaced costs no denoising. It fails this input alone.
    if (named_outputs && exists_unforced(outputs[k], options)) {
      status = failed(source_name(outputs[k]) + " exists: not replaced (--force replaces it)", kUsage);
    } else {
      status = denoise_file(inputs[k], outputs[k], options, k, inputs.size());
    }
    if (status != kOk) failures.push_back(source_name(inputs[k]));
    worst = std::max(worst, status);
  }
  // The bar may still be on the terminal after the last file; it is cleared so that the shell
  // prompt starts on a clean line.
  progress_end();
  // A single input has already had its own message. For several, this sums up failures that may
  // have scrolled away: up to ten names, then ", ...".
  if (inputs.size() > 1 && !failures.empty()) {
    std::string names;
    for (std::size_t k = 0; k < failures.size() && k < 10; ++k) names += (k ? ", " : "") + failures[k];
    if (failures.size() > 10) names += ", ...";
    print_message(std::to_string(failures.size()) + " of " + std::to_string(inputs.size()) +
                  " inputs failed: " + names);
  }
  return worst;
}
