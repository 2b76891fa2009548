// The lines of a text input, one at a time, as they arrive.
//
// Encodings: UTF-8 (with or without byte-order mark) and other
// ASCII-compatible bytes (such as Latin-1 in metadata) pass as they are;
// UTF-16 LE or BE with byte-order mark is converted to UTF-8.  Every U+FEFF
// (the mark, and any that concatenated files left inside) is dropped.
// Refused: UTF-32, UTF-16 that is not well-formed, NUL bytes (a binary
// file, or UTF-16 without its mark).  Lines end in LF, CR LF or a lone CR,
// mixed freely; a final terminator does not start another line.
//
// Memory: one chunk of input and the line being read.  A line past the
// bounds of ReadLimits is refused as soon as its bytes pass them, without
// being held further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "outcome.h"
#include "read_limits.h"

namespace wsio {

struct Line {
  std::string_view text;  // without its terminator; valid until the next call
  std::size_t number = 0;  // from 1
};

// Lines one after the other: true, false at the end of the input, or the
// failure that ends the reading.
class LineInput {
 public:
  virtual ~LineInput() = default;
  virtual Outcome<bool> next(Line &line) = 0;
};

class LineReader final : public LineInput {
 public:
  LineReader(ByteSource &source, std::string_view source_name, const ReadLimits &limits);

  Outcome<bool> next(Line &line) override;

 private:
  enum class Encoding { unknown, utf8, utf16le, utf16be };

  Outcome<bool> fill();
  Outcome<bool> detect_encoding(std::string &raw);
  std::optional<Failure> take_utf8(std::size_t from, bool at_end);
  std::optional<Failure> append_utf16(std::string_view raw, bool at_end);
  std::optional<Failure> check_line_bound(std::size_t length) const;
  std::size_t line_at(std::size_t offset) const;
  Failure failure(const std::string &what) const;

  ByteSource &source_;
  std::string name_;
  const ReadLimits &limits_;
  Encoding encoding_ = Encoding::unknown;
  std::string text_;         // decoded text; the line being read starts at start_
  std::size_t start_ = 0;
  std::size_t scanned_ = 0;  // bytes of the current line searched for its end
  std::size_t separators_ = 0;
  std::size_t lines_ = 0;    // lines returned
  bool at_end_ = false;
  std::string carry_;        // input bytes not decoded yet (a split sequence)
  std::uint64_t units_ = 0;  // UTF-16 units decoded, for messages
  char32_t high_surrogate_ = 0;

  // Where the next CR (or LF) is in the text: searched once for the bytes
  // that arrive, not again for every line.
  struct NextByte {
    char byte;
    std::size_t at = SIZE_MAX;  // its offset, or none up to `searched`
    std::size_t searched = 0;
    std::size_t next(const std::string &text, std::size_t from);  // text.size() for none
    void moved(std::size_t removed);
  };
  NextByte cr_{'\r'};
  NextByte lf_{'\n'};
};

// Lines read ahead (to recognise the file), then the rest of `rest`.
class ReplayedLines final : public LineInput {
 public:
  ReplayedLines(std::vector<std::string> head, std::size_t first_number, LineInput &rest)
      : head_(std::move(head)), number_(first_number), rest_(rest) {}
  Outcome<bool> next(Line &line) override;

 private:
  std::vector<std::string> head_;
  std::size_t at_ = 0;
  std::size_t number_;
  LineInput &rest_;
};

}  // namespace wsio
