// The pool of work blocks behind every re-entrant function: blocks are
// reused, a block is never held by two callers at once, and no more blocks
// are made than were held at once.
#include "runtime/block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "run_together.h"

namespace {

struct Block {
  double payload[512];
};

TEST(BlockPool, GivenBackBlocksAreReused) {
  static wsj::BlockPool<Block> pool;
  Block *first = pool.take();
  ASSERT_NE(first, nullptr);
  pool.give_back(first);
  EXPECT_EQ(pool.take(), first) << "the kept block, not a new one";

  // Several held at once are all distinct, and all come back.
  std::vector<Block *> held{first};
  for (int i = 0; i < 9; ++i) held.push_back(pool.take());
  EXPECT_EQ(std::set<Block *>(held.begin(), held.end()).size(), held.size());
  for (Block *b : held) pool.give_back(b);
  std::set<Block *> again;
  for (int i = 0; i < 10; ++i) again.insert(pool.take());
  EXPECT_EQ(again, std::set<Block *>(held.begin(), held.end()));
  for (Block *b : again) pool.give_back(b);
  EXPECT_EQ(pool.blocks(), 10) << "as many as were ever held at once";
}

// Each thread holds three blocks at a time, so that blocks keep moving
// between threads (a single block would mostly stay in its processor's
// slot).
TEST(ConcurrentBlockPool, NoBlockIsHeldTwice) {
  static wsj::BlockPool<Block> pool;
  constexpr int kThreads = 8;
  constexpr int kHeld = 3;
  // What each thread holds now; relaxed, so that only the pool itself can
  // order one holder's writes before the next holder's.
  std::atomic<Block *> held[kThreads][kHeld] = {};
  std::atomic<int> shared{0};
  run_together(kThreads, [&](int t) {
    for (int round = 0; round < 10000; ++round) {
      for (int k = 0; k < kHeld; ++k) {
        Block *b = pool.take();
        held[t][k].store(b, std::memory_order_relaxed);
        for (int other = 0; other < kThreads; ++other) {
          for (int j = 0; j < kHeld; ++j) {
            if ((other != t || j != k) && held[other][j].load(std::memory_order_relaxed) == b) shared.fetch_add(1);
          }
        }
        // Plain writes: the next holder, on whatever thread, must see them
        // ordered after these (ThreadSanitizer checks the hand-over).
        for (double &v : b->payload) v = round;
      }
      for (int k = kHeld - 1; k >= 0; --k) {
        Block *b = held[t][k].exchange(nullptr, std::memory_order_relaxed);
        pool.give_back(b);
      }
    }
  });
  EXPECT_EQ(shared.load(), 0);
  EXPECT_LE(pool.blocks(), kThreads * kHeld) << "never more blocks than holders at once";
  EXPECT_GE(pool.blocks(), kHeld);
}

}  // namespace
