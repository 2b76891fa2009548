// A pool of reusable work blocks, shared by concurrent calls without a lock.
//
// A call takes a block, works in it and gives it back; the next call, on any
// thread, reuses it, so steady use allocates nothing.  Taking swaps a block
// out of one of kSlots atomic slots (leaving null), giving back swaps it into
// an empty slot: a block is held by one caller at a time, and the acquire /
// release pair hands its memory over cleanly.  A caller searches from the
// slot of the processor it runs on, so calls on different cores touch
// different slots, and a core mostly reuses the block still in its cache.
// A new block is made only when every block there is has a holder (a search
// that misses a block moving between slots searches again), and a full pool
// frees the block given back.  So the pool holds exactly as many blocks as
// calls ever overlapped, however many calls there are, and keeps at most
// kSlots of them between calls.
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
    holders_.fetch_add(1);
    const int first = preferred_slot();
    for (;;) {
      if (Block *block = search(first)) return block;
      // Nothing seen.  While there are at least as many blocks as holders
      // (this caller among them), one of them is in a slot or on its way
      // into one: search again.  Only when every block has a holder is a
      // new one made.
      int made = made_.load();
      if (made >= holders_.load()) continue;
      if (!made_.compare_exchange_weak(made, made + 1)) continue;
      Block *block = allocate();
      if (block == nullptr) {
        made_.fetch_sub(1);
        holders_.fetch_sub(1);
      }
      return block;
    }
  }

  // Blocks that exist now (kept in slots or held).
  int blocks() const { return made_.load(); }

  // Keeps the block for the next caller, or frees it when every slot is full.
  void give_back(Block *block) {
    if (!place(block)) {
      std::free(block);
      made_.fetch_sub(1);
    }
    holders_.fetch_sub(1);
  }

 private:
  // Takes a block out of the first slot that holds one, from `first` on.
  Block *search(int first) {
    for (int i = 0; i < kSlots; ++i) {
      std::atomic<Block *> &slot = slots_[(first + i) % kSlots].block;
      if (slot.load(std::memory_order_relaxed) == nullptr) continue;
      Block *block = slot.exchange(nullptr, std::memory_order_acquire);
      if (block != nullptr) return block;
    }
    return nullptr;
  }

  // Puts the block into the first empty slot from the caller's own on;
  // false when every slot is full.
  bool place(Block *block) {
    const int first = preferred_slot();
    for (int i = 0; i < kSlots; ++i) {
      std::atomic<Block *> &slot = slots_[(first + i) % kSlots].block;
      Block *empty = nullptr;
      if (slot.load(std::memory_order_relaxed) != nullptr) continue;
      if (slot.compare_exchange_strong(empty, block, std::memory_order_release, std::memory_order_relaxed)) {
        return true;
      }
    }
    return false;
  }

  // The search starts at the slot of the processor the caller runs on, so
  // that calls on different processors use different slots (no cache line
  // moves between cores) and a block mostly stays with the core whose cache
  // holds it.  Any slot serves any caller; this only orders the search.
  // WebAssembly has no processor numbers: the search starts at the first.
  static int preferred_slot() {
#if defined(__EMSCRIPTEN__)
    return 0;
#else
    const int cpu = sched_getcpu();
    return cpu >= 0 ? cpu % kSlots : 0;
#endif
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
  alignas(64) std::atomic<int> holders_{0};  // calls between take and the end of give_back
  alignas(64) std::atomic<int> made_{0};     // blocks that exist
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
