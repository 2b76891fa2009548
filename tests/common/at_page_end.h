// Values at the very end of a page whose next page may be neither read nor
// written: a read or write past the last value stops the program in any
// build, sanitizers or not.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// n values of T ending where a page ends, followed by an inaccessible page.
template <class T>
class AtPageEnd {
 public:
  explicit AtPageEnd(size_t n) : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    bytes_ = (n * sizeof(T) + page_ - 1) / page_ * page_ + page_;
    void *m = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    auto *guard = static_cast<char *>(m) + (bytes_ - page_);
    if (mprotect(guard, page_, PROT_NONE) != 0) {
      munmap(m, bytes_);
      return;
    }
    map_ = m;
    data_ = reinterpret_cast<T *>(guard) - n;
    size_ = n;
  }
  AtPageEnd(const std::vector<T> &values, size_t n) : AtPageEnd(n) {
    if (data_ != nullptr) std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), data_);
  }
  ~AtPageEnd() {
    if (map_ != nullptr) munmap(map_, bytes_);
  }
  AtPageEnd(const AtPageEnd &) = delete;
  AtPageEnd &operator=(const AtPageEnd &) = delete;

  bool mapped() const { return map_ != nullptr; }
  T *data() const { return data_; }
  std::vector<T> values() const { return std::vector<T>(data_, data_ + size_); }

 private:
  size_t page_;
  size_t bytes_ = 0;
  void *map_ = nullptr;
  T *data_ = nullptr;
  size_t size_ = 0;
};

// For GoogleTest: the mapping exists.
#define ASSERT_MAPPED(a) ASSERT_TRUE((a).mapped()) << "mmap or mprotect failed"
