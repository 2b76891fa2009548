/*
 * Reads one JCAMP-DX spectrum in two passes over lines already in memory. The first pass collects
 * the labelled records up to the data record and beyond it, refusing forms that are not read; the
 * second starts on the line after the data record and turns number lines into points until the
 * next record. Scaling and count records may therefore stand after the data. Helpers return false
 * after storing a message in a shared failure, which the entry point hands back.
 */
#include "jcamp.h"

#include <cmath>
#include <map>
#include <optional>

#include "message_text.h"
#include "number_text.h"

namespace wsio {
namespace {

struct Record {
  std::string label;  // normalised
  std::string value;  // comment removed, blanks trimmed
  std::size_t line = 0;
};

// Cuts only the end of the line, so token offsets found in the result still hold in the full line.
std::string_view without_comment(std::string_view line) {
  const std::size_t comment = line.find("$$");
  return comment == std::string_view::npos ? line : line.substr(0, comment);
}

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Applied to labels and to the layout value alike: "##JCAMP-DX" gives JCAMPDX, and "(xy .. xy)"
// gives "(XY..XY)". Only ASCII letters change case.
std::string normalised(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

// The record that starts on `line`, if one does.
std::optional<Record> record_of(std::string_view line, std::size_t index) {
  const std::string_view text = trimmed(line);
  // A line opening with "##" but lacking '=' is no record, so it does not end the data either.
  if (text.substr(0, 2) != "##") return std::nullopt;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Record{normalised(text.substr(2, equals - 2)), std::string(trimmed(without_comment(text.substr(equals + 1)))),
                index};
}

// Indexes count from 0 inside the reader and from 1 in messages; the column of at_column is
// likewise a byte offset plus 1.
std::string at_line(std::string_view source, std::size_t index) {
  return std::string(source) + ":" + std::to_string(index + 1) + ": ";
}

std::string at_column(std::string_view source, std::size_t index, std::size_t offset) {
  return std::string(source) + ":" + std::to_string(index + 1) + ":" + std::to_string(offset + 1) + ": ";
}

constexpr const char *kExportHint =
    "; export the spectrum uncompressed (AFFN) as ##XYDATA=(X++(Y..Y)), or as ##XYPOINTS=(XY..XY)";

struct Token {
  std::string_view text;
  std::size_t offset;
};

// Runs of separators count as one, so "1,,2" gives two tokens and no empty one. A comma always
// separates: "1,5" is the numbers 1 and 5. Tokens are views into the line and must not outlive it.
std::vector<Token> tokens_of(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
  while (at < line.size()) {
    while (at < line.size() && separator(line[at])) ++at;
    const std::size_t begin = at;
    while (at < line.size() && !separator(line[at])) ++at;
    if (at > begin) tokens.push_back({line.substr(begin, at - begin), begin});
  }
  return tokens;
}

// The characters of the compressed forms: SQZ '@' A-I a-i, DIF '%' J-R
// j-r, DUP S-Z s.
bool compression_character(char c) {
  return c == '@' || c == '%' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 's');
}

// Why `token` is not a plain number, worded for the user.
std::string token_problem(const Token &token) {
  const std::string text = shown(token.text, 30);
  for (const char c : token.text) {
    if (compression_character(c)) {
      return "compressed JCAMP-DX data (ASDF form: SQZ, DIF or DUP characters, as in '" + text +
             "') is not read" + kExportHint;
    }
  }
  // Starts at the second character because a leading sign belongs to a plain number: in "+10+20"
  // the sign at index 3 is the one that shows packing.
  for (std::size_t k = 1; k < token.text.size(); ++k) {
    const bool sign = token.text[k] == '+' || token.text[k] == '-';
    const bool exponent_sign = token.text[k - 1] == 'e' || token.text[k - 1] == 'E';
    if (sign && !exponent_sign) {
      return "packed JCAMP-DX data (PAC form: numbers separated by their signs, as in '" + text +
             "') is not read" + kExportHint;
    }
  }
  return "not a number: '" + text + "'";
}

// Good for a single read(): the result is moved out and the collected state is never reset. The
// lines and the source name are held by reference and view, so both must outlive the reader.
class JcampReader {
 public:
  JcampReader(const std::vector<std::string_view> &lines, std::string_view source)
      : lines_(lines), source_(source) {}

  Outcome<JcampSpectrum> read() {
    // lines_.size() stands for "no data record yet"; the tests below rely on it.
    std::size_t data = lines_.size();  // index of the data record
    for (std::size_t index = 0; index < lines_.size(); ++index) {
      auto record = record_of(lines_[index], index);
      if (!record) continue;
      // The count rises only on TITLE records, so the first passes and the second is refused.
      if (record->label == "TITLE" && titles_++ > 0) return several_blocks(index);
      if (record->label == "BLOCKS") return several_blocks(index);
      if (record->label == "NTUPLES") {
        return Failure{at_line(source_, index) + "JCAMP-DX NTUPLES data is not read" + kExportHint};
      }
      // An END before the data is stored like other records and the scan goes on; after the data
      // it stops the scan.
      if (record->label == "END" && data < lines_.size()) break;
      if (record->label == "XYDATA" || record->label == "XYPOINTS") {
        // A second data record of either form is refused, so at most one of XYDATA and XYPOINTS is
        // in the map.
        if (data < lines_.size()) return several_blocks(index);
        data = index;
      }
      // emplace keeps the first record of a label and ignores later repeats.
      records_.emplace(record->label, std::move(*record));
    }
    if (data == lines_.size()) {
      const bool peaks = records_.count("PEAKTABLE") > 0;
      return Failure{std::string(source_) + ": JCAMP-DX file without ##XYDATA= or ##XYPOINTS=" +
                     (peaks ? " (it holds a peak table, not a spectrum)" : "")};
    }
    spectrum_.title = records_.count("TITLE") ? records_.at("TITLE").value : "";
    spectrum_.x_units = records_.count("XUNITS") ? records_.at("XUNITS").value : "";
    spectrum_.y_units = records_.count("YUNITS") ? records_.at("YUNITS").value : "";
    const Record &form = records_.at(records_.count("XYDATA") ? "XYDATA" : "XYPOINTS");
    const std::string layout = normalised(form.value);
    bool ok = false;
    // The label and the layout must agree; XYDATA with "(XY..XY)" is refused below.
    if (form.label == "XYDATA" && layout == "(X++(Y..Y))") {
      ok = read_xydata(data);
    } else if (form.label == "XYPOINTS" && layout == "(XY..XY)") {
      ok = read_xypoints(data);
    } else {
      return Failure{at_line(source_, data) + "JCAMP-DX data form ##" + form.label + "=" + shown(form.value, 40) +
                     " is not read; only ##XYDATA=(X++(Y..Y)) and ##XYPOINTS=(XY..XY) are"};
    }
    if (!ok) return failure_;
    return std::move(spectrum_);
  }

 private:
  Failure several_blocks(std::size_t index) const {
    return {at_line(source_, index) + "JCAMP-DX file of several blocks is not read; export one spectrum per file"};
  }

  // Returns false so that callers can store the message and leave in one statement.
  bool fail(std::string message) {
    failure_.message = std::move(message);
    return false;
  }

  // The numeric value of record `label`, or `fallback` when it is absent.
  bool number_record(const std::string &label, std::optional<double> fallback, double &value) {
    const auto found = records_.find(label);
    if (found == records_.end()) {
      if (fallback) {
        value = *fallback;
        return true;
      }
      return fail(std::string(source_) + ": JCAMP-DX ##" + label + "= is missing");
    }
    // The whole value must be one finite number with a decimal point; text after "$$" was already
    // dropped by record_of.
    const ParsedNumber parsed = parse_number(found->second.value, DecimalMark::point);
    if (parsed.status != ParsedNumber::Status::ok || !std::isfinite(parsed.value)) {
      return fail(at_line(source_, found->second.line) + "JCAMP-DX ##" + label + "= is not a number: '" +
                  shown(found->second.value, 40) + "'");
    }
    value = parsed.value;
    return true;
  }

  // Leaves the count empty when NPOINTS is absent: read_xydata then fails, while read_xypoints
  // only skips its final check.
  bool point_count(std::optional<double> &count) {
    if (!records_.count("NPOINTS")) return true;
    double value = 0;
    if (!number_record("NPOINTS", std::nullopt, value)) return false;
    constexpr double kMostPoints = 1e15;  // far beyond any file, and exact as a count
    // Refuses 0, negatives and fractions such as 100.5 before the value is cast to an integer.
    if (value < 1 || value > kMostPoints || value != std::floor(value)) {
      return fail(at_line(source_, records_.at("NPOINTS").line) + "JCAMP-DX ##NPOINTS= is not a count of points");
    }
    count = value;
    return true;
  }

  // The numbers of data line `index`; false (and the failure) at the first
  // that is not a plain number.
  bool numbers_of(std::size_t index, std::vector<double> &numbers) {
    numbers.clear();
    // Kept in a member so that callers can point at the column of a number that parsed but does
    // not fit.
    tokens_ = tokens_of(without_comment(lines_[index]));
    for (const Token &token : tokens_) {
      const ParsedNumber parsed = parse_number(token.text, DecimalMark::point);
      if (parsed.status != ParsedNumber::Status::ok) {
        return fail(at_column(source_, index, token.offset) + token_problem(token));
      }
      numbers.push_back(parsed.value);
    }
    return true;
  }

  bool data_line(std::size_t index) const { return !record_of(lines_[index], index).has_value(); }

  bool read_xydata(std::size_t data) {
    double first_x = 0, last_x = 0, x_factor = 1, y_factor = 1;
    std::optional<double> count;
    if (!number_record("FIRSTX", std::nullopt, first_x) || !number_record("LASTX", std::nullopt, last_x) ||
        !number_record("XFACTOR", 1.0, x_factor) || !number_record("YFACTOR", 1.0, y_factor) ||
        !point_count(count)) {
      return false;
    }
    if (!count) return fail(std::string(source_) + ": JCAMP-DX ##NPOINTS= is missing");
    const auto points = static_cast<std::size_t>(*count);
    // A single point has no step; dividing by points - 1 would divide by zero.
    const double step = points > 1 ? (last_x - first_x) / static_cast<double>(points - 1) : 0.0;
    // Computed from the index rather than by adding the step, so rounding errors do not build up
    // along the spectrum. FIRSTX and LASTX are taken as already scaled.
    const auto abscissa = [&](std::size_t k) {
      return points > 1 ? first_x + (last_x - first_x) * static_cast<double>(k) / static_cast<double>(points - 1)
                        : first_x;
    };

    std::vector<double> numbers;
    for (std::size_t index = data + 1; index < lines_.size() && data_line(index); ++index) {
      if (!numbers_of(index, numbers)) return false;
      if (numbers.empty()) continue;
      const std::size_t k = spectrum_.y.size();
      // Each line's X is a check value: within half a step of the
      // abscissa of its first point.
      const double checked = numbers[0] * x_factor;
      // With FIRSTX=100, LASTX=200 and NPOINTS=11 the step is 10 and the tolerance about 5: a line
      // starting at the sixth point (150) may say 154 but not 156. The small relative term allows
      // for rounding when the step is tiny or zero.
      const double tolerance = 0.5 * std::fabs(step) + 1e-9 * std::fabs(checked);
      // A line holding only an X adds no point and is not checked. The negated comparison also
      // refuses a NaN.
      if (numbers.size() > 1 && !(std::fabs(checked - abscissa(k)) <= tolerance)) {
        return fail(at_column(source_, index, tokens_[0].offset) + "JCAMP-DX X check value " +
                    shown(tokens_[0].text, 30) + " does not match point " + std::to_string(k + 1) +
                    " of FIRSTX, LASTX and NPOINTS");
      }
      for (std::size_t j = 1; j < numbers.size(); ++j) {
        // Tested before each push, so surplus data stops here and the check after the loop can
        // only find too few points.
        if (spectrum_.y.size() == points) {
          return fail(at_column(source_, index, tokens_[j].offset) + "more points than ##NPOINTS=" +
                      std::to_string(points));
        }
        // The stored x is the computed abscissa, not the line's own X; XFACTOR therefore affects
        // only the check. x, y and lines grow together and stay equally long.
        spectrum_.x.push_back(abscissa(spectrum_.y.size()));
        spectrum_.y.push_back(numbers[j] * y_factor);
        spectrum_.lines.push_back(index + 1);
      }
    }
    if (spectrum_.y.size() != points) {
      return fail(std::string(source_) + ": JCAMP-DX data has " + std::to_string(spectrum_.y.size()) +
                  " points, ##NPOINTS= says " + std::to_string(points));
    }
    return true;
  }

  bool read_xypoints(std::size_t data) {
    double x_factor = 1, y_factor = 1;
    std::optional<double> count;
    if (!number_record("XFACTOR", 1.0, x_factor) || !number_record("YFACTOR", 1.0, y_factor) ||
        !point_count(count)) {
      return false;
    }
    std::vector<double> numbers;
    for (std::size_t index = data + 1; index < lines_.size() && data_line(index); ++index) {
      if (!numbers_of(index, numbers)) return false;
      // Pairs may not run over a line end. "1,2 3,4" holds four numbers and gives two points; a
      // blank or comment line holds none and passes.
      if (numbers.size() % 2 != 0) {
        return fail(at_line(source_, index) + "JCAMP-DX ##XYPOINTS= line with an x and no y");
      }
      for (std::size_t j = 0; j < numbers.size(); j += 2) {
        // Here x comes from the line itself, so XFACTOR scales the stored value, unlike in
        // read_xydata.
        spectrum_.x.push_back(numbers[j] * x_factor);
        spectrum_.y.push_back(numbers[j + 1] * y_factor);
        spectrum_.lines.push_back(index + 1);
      }
    }
    if (spectrum_.y.empty()) return fail(std::string(source_) + ": JCAMP-DX ##XYPOINTS= without points");
    if (count && spectrum_.y.size() != static_cast<std::size_t>(*count)) {
      return fail(std::string(source_) + ": JCAMP-DX data has " + std::to_string(spectrum_.y.size()) +
                  " points, ##NPOINTS= says " + std::to_string(static_cast<std::size_t>(*count)));
    }
    return true;
  }

  const std::vector<std::string_view> &lines_;
  std::string_view source_;
  std::map<std::string, Record> records_;
  std::size_t titles_ = 0;
  JcampSpectrum spectrum_;
  // Set by fail() and meaningful only after a helper has returned false.
  Failure failure_;
  std::vector<Token> tokens_;  // of the data line being read
};

}  // namespace

// A TITLE alone is not enough, and the telling record may stand on any line, so a file of another
// kind is scanned to its end.
bool is_jcamp(const std::vector<std::string_view> &lines) {
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const auto record = record_of(lines[index], index);
    if (record && (record->label == "JCAMPDX" || record->label == "XYDATA" || record->label == "XYPOINTS")) {
      return true;
    }
  }
  return false;
}

Outcome<JcampSpectrum> read_jcamp(const std::vector<std::string_view> &lines, std::string_view source) {
  return JcampReader(lines, source).read();
}

}  // namespace wsio
