// A pool of reusable work blocks, shared by concurrent calls without a lock.
//
// A call takes a block, works in it and gives it back; the next call, on any
// thread, reuses it, so steady use allocates nothing.  Taking swaps a block
// out of one of kSlots atomic slots (leaving null), giving back swaps it into
// an empty slot: a block is held by one caller at a time, and the acquire /
// release pair hands its memory over cleanly.  A caller searches from the
// slot of the processor it runs on, so calls on different cores touch
// different slots, and a core mostly reuses the block still in its cache.
// An empty pool makes a new block; a full pool frees the block given back.
// So the pool keeps at most as many blocks as calls ever overlapped, and
// never more than kSlots.
//
// Nothing in a block carries meaning from one call to the next: every call
// writes what it reads.  The pool object is constant-initialised static
// storage (no constructor at load) and frees nothing at exit, so a call still
// running on another thread while the process ends keeps a valid block.
#pragma once

#include <sched.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace wsj {

template <typename Block>
class BlockPool {
  // Blocks are raw storage that no constructor or destructor touches.
  static_assert(std::is_trivially_default_constructible_v<Block> && std::is_trivially_destructible_v<Block>);

 public:
  static constexpr int kSlots = 64;

  constexpr BlockPool() = default;
  BlockPool(const BlockPool &) = delete;
  BlockPool &operator=(const BlockPool &) = delete;

  // A kept block, or a new one; null only when no memory can be had.  The
  // contents are whatever the last user left.
  Block *take() {
    // A block given back while the first search passed its slot is found
    // by the second; only then is a new one made.
    const int first = preferred_slot();
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kSlots; ++i) {
        std::atomic<Block *> &slot = slots_[(first + i) % kSlots].block;
        if (slot.load(std::memory_order_relaxed) == nullptr) continue;
        Block *block = slot.exchange(nullptr, std::memory_order_acquire);
        if (block != nullptr) return block;
      }
    }
    return allocate();
  }

  // Keeps the block for the next caller, or frees it when every slot is full.
  void give_back(Block *block) {
    const int first = preferred_slot();
    for (int i = 0; i < kSlots; ++i) {
      std::atomic<Block *> &slot = slots_[(first + i) % kSlots].block;
      Block *empty = nullptr;
      if (slot.load(std::memory_order_relaxed) != nullptr) continue;
      if (slot.compare_exchange_strong(empty, block, std::memory_order_release, std::memory_order_relaxed)) {
        return;
      }
    }
    std::free(block);
  }

 private:
  // The search starts at the slot of the processor the caller runs on, so
  // that calls on different processors use different slots (no cache line
  // moves between cores) and a block mostly stays with the core whose cache
  // holds it.  Any slot serves any caller; this only orders the search.
  static int preferred_slot() {
    const int cpu = sched_getcpu();
    return cpu >= 0 ? cpu % kSlots : 0;
  }

  // Cache-line aligned, so that blocks of concurrent calls share no line and
  // vector loads within a block do not straddle lines needlessly.
  static Block *allocate() {
    constexpr std::size_t kAlignment = alignof(Block) > 64 ? alignof(Block) : 64;
    void *memory = nullptr;
    if (posix_memalign(&memory, kAlignment, sizeof(Block)) != 0) return nullptr;
    return static_cast<Block *>(memory);
  }

  // One slot per cache line.
  struct alignas(64) Slot {
    std::atomic<Block *> block{nullptr};
  };
  Slot slots_[kSlots] = {};
};

// A block borrowed from a pool for the lifetime of the object.  For the
// building blocks that report nothing: like the dynamic arrays, they end the
// process (abort) when no memory can be had rather than run without storage.
template <typename Block>
class Borrowed {
 public:
  explicit Borrowed(BlockPool<Block> &pool) : pool_(pool), block_(pool.take()) {
    if (block_ == nullptr) std::abort();
  }
  ~Borrowed() { pool_.give_back(block_); }
  Borrowed(const Borrowed &) = delete;
  Borrowed &operator=(const Borrowed &) = delete;

  Block &operator*() const { return *block_; }
  Block *operator->() const { return block_; }

 private:
  BlockPool<Block> &pool_;
  Block *block_;
};

}  // namespace wsj
