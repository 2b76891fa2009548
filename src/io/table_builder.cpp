/*
 * Packs the index of a cell's text into the payload of a quiet NaN, so that a token takes no more
 * room than a number. Tokens makes such cells and reads them back, so a token cell has its meaning
 * only with the Tokens that made it; TableBuilder compares two tables on that basis.
 */
#include "table_builder.h"

#include "bits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace wsio {
namespace {

constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ULL;
constexpr std::uint64_t kPayload = (std::uint64_t{1} << 51) - 1;

// The payload is the index plus one: a plain quiet NaN has payload 0, which wraps to a huge index,
// and text() and value() then fall back to NaN.
std::size_t token_index(double cell) { return static_cast<std::size_t>((bits_of(cell) & kPayload) - 1); }

}  // namespace

double Tokens::cell(std::string_view text, double value) {
  auto [entry, added] = index_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (added) {
    // Only the first value given for a text is stored; later calls with that text get the same
    // cell.
    texts_.emplace_back(text);
    values_.push_back(value);
  }
  const std::uint64_t bits = kQuietNaN | (std::uint64_t{entry->second} + 1);
  double out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

bool Tokens::is_token(double cell) { return std::isnan(cell); }

std::string_view Tokens::text(double cell) const {
  const std::size_t index = token_index(cell);
  return index < texts_.size() ? std::string_view(texts_[index]) : std::string_view("NaN");
}

double Tokens::value(double cell) const {
  const std::size_t index = token_index(cell);
  return index < values_.size() ? values_[index] : std::numeric_limits<double>::quiet_NaN();
}

void RowLines::append(std::size_t line) {
  if (starts_.empty() || starts_.back().second + (rows_ - starts_.back().first) != line) {
    starts_.emplace_back(rows_, line);
  }
  ++rows_;
}

std::size_t RowLines::line(std::size_t row) const {
  const auto start = std::upper_bound(starts_.begin(), starts_.end(), row,
                                      [](std::size_t r, const auto &entry) { return r < entry.first; });
  const auto &[first, line] = *(start - 1);
  return line + (row - first);
}

std::string_view TableBuilder::kept_row(std::size_t row) const {
  // The binary search needs kept_rows in ascending order of row.
  const auto kept = std::lower_bound(kept_rows.begin(), kept_rows.end(), row,
                                     [](const auto &entry, std::size_t r) { return entry.first < r; });
  return kept != kept_rows.end() && kept->first == row ? std::string_view(kept->second) : std::string_view();
}

bool TableBuilder::same_cells(const TableBuilder &other) const {
  if (columns.size() != other.columns.size() || !(rows == other.rows)) return false;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (std::size_t r = 0; r < rows.rows(); ++r) {
      const double a = columns[c].value(r), b = other.columns[c].value(r);
      if (Tokens::is_token(a) || Tokens::is_token(b)) {
        // Payloads depend on the order in which each table met its texts, so tokens of two tables
        // are compared by text.
        if (!Tokens::is_token(a) || !Tokens::is_token(b) || tokens.text(a) != other.tokens.text(b)) return false;
      } else if (bits_of(a) != bits_of(b)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace wsio
