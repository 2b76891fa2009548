// JCAMP-DX spectrum files: labelled data records ("##LABEL=value", labels
// compared without case, blanks, '-', '/' or '_'; "$$" starts a comment)
// and one spectrum as
//   ##XYDATA=(X++(Y..Y))  lines "X Y1 Y2 ..." of plain numbers (AFFN), each X
//                         the abscissa of the line's first Y in XFACTOR
//                         units, checked against FIRSTX, LASTX, NPOINTS;
//   ##XYPOINTS=(XY..XY)   pairs "x,y" separated by blanks, tabs or ';'.
// Values are scaled by XFACTOR and YFACTOR (1 when absent).  Compressed
// data (ASDF: SQZ, DIF, DUP characters), packed data (PAC), NTUPLES and
// files of several blocks are refused with a message naming the form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace wsio {

struct JcampSpectrum {
  std::string title;               // ##TITLE=, may be empty
  std::string x_units;             // ##XUNITS=, ##YUNITS=, may be empty
  std::string y_units;
  std::vector<double> x;           // abscissa (Raman shift), in file order
  std::vector<double> y;
  std::vector<std::size_t> lines;  // 1-based line of each point
};

// True when `lines` are a JCAMP-DX file: a ##JCAMP-DX=, ##XYDATA= or
// ##XYPOINTS= record.
bool is_jcamp(const std::vector<std::string_view> &lines);

Outcome<JcampSpectrum> read_jcamp(const std::vector<std::string_view> &lines, std::string_view source);

}  // namespace wsio
