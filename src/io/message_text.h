// Text taken from input files or command lines, made safe to show in a
// message on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wsio {

// `text` with every byte a terminal could act on shown as an escape: C0 and
// C1 control characters, DEL, bidirectional-override characters and bytes
// that are not UTF-8 become \xNN (or \t, \r, \n, \uNNNN); printable UTF-8 is
// kept.  Longer than `max_chars` characters, the text is cut and ends in
// "...".
std::string shown(std::string_view text, std::size_t max_chars = 80);

// Length of the UTF-8 sequence starting at `text[at]` (1 to 4), or 0 when
// the bytes there are not well-formed UTF-8.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// `text` as UTF-8: bytes that are not well-formed UTF-8 read as Latin-1
// (as metadata and names often are written).
std::string as_utf8(std::string_view text);

// Code point of the well-formed sequence of `length` bytes at `text[at]`.
char32_t utf8_code_point(std::string_view text, std::size_t at, std::size_t length);

}  // namespace wsio
