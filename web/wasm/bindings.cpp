// The WebAssembly module's C interface for web/src/wavelet-smooth.js: the
// reader library and the command-line tool's denoising of a file, as plain C
// calls on handles.  The library's own raman_denoise_* calls are exported
// beside these as they are.
//
// A file goes through exactly the steps of wavelet-smooth (read, plan,
// despike plan, denoise, write), with the tool's own functions, so that the
// table written here is byte for byte the one the tool writes for the same
// file and options.
//
// Strings handed out (JSON, tables, messages) stay valid until the handle
// they came from is freed, or, for wsw_error, until the next call.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "denoise.h"
#include "input_file.h"
#include "report_table.h"
#include "text.h"
#include "wavelet_smooth_jni.h"

namespace {

std::string last_error;

// JSON text of a string: quotes, backslashes and control characters
// escaped; bytes of 0x80 and above pass through (the readers' messages and
// names are UTF-8).
void append_json_string(std::string &out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_strings(std::string &out, const std::vector<std::string> &texts) {
  out += '[';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) out += ',';
    append_json_string(out, texts[k]);
  }
  out += ']';
}

// A number for JSON: finite values as the shortest text that reads back
// (17 significant digits), the others as null.
void append_json_number(std::string &out, double value) {
  if (value != value || value - value != 0.0) {
    out += "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
}

const char *layout_name(int layout) {
  switch (layout) {
    case RAMAN_IO_LAYOUT_ONE_COLUMN: return "single-column";
    case RAMAN_IO_LAYOUT_LONG: return "long";
    case RAMAN_IO_LAYOUT_WIDE: return "wide";
    case RAMAN_IO_LAYOUT_JCAMP: return "jcamp";
    case RAMAN_IO_LAYOUT_SPC: return "spc";
    default: return "columns";
  }
}

// The table as the tool writes it, into one text.
std::string table_piece(std::string_view piece, void *user) {
  static_cast<std::string *>(user)->append(piece);
  return "";
}

}  // namespace

struct wsw_table {
  std::optional<cli::InputFile> table;
  std::string source;
  std::string json;
};

struct wsw_result {
  cli::Denoised denoised;
  std::size_t samples = 0;
  std::string csv;
  std::string report_csv;
  std::string json;
};

extern "C" {

// The message of the last call that failed.
EMSCRIPTEN_KEEPALIVE const char *wsw_error(void) { return last_error.c_str(); }

// Reads the `size` bytes of a file; `name` names it in messages.
// separator: -1 any, else 0 comma, 1 semicolon, 2 tab, 3 blank; decimal:
// -1 either, 0 point, 1 comma; layout: a raman_io_layouts value asked for
// (RAMAN_IO_LAYOUT_AUTO, _COLUMNS, _LONG, _WIDE: --layout); axis_column and
// columns: --axis-column and --columns ("": as the reader finds them).
// NULL on failure (wsw_error says why).
EMSCRIPTEN_KEEPALIVE wsw_table *wsw_read(const char *bytes, std::size_t size, const char *name, int separator,
                                         int decimal, int layout, const char *axis_column, const char *columns) {
  cli::ReadChoices choices;
  choices.layout = layout;
  choices.axis_column = axis_column;
  choices.columns = columns;
  static constexpr int kSeparators[] = {RAMAN_IO_SEPARATOR_COMMA, RAMAN_IO_SEPARATOR_SEMICOLON, RAMAN_IO_SEPARATOR_TAB,
                                        RAMAN_IO_SEPARATOR_BLANK};
  if (separator >= 0 && separator < 4) choices.separator = kSeparators[separator];
  if (decimal >= 0) choices.decimal = decimal == 0 ? RAMAN_IO_DECIMAL_POINT : RAMAN_IO_DECIMAL_COMMA;
  auto handle = std::make_unique<wsw_table>();
  handle->source = name;
  auto table = cli::InputFile::read_bytes(bytes, size, handle->source, choices);
  if (!table) {
    last_error = table.failure().message;
    return nullptr;
  }
  handle->source = cli::shown(name, 200);
  handle->table.emplace(std::move(*table));
  return handle.release();
}

EMSCRIPTEN_KEEPALIVE void wsw_table_free(wsw_table *handle) { delete handle; }

// What the table holds besides its numbers, as JSON: layout, samples,
// count, axisName, names, positions (fields as written, long format only),
// header (lines of fields), warnings, and mapWidth (the spectra per row of
// a map in long format whose points form a raster, as the tool's bare
// --despike finds it; null otherwise).
EMSCRIPTEN_KEEPALIVE const char *wsw_table_json(wsw_table *handle) {
  const cli::InputFile &table = *handle->table;
  std::string &out = handle->json;
  out = "{\"layout\":";
  append_json_string(out, layout_name(table.layout()));
  out += ",\"samples\":" + std::to_string(table.samples());
  out += ",\"count\":" + std::to_string(table.count());
  out += ",\"hasAxis\":";
  out += table.axis() ? "true" : "false";
  out += ",\"axisName\":";
  append_json_string(out, table.axis_name());
  out += ",\"names\":";
  append_json_strings(out, table.names());
  // X and Y of each map point, as the shortest text that reads back.
  out += ",\"positions\":[";
  const double *positions = table.positions();
  for (std::size_t k = 0; positions && k < table.count(); ++k) {
    if (k > 0) out += ',';
    std::vector<std::string> place;
    for (std::size_t c = 0; c < 2; ++c) {
      place.emplace_back();
      cli::append_number(place.back(), positions[2 * k + c], cli::kShortestDigits);
    }
    append_json_strings(out, place);
  }
  out += "],\"header\":[";
  const auto header = table.header();
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (k > 0) out += ',';
    append_json_strings(out, header[k]);
  }
  out += "],\"warnings\":";
  append_json_strings(out, table.notes());
  cli::DespikeRequest fitting;
  fitting.mode = cli::DespikeRequest::Mode::fitting;
  const auto plan = cli::plan_denoise(table, handle->source, false);
  const auto despike = plan ? cli::plan_despike(table, *plan, fitting, handle->source)
                            : cli::Outcome<cli::DespikePlan>(cli::Failure{"no plan"});
  out += ",\"mapWidth\":";
  out += despike && despike->mode == RAMAN_DENOISE_DESPIKE_MAP ? std::to_string(despike->map_width) : "null";
  out += '}';
  return out.c_str();
}

// The axis (samples values), or NULL for single-column input.
EMSCRIPTEN_KEEPALIVE const double *wsw_table_axis(wsw_table *handle) { return handle->table->axis(); }

EMSCRIPTEN_KEEPALIVE const double *wsw_table_spectrum(wsw_table *handle, std::size_t k) {
  return handle->table->spectrum(k);
}

}  // extern "C"

EM_JS(void, wsw_tell_progress, (double done, double total), {
  if (Module["onProgress"]) Module["onProgress"](done, total);
});

extern "C" {

// Denoises every spectrum of a table as wavelet-smooth does with the
// options
//   despike        a cli::DespikeRequest::Mode (0 off, 1 bare --despike,
//                  2 alone, 3 sequence, 4 map), with map_width (0: read off
//                  the map) and narrowest_band (0: the library's default);
//   exact          --exact: the pipeline's own edges, so that equally spaced
//                  spectra of 1501 samples give raman_denoise's bits (else
//                  mirrored margins, the tool's default);
//   baseline_free  --baseline-free (implies exact);
//   digits         --precision;
//   threads        -j (0: every CPU the module may use);
//   report         --report: the report table is made too.
// Progress goes to the module's onProgress(done, total) when it is set.
// NULL on failure (wsw_error says why; the tool's message).
EMSCRIPTEN_KEEPALIVE wsw_result *wsw_denoise_table(wsw_table *handle, int despike, double map_width,
                                                   double narrowest_band, int exact, int baseline_free,
                                                   int digits, int threads, int report) {
  const cli::InputFile &table = *handle->table;
  const std::string &source = handle->source;
  // As wavelet-smooth: mirrored edges unless --exact, exact ones for the
  // baseline-free intermediate (which is the pipeline's own).
  auto plan = cli::plan_denoise(table, source, exact != 0 || baseline_free != 0);
  if (!plan) {
    last_error = plan.failure().message;
    return nullptr;
  }
  if (baseline_free && (!plan->exact || table.layout() == RAMAN_IO_LAYOUT_WIDE)) {
    last_error = "--baseline-free needs equally spaced spectra of exactly " + std::to_string(RAMAN_DENOISE_SAMPLES) +
                 " samples in columns (only they have the library's baseline-free intermediate); " +
                 (plan->notes.empty() ? std::string("one spectrum per row has no column for it") : plan->notes[0]);
    return nullptr;
  }
  cli::DespikeRequest request;
  request.mode = static_cast<cli::DespikeRequest::Mode>(despike);
  request.map_width = static_cast<long long>(map_width);
  request.narrowest_band = narrowest_band;
  auto despike_plan = cli::plan_despike(table, *plan, request, source);
  if (!despike_plan) {
    last_error = despike_plan.failure().message;
    return nullptr;
  }
  cli::DenoiseRun run;
  run.threads = threads;
  run.keep_baseline_free = baseline_free != 0;
  run.despike = *despike_plan;
  const double total = static_cast<double>(table.count());
  run.progress = [total](std::size_t done) { wsw_tell_progress(static_cast<double>(done), total); };
  auto done = cli::denoise_spectra(table, *plan, source, run);
  if (!done) {
    last_error = done.failure().message;
    return nullptr;
  }
  auto result = std::make_unique<wsw_result>();
  result->denoised = std::move(*done);
  result->samples = table.samples();
  const cli::Denoised &denoised = result->denoised;
  if (auto problem = cli::write_table(table, denoised.result.data(),
                                      baseline_free ? denoised.baseline_free.data() : nullptr, digits, 1,
                                      table_piece, &result->csv)) {
    last_error = problem->message;
    return nullptr;
  }
  if (report) result->report_csv = cli::format_report(table.names(), denoised.reports);

  std::string &out = result->json;
  out = "{\"notes\":";
  std::vector<std::string> notes = plan->notes;
  if (!despike_plan->note.empty()) notes.push_back(despike_plan->note);
  append_json_strings(out, notes);
  out += ",\"exact\":";
  out += plan->exact ? "true" : "false";
  out += ",\"despike\":" + std::to_string(despike_plan->mode);
  out += ",\"mapWidth\":" + std::to_string(despike_plan->map_width);
  out += ",\"reports\":[";
  for (std::size_t k = 0; k < denoised.reports.size(); ++k) {
    const raman_denoise_quality &r = denoised.reports[k];
    if (k > 0) out += ',';
    out += "{\"noiseSigma\":";
    append_json_number(out, r.noise_sigma);
    out += ",\"noiseCorrelation\":";
    append_json_number(out, r.noise_correlation);
    out += ",\"peakHeight\":";
    append_json_number(out, r.peak_height);
    out += ",\"peakSnrBefore\":";
    append_json_number(out, r.peak_snr_before);
    out += ",\"removedSigma\":";
    append_json_number(out, r.removed_sigma);
    out += ",\"removedToNoise\":";
    append_json_number(out, r.removed_to_noise);
    out += ",\"distortion\":";
    append_json_number(out, r.distortion);
    out += ",\"distortionWarning\":";
    out += r.distortion_warning ? "true" : "false";
    out += ",\"narrowestBand\":";
    append_json_number(out, r.narrowest_band);
    out += ",\"spikesRemoved\":" + std::to_string(r.spikes_removed);
    out += ",\"negativeSamples\":" + std::to_string(r.negative_samples);
    out += ",\"peakWeightSafeguard\":" + std::to_string(r.peak_weight_safeguard);
    out += ",\"hasNaN\":";
    out += r.has_nan ? "true" : "false";
    out += '}';
  }
  out += "]}";
  return result.release();
}

EMSCRIPTEN_KEEPALIVE void wsw_result_free(wsw_result *result) { delete result; }

// notes, exact, despike (the raman_denoise_despike_mode used), mapWidth and
// reports, as JSON.
EMSCRIPTEN_KEEPALIVE const char *wsw_result_json(wsw_result *result) { return result->json.c_str(); }

EMSCRIPTEN_KEEPALIVE const double *wsw_result_spectrum(wsw_result *result, std::size_t k) {
  return result->denoised.result.data() + k * result->samples;
}

// Spectrum k's baseline-free intermediate, or NULL when not kept.
EMSCRIPTEN_KEEPALIVE const double *wsw_result_baseline_free(wsw_result *result, std::size_t k) {
  return result->denoised.baseline_free.empty() ? nullptr
                                               : result->denoised.baseline_free.data() + k * result->samples;
}

// The output table, as wavelet-smooth writes it.
EMSCRIPTEN_KEEPALIVE const char *wsw_result_table(wsw_result *result) { return result->csv.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t wsw_result_table_size(wsw_result *result) { return result->csv.size(); }

// The report table, as wavelet-smooth --report writes it ("" when not asked).
EMSCRIPTEN_KEEPALIVE const char *wsw_result_report(wsw_result *result) { return result->report_csv.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t wsw_result_report_size(wsw_result *result) { return result->report_csv.size(); }

// sizeof(raman_denoise_quality) and its fields' offsets, for reading the
// figures the library's own calls wrote: noise_sigma, noise_correlation,
// peak_height, peak_snr_before, removed_sigma, removed_to_noise, distortion,
// narrowest_band, spikes_removed, negative_samples, peak_weight_safeguard,
// has_nan, distortion_warning.
EMSCRIPTEN_KEEPALIVE const int32_t *wsw_report_layout(void) {
  static const int32_t layout[] = {
      static_cast<int32_t>(sizeof(raman_denoise_quality)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, noise_sigma)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, noise_correlation)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, peak_height)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, peak_snr_before)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, removed_sigma)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, removed_to_noise)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, distortion)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, narrowest_band)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, spikes_removed)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, negative_samples)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, peak_weight_safeguard)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, has_nan)),
      static_cast<int32_t>(offsetof(raman_denoise_quality, distortion_warning))};
  return layout;
}

// sizeof(raman_denoise_batch_options) and the offsets of threads, progress,
// user, despike, map_width, narrowest_band, edges.
EMSCRIPTEN_KEEPALIVE const int32_t *wsw_batch_options_layout(void) {
  static const int32_t layout[] = {
      static_cast<int32_t>(sizeof(raman_denoise_batch_options)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, threads)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, progress)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, user)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, despike)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, map_width)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, narrowest_band)),
      static_cast<int32_t>(offsetof(raman_denoise_batch_options, edges))};
  return layout;
}

// A progress function for the library's batches that hands (done, total)
// to the module's onBatchProgress; a true answer cancels the batch.
EM_JS(int, wsw_ask_batch_progress, (double done, double total), {
  return Module["onBatchProgress"] && Module["onBatchProgress"](done, total) ? 1 : 0;
});

static int relay_batch_progress(int64_t done, int64_t total, void *) {
  return wsw_ask_batch_progress(static_cast<double>(done), static_cast<double>(total));
}

EMSCRIPTEN_KEEPALIVE raman_denoise_progress_fn wsw_batch_progress(void) { return relay_batch_progress; }

}  // extern "C"
