// Runs body(t) on `threads` threads that start together (each waits until all
// are running), so that their calls overlap; returns when every thread ends.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

template <typename Body>
void run_together(int threads, Body body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> running;
  running.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread &thread : running) thread.join();
}
