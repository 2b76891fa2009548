// Independent jobs on worker threads, with progress and cancellation on the
// calling thread (contract in runtime/parallel_jobs.h).
//
// Workers claim jobs from one atomic counter, so no lock orders the work;
// a mutex and condition variable serve only to wake the calling thread when
// another worker finishes a job or stops, for the progress reports.
#include "runtime/parallel_jobs.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <initializer_list>

namespace wsj {
namespace {

// What the workers of one run share.
struct Run {
  Jobs *jobs;
  int64_t count;
  bool reporting;                  // the calling thread wants to hear of every finished job
  std::atomic<int64_t> next{0};    // next job to claim (may pass count)
  std::atomic<int64_t> done{0};    // finished jobs
  std::atomic<bool> stop{false};   // no job is to be claimed any more
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  int32_t running = 0;  // started threads not yet stopped (under mutex)
};

// Wakes the calling thread if it waits for news.
void announce(Run &run) {
  pthread_mutex_lock(&run.mutex);
  pthread_cond_signal(&run.changed);
  pthread_mutex_unlock(&run.mutex);
}

// Claims and runs the next job; false when none is left or the run stops.
bool run_next_job(Run &run, void *state) {
  if (run.stop.load(std::memory_order_relaxed)) return false;
  const int64_t job = run.next.fetch_add(1, std::memory_order_relaxed);
  if (job >= run.count) return false;
  run.jobs->run(state, job);
  run.done.fetch_add(1, std::memory_order_release);
  return true;
}

// Body of a started worker thread.
void *worker_thread(void *argument) {
  Run &run = *static_cast<Run *>(argument);
  void *state = run.jobs->start_worker();
  if (state != nullptr) {
    while (run_next_job(run, state)) {
      if (run.reporting) announce(run);
    }
    run.jobs->stop_worker(state);
  }
  pthread_mutex_lock(&run.mutex);
  --run.running;
  pthread_cond_signal(&run.changed);
  pthread_mutex_unlock(&run.mutex);
  return nullptr;
}

// The calling thread's side of the progress reports.
class Reporter {
 public:
  Reporter(Run &run, const JobProgress &progress) : run_(run), progress_(progress) {}

  // Whether a report is due: jobs finished since the last one, and progress
  // still wants to hear of them.
  bool news() const {
    return progress_.report != nullptr && !asked_to_stop_ &&
           run_.done.load(std::memory_order_acquire) != reported_;
  }

  // Reports the finished count if it moved since the last report.
  void report() {
    if (!news()) return;
    const int64_t done = run_.done.load(std::memory_order_acquire);
    reported_ = done;
    if (progress_.report(done, run_.count, progress_.user) != 0) {
      asked_to_stop_ = true;
      run_.stop.store(true, std::memory_order_relaxed);
    }
  }

  // Waits until every started thread has stopped, reporting as jobs finish.
  void wait_for_workers() {
    pthread_mutex_lock(&run_.mutex);
    while (run_.running > 0) {
      if (news()) {
        pthread_mutex_unlock(&run_.mutex);
        report();
        pthread_mutex_lock(&run_.mutex);
        continue;
      }
      pthread_cond_wait(&run_.changed, &run_.mutex);
    }
    pthread_mutex_unlock(&run_.mutex);
  }

  bool asked_to_stop() const { return asked_to_stop_; }

 private:
  Run &run_;
  const JobProgress &progress_;
  int64_t reported_ = 0;
  bool asked_to_stop_ = false;
};

int32_t online_cpus() {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus < 1) return 1;
  return cpus > kMaxWorkers ? kMaxWorkers : static_cast<int32_t>(cpus);
}

}  // namespace

int32_t worker_count(int32_t threads, int64_t count) {
  int64_t workers = threads == 0 ? online_cpus() : threads;
  if (workers > kMaxWorkers) workers = kMaxWorkers;
  if (count >= 1 && workers > count) workers = count;
  return workers < 1 ? 1 : static_cast<int32_t>(workers);
}

bool start_thread(pthread_t *thread, void *(*body)(void *), void *argument) {
  // Faults raised by the code itself stay deliverable; everything else is
  // left to the process's own threads.
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  const bool started = pthread_create(thread, nullptr, body, argument) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

int run_jobs(Jobs &jobs, int64_t count, int32_t threads, const JobProgress &progress, int64_t *finished,
             ThreadStarter start) {
  if (finished != nullptr) *finished = 0;
  if (count == 0) return RAMAN_DENOISE_OK;
  Run run;
  run.jobs = &jobs;
  run.count = count;
  run.reporting = progress.report != nullptr;

  // The other workers' threads; without room to record them the calling
  // thread works alone.
  const int32_t others = worker_count(threads, count) - 1;
  auto *started = others > 0 ? static_cast<pthread_t *>(std::malloc(sizeof(pthread_t) * others)) : nullptr;
  int32_t started_count = 0;
  for (int32_t i = 0; started != nullptr && i < others; ++i) {
    pthread_mutex_lock(&run.mutex);
    ++run.running;
    pthread_mutex_unlock(&run.mutex);
    if (!start(&started[started_count], worker_thread, &run)) {
      pthread_mutex_lock(&run.mutex);
      --run.running;
      pthread_mutex_unlock(&run.mutex);
      break;  // the system is short of threads: make do with those running
    }
    ++started_count;
  }

  Reporter reporter(run, progress);
  void *state = jobs.start_worker();
  if (state != nullptr) {
    while (run_next_job(run, state)) reporter.report();
    jobs.stop_worker(state);
  }
  reporter.wait_for_workers();
  for (int32_t i = 0; i < started_count; ++i) pthread_join(started[i], nullptr);
  std::free(started);
  reporter.report();  // the last jobs, if they finished after the last wake-up
  pthread_mutex_destroy(&run.mutex);
  pthread_cond_destroy(&run.changed);

  const int64_t done = run.done.load(std::memory_order_acquire);
  if (finished != nullptr) *finished = done;
  if (done == count) return RAMAN_DENOISE_OK;
  // Fewer than all: either progress asked to stop, or no worker could start.
  if (reporter.asked_to_stop()) return RAMAN_DENOISE_ERROR_CANCELLED;
  return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
}

}  // namespace wsj

extern "C" int raman_denoise_batch_threads(const raman_denoise_batch_options *options, int64_t count,
                                           int *threads) {
  if (threads == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  const int asked = options != nullptr ? options->threads : 0;
  if (asked < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  *threads = wsj::worker_count(asked, count);
  return RAMAN_DENOISE_OK;
}
