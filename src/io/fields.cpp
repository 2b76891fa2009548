#include "fields.h"

namespace wsio {
namespace {

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

std::string_view field_text(std::string_view line, const FieldSpan &field) {
  return line.substr(field.begin, field.size);
}

}  // namespace

char separator_char(Separator separator) {
  switch (separator) {
    case Separator::comma: return ',';
    case Separator::semicolon: return ';';
    case Separator::tab: return '\t';
    case Separator::blank: return ' ';
  }
  return ',';
}

namespace {

// The end of the double-quoted text that starts at `open` ("" stands for a
// quote inside it): the offset after its closing quote, or npos when the
// quote is not closed on the line.
std::size_t after_closing_quote(std::string_view line, std::size_t open) {
  for (std::size_t at = open + 1; at < line.size(); ++at) {
    if (line[at] != '"') continue;
    if (at + 1 < line.size() && line[at + 1] == '"') {
      ++at;
      continue;
    }
    return at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

void split_fields(std::string_view line, Separator separator, std::vector<FieldSpan> &fields) {
  fields.clear();
  const auto trimmed = [&](std::size_t begin, std::size_t end) {
    while (begin < end && is_blank_char(line[begin])) ++begin;
    while (end > begin && is_blank_char(line[end - 1])) --end;
    fields.push_back({begin, end - begin});
  };
  // Where a field that starts with a double quote at `first` ends when it is
  // quoted as a whole (separators inside belong to it): at the first
  // separator after the closing quote and the blanks after it, or the end of
  // the line (npos otherwise: the field is read as it stands).
  const auto quoted_field_end = [&](std::size_t first, auto is_separator, bool blanks_before_separator) {
    if (first >= line.size() || line[first] != '"') return std::string_view::npos;
    std::size_t at = after_closing_quote(line, first);
    if (at == std::string_view::npos) return at;
    if (blanks_before_separator) {
      while (at < line.size() && is_blank_char(line[at]) && !is_separator(line[at])) ++at;
    }
    return at == line.size() || is_separator(line[at]) ? at : std::string_view::npos;
  };
  if (separator == Separator::comma || separator == Separator::semicolon) {
    const char mark = separator_char(separator);
    const auto is_mark = [mark](char c) { return c == mark; };
    std::size_t begin = 0;
    while (true) {
      std::size_t first = begin;
      while (first < line.size() && is_blank_char(line[first])) ++first;
      std::size_t at = quoted_field_end(first, is_mark, true);
      if (at == std::string_view::npos) {
        at = begin;
        while (at < line.size() && line[at] != mark) ++at;
      }
      trimmed(begin, at);
      if (at == line.size()) return;
      begin = at + 1;
    }
  }
  std::size_t at = 0;
  std::size_t end = line.size();
  while (at < end && is_blank_char(line[at])) ++at;
  while (end > at && is_blank_char(line[end - 1])) --end;
  const bool tabs = separator == Separator::tab;
  const auto ends_field = [tabs](char c) { return tabs ? c == '\t' : is_blank_char(c); };
  while (at < end) {
    // A field ends at the next tab (tab separator) or blank; the separator
    // is the run of blanks and tabs from there.
    std::size_t stop = quoted_field_end(at, ends_field, tabs);
    if (stop == std::string_view::npos) {
      stop = at;
      while (stop < end && !ends_field(line[stop])) ++stop;
    } else if (stop > end) {
      stop = end;  // only the line's trailing blanks after the quotes
    }
    trimmed(at, stop);
    at = stop;
    while (at < end && is_blank_char(line[at])) ++at;
  }
}

std::vector<std::string_view> field_texts(std::string_view line, Separator separator) {
  std::vector<FieldSpan> spans;
  split_fields(line, separator, spans);
  std::vector<std::string_view> texts;
  texts.reserve(spans.size());
  for (const FieldSpan &span : spans) texts.push_back(field_text(line, span));
  return texts;
}

std::string_view field_as_written(std::string_view line, const FieldSpan &span, Separator separator) {
  std::size_t begin = span.begin, end = span.begin + span.size;
  if (keeps_blanks(separator)) {
    const char mark = separator_char(separator);
    while (begin > 0 && line[begin - 1] != mark) --begin;
    while (end < line.size() && line[end] != mark) ++end;
  }
  return line.substr(begin, end - begin);
}

}  // namespace wsio
