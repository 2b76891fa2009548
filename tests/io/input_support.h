// Helpers of the reader tests: texts in other encodings, fixture paths,
// reading a text as the command-line tool does, the spectra of a file one
// by one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spectrum_file.h"
#include "table_writer.h"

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
inline wsio::ReadOptions layout_option(wsio::LayoutChoice layout) {
  wsio::ReadOptions options;
  options.layout = layout;
  return options;
}

inline wsio::Outcome<wsio::SpectrumFile> read_text(const std::string &bytes, wsio::ReadOptions options = {}) {
  return wsio::read_spectrum_text(bytes, "in.txt", options);
}

// The failure message of reading `bytes`, or "" when it was read.
inline std::string refusal(const std::string &bytes, wsio::ReadOptions options = {}) {
  const auto file = read_text(bytes, options);
  return file ? std::string() : file.failure().message;
}

// Spectrum k of a file.
inline std::vector<double> spectrum(const wsio::SpectrumFile &file, std::size_t k) {
  const auto first = file.spectra.begin() + static_cast<std::ptrdiff_t>(k * file.samples);
  return {first, first + static_cast<std::ptrdiff_t>(file.samples)};
}

inline std::vector<std::vector<double>> spectra(const wsio::SpectrumFile &file) {
  std::vector<std::vector<double>> out;
  for (std::size_t k = 0; k < file.count; ++k) out.push_back(spectrum(file, k));
  return out;
}

// The table written back with the file's own spectra.
inline std::string written_back(const wsio::SpectrumFile &file, int digits = wsio::kShortestDigits) {
  return wsio::format_table(file, {file.spectra.data(), nullptr, digits});
}

}  // namespace io_test
