// The cache line: work arrays that the vector transforms read or write
// start on one (alignas(kCacheLine)), so that no vector load or store of
// theirs straddles two lines (one that does costs about twice as much) and
// how fast a call runs does not depend on where its workspace happens to
// lie.  Blocks of the work-block pool start on one too
// (runtime/block_pool.h).
#pragma once

#include <cstddef>

namespace wsj {

inline constexpr std::size_t kCacheLine = 64;

}  // namespace wsj
