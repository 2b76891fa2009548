// Runs a batch of independent jobs on worker threads of the library's own,
// with progress reports and cancellation on the calling thread.  The batch
// entry points (raman_denoise_batch and the batches built like it) are thin
// layers over run_jobs.
//
// Contract of run_jobs(jobs, count, threads, progress, finished):
// - Jobs 0 .. count-1 are claimed in increasing order, each by exactly one
//   worker, and every claimed job runs to its end.  So at every return the
//   finished jobs are the prefix 0 .. *finished - 1, and no later job has
//   been started.
// - Workers: the calling thread is one of them; worker_count(threads, count)
//   - 1 threads more are started for the call and joined before it returns
//   (no thread outlives the call).  They start with every asynchronous signal
//   blocked, so the process's signal handlers run on its own threads.  A
//   thread that cannot be started, or a worker whose start_worker returns
//   null, leaves its share to the others; only when no worker at all can
//   start does run_jobs fail (RAMAN_DENOISE_ERROR_OUT_OF_MEMORY, nothing run).
// - Progress: when progress.report is not null it is called on the calling
//   thread only, never concurrently with itself, as report(done, count,
//   user) with done the number of finished jobs, non-decreasing from call to
//   call; it is called after the calling thread's own jobs and whenever
//   another worker finishes one while the calling thread waits, and last
//   with done == count when every job finished.  It is not called for
//   count == 0.  A non-zero return asks to stop: each worker claims no job
//   once it sees the request (a job claimed at that very moment still runs),
//   the jobs under way finish, progress is not called again, and run_jobs
//   returns RAMAN_DENOISE_ERROR_CANCELLED unless every job had been claimed
//   (then RAMAN_DENOISE_OK).
// - Results: RAMAN_DENOISE_OK, RAMAN_DENOISE_ERROR_CANCELLED or
//   RAMAN_DENOISE_ERROR_OUT_OF_MEMORY; *finished (when finished is not null)
//   always receives the number of finished jobs.  Arguments are the caller's
//   to check: count >= 0, threads >= 0.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "wavelet_smooth_jni/batch.h"

namespace wsj {

// The work of a batch.  One object serves every worker: start_worker, run
// and stop_worker are called from several threads at once, each worker with
// the state its own start_worker made.
class Jobs {
 public:
  // Makes what one worker needs (e.g. a workspace) on that worker's thread,
  // before its first job; null when it cannot be had (the worker then runs
  // no job).
  virtual void *start_worker() = 0;
  // Runs job `job` (0 .. count-1) with the worker's state.
  virtual void run(void *state, int64_t job) = 0;
  // Releases what start_worker made, after the worker's last job.
  virtual void stop_worker(void *state) = 0;

 protected:
  ~Jobs() = default;
};

struct JobProgress {
  raman_denoise_progress_fn report;  // null: no reports
  void *user;                        // handed to report
};

// Most workers a batch uses, whatever it asks for.
inline constexpr int32_t kMaxWorkers = RAMAN_DENOISE_MAX_THREADS;

// Workers for `threads` (0: one per online CPU) and `count` jobs: at least
// 1, at most count (for count >= 1) and kMaxWorkers.
int32_t worker_count(int32_t threads, int64_t count);

// Starts a thread running body(argument); false when it cannot be started.
using ThreadStarter = bool (*)(pthread_t *thread, void *(*body)(void *), void *argument);

// pthread_create with every asynchronous signal blocked in the new thread.
bool start_thread(pthread_t *thread, void *(*body)(void *), void *argument);

// Runs the jobs as the contract above says; `start` starts the worker
// threads (tests pass one that fails).
int run_jobs(Jobs &jobs, int64_t count, int32_t threads, const JobProgress &progress, int64_t *finished,
             ThreadStarter start = start_thread);

}  // namespace wsj
