// The reader's only contact with the system: files and standard input as
// byte sources, and the memory the machine has.  Everything else reads
// from a ByteSource, so that the library also runs where there are no
// files (a browser page hands it a buffer).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "byte_source.h"
#include "outcome.h"

namespace wsio {

// The file at `path` ("-": standard input) as a byte source.  A folder, a
// missing or unreadable file is an io failure naming the input as
// source_name(path) does.
Outcome<std::unique_ptr<ByteSource>> open_input(const std::string &path);

// The name of `path` in messages: "<stdin>" for "-", otherwise the path made
// safe to show.
std::string source_name(const std::string &path);

// Bytes of memory of this machine, or 0 when it cannot be told.
std::size_t physical_memory_bytes();

}  // namespace wsio
