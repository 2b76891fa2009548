/*
 * Makes text blocks on a pool of threads and hands them on in order from the calling thread.
 * Workers claim block numbers from a shared counter and fill a ring of slots. The caller empties
 * the slots in block order, gathers their text into pieces and passes each piece to take. One
 * mutex and one condition variable guard the counters, the ready flags and the stop flag. With
 * fewer than two workers a plain loop does the same.
 */
#include "parallel_blocks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define WSIO_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace wsio {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

bool one_by_one(std::size_t blocks, const std::function<void(std::size_t, std::string &)> &make,
                const std::function<bool(std::string &)> &take) {
  std::string piece;
  piece.reserve(kPiece + kPiece / 4);
  for (std::size_t block = 0; block < blocks; ++block) {
    make(block, piece);
    if (piece.size() >= kPiece || block + 1 == blocks) {
      if (!take(piece)) return false;
      piece.clear();
    }
  }
  return true;
}

}  // namespace

bool in_parallel_blocks(std::size_t blocks, int threads, const std::function<void(std::size_t, std::string &)> &make,
                        const std::function<bool(std::string &)> &take) {
#if defined(WSIO_THREADS)
  std::size_t workers = threads > 0 ? static_cast<std::size_t>(threads) : std::thread::hardware_concurrency();
  // No more threads than blocks; zero blocks, or a CPU count reported as 0, end in the plain loop.
  workers = std::min(workers, blocks);
  if (workers < 2) return one_by_one(blocks, make, take);

  // A window of slots, block b in slot b % window: made by any worker once
  // the block before it by a window was taken.
  const std::size_t window = 4 * workers;
  struct Slot {
    std::string text;
    bool ready = false;
  };
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next_made = 0, next_taken = 0;
  bool stop = false;
  std::exception_ptr failure;

  const auto work = [&] {
    for (;;) {
      std::size_t block;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // With 4 workers the window is 16, so block 16, which reuses slot 0, waits until block 0
        // is taken.
        changed.wait(lock, [&] { return stop || next_made == blocks || next_made < next_taken + window; });
        if (stop || next_made == blocks) return;
        block = next_made++;
      }
      // Written without the lock: the window leaves this slot to one worker until ready is set.
      std::string &text = slots[block % window].text;
      try {
        text.clear();
        make(block, text);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        changed.notify_all();
        return;
      }
      std::lock_guard<std::mutex> lock(mutex);
      slots[block % window].ready = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t k = 0; k < workers; ++k) pool.emplace_back(work);

  bool taken_all = true;
  std::string piece;
  for (std::size_t block = 0; block < blocks; ++block) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return stop || slots[block % window].ready; });
      if (stop) break;
    }
    Slot &slot = slots[block % window];
    piece.append(slot.text);
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Cleared in the same locked step that advances next_taken, so the next block in this slot
      // never meets a stale flag.
      slot.ready = false;
      ++next_taken;
      changed.notify_all();
    }
    if (piece.size() >= kPiece || block + 1 == blocks) {
      if (!take(piece)) {
        taken_all = false;
        break;
      }
      piece.clear();
    }
  }
  {
    // Wakes workers still waiting for room, which join would otherwise wait on forever.
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    changed.notify_all();
  }
  for (std::thread &thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
  return taken_all;
#else
  (void)threads;
  return one_by_one(blocks, make, take);
#endif
}

}  // namespace wsio
