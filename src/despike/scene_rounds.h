// The two despiking rounds of a scene on the worker threads of a batch.
//
// Spectrum k's second round judges it against its neighbours' first-round
// results, so a scene runs twice over its spectra: first every spectrum's
// first round into scene-wide buffers (kept for the call: about 11 bytes per
// sample, the noise each spectrum's first round measured among them), then
// the caller's jobs, job k doing spectrum k's second round against those
// buffers (and whatever else the batch does with it).
//
// Progress counts steps, 2 x count of them: done runs up to count while the
// first rounds are made, then up to 2 x count with the caller's jobs.  Once
// progress asks to stop it is not called again; a stop in the first run
// keeps the second from starting (nothing of it finished), a stop in the
// second keeps its finished prefix.  So the status follows the rule of
// every batch: RAMAN_DENOISE_OK exactly when every job of the second run
// finished, RAMAN_DENOISE_ERROR_CANCELLED when a stop left one unfinished.
#pragma once

#include <cstdint>

#include "despike/despiker.h"
#include "despike/work_memory.h"
#include "runtime/parallel_jobs.h"

namespace wsj::despike {

class SceneRounds {
 public:
  // Takes the first-round buffers of the scene (count x n values and
  // flags, count noise records); false when out of memory.  The scene's
  // size is the caller's to have checked (addressable).
  bool allocate(const Scene &scene);

  // What the second round judges against, once run() has made the first:
  // the first round's spectra, flags and noise, and its pooled noise gain
  // (the median of the spectra's own).
  SceneReferences second_round() const { return {round_.get(), flags_.get(), noise_gain_, noise_.get()}; }

  // Runs the first rounds of the raw spectra `in` (band: the narrowest band
  // kept, as Despiker::allocate takes it), then `second`, on `threads`
  // workers with progress as above; *finished (when not null) receives the
  // jobs of `second` finished.  A status of run_jobs.
  int run(const double *in, double band, std::int32_t threads, const JobProgress &progress, Jobs &second,
          std::int64_t *finished);

 private:
  Scene scene_{};
  Block<double> round_;
  Block<std::uint8_t> flags_;
  Block<double> noise_;  // each spectrum's NoiseRecord in the first round
  Block<double> gains_;  // count values to pool the gains in
  double noise_gain_ = 0.0;
};

}  // namespace wsj::despike
