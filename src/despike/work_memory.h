// Heap blocks of the despiking family: allocated with malloc so that a
// failure becomes a status code (the library never throws or aborts on it),
// freed when the holder goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace wsj::despike {

// count elements of T, or nullptr when the size overflows or malloc fails.
template <typename T>
class Block {
 public:
  Block() = default;
  explicit Block(std::int64_t count) { allocate(count); }
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  ~Block() { std::free(data_); }

  bool allocate(std::int64_t count) {
    std::free(data_);
    data_ = nullptr;
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxCount) return false;
    const std::size_t bytes = static_cast<std::size_t>(count == 0 ? 1 : count) * sizeof(T);
    data_ = static_cast<T *>(std::malloc(bytes));
    return data_ != nullptr;
  }
  T *get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  static constexpr std::uint64_t kMaxCount =
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(T);
  T *data_ = nullptr;
};

// Whether count elements of `bytes_per_element` bytes can be addressed.
inline bool addressable(std::int64_t count, std::int64_t bytes_per_element) {
  return count >= 0 && bytes_per_element > 0 &&
         count <= std::numeric_limits<std::ptrdiff_t>::max() / bytes_per_element;
}

// Whether rows x columns elements of `bytes_per_element` bytes can be
// addressed, without forming the product (which may pass 64 bits):
// floor(floor(M / b) / r) = floor(M / (b r)).
inline bool addressable(std::int64_t rows, std::int64_t columns, std::int64_t bytes_per_element) {
  if (rows < 0 || columns < 0 || bytes_per_element <= 0) return false;
  return rows == 0 || columns <= std::numeric_limits<std::ptrdiff_t>::max() / bytes_per_element / rows;
}

}  // namespace wsj::despike
