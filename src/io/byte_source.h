// Where the bytes of an input come from: a file, a pipe, a buffer.  The
// reader pulls them in chunks, so that it never needs more of the input at
// once than one line (text) or one file's own size (SPC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "outcome.h"

namespace wsio {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes into `buffer`: how many (0 at the end of the
  // input), or an io failure.
  virtual Outcome<std::size_t> read(char *buffer, std::size_t capacity) = 0;
  // The bytes the input holds in all, when that is known ahead (a file, a
  // buffer; not a pipe): a hint for the memory to set aside.
  virtual std::size_t size_hint() const { return 0; }
};

// The bytes of a buffer the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  Outcome<std::size_t> read(char *buffer, std::size_t capacity) override;
  std::size_t size_hint() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The bytes of `prefix` (read ahead to recognise the input), then those of
// `rest`.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string prefix, ByteSource &rest) : prefix_(std::move(prefix)), rest_(rest) {}
  Outcome<std::size_t> read(char *buffer, std::size_t capacity) override;
  std::size_t size_hint() const override { return rest_.size_hint(); }

 private:
  std::string prefix_;
  std::size_t at_ = 0;
  ByteSource &rest_;
};

// Reads until `buffer` holds `wanted` bytes or the input ends.
Outcome<std::size_t> read_up_to(ByteSource &source, std::string &buffer, std::size_t wanted);

}  // namespace wsio
