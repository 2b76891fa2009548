// Reading an input file into memory, within the bounds of a spectrum file.
#pragma once

#include <string>
#include <string_view>

#include "input_limits.h"
#include "outcome.h"

namespace wsio {

// Every byte readable from `fd` (a file, a pipe, a terminal).  Stops at the
// first byte past a bound of `limits` (a bad_input failure naming the bound)
// or at a read error (an io failure); `source` names the input in messages.
// Lines end in LF, CR LF or a lone CR.
Outcome<std::string> read_bounded(int fd, std::string_view source, const InputLimits &limits);

// The contents of the file at `path` ("-": standard input).  A folder, a
// missing or unreadable file is an io failure.
Outcome<std::string> read_input(const std::string &path, const InputLimits &limits);

// The name of `path` in messages: "<stdin>" for "-", otherwise the path made
// safe to show.
std::string source_name(const std::string &path);

}  // namespace wsio
