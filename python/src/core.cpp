// wavelet_smooth._core: the library's batch entry points for numpy arrays.
//
// Every function takes spectra as a C-contiguous float64 array of
// count x n samples (the Python layer converts, moves the spectral axis last
// and flattens the others), runs the whole batch with the GIL released and
// returns new float64 arrays of the same shape; the input is only read.
//
// Progress goes to an optional Python callable report(done, total), on the
// calling thread, at most once per relay interval and once at the end.  At
// each of those moments a pending signal (Ctrl-C) is checked as well: a
// KeyboardInterrupt, or an exception raised by report, cancels the batch and
// is raised once the library has stopped.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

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
  explicit ProgressRelay(py::object report) : report_(std::move(report)), last_(Clock::now()) {}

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
      if (!report_.is_none()) report_(done, total);
    } catch (py::error_already_set &error) {
      pending_.emplace(std::move(error));
      return 1;
    }
    return 0;
  }

  py::object report_;
  Clock::time_point last_;
  std::optional<py::error_already_set> pending_;
};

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

// Spectra of exactly RAMAN_DENOISE_SAMPLES samples through raman_denoise_batch;
// returns (denoised, baseline_free or None).
py::tuple denoise_fixed(const Spectra &spectra, int threads, py::object report,
                        bool with_baseline_free) {
  require_rows(spectra, RAMAN_DENOISE_SAMPLES);
  const py::ssize_t count = spectra.shape(0);
  Spectra denoised = new_rows(count, RAMAN_DENOISE_SAMPLES);
  std::optional<Spectra> baseline_free;
  if (with_baseline_free) baseline_free = new_rows(count, RAMAN_DENOISE_SAMPLES);

  ProgressRelay relay(std::move(report));
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.progress = &ProgressRelay::call;
  options.user = &relay;
  const double *in = spectra.data();
  double *out = denoised.mutable_data();
  double *intermediate = baseline_free ? baseline_free->mutable_data() : nullptr;
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_batch(in, count, out, intermediate, &options, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  if (baseline_free) return py::make_tuple(denoised, *baseline_free);
  return py::make_tuple(denoised, py::none());
}

// Spectra of any supported length through raman_denoise_any_length_batch, on
// the caller's shift axis (None: equally spaced); returns the denoised rows.
Spectra denoise_any_length(const Spectra &spectra, const std::optional<Spectra> &shift,
                           int threads, py::object report) {
  if (spectra.ndim() != 2) throw py::value_error("expected a (count, samples) array of spectra");
  const py::ssize_t count = spectra.shape(0);
  const py::ssize_t samples = spectra.shape(1);
  if (shift && (shift->ndim() != 1 || shift->shape(0) != samples))
    throw py::value_error("expected a shift of " + std::to_string(samples) + " values");
  Spectra denoised = new_rows(count, samples);

  ProgressRelay relay(std::move(report));
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.progress = &ProgressRelay::call;
  options.user = &relay;
  const double *in = spectra.data();
  const double *axis = shift ? shift->data() : nullptr;
  double *out = denoised.mutable_data();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = raman_denoise_any_length_batch(in, axis, samples, count, out, &options, nullptr);
  }
  relay.raise_pending();
  if (status != RAMAN_DENOISE_OK) raise_status(status);
  return denoised;
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "Batch entry points of libwavelet_smooth_jni for numpy arrays (internal).";
  module.attr("SAMPLES") = RAMAN_DENOISE_SAMPLES;
  module.def("denoise_fixed", &denoise_fixed, py::arg("spectra"), py::arg("threads"),
             py::arg("report"), py::arg("with_baseline_free"),
             "Denoised (count, 1501) rows, and the baseline-free rows or None.");
  module.attr("ANY_LENGTH_MIN_SAMPLES") = RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES;
  module.def("denoise_any_length", &denoise_any_length, py::arg("spectra"), py::arg("shift"),
             py::arg("threads"), py::arg("report"),
             "Denoised (count, n) rows of any supported n, on shift (None: equally spaced).");
  module.def("version", &raman_denoise_version, "Version of the library it runs with.");
}
