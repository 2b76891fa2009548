/*
 * Splits a byte source into numbered lines of UTF-8. next() looks for the nearest CR or LF in
 * text_; when it needs more bytes it calls fill(), which settles the encoding on its first run and
 * then adds a chunk by way of take_utf8 or append_utf16. start_ marks the line being read and
 * scanned_ how much of it has been searched, so the offsets cached in cr_ and lf_ must move when
 * fill() drops consumed bytes. Lines go out as views into text_, which a later fill() may
 * invalidate. ReplayedLines hands out stored lines before passing calls on to another input.
 */
#include "line_reader.h"

#include <algorithm>
#include <cstring>

namespace wsio {
namespace {

constexpr std::size_t kChunk = std::size_t{256} << 10;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

bool is_separator(char c) { return c == ',' || c == ';' || c == '\t' || c == ' '; }



// Expects a point that is no surrogate and not above 0x10FFFF, which append_utf16 ensures. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8_point(std::string &out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

LineReader::LineReader(ByteSource &source, std::string_view source_name, const ReadLimits &limits)
    : source_(source), name_(source_name), limits_(limits) {}

Failure LineReader::failure(const std::string &what) const { return {name_ + ": " + what}; }

std::size_t LineReader::NextByte::next(const std::string &text, std::size_t from) {
  if (at != SIZE_MAX && at >= from) return at;
  // Nothing was found up to `searched` and the text has not grown since, so a file without any CR
  // does not have its buffer searched again for every line.
  if (at == SIZE_MAX && searched == text.size() && from <= searched) return text.size();
  // After a miss only the bytes past `searched` are new; after a hit that now lies behind `from`,
  // the search restarts at `from`.
  const std::size_t start = std::max(from, at == SIZE_MAX ? searched : from);
  const void *found = std::memchr(text.data() + start, byte, text.size() - start);
  searched = text.size();
  at = found ? static_cast<std::size_t>(static_cast<const char *>(found) - text.data()) : SIZE_MAX;
  return at == SIZE_MAX ? text.size() : at;
}

void LineReader::NextByte::moved(std::size_t removed) {
  // Cannot wrap below zero: next() asks both searchers for a position at or after start_ before it
  // calls fill(), and `removed` is start_.
  if (at != SIZE_MAX) at -= removed;
  searched = searched > removed ? searched - removed : 0;
}

// 1-based number of the line holding text_[offset].
std::size_t LineReader::line_at(std::size_t offset) const {
  std::size_t line = lines_ + 1;
  for (std::size_t k = start_; k < offset; ++k) {
    // The LF of a CR LF pair is skipped because its CR has already counted, so "a\r\nb" up to the
    // b adds one line, not two.
    const bool lf_after_cr = text_[k] == '\n' && k > start_ && text_[k - 1] == '\r';
    if ((text_[k] == '\n' && !lf_after_cr) || text_[k] == '\r') ++line;
  }
  return line;
}

Outcome<bool> LineReader::detect_encoding(std::string &raw) {
  auto got = read_up_to(source_, raw, 4);
  if (!got) return got.failure();
  const std::string_view bytes = raw;
  // UTF-32 LE has to be tested before UTF-16 LE, since FF FE begins both marks. The explicit
  // length 4 keeps the NUL bytes, at which a plain literal would end.
  if (starts_with(bytes, std::string_view("\xFF\xFE\0\0", 4)) || starts_with(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
    return failure("UTF-32 text is not read; save the file as UTF-8");
  }
  if (starts_with(bytes, "\xFF\xFE")) {
    encoding_ = Encoding::utf16le;
    raw.erase(0, 2);
  } else if (starts_with(bytes, "\xFE\xFF")) {
    encoding_ = Encoding::utf16be;
    raw.erase(0, 2);
  } else {
    // Bytes read for the test stay in `raw` for fill() to decode; a UTF-8 mark among them is left
    // for take_utf8 to drop.
    encoding_ = Encoding::utf8;
  }
  return true;
}

// Takes the UTF-8 (or 8-bit) input that has just been read to the end of
// the text, from `from`: its U+FEFF marks are dropped (one split at the end
// waits for the rest of it), a NUL byte is refused at its line.
std::optional<Failure> LineReader::take_utf8(std::size_t from, bool at_end) {
  std::size_t mark = text_.find(kUtf8Mark, from);
  if (mark != std::string::npos) {
    // Compacts in place: `kept` never passes `at`, so no byte is overwritten before it has been
    // copied.
    std::size_t kept = mark;
    for (std::size_t at = mark; at < text_.size();) {
      if (text_.compare(at, kUtf8Mark.size(), kUtf8Mark) == 0) {
        at += kUtf8Mark.size();
      } else {
        text_[kept++] = text_[at++];
      }
    }
    text_.resize(kept);
  }
  if (!at_end) {
    // A chunk ending in EF BB, or in EF alone, may hold the start of a mark. Those bytes go to
    // carry_, and fill() puts them back ahead of the next chunk; at the end of input they stay in
    // the text.
    for (std::size_t keep = 2; keep >= 1; --keep) {
      if (text_.size() >= from + keep &&
          kUtf8Mark.substr(0, keep) == std::string_view(text_).substr(text_.size() - keep)) {
        carry_ = text_.substr(text_.size() - keep);
        text_.resize(text_.size() - keep);
        break;
      }
    }
  }
  if (const void *nul = std::memchr(text_.data() + from, '\0', text_.size() - from)) {
    const auto offset = static_cast<std::size_t>(static_cast<const char *>(nul) - text_.data());
    return Failure{name_ + ":" + std::to_string(line_at(offset)) +
                   ": NUL byte: not a text file (UTF-16 text needs its byte-order mark; or save the file as UTF-8)"};
  }
  return std::nullopt;
}

std::optional<Failure> LineReader::append_utf16(std::string_view raw, bool at_end) {
  std::string bytes = carry_;
  bytes.append(raw);
  carry_.clear();
  const bool big_endian = encoding_ == Encoding::utf16be;
  const auto malformed = [&] {
    // units_ does not count the two bytes of the byte-order mark, hence the 2 added: with three
    // units decoded before the bad one, the message names byte 8, counted from 0.
    return failure("not well-formed UTF-16 at byte " + std::to_string(2 + 2 * units_) + "; save the file as UTF-8");
  };
  const std::size_t whole = bytes.size() / 2 * 2;
  for (std::size_t k = 0; k < whole; k += 2, ++units_) {
    const auto first = static_cast<unsigned char>(bytes[k]);
    const auto second = static_cast<unsigned char>(bytes[k + 1]);
    const auto unit = static_cast<char32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    char32_t point = unit;
    if (high_surrogate_ != 0) {
      if (unit < 0xDC00 || unit > 0xDFFF) {
        --units_;  // the high surrogate's position
        return malformed();
      }
      // Joins the pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The high half
      // is kept in a member, so a pair may be split between two chunks.
      point = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return malformed();
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_surrogate_ = unit;
      continue;
    }
    if (point == 0) {
      return Failure{name_ + ":" + std::to_string(line_at(text_.size())) + ": NUL character: not a text file"};
    }
    if (point != 0xFEFF) append_utf8_point(text_, point);
  }
  // Holds at most one byte, the first half of a unit cut by the end of the chunk.
  carry_ = bytes.substr(whole);
  if (at_end && (!carry_.empty() || high_surrogate_ != 0)) {
    if (high_surrogate_ != 0) --units_;
    return malformed();
  }
  return std::nullopt;
}

// Decodes another chunk of input: false when the input has ended.
Outcome<bool> LineReader::fill() {
  if (at_end_) return false;
  std::string raw;
  if (encoding_ == Encoding::unknown) {
    auto detected = detect_encoding(raw);
    if (!detected) return detected.failure();
  }
  // Waits until at least half of the text is consumed, so the bytes shifted down are never more
  // than those dropped. scanned_ counts from start_ and needs no change.
  if (start_ > 0 && start_ * 2 >= text_.size()) {
    text_.erase(0, start_);
    cr_.moved(start_);
    lf_.moved(start_);
    start_ = 0;
  }
  if (encoding_ == Encoding::utf8) {
    // Read straight into the text: the bytes are the text.
    const std::size_t from = text_.size();
    // `from` was taken before the carried bytes are added, so take_utf8 sees a mark split between
    // chunks as a whole.
    text_.append(carry_);
    carry_.clear();
    text_.append(raw);
    const std::size_t at = text_.size();
    text_.resize(at + kChunk);
    auto got = source_.read(text_.data() + at, kChunk);
    if (!got) return got.failure();
    text_.resize(at + *got);
    // Only a read of zero bytes ends the input; a short read does not.
    at_end_ = *got == 0;
    if (auto problem = take_utf8(from, at_end_)) return *problem;
    return text_.size() > from || !at_end_;
  }
  const std::size_t old_size = raw.size();
  raw.resize(old_size + kChunk);
  auto got = source_.read(raw.data() + old_size, kChunk);
  if (!got) return got.failure();
  raw.resize(old_size + *got);
  at_end_ = *got == 0;
  if (auto problem = append_utf16(raw, at_end_)) return *problem;
  return !raw.empty() || !at_end_;
}

std::optional<Failure> LineReader::check_line_bound(std::size_t length) const {
  if (length > limits_.max_line_bytes) {
    return failure("line " + std::to_string(lines_ + 1) + " is longer than " + std::to_string(limits_.max_line_bytes) +
                   " bytes: not a spectrum file (a row holds at most " + std::to_string(limits_.max_columns) +
                   " fields)");
  }
  // separators_ is counted only for lines longer than dense_line_bytes, so the length has to be
  // tested first.
  if (length > limits_.dense_line_bytes && separators_ * kBytesPerField < length) {
    return failure("line " + std::to_string(lines_ + 1) + " is longer than " +
                   std::to_string(limits_.dense_line_bytes) +
                   " bytes with fewer than one field separator (, ; tab or blank) per " +
                   std::to_string(kBytesPerField) + " bytes: not a spectrum file");
  }
  return std::nullopt;
}

Outcome<bool> LineReader::next(Line &line) {
  for (;;) {
    // Computed anew on each pass, because fill() may move or reallocate text_.
    const char *begin = text_.data() + start_ + scanned_;
    const char *end = text_.data() + text_.size();
    const std::size_t from = start_ + scanned_;
    const char *stop = text_.data() + std::min(cr_.next(text_, from), lf_.next(text_, from));
    // Separators are counted only where a line is long enough to need them
    // (from its start, the first time it is).
    const std::size_t total = scanned_ + static_cast<std::size_t>(stop - begin);
    if (total > limits_.dense_line_bytes) {
      // With a dense limit of 1000 and passes reaching 800, 1500 and 1700, the first counts
      // nothing, the second counts from the line's start and the third only the last 200 bytes.
      const char *first = scanned_ > limits_.dense_line_bytes ? begin : text_.data() + start_;
      for (const char *c = first; c < stop; ++c) separators_ += is_separator(*c);
    }
    scanned_ = total;
    if (stop < end) {
      const bool cr = *stop == '\r';
      // A CR that is the last byte so far may be half of a CR LF. Ending the line here would make
      // the LF look like an extra empty line.
      if (cr && stop + 1 == end && !at_end_) {
        auto more = fill();  // is it CR LF?
        if (!more) return more.failure();
        continue;
      }
      const std::size_t terminator = start_ + scanned_;
      const std::size_t length = scanned_;
      if (auto problem = check_line_bound(length)) return *problem;
      line.text = std::string_view(text_).substr(start_, length);
      line.number = ++lines_;
      start_ = terminator + 1;
      if (cr && start_ < text_.size() && text_[start_] == '\n') ++start_;
      scanned_ = 0;
      separators_ = 0;
      return true;
    }
    // Checks the unfinished line before more is read, so a line without an end cannot fill the
    // memory.
    if (auto problem = check_line_bound(scanned_)) return *problem;
    if (at_end_) {
      // Nothing is left after a final terminator: "a\n" gives one line, "a\nb" gives two, and an
      // empty input gives none.
      if (start_ == text_.size()) return false;
      line.text = std::string_view(text_).substr(start_);
      line.number = ++lines_;
      start_ = text_.size();
      scanned_ = 0;
      separators_ = 0;
      return true;
    }
    auto more = fill();
    if (!more) return more.failure();
  }
}

Outcome<bool> ReplayedLines::next(Line &line) {
  if (at_ < head_.size()) {
    // The view points into head_, so it does not depend on what rest_ does to its buffer. Lines
    // from rest_ keep the numbers rest_ gives them.
    line.text = head_[at_++];
    line.number = number_++;
    return true;
  }
  return rest_.next(line);
}

}  // namespace wsio
