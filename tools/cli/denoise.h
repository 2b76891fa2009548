// The denoise step: every spectrum of a table through the library, on the
// table's axis (single-column input: equally spaced, first sample first).
//
// Spectra of any length from RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES samples go
// through raman_denoise_any_length_batch_with_quality (the library's own
// threads, despiking and figures), which brings them onto the
// fixed pipeline's 1501 samples (resampled, or in overlapping windows) and
// back, under the mirrored edge rule (margins around every spectrum), or the
// exact one when asked: then equally spaced spectra of exactly 1501 samples
// are taken as they are and give exactly raman_denoise's result (read in
// ascending axis order).  Only those have the library's baseline-free
// intermediate (raman_denoise_batch).  Every spectrum gets its quality
// figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "reader_names.h"
#include "spectrum_file.h"
#include "wavelet_smooth_jni/report.h"

namespace cli {

struct DenoisePlan {
  int edges = 0;       // a raman_denoise_edges
  bool exact = false;  // exact edges on equally spaced samples of exactly 1501: taken as they are
  std::string note;    // how the spectra are brought to the pipeline ("" when exact)
};

// Checks that the spectra of `table` can be denoised (their length, the
// axis: finite, no repeats, one direction, as raman_denoise_check_axis
// checks it) and says how they will be (raman_denoise_plan_any_length); the
// failure names the line of the first bad axis value.  The edge rule: exact
// when `exact_edges`, else mirrored.
Outcome<DenoisePlan> plan_denoise(const SpectrumTable &table, std::string_view source, bool exact_edges);

// Whether the axis of a table plan_denoise accepted descends (its samples
// then come back to front in ascending axis order).
bool descending_axis(const SpectrumTable &table);

// How the spectra of a file are despiked before denoising: the library's
// choice (a raman_denoise_despike_mode) with its map width and band.
struct DespikePlan {
  int mode = 0;                 // RAMAN_DENOISE_DESPIKE_OFF
  int64_t map_width = 0;        // RAMAN_DENOISE_DESPIKE_MAP: spectra per row
  double narrowest_band = 0.0;  // 0: the library's default
  std::string note;             // how a bare --despike was taken, when worth saying ("" otherwise)
};

// The despiking a request asks of `table`: bare --despike and --despike=map
// read a map's width off the positions of a map in long format (rows of
// equal Y, each with the X positions of the first row; the last row may be
// shorter).  --despike=map without a width on anything else is a failure.
Outcome<DespikePlan> plan_despike(const SpectrumTable &table, const DespikeRequest &request, std::string_view source);

struct Denoised {
  std::vector<std::vector<double>> result;         // one per spectrum
  std::vector<std::vector<double>> baseline_free;  // the library's normalised baseline-free
                                                   // intermediate, when asked for (exact plans only)
  std::vector<raman_denoise_quality> reports;      // one per spectrum (none when only despiked)
  std::vector<std::vector<std::uint8_t>> masks;    // one per spectrum (1: replaced by despiking), when asked for
};

struct DenoiseRun {
  int threads = 0;                 // worker threads; 0: every online CPU
  bool keep_baseline_free = false;
  DespikePlan despike;
  bool keep_masks = false;    // with despiking
  bool despike_only = false;  // the despiked spectra are the result, not denoised
  // Told the count of spectra done as they finish, on the calling thread;
  // empty: not told.
  std::function<void(std::size_t)> progress;
};

// Despikes (as run.despike says) and denoises every spectrum of a planned
// table on `run.threads` threads, with its quality figures: the same bits
// whatever the thread count.  One spectrum per job by
// raman_denoise_any_length_with_quality under the plan's edge rule; a scene
// is despiked first, on one thread, by raman_denoise_despike_scene (samples
// in ascending axis order, as the library despikes them).  The baseline-free
// intermediate of exact plans comes from raman_denoise_batch (the same
// results, denoised a second time).  With despike_only the spectra are
// despiked (raman_denoise_despike_batch, in ascending axis order) and not
// denoised.
Outcome<Denoised> denoise_spectra(const SpectrumTable &table, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run);

}  // namespace cli
