/*
 * Fills a caller's buffer from memory, or from a prefix and then the source behind it; each source
 * keeps its position between reads, and read_up_to repeats reads until enough bytes are there.
 */
#include "byte_source.h"

#include <algorithm>
#include <cstring>

namespace wsio {

Outcome<std::size_t> MemorySource::read(char *buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, bytes_.size() - at_);
  if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
  at_ += count;
  return count;
}

Outcome<std::size_t> PrefixedSource::read(char *buffer, std::size_t capacity) {
  if (at_ < prefix_.size()) {
    const std::size_t count = std::min(capacity, prefix_.size() - at_);
    std::memcpy(buffer, prefix_.data() + at_, count);
    at_ += count;
    // This may be fewer than asked for: the source behind the prefix waits for a later call, so a
    // caller that needs more must loop.
    return count;
  }
  return rest_.read(buffer, capacity);
}

Outcome<std::size_t> read_up_to(ByteSource &source, std::string &buffer, std::size_t wanted) {
  while (buffer.size() < wanted) {
    const std::size_t old_size = buffer.size();
    buffer.resize(wanted);
    auto got = source.read(buffer.data() + old_size, wanted - old_size);
    if (!got) {
      buffer.resize(old_size);
      return got.failure();
    }
    buffer.resize(old_size + *got);
    if (*got == 0) break;
  }
  return buffer.size();
}

}  // namespace wsio
