// Work made block by block, on several threads where the build has them,
// and taken in order on the calling thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace wsio {

// Makes blocks 0 .. blocks-1 (make(block, out) appends block's text to
// `out`) and hands them to take(out) in their order, on the calling thread,
// merged into pieces of about a megabyte.  `threads` makes them: 1 the
// calling thread alone, 0 every online CPU, else that many (builds without
// threads make them on the calling thread).  At most a few blocks per
// thread wait to be taken.  False when take stopped it (no block is made
// after that).  make must be safe to run on several threads at once.
bool in_parallel_blocks(std::size_t blocks, int threads, const std::function<void(std::size_t, std::string &)> &make,
                        const std::function<bool(std::string &)> &take);

}  // namespace wsio
