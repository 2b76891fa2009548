// The worker pool behind the batch functions: every job exactly once, the
// fallbacks when threads or worker state cannot be had, a finished prefix on
// cancellation (on several threads too, whatever the scheduler does), and
// the worker threads' signal mask.
#include "runtime/parallel_jobs.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Jobs that count their runs and record the threads they ran on.
class CountingJobs final : public wsj::Jobs {
 public:
  explicit CountingJobs(int64_t count) : runs_(static_cast<std::size_t>(count)) {}

  void *start_worker() override {
    const int worker = started_.fetch_add(1);
    if (worker < refuse_first_) return nullptr;
    return new int(worker);
  }
  void run(void *state, int64_t job) override {
    runs_[static_cast<std::size_t>(job)].fetch_add(1);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    const std::lock_guard<std::mutex> lock(mutex_);
    threads_.insert(pthread_self());
    if (!pthread_equal(pthread_self(), caller_) && sigismember(&mask, SIGINT) != 1) unmasked_worker_ = true;
    (void)state;
  }
  void stop_worker(void *state) override {
    delete static_cast<int *>(state);
    stopped_.fetch_add(1);
  }

  // The first `n` workers asked for state get none.
  void refuse_first(int n) { refuse_first_ = n; }
  int runs_of(int64_t job) const { return runs_[static_cast<std::size_t>(job)].load(); }
  int64_t jobs_run() const {
    int64_t total = 0;
    for (const auto &r : runs_) total += r.load() > 0 ? 1 : 0;
    return total;
  }
  std::size_t thread_count() const { return threads_.size(); }
  int started() const { return started_.load(); }
  int stopped() const { return stopped_.load(); }
  bool unmasked_worker() const { return unmasked_worker_; }

 private:
  std::vector<std::atomic<int>> runs_;
  std::atomic<int> started_{0};
  std::atomic<int> stopped_{0};
  int refuse_first_ = 0;
  std::mutex mutex_;
  std::set<pthread_t> threads_;
  pthread_t caller_ = pthread_self();
  bool unmasked_worker_ = false;
};

const wsj::JobProgress kNoProgress = {nullptr, nullptr};

TEST(ParallelJobs, EveryJobRunsExactlyOnce) {
  struct Case {
    int64_t count;
    int32_t threads;
  };
  const Case cases[] = {{1, 8}, {5, 8}, {100, 3}, {1000, 0}, {7, 1}};
  for (const Case &c : cases) {
    CountingJobs jobs(c.count);
    int64_t finished = -1;
    ASSERT_EQ(wsj::run_jobs(jobs, c.count, c.threads, kNoProgress, &finished), RAMAN_DENOISE_OK);
    EXPECT_EQ(finished, c.count);
    for (int64_t job = 0; job < c.count; ++job) ASSERT_EQ(jobs.runs_of(job), 1) << "job " << job << " of " << c.count;
    EXPECT_EQ(jobs.started(), wsj::worker_count(c.threads, c.count)) << c.count;
    EXPECT_EQ(jobs.stopped(), jobs.started()) << "every state released";
    EXPECT_LE(jobs.thread_count(), static_cast<std::size_t>(jobs.started()));
    EXPECT_FALSE(jobs.unmasked_worker()) << "worker threads block asynchronous signals";
  }
  CountingJobs none(0);
  int64_t finished = -1;
  EXPECT_EQ(wsj::run_jobs(none, 0, 4, kNoProgress, &finished), RAMAN_DENOISE_OK);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(none.started(), 0) << "no worker for no job";
}

TEST(ParallelJobs, WorkerCountStaysWithinTheJobsAndTheLimit) {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  EXPECT_EQ(wsj::worker_count(0, 1 << 20), cpus < 1 ? 1 : std::min<long>(cpus, wsj::kMaxWorkers));
  EXPECT_EQ(wsj::worker_count(5, 3), 3);
  EXPECT_EQ(wsj::worker_count(5, 0), 5);
  EXPECT_EQ(wsj::worker_count(1, 100), 1);
  EXPECT_EQ(wsj::worker_count(100000, 1 << 20), wsj::kMaxWorkers);
}

std::atomic<int> starts_allowed{0};
bool start_some(pthread_t *thread, void *(*body)(void *), void *argument) {
  if (starts_allowed.fetch_sub(1) <= 0) return false;
  return wsj::start_thread(thread, body, argument);
}

// The public count is the runner's own, and refuses what the batches refuse.
TEST(ParallelJobs, PublicThreadCountIsTheRunnersOwn) {
  for (const int asked : {0, 1, 3, 5000}) {
    for (const int64_t count : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{1} << 40}) {
      raman_denoise_batch_options options{};
      options.threads = asked;
      int threads = -1;
      ASSERT_EQ(raman_denoise_batch_threads(&options, count, &threads), RAMAN_DENOISE_OK);
      EXPECT_EQ(threads, wsj::worker_count(asked, count)) << asked << " " << count;
    }
  }
  int threads = -1;
  EXPECT_EQ(raman_denoise_batch_threads(nullptr, 7, &threads), RAMAN_DENOISE_OK);
  EXPECT_EQ(threads, wsj::worker_count(0, 7));
  raman_denoise_batch_options negative{};
  negative.threads = -1;
  EXPECT_EQ(raman_denoise_batch_threads(nullptr, 7, nullptr), RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_batch_threads(&negative, -1, &threads), RAMAN_DENOISE_ERROR_BAD_COUNT);
  EXPECT_EQ(raman_denoise_batch_threads(&negative, 7, &threads), RAMAN_DENOISE_ERROR_BAD_THREADS);
}

TEST(ParallelJobs, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  for (const int allowed : {0, 2}) {
    starts_allowed = allowed;
    CountingJobs jobs(200);
    int64_t finished = -1;
    ASSERT_EQ(wsj::run_jobs(jobs, 200, 8, kNoProgress, &finished, start_some), RAMAN_DENOISE_OK) << allowed;
    EXPECT_EQ(finished, 200);
    for (int64_t job = 0; job < 200; ++job) ASSERT_EQ(jobs.runs_of(job), 1) << job;
    EXPECT_EQ(jobs.started(), allowed + 1) << "the started threads and the calling thread";
  }
}

TEST(ParallelJobs, WorkersWithoutStateTakeNoJob) {
  // The first worker asked (a started thread or the caller) gets nothing:
  // the others do everything.
  CountingJobs some(300);
  some.refuse_first(1);
  int64_t finished = -1;
  ASSERT_EQ(wsj::run_jobs(some, 300, 3, kNoProgress, &finished), RAMAN_DENOISE_OK);
  EXPECT_EQ(finished, 300);
  for (int64_t job = 0; job < 300; ++job) ASSERT_EQ(some.runs_of(job), 1) << job;
  EXPECT_EQ(some.stopped(), 2);

  CountingJobs none(50);
  none.refuse_first(1000);
  finished = -1;
  EXPECT_EQ(wsj::run_jobs(none, 50, 4, kNoProgress, &finished), RAMAN_DENOISE_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(none.jobs_run(), 0);
  EXPECT_EQ(none.stopped(), 0);
}

struct Reports {
  pthread_t caller = pthread_self();
  std::atomic<int> inside{0};
  bool overlapped = false;
  bool other_thread = false;
  std::vector<int64_t> done;
  int64_t cancel_at = -1;
};

int note(int64_t done, int64_t, void *user) {
  auto &r = *static_cast<Reports *>(user);
  if (r.inside.fetch_add(1) != 0) r.overlapped = true;
  if (!pthread_equal(pthread_self(), r.caller)) r.other_thread = true;
  r.done.push_back(done);
  r.inside.fetch_sub(1);
  return r.cancel_at >= 0 && done >= r.cancel_at ? 1 : 0;
}

TEST(ParallelJobs, ProgressIsSerialOnTheCallingThreadAndMonotonic) {
  for (const int32_t threads : {1, 2, 8}) {
    Reports r;
    CountingJobs jobs(5000);
    ASSERT_EQ(wsj::run_jobs(jobs, 5000, threads, {note, &r}, nullptr), RAMAN_DENOISE_OK);
    EXPECT_FALSE(r.overlapped);
    EXPECT_FALSE(r.other_thread);
    ASSERT_FALSE(r.done.empty());
    for (std::size_t i = 1; i < r.done.size(); ++i) ASSERT_LT(r.done[i - 1], r.done[i]) << "a report per change";
    EXPECT_EQ(r.done.back(), 5000);
  }
}

TEST(ParallelJobs, CancellationLeavesAFinishedPrefix) {
  for (const int32_t threads : {1, 4}) {
    Reports r;
    r.cancel_at = 10;
    const int64_t count = 100000;
    CountingJobs jobs(count);
    int64_t finished = -1;
    const int status = wsj::run_jobs(jobs, count, threads, {note, &r}, &finished);
    ASSERT_GE(finished, 10);
    EXPECT_EQ(status, finished < count ? RAMAN_DENOISE_ERROR_CANCELLED : RAMAN_DENOISE_OK);
    for (int64_t job = 0; job < count; ++job) {
      ASSERT_EQ(jobs.runs_of(job), job < finished ? 1 : 0) << "job " << job << ", finished " << finished;
    }
    EXPECT_GE(r.done.back(), 10) << "no report after the cancelling one";
    if (threads == 1) {
      EXPECT_EQ(finished, 10) << "one thread stops right after the cancelling report";
    }
  }
}

// Jobs whose workers other than the calling thread wait inside their first
// job until the calling thread is done with its own (its stop_worker): a
// stop asked for at its first report comes while every other worker is
// busy, however the threads are scheduled, and is in force when they go on.
class HeldJobs final : public wsj::Jobs {
 public:
  explicit HeldJobs(int64_t count) : runs_(static_cast<std::size_t>(count)) {}

  void *start_worker() override { return this; }
  void run(void *, int64_t job) override {
    if (!on_calling_thread()) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait(lock, [this] { return free_; });
    }
    runs_[static_cast<std::size_t>(job)].fetch_add(1);
  }
  void stop_worker(void *) override {
    if (!on_calling_thread()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }

  int runs_of(int64_t job) const { return runs_[static_cast<std::size_t>(job)].load(); }

 private:
  bool on_calling_thread() const { return pthread_equal(pthread_self(), caller_) != 0; }

  std::vector<std::atomic<int>> runs_;
  pthread_t caller_ = pthread_self();
  std::mutex mutex_;
  std::condition_variable released_;
  bool free_ = false;
};

int stop_at_once(int64_t done, int64_t, void *user) {
  static_cast<std::vector<int64_t> *>(user)->push_back(done);
  return 1;
}

// The batches' tests cancel on several threads with real work, where the
// other workers may claim every job before the calling thread reports.
// Here they cannot: the calling thread's first report (after its own job)
// asks to stop while each other worker holds one job, and then no job
// starts any more.
TEST(ParallelJobs, CancelOnSeveralThreadsStopsEveryWorker) {
  constexpr int64_t kCount = 1000;
  for (const int32_t threads : {2, 4, 8}) {
    HeldJobs jobs(kCount);
    std::vector<int64_t> reports;
    int64_t finished = -1;
    EXPECT_EQ(wsj::run_jobs(jobs, kCount, threads, {stop_at_once, &reports}, &finished),
              RAMAN_DENOISE_ERROR_CANCELLED);
    EXPECT_GE(finished, 1) << threads << " threads";
    EXPECT_LE(finished, threads) << threads << " threads: each worker ends the one job it had";
    for (int64_t job = 0; job < kCount; ++job) {
      ASSERT_EQ(jobs.runs_of(job), job < finished ? 1 : 0) << "job " << job << ", finished " << finished;
    }
    EXPECT_EQ(reports, std::vector<int64_t>{1}) << "one report, after the calling thread's own job";
  }
}

}  // namespace
