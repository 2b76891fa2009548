// wavelet_smooth._core: the library's batch entry points for numpy arrays.
//
// Every function takes spectra as a C-contiguous float64 array of
// count x n samples (the Python layer converts, moves the spectral axis last
// and flattens the others), runs the whole batch with the GIL released and
// returns new float64 arrays of the same shape; the input is only read.
//
// Progress goes to an optional Python callable report(done, total), on the
// calling thread, at most once per relay interval and once at the end, in
// spectra (a batch that despikes a scene counts two steps per spectrum).  At
// each of those moments a pending signal (Ctrl-C) is checked as well: a
// KeyboardInterrupt, or an exception raised by report, cancels the batch and
// is raised once the library has stopped.  Every call that runs long is a
// batch with progress, or (the narrowest-band estimate) a few spectra per
// library call with a look for Ctrl-C between, so Ctrl-C is answered within
// about a relay interval and a spectrum's work.
//
// Every batch is one call of the library's public API: its own threads,
// despiking and figures (raman_denoise_any_length_batch_with_quality for
// spectra of any length, despiked alone or as a scene).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wavelet_smooth_jni.h"

namespace py = pybind11;

namespace {

using Spectra = py::array_t<double, py::array::c_style>;
using Clock = std::chrono::steady_clock;

// Between two calls of report (and two looks for Ctrl-C): often enough for a
// progress bar and a prompt interrupt, rare enough to cost nothing.
constexpr auto kRelayInterval = std::chrono::milliseconds(100);

// Hands the library's progress calls to Python and turns a Python exception
// into a cancellation.  Lives on the caller's stack while the batch runs.
class ProgressRelay {
 public:
  ProgressRelay(py::object report, int64_t spectra)
      : report_(std::move(report)), spectra_(spectra), last_(Clock::now()) {}

  static int call(int64_t done, int64_t total, void *user) {
    return static_cast<ProgressRelay *>(user)->relay(done, total);
  }

  // After the batch (GIL held): raises what cancelled it, if anything did.
  void raise_pending() {
    if (pending_) throw *pending_;
  }

 private:
  int relay(int64_t done, int64_t total) {
    const Clock::time_point now = Clock::now();
    if (done < total && now - last_ < kRelayInterval) return 0;
    last_ = now;
    py::gil_scoped_acquire gil;
    try {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (!report_.is_none()) report_(total > 0 ? done * spectra_ / total : 0, spectra_);
    } catch (py::error_already_set &error) {
      pending_.emplace(std::move(error));
      return 1;
    }
    return 0;
  }

  py::object report_;
  int64_t spectra_;
  Clock::time_point last_;
  std::optional<py::error_already_set> pending_;
};

// Batch options for `threads` workers whose progress goes to the relay.
raman_denoise_batch_options relayed_options(int threads, ProgressRelay &relay) {
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.progress = &ProgressRelay::call;
  options.user = &relay;
  return options;
}

// A failed status as the Python exception a caller expects.
[[noreturn]] void raise_status(int status) {
  const std::string message =
      std::string(raman_denoise_status_text(status)) + " (status " + std::to_string(status) + ")";
  switch (status) {
    case RAMAN_DENOISE_ERROR_OUT_OF_MEMORY:
      throw std::bad_alloc();
    case RAMAN_DENOISE_ERROR_BAD_COUNT:
    case RAMAN_DENOISE_ERROR_BAD_THREADS:
    case RAMAN_DENOISE_ERROR_TOO_SHORT:
    case RAMAN_DENOISE_ERROR_TOO_LONG:
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE:
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED:
    case RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC:
    case RAMAN_DENOISE_ERROR_BAD_ARGUMENT:
      throw py::value_error(message);
    default:
      throw std::runtime_error(message);
  }
}

void require_rows(const Spectra &spectra, py::ssize_t samples) {
  if (spectra.ndim() != 2 || spectra.shape(1) != samples)
    throw py::value_error("expected a (count, " + std::to_string(samples) + ") array of spectra");
}

Spectra new_rows(py::ssize_t count, py::ssize_t samples) { return Spectra({count, samples}); }

// The output rows of a batch of RAMAN_DENOISE_SAMPLES-sample spectra: the
// denoised rows and, when asked for, the baseline-free ones.
struct FixedOutputs {
  Spectra denoised;
  std::optional<Spectra> baseline_free;
  FixedOutputs(const Spectra &spectra, bool with_baseline_free) : denoised(rows_for(spectra)) {
    if (with_baseline_free) baseline_free = rows_for(spectra);
  }
  // Rows for the results of `spectra`, once their shape is checked.
  static Spectra rows_for(const Spectra &spectra) {
    require_rows(spectra, RAMAN_DENOISE_SAMPLES);
    return new_rows(spectra.shape(0), RAMAN_DENOISE_SAMPLES);
  }
  double *baseline_free_data() { return baseline_free ? baseline_free->mutable_data() : nullptr; }
  py::object baseline_free_or_none() const {
    return baseline_free ? py::object(*baseline_free) : py::object(py::none());
  }
};

// Checks the shape of a batch of spectra of any length and of its shift
// axis (None: equally spaced).
void require_any_length_rows(const Spectra &spectra, const std::optional<Spectra> &shift) {
  if (spectra.ndim() != 2) throw py::value_error("expected a (count, samples) array of spectra");
  const py::ssize_t samples = spectra.shape(1);
  if (shift && (shift->ndim() != 1 || shift->shape(0) != samples))
    throw py::value_error("expected a shift of " + std::to_string(samples) + " values");
}

// Spectra of exactly RAMAN_DENOISE_SAMPLES samples through raman_denoise_batch;
// returns (denoised, baseline_free or None).
py::tuple denoise_fixed(const Spectra &spectra, int threads, py::object report,
                        bool with_baseline_free) {
  FixedOutputs rows(spectra, with_baseline_free);
  const py::ssize_t count = spectra.shape(0);

  ProgressRelay relay(std::move(report), count);
  const raman_denoise_batch_options options = relayed_options(threads, relay);
  const double *in = spectra.data();
  double *out = rows.denoised.mutable_data();
  double *intermediate = rows.baseline_free_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_batch(in, count, out, intermediate, &options, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return py::make_tuple(rows.denoised, rows.baseline_free_or_none());
}

// Spectra of any supported length through raman_denoise_any_length_batch_with_report, on
// the caller's shift axis (None: equally spaced), under the edge rule
// `edges` (a raman_denoise_edges); returns the denoised rows.
Spectra denoise_any_length(const Spectra &spectra, const std::optional<Spectra> &shift,
                           int threads, py::object report, int edges) {
  require_any_length_rows(spectra, shift);
  const py::ssize_t count = spectra.shape(0);
  const py::ssize_t samples = spectra.shape(1);
  Spectra denoised = new_rows(count, samples);

  ProgressRelay relay(std::move(report), count);
  raman_denoise_batch_options options = relayed_options(threads, relay);
  options.edges = edges;
  const double *in = spectra.data();
  const double *axis = shift ? shift->data() : nullptr;
  double *out = denoised.mutable_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    // The batch that takes an edge rule (reports and masks not wanted).
    status = raman_denoise_any_length_batch_with_report(in, axis, samples, count, &options, out, nullptr, nullptr,
                                                        nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return denoised;
}

// The quality fields (raman_denoise_quality) as numpy arrays of `count`
// entries each, in the struct's order.
py::dict report_arrays(const std::vector<raman_denoise_quality> &reports) {
  const auto count = static_cast<py::ssize_t>(reports.size());
  struct Real {
    const char *name;
    double raman_denoise_quality::*field;
  };
  const Real reals[] = {{"noise_sigma", &raman_denoise_quality::noise_sigma},
                        {"noise_correlation", &raman_denoise_quality::noise_correlation},
                        {"peak_height", &raman_denoise_quality::peak_height},
                        {"peak_snr_before", &raman_denoise_quality::peak_snr_before},
                        {"removed_sigma", &raman_denoise_quality::removed_sigma},
                        {"removed_to_noise", &raman_denoise_quality::removed_to_noise},
                        {"distortion", &raman_denoise_quality::distortion},
                        {"narrowest_band", &raman_denoise_quality::narrowest_band}};
  py::dict fields;
  for (const Real &real : reals) {
    py::array_t<double> values(count);
    for (py::ssize_t k = 0; k < count; ++k) values.mutable_at(k) = reports[static_cast<std::size_t>(k)].*real.field;
    fields[real.name] = values;
  }
  py::array_t<int64_t> spikes(count), negatives(count);
  py::array_t<bool> warning(count), safeguard(count), has_nan(count);
  for (py::ssize_t k = 0; k < count; ++k) {
    const raman_denoise_quality &report = reports[static_cast<std::size_t>(k)];
    warning.mutable_at(k) = report.distortion_warning != 0;
    spikes.mutable_at(k) = report.spikes_removed;
    negatives.mutable_at(k) = report.negative_samples;
    safeguard.mutable_at(k) = report.peak_weight_safeguard == 1;
    has_nan.mutable_at(k) = report.has_nan != 0;
  }
  fields["distortion_warning"] = warning;
  fields["spikes_removed"] = spikes;
  fields["negative_samples"] = negatives;
  fields["peak_weight_safeguard"] = safeguard;
  fields["has_nan"] = has_nan;
  return fields;
}

// Options of a despiking batch on `threads` workers, relayed.
raman_denoise_batch_options despiking_options(int threads, ProgressRelay &relay, int despike, int64_t map_width,
                                              double narrowest_band) {
  raman_denoise_batch_options options = relayed_options(threads, relay);
  options.despike = despike;
  options.map_width = map_width;
  options.narrowest_band = narrowest_band;
  return options;
}

// Despikes rows of any length from RAMAN_DENOISE_DESPIKE_MIN_SAMPLES through
// raman_denoise_despike_batch: despike RAMAN_DENOISE_DESPIKE_ALONE (each row
// on its own), _SEQUENCE or _MAP (all rows as one scene); returns
// (despiked, mask).
py::tuple despike_rows(const Spectra &spectra, int despike, int64_t map_width, double narrowest_band,
                       int threads) {
  if (spectra.ndim() != 2) throw py::value_error("expected a (count, samples) array of spectra");
  const py::ssize_t count = spectra.shape(0);
  const py::ssize_t samples = spectra.shape(1);
  Spectra despiked = new_rows(count, samples);
  py::array_t<uint8_t, py::array::c_style> mask({count, samples});
  ProgressRelay relay(py::none(), count);
  const raman_denoise_batch_options options = despiking_options(threads, relay, despike, map_width, narrowest_band);
  const double *in = spectra.data();
  double *out = despiked.mutable_data();
  uint8_t *flags = mask.mutable_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_despike_batch(in, samples, count, &options, out, flags, nullptr, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return py::make_tuple(despiked, mask);
}

// Rows of a narrowest-band estimate taken at a time: a few milliseconds of
// work between two looks for Ctrl-C.
constexpr py::ssize_t kBandRowsAtATime = 16;

// raman_denoise_despike_narrowest_band of each row, a few rows at a time
// with the GIL released (a pending signal is raised between them); returns
// (band kept, width of the narrowest band that counted, its sample: 0 and
// -1 when none).
py::tuple narrowest_band_rows(const Spectra &spectra) {
  if (spectra.ndim() != 2) throw py::value_error("expected a (count, samples) array of spectra");
  const py::ssize_t count = spectra.shape(0);
  const py::ssize_t samples = spectra.shape(1);
  py::array_t<double> band(count);
  py::array_t<double> width(count);
  py::array_t<int64_t> at(count);
  for (py::ssize_t first = 0; first < count; first += kBandRowsAtATime) {
    const py::ssize_t rows = std::min(kBandRowsAtATime, count - first);
    const double *in = spectra.data() + first * samples;
    int status;
    {
      py::gil_scoped_release unlocked;
      status = raman_denoise_despike_narrowest_band(in, rows, samples, band.mutable_data() + first,
                                                    width.mutable_data() + first, at.mutable_data() + first);
    }
    if (status != RAMAN_DENOISE_OK) raise_status(status);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  return py::make_tuple(band, width, at);
}

// Spectra of exactly RAMAN_DENOISE_SAMPLES samples through
// raman_denoise_batch_with_report, despiked as `despike` says; returns
// (denoised, baseline_free or None).  (Its reports are the 1.1 ones: the
// quality figures come from denoise_any_length_with_report.)
py::tuple denoise_fixed_despiked(const Spectra &spectra, int threads, py::object report,
                                 bool with_baseline_free, int despike, int64_t map_width,
                                 double narrowest_band) {
  FixedOutputs rows(spectra, with_baseline_free);
  const py::ssize_t count = spectra.shape(0);

  ProgressRelay relay(std::move(report), count);
  const raman_denoise_batch_options options = despiking_options(threads, relay, despike, map_width, narrowest_band);
  const double *in = spectra.data();
  double *out = rows.denoised.mutable_data();
  double *intermediate = rows.baseline_free_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_batch_with_report(in, count, out, intermediate, &options, nullptr, nullptr, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return py::make_tuple(rows.denoised, rows.baseline_free_or_none());
}

// Spectra of any supported length on the caller's shift axis (None: equally
// spaced), despiked as `despike` says (alone, or all rows as one scene) and
// denoised under the edge rule `edges` by
// raman_denoise_any_length_batch_with_quality; returns (denoised, report
// arrays).
py::tuple denoise_any_length_with_report(const Spectra &spectra, const std::optional<Spectra> &shift,
                                         int threads, py::object report, int despike, int64_t map_width,
                                         double narrowest_band, int edges) {
  require_any_length_rows(spectra, shift);
  const py::ssize_t count = spectra.shape(0);
  const py::ssize_t samples = spectra.shape(1);
  Spectra denoised = new_rows(count, samples);
  std::vector<raman_denoise_quality> reports(static_cast<std::size_t>(count));

  ProgressRelay relay(std::move(report), count);
  raman_denoise_batch_options options = despiking_options(threads, relay, despike, map_width, narrowest_band);
  options.edges = edges;
  const double *in = spectra.data();
  const double *axis = shift ? shift->data() : nullptr;
  double *out = denoised.mutable_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_any_length_batch_with_quality(in, axis, samples, count, &options, out, reports.data(),
                                                         nullptr, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return py::make_tuple(denoised, report_arrays(reports));
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "Batch entry points of libwavelet_smooth_jni for numpy arrays (internal).";
  module.attr("SAMPLES") = RAMAN_DENOISE_SAMPLES;
  module.def("denoise_fixed", &denoise_fixed, py::arg("spectra"), py::arg("threads"),
             py::arg("report"), py::arg("with_baseline_free"),
             "Denoised (count, 1501) rows, and the baseline-free rows or None.");
  module.attr("ANY_LENGTH_MIN_SAMPLES") = RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES;
  module.attr("EDGES_EXACT") = static_cast<int>(RAMAN_DENOISE_EDGES_EXACT);
  module.attr("EDGES_MIRRORED") = static_cast<int>(RAMAN_DENOISE_EDGES_MIRRORED);
  module.def("denoise_any_length", &denoise_any_length, py::arg("spectra"), py::arg("shift"),
             py::arg("threads"), py::arg("report"), py::arg("edges"),
             "Denoised (count, n) rows of any supported n, on shift (None: equally spaced).");
  module.attr("DESPIKE_OFF") = static_cast<int>(RAMAN_DENOISE_DESPIKE_OFF);
  module.attr("DESPIKE_ALONE") = static_cast<int>(RAMAN_DENOISE_DESPIKE_ALONE);
  module.attr("DESPIKE_SEQUENCE") = static_cast<int>(RAMAN_DENOISE_DESPIKE_SEQUENCE);
  module.attr("DESPIKE_MAP") = static_cast<int>(RAMAN_DENOISE_DESPIKE_MAP);
  module.attr("DESPIKE_MIN_SAMPLES") = RAMAN_DENOISE_DESPIKE_MIN_SAMPLES;
  module.attr("DESPIKE_DEFAULT_BAND") = RAMAN_DENOISE_DESPIKE_DEFAULT_BAND;
  module.def("despike", &despike_rows, py::arg("spectra"), py::arg("despike"), py::arg("map_width"),
             py::arg("narrowest_band"), py::arg("threads"),
             "Despiked (count, n) rows and their uint8 masks (1: replaced).");
  module.def("narrowest_band", &narrowest_band_rows, py::arg("spectra"),
             "Band kept, narrowest band's width and its sample for each of (count, n) rows.");
  module.def("denoise_fixed_despiked", &denoise_fixed_despiked, py::arg("spectra"),
             py::arg("threads"), py::arg("report"), py::arg("with_baseline_free"), py::arg("despike"),
             py::arg("map_width"), py::arg("narrowest_band"),
             "Despiked and denoised (count, 1501) rows, baseline-free rows or None.");
  module.def("denoise_any_length_with_report", &denoise_any_length_with_report, py::arg("spectra"),
             py::arg("shift"), py::arg("threads"), py::arg("report"), py::arg("despike"),
             py::arg("map_width"), py::arg("narrowest_band"), py::arg("edges"),
             "Despiked and denoised (count, n) rows on shift (None: equally spaced), report arrays.");
  module.def("version", &raman_denoise_version, "Version of the library it runs with.");
}
