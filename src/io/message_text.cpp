/*
 * Decodes UTF-8 one sequence at a time and builds printable or well-formed copies of arbitrary
 * bytes. utf8_sequence_length is the base: shown() and as_utf8() step through the text by its
 * result and treat a 0 as a single stray byte, which one escapes and the other converts from
 * Latin-1. utf8_code_point relies on a length already checked that way.
 */
#include "message_text.h"

#include <cstdio>

namespace wsio {
namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Code points that reorder or hide text on a terminal: C1 controls, the
// bidirectional embeddings, overrides and isolates, line and paragraph
// separators.
bool hidden_control(char32_t point) {
  return (point >= 0x80 && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069) || point == 0x2028 || point == 0x2029 ||
         point == 0x200E || point == 0x200F || point == 0x061C;
}

void append_byte_escape(std::string &out, unsigned char byte) {
  switch (byte) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    default: break;
  }
  // Room for the backslash, the x, two hex digits and the final NUL.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

void append_point_escape(std::string &out, char32_t point) {
  // Fits four hex digits only, which is enough because each point accepted by hidden_control is
  // below 0x10000.
  char escape[7];
  std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
  out += escape;
}

}  // namespace

// `at` must be less than text.size(), since the lead byte is read without a check.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const std::size_t available = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // C0 and C1 are left out because they could only begin overlong forms of points below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The length is compared first, so a sequence cut off by the end of the text gives 0 without a
  // read past it.
  if (available < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!continuation(byte(k))) return 0;
  }
  return length;
}

char32_t utf8_code_point(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  if (length == 1) return byte(0);
  static constexpr unsigned char lead_mask[] = {0, 0, 0x1F, 0x0F, 0x07};
  // The mask strips the length bits of the lead byte: E2 82 AC starts as 2, becomes 0x82 and ends
  // as 0x20AC.
  char32_t point = byte(0) & lead_mask[length];
  for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (byte(k) & 0x3F);
  return point;
}

std::string shown(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t chars = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Tested before the next character is taken, so with a limit of 3 "abc" stays whole and "abcd"
    // becomes "abc...". An escape counts as one character, so the result may be longer than the
    // limit.
    if (chars == max_chars) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      append_byte_escape(out, byte);
      // Steps a single byte even in a broken sequence, so a valid character right after it is
      // still recognised.
      at += 1;
    } else if (length > 1 && hidden_control(utf8_code_point(text, at, length))) {
      append_point_escape(out, utf8_code_point(text, at, length));
      at += length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
    ++chars;
  }
  return out;
}

std::string as_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at++]);
    // The byte is at least 0x80 here, as lower ones have length 1, so two bytes always suffice: E9
    // becomes C3 A9.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return out;
}

}  // namespace wsio
