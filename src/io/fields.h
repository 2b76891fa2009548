// The fields of a line of a table, as a dialect splits it: separated by
// ',' ';' tabs or blanks, with a decimal point or a decimal comma.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "number_text.h"

namespace wsio {

enum class Separator { comma, semicolon, tab, blank };

struct Dialect {
  Separator separator = Separator::comma;
  DecimalMark decimal = DecimalMark::point;
};

inline bool operator==(const Dialect &a, const Dialect &b) {
  return a.separator == b.separator && a.decimal == b.decimal;
}

// The separator as written between fields of an output row.
char separator_char(Separator separator);

struct FieldSpan {
  std::size_t begin = 0;  // offset in the line (of the first non-blank byte)
  std::size_t size = 0;
};

// The fields of `line`, blanks around each trimmed: split at every ',' or
// ';'; at runs of tabs and blanks holding a tab ("#Wave<TAB><TAB>#Intensity"
// has two fields); or at runs of blanks and tabs.  Blanks at both ends of the
// line are ignored by the last two.  A field that is double-quoted as a
// whole ("Intensity, counts", with "" for a quote inside) keeps the
// separators inside its quotes; the quotes stay part of the field.
void split_fields(std::string_view line, Separator separator, std::vector<FieldSpan> &fields);
std::vector<std::string_view> field_texts(std::string_view line, Separator separator);

// Whether blanks around a field belong to what was written between the
// separators (',' and ';'), or to the separator (tabs, blanks).
inline bool keeps_blanks(Separator separator) {
  return separator == Separator::comma || separator == Separator::semicolon;
}

// Field `span` of `line` as it was written: with the blanks around it when
// ',' or ';' separate the fields (they stand between the separators), the
// field alone between tabs or blanks.
std::string_view field_as_written(std::string_view line, const FieldSpan &span, Separator separator);

}  // namespace wsio
