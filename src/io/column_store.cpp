/*
 * Stores a column in one of three forms and switches form as rows arrive. append_other dispatches
 * on the form: runs can become periodic or plain, periodic can become plain, and a plain column
 * can still become periodic while its rows are strictly monotonic. to_plain does the expanding by
 * reading the old form through value and text. Readers go through the same forms, so a change to
 * one form must be made in both the appending and the reading code.
 */
#include "column_store.h"

#include "bits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wsio {
namespace {

// Runs stop paying when they are shorter than this on average.
constexpr std::size_t kRowsPerRun = 3;
// Up to this many runs are kept however short they are, so a column is not judged on its first few
// rows.
constexpr std::size_t kFewRuns = 16;

}  // namespace

// Takes the index of a stored entry, not a row. The view points into text_bytes_ and does not
// outlast the next added text.
std::string_view ColumnStore::kept_text(std::size_t index) const {
  if (!keep_text_) return {};
  const std::size_t begin = index == 0 ? 0 : text_ends_[index - 1];
  return std::string_view(text_bytes_).substr(begin, text_ends_[index] - begin);
}

void ColumnStore::add_text(std::string_view text) {
  if (!keep_text_) return;
  text_bytes_.append(text);
  text_ends_.push_back(text_bytes_.size());
}

// Whether stored entry `index` (a run, or a row of the block or of the
// plain values) holds this value and text.
bool ColumnStore::matches(std::size_t index, std::uint64_t bits, std::string_view text) const {
  // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN repeat itself.
  const std::uint64_t stored = form_ == Form::runs ? runs_[index].bits : bits_of(values_[index]);
  if (stored != bits) return false;
  if (!keep_text_) return true;
  return kept_text(form_ == Form::runs ? runs_[index].text : index) == text;
}

// Must run before the value is stored, because it compares with the last stored one. An equal
// step, a turn, a NaN or an infinity ends the tracking for good.
void ColumnStore::track_monotonic(double value) {
  if (!monotonic_) return;
  if (monotonic_rows_ > 0) {
    const double last = form_ == Form::runs ? value_of(runs_.back().bits) : values_[monotonic_rows_ - 1];
    const int step = value > last ? 1 : value < last ? -1 : 0;
    if (step == 0 || !std::isfinite(value) || (direction_ != 0 && step != direction_)) {
      monotonic_ = false;
      return;
    }
    direction_ = step;
  } else if (!std::isfinite(value)) {
    monotonic_ = false;
    return;
  }
  ++monotonic_rows_;
}

void ColumnStore::append_other(double value, std::string_view text) {
  const std::uint64_t bits = bits_of(value);
  switch (form_) {
    case Form::runs: {
      const bool repeats = !runs_.empty() && matches(runs_.size() - 1, bits, text);
      if (!repeats && starts_again(bits, text)) {
        // The rows so far become the block, and the new row, equal to row 0, is merely counted:
        // 100, 200, 300, 100 gives period 3 and 4 rows.
        to_plain();
        form_ = Form::periodic;
        period_ = rows_;
        monotonic_ = false;
        ++rows_;
        return;
      }
      if (!repeats) track_monotonic(value);
      if (repeats) {
        monotonic_ = false;
        ++runs_.back().end;
      } else {
        // text_ends_.size() is the index that add_text fills next, so the run is pushed first.
        runs_.push_back({bits, rows_ + 1, text_ends_.size()});
        add_text(text);
      }
      ++rows_;
      // With 17 runs the column needs at least 51 rows to stay in this form.
      if (runs_.size() > kFewRuns && runs_.size() * kRowsPerRun > rows_) to_plain();
      return;
    }
    case Form::periodic:
      if (matches(rows_ % period_, bits, text)) {
        ++rows_;
        return;
      }
      // The block is broken, so the rows are written out before this one is added. monotonic_ is
      // already false, so the column cannot turn periodic again.
      to_plain();
      append_plain(value, text);
      return;
    case Form::plain:
      append_plain(value, text);
      return;
  }
}

// A strictly monotonic start that comes back to its first value: the start
// of a second block.
bool ColumnStore::starts_again(std::uint64_t bits, std::string_view text) const {
  // Two rows at least, since a single repeated value is a run. With texts kept, "100" does not
  // match "100.0" and starts no block.
  return monotonic_ && monotonic_rows_ == rows_ && rows_ >= 2 && matches(0, bits, text);
}

void ColumnStore::append_plain(double value, std::string_view text) {
  if (starts_again(bits_of(value), text)) {
    form_ = Form::periodic;
    period_ = rows_;
    monotonic_ = false;
    ++rows_;
    return;
  }
  track_monotonic(value);
  values_.push_back(value);
  add_text(text);
  ++rows_;
}

// Every row held one by one, texts included.
void ColumnStore::to_plain() {
  // Into the room set aside, when the column is held as runs.
  std::vector<double> values;
  // Only runs leave values_ free to take. A periodic column still reads its block from there in
  // the loop below, which is why members are replaced after it.
  if (form_ == Form::runs) values.swap(values_);
  values.clear();
  values.reserve(std::max(rows_ + rows_ / 2, std::size_t{64}));
  std::string text_bytes;
  std::vector<std::size_t> text_ends;
  for (std::size_t row = 0; row < rows_; ++row) {
    values.push_back(value(row));
    if (keep_text_) {
      text_bytes.append(text(row));
      text_ends.push_back(text_bytes.size());
    }
  }
  values_ = std::move(values);
  text_bytes_ = std::move(text_bytes);
  text_ends_ = std::move(text_ends);
  runs_ = {};
  form_ = Form::plain;
}

double ColumnStore::value(std::size_t row) const {
  switch (form_) {
    case Form::runs: {
      // Finds the first run whose end lies past the row: with ends 3 and 5, row 3 is in the
      // second. The row must be below size().
      const auto run = std::upper_bound(runs_.begin(), runs_.end(), row,
                                        [](std::size_t r, const Run &entry) { return r < entry.end; });
      return value_of(run->bits);
    }
    case Form::periodic: return values_[row % period_];
    case Form::plain: return values_[row];
  }
  return 0.0;
}

std::string_view ColumnStore::text(std::size_t row) const {
  if (!keep_text_) return {};
  switch (form_) {
    case Form::runs: {
      const auto run = std::upper_bound(runs_.begin(), runs_.end(), row,
                                        [](std::size_t r, const Run &entry) { return r < entry.end; });
      return kept_text(run->text);
    }
    case Form::periodic: return kept_text(row % period_);
    case Form::plain: return kept_text(row);
  }
  return {};
}

void ColumnStore::copy_values(double *out) const {
  switch (form_) {
    case Form::runs: {
      std::size_t row = 0;
      for (const Run &run : runs_) {
        const double v = value_of(run.bits);
        for (; row < run.end; ++row) out[row] = v;
      }
      return;
    }
    case Form::periodic:
      for (std::size_t row = 0; row < rows_; ++row) out[row] = values_[row % period_];
      return;
    case Form::plain:
      std::copy(values_.begin(), values_.end(), out);
      return;
  }
}

std::optional<std::size_t> ColumnStore::period() const {
  if (form_ == Form::periodic) return period_;
  return std::nullopt;
}

std::optional<std::vector<std::size_t>> ColumnStore::run_starts() const {
  if (form_ != Form::runs) return std::nullopt;
  std::vector<std::size_t> starts;
  starts.reserve(runs_.size());
  // The last run's end is size(), not a start, so it is left out; a single run gives an empty
  // list, unlike nullopt.
  for (std::size_t k = 0; k + 1 < runs_.size(); ++k) starts.push_back(runs_[k].end);
  return starts;
}

std::vector<double> ColumnStore::take_values() {
  if (form_ == Form::plain) {
    // Hands over the storage without a copy; rows_ stays, so size() still counts rows whose values
    // are gone.
    std::vector<double> values = std::move(values_);
    values_ = {};
    return values;
  }
  std::vector<double> values(rows_);
  copy_values(values.data());
  return values;
}

}  // namespace wsio
