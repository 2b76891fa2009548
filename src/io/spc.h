// Galactic SPC binary spectrum files, new format, least significant byte
// first (version byte 0x4B):
//   - one spectrum (Y), several on a common X (YY: evenly spaced from
//     ffirst, flast and fnpts; XYY: one f32 X array), or XYXY, an X array
//     per subfile (read through the subfile directory when there is one):
//     subfiles on X axes of their own are put on one axis of all their X
//     values, each missing (NaN) at the X values of the others;
//   - Y as f32 (exponent 0x80), or as 32-bit or 16-bit (TSPREC) integers
//     scaled by 2^(e-32) or 2^(e-16); a single spectrum uses the file's
//     exponent, the subfiles of a multifile each their own (0 included);
//   - an evenly spaced axis is computed in double, in the file's order.
// Axis labels come from fcatxt when TALABS says so, else from the unit
// codes.  Refused with a message naming the form: most significant byte
// first (0x4C) and the old format (0x4D); an XYXY subfile that repeats an
// X value; a file cut short, counts beyond
// its size, flags that contradict each other, an exponent no instrument
// writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "outcome.h"
#include "read_limits.h"
#include "spectrum_file.h"

namespace wsio {

constexpr std::size_t kSpcHeaderBytes = 512;

// Whether the first bytes of an input are those of an SPC file: a version
// byte 0x4B, 0x4C or 0x4D second and a NUL byte among them (no text has one).
bool looks_like_spc(std::string_view first_bytes);

// The whole file: `prefix` (its first bytes, already read) and the rest of
// `source`, within what the numbers of a file can need.
Outcome<std::string> read_spc_bytes(std::string prefix, ByteSource &source, std::string_view source_name,
                                    const ReadLimits &limits);

Outcome<SpectrumFile> read_spc(std::string_view bytes, std::string_view source_name, const ReadLimits &limits);

}  // namespace wsio
