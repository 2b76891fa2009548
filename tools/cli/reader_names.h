// The reader library's names (libwavelet_smooth_io, src/io), used by the
// tool as its own.
#pragma once

#include "outcome.h"

namespace cli {
using namespace wsio;
}  // namespace cli
