// Helpers of the reader tests: texts in other encodings, fixture paths,
// reading a text as the command-line tool does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "spectrum_file.h"

namespace io_test {

inline std::string fixture(const std::string &name) { return std::string(WSJ_TEST_DATA_DIR) + "/formats/" + name; }

// ASCII/UTF-8 text (code points below U+10000) as UTF-16 with its
// byte-order mark.
inline std::string utf16(const std::string &text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t point = byte;
    std::size_t length = 1;
    if (byte >= 0xE0) {
      point = ((byte & 0x0F) << 12) | ((text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
      length = 3;
    } else if (byte >= 0xC0) {
      point = ((byte & 0x1F) << 6) | (text[at + 1] & 0x3F);
      length = 2;
    }
    const char high = static_cast<char>(point >> 8), low = static_cast<char>(point & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
    at += length;
  }
  return out;
}

// Options that give the decimal mark, or the whole dialect.
inline wsio::ReadOptions decimal_option(wsio::DecimalMark mark) {
  wsio::ReadOptions options;
  options.decimal = mark;
  return options;
}
inline wsio::ReadOptions dialect_options(wsio::Dialect dialect) {
  wsio::ReadOptions options = decimal_option(dialect.decimal);
  options.separator = dialect.separator;
  return options;
}

inline wsio::Outcome<wsio::SpectrumTable> read_text(const std::string &bytes, wsio::ReadOptions options = {}) {
  return wsio::read_spectrum_text(bytes, "in.txt", options);
}

// The failure message of reading `bytes`, or "" when it was read.
inline std::string refusal(const std::string &bytes, wsio::ReadOptions options = {}) {
  const auto table = read_text(bytes, options);
  return table ? std::string() : table.failure().message;
}

}  // namespace io_test
