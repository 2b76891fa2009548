// From the bytes of an input file to its lines of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace wsio {

// The text of `bytes` as 8-bit text: UTF-8 (with or without BOM) and other
// ASCII-compatible bytes (such as Latin-1 in metadata) stay as they are;
// UTF-16 LE or BE with BOM is converted to UTF-8.  Every U+FEFF (the BOM,
// and any that concatenated files left inside) is dropped.  Refused:
// UTF-32, UTF-16 that is not well-formed, NUL bytes (a binary file, or
// UTF-16 without BOM).  `source` names the input in messages.
Outcome<std::string> decoded_text(std::string bytes, std::string_view source);

// The lines of `text`, each without its terminator (LF, CR LF or a lone CR,
// mixed freely).  A final terminator does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace wsio
