/*
 * Turns the raw bytes of an input into 8-bit text and cuts that text into lines. The leading bytes
 * decide the path: UTF-16 is converted, UTF-32 is refused, and other input passes through
 * unchanged unless it holds a NUL. U+FEFF is stripped only after that step, so one search for its
 * UTF-8 form covers converted and unconverted input alike. The lines are views into the caller's
 * text, which must outlive them and stay unmodified.
 */
#include "text_encoding.h"

#include <cstring>

namespace wsio {
namespace {

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Expects a code point up to 0x10FFFF that is no surrogate; from_utf16 ensures both. U+20AC, for
// example, takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string &out, char32_t point) {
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

// 1-based number of the line holding byte `offset` (terminators as in
// split_lines).
std::size_t line_of_offset(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t k = 0; k < offset; ++k) {
    const bool lf_after_cr = text[k] == '\n' && k > 0 && text[k - 1] == '\r';
    if ((text[k] == '\n' && !lf_after_cr) || text[k] == '\r') ++line;
  }
  return line;
}

// UTF-16 code units after the byte-order mark, to UTF-8.
Outcome<std::string> from_utf16(std::string_view units, bool big_endian, std::string_view source) {
  const auto unit_at = [&](std::size_t k) {
    // Without the unsigned cast, a byte from 0x80 up would be sign-extended where char is signed
    // and spoil the combined unit.
    const auto first = static_cast<unsigned char>(units[2 * k]);
    const auto second = static_cast<unsigned char>(units[2 * k + 1]);
    return static_cast<char32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  const auto malformed = [&](std::size_t k) {
    // The added 2 is the byte-order mark, which the caller cut off: unit 3 starts at byte 8 of the
    // input.
    return Failure{std::string(source) + ": not well-formed UTF-16 at byte " +
                   std::to_string(2 + 2 * k) + "; save the file as UTF-8"};
  };
  if (units.size() % 2 != 0) return malformed(units.size() / 2);
  const std::size_t count = units.size() / 2;
  std::string out;
  out.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    char32_t point = unit_at(k);
    if (point >= 0xDC00 && point <= 0xDFFF) return malformed(k);
    // A high surrogate needs a low one right after it, and the pair makes one code point: D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++k keeps the low half from
    // being read again as a stray surrogate.
    if (point >= 0xD800 && point <= 0xDBFF) {
      if (k + 1 == count) return malformed(k);
      const char32_t low = unit_at(k + 1);
      if (low < 0xDC00 || low > 0xDFFF) return malformed(k);
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
      ++k;
    }
    if (point == 0) {
      // `out` holds the text before the NUL, so its size serves as the offset at which to count
      // lines.
      return Failure{std::string(source) + ":" + std::to_string(line_of_offset(out, out.size())) +
                     ": NUL character: not a text file"};
    }
    append_utf8(out, point);
  }
  return out;
}

// Without any U+FEFF: the byte-order mark at the start, and those that
// concatenated files carry in the middle (an invisible character in a field
// would keep it from being read as what it shows).
std::string without_byte_order_marks(std::string text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  std::size_t at = text.find(kMark);
  if (at == std::string::npos) return text;
  std::size_t kept = at;
  // Compacts in place: `kept` never passes `at`, so no unread byte is overwritten. With one mark
  // between "a" and "b", `at` jumps from 1 to 4 and "b" moves to index 1.
  while (at < text.size()) {
    if (text.compare(at, kMark.size(), kMark) == 0) {
      at += kMark.size();
    } else {
      text[kept++] = text[at++];
    }
  }
  text.resize(kept);
  return text;
}

// The text of `bytes` with at most a leading byte-order mark.
Outcome<std::string> decoded_bytes(std::string bytes, std::string_view source) {
  const std::string_view view = bytes;
  // Must come before the UTF-16 tests, since FF FE 00 00 also begins with FF FE. The explicit
  // length 4 keeps the zeros in the prefix; without it the second prefix would be empty and match
  // every input.
  if (starts_with(view, std::string_view("\xFF\xFE\0\0", 4)) ||
      starts_with(view, std::string_view("\0\0\xFE\xFF", 4))) {
    return Failure{std::string(source) + ": UTF-32 text is not read; save the file as UTF-8"};
  }
  if (starts_with(view, "\xFF\xFE")) return from_utf16(view.substr(2), false, source);
  if (starts_with(view, "\xFE\xFF")) return from_utf16(view.substr(2), true, source);
  if (const void *nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    const auto offset = static_cast<std::size_t>(static_cast<const char *>(nul) - bytes.data());
    return Failure{std::string(source) + ":" + std::to_string(line_of_offset(bytes, offset)) +
                   ": NUL byte: not a text file (UTF-16 text needs its byte-order mark; "
                   "or save the file as UTF-8)"};
  }
  return bytes;
}

}  // namespace

Outcome<std::string> decoded_text(std::string bytes, std::string_view source) {
  auto text = decoded_bytes(std::move(bytes), source);
  if (!text) return text;
  return without_byte_order_marks(std::move(*text));
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(begin));
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
    // Steps over the LF of a CR LF pair, which would otherwise yield an empty line. "a\r\n\nb"
    // gives "a", "" and "b".
    if (text[end] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
  }
  return lines;
}

}  // namespace wsio
