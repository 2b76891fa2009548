// The denoise step: every spectrum of a file through the library, on the
// file's axis (single-column input: equally spaced, first sample first).
//
// Each spectrum is denoised over its samples with a finite value on a
// finite axis value (the range the instrument selected), from the first to
// the last of them; the others are written back as they were read.  Gaps
// of up to kLongestGap missing samples inside that range are filled by the
// cubic interpolation of the any-length path (the spectrum goes to it on
// the axis without them) and written back as they were; longer gaps are
// refused.  Spectra with the same samples are denoised together, in one
// batch.
//
// Spectra of any length from RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES samples go
// through raman_denoise_any_length_batch_with_quality (the library's own
// threads, despiking and figures), which brings them onto the fixed
// pipeline's 1501 samples (resampled, or in overlapping windows) and back,
// under the mirrored edge rule (margins around every spectrum), or the exact
// one when asked: then equally spaced spectra of exactly 1501 samples
// without gaps are taken as they are and give exactly raman_denoise's result
// (read in ascending axis order).  Only those have the library's
// baseline-free intermediate (raman_denoise_batch).  Every spectrum gets its
// quality figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input_file.h"
#include "options.h"
#include "outcome.h"
#include "wavelet_smooth_jni/report.h"

namespace cli {

// Missing samples in a row that are filled inside a spectrum.
constexpr std::size_t kLongestGap = 3;

// Spectra denoised together: the same samples of each.
struct SampleGroup {
  std::vector<std::size_t> spectra;                          // their indices, ascending
  std::vector<std::pair<std::size_t, std::size_t>> samples;  // [begin, end) runs of the samples taken
  std::size_t taken = 0;                                     // samples taken
  bool whole = false;                                        // every sample of the file
  std::vector<double> axis;                                  // at the samples taken; empty: the file's
                                                             // axis, or none (single column, whole)
  bool descending = false;                                   // the axis at the samples taken descends
  bool exact = false;                                        // exact edges, 1501 equally spaced samples, whole
};

struct DenoisePlan {
  int edges = 0;                   // a raman_denoise_edges
  std::vector<SampleGroup> groups;
  bool exact = false;              // one group, exact: no resampling, no windows, no gaps
  std::vector<std::string> notes;  // how the spectra are brought to the pipeline, gaps, ranges
};

// Checks that the spectra of `input` can be denoised (their samples, the
// axis at them: finite, no repeats, one direction, as
// raman_denoise_check_axis checks it) and says how they will be
// (raman_denoise_plan_any_length); the failure names the spectrum and the
// line.  The edge rule: exact when `exact_edges`, else mirrored.
Outcome<DenoisePlan> plan_denoise(const InputFile &input, std::string_view source, bool exact_edges);

// How the spectra of a file are despiked before denoising: the library's
// choice (a raman_denoise_despike_mode) with its map width and band.
struct DespikePlan {
  int mode = 0;                 // RAMAN_DENOISE_DESPIKE_OFF
  int64_t map_width = 0;        // RAMAN_DENOISE_DESPIKE_MAP: spectra per row
  double narrowest_band = 0.0;  // 0: the library's default
  std::string note;             // how a bare --despike was taken, when worth saying ("" otherwise)
};

// The despiking a request asks of `input`: bare --despike and --despike=map
// read a map's width off its positions (rows of equal Y, each with the X
// positions of the first row; the last row may be shorter).  Bare --despike
// on a map whose points form no raster takes them as a sequence in file
// order.  --despike=map without a width on anything else is a failure, and
// so is a scene of spectra that do not all have the same samples.
Outcome<DespikePlan> plan_despike(const InputFile &input, const DenoisePlan &plan, const DespikeRequest &request,
                                  std::string_view source);

struct Denoised {
  std::vector<double> result;                   // count x samples: every sample taken denoised,
                                                // the others as the input's
  std::vector<double> baseline_free;            // the library's normalised baseline-free
                                                // intermediate, when asked for (exact plans only)
  std::vector<raman_denoise_quality> reports;   // one per spectrum (none when only despiked)
  std::vector<std::uint8_t> masks;              // count x samples (1: replaced by despiking), when asked for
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
// file, group by group, each group in one
// raman_denoise_any_length_batch_with_quality call on `run.threads` threads
// under the plan's edge rule, with its quality figures: the same bits
// whatever the thread count (a scene despiked as a whole by the library, in
// ascending axis order).  The baseline-free intermediate of exact plans
// comes from raman_denoise_batch (the same results, denoised a second
// time).  With despike_only the spectra are despiked
// (raman_denoise_despike_batch, in ascending axis order) and not denoised.
Outcome<Denoised> denoise_spectra(const InputFile &input, const DenoisePlan &plan, std::string_view source,
                                  const DenoiseRun &run);

}  // namespace cli
