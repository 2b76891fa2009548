// What a batch's progress callback saw: pass record_progress as the
// callback and the log as its user pointer. Made on the thread that calls
// the batch (the thread the callback must run on):
//   ProgressLog log(count, 2);  // expects count in total, cancels at 2
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "wavelet_smooth_jni/status.h"

struct ProgressLog {
  explicit ProgressLog(int64_t expected_total = 0, int64_t cancel_once_done = -1)
      : total(expected_total), cancel_at(cancel_once_done) {}

  pthread_t caller = pthread_self();
  std::atomic<int> inside{0};
  bool overlapped = false;    // two calls at once
  bool other_thread = false;  // a call off the calling thread
  bool wrong_total = false;
  int64_t total = 0;
  std::vector<int64_t> done;
  int64_t cancel_at = -1;  // cancel once done reaches this (-1: never)
};

inline int record_progress(int64_t done, int64_t total, void *user) {
  auto &log = *static_cast<ProgressLog *>(user);
  if (log.inside.fetch_add(1) != 0) log.overlapped = true;
  if (!pthread_equal(pthread_self(), log.caller)) log.other_thread = true;
  if (total != log.total) log.wrong_total = true;
  log.done.push_back(done);
  log.inside.fetch_sub(1);
  return log.cancel_at >= 0 && done >= log.cancel_at ? 1 : 0;
}

// The progress calls from the one that cancelled on: 1 when none followed it.
inline int64_t calls_from_cancel(const ProgressLog &log) {
  int64_t calls = 0;
  for (const int64_t done : log.done) calls += done >= log.cancel_at ? 1 : 0;
  return calls;
}

// Whether a cancelled batch finished what a test expects: `expected`
// spectra, or (expected -1, a cancel on several threads) at least 2.  On
// several threads the others may finish every job before the calling
// thread, which reports, gets its turn to hear of the second and cancel
// (a loaded machine): then nothing was left to cancel.  (ParallelJobs.
// CancelOnSeveralThreadsStopsEveryWorker holds the other workers back to
// show that such a stop does stop them.)
inline bool finished_as_expected(int64_t finished, int64_t expected, int64_t count) {
  return expected >= 0 ? finished == expected : finished >= 2 && finished <= count;
}

// The status of a batch asked to stop, by the rule of every batch: OK
// exactly when every one of its count jobs finished.
inline int status_after_cancel(int64_t finished, int64_t count) {
  return finished == count ? RAMAN_DENOISE_OK : RAMAN_DENOISE_ERROR_CANCELLED;
}

// Whether the calls kept the batch contract: on the calling thread, never
// two at once, the expected total, done never going back, and none after
// the call that cancelled.
inline bool kept_the_contract(const ProgressLog &log) {
  return !log.overlapped && !log.other_thread && !log.wrong_total &&
         std::is_sorted(log.done.begin(), log.done.end()) && (log.cancel_at < 0 || calls_from_cancel(log) <= 1);
}
