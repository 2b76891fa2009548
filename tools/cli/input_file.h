// An input file as the reader library (libwavelet_smooth_io) read it, and
// its table written back with results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"
#include "wavelet_smooth_io.h"

namespace cli {

// How the user asked the file to be read (--separator, --decimal, --layout,
// --axis-column, --columns); empty strings and 0: as the reader finds it.
struct ReadChoices {
  int separator = RAMAN_IO_SEPARATOR_ANY;
  int decimal = RAMAN_IO_DECIMAL_ANY;
  int layout = RAMAN_IO_LAYOUT_AUTO;
  std::string axis_column;
  std::string columns;
};

class InputFile {
 public:
  // The file at `path` ("-": standard input).  A file that cannot be read
  // fails with status 3, content that is refused with 1, a column choice
  // the file does not allow with 2.
  static Outcome<InputFile> read(const std::string &path, const ReadChoices &choices);
  // The `size` bytes at `bytes`, named `source` in messages.
  static Outcome<InputFile> read_bytes(const char *bytes, std::size_t size, const std::string &source,
                                       const ReadChoices &choices);

  std::size_t count() const { return static_cast<std::size_t>(raman_io_count(file_.get())); }
  std::size_t samples() const { return static_cast<std::size_t>(raman_io_samples(file_.get())); }
  const double *axis() const { return raman_io_axis(file_.get()); }  // nullptr: none
  const double *spectra() const { return raman_io_spectra(file_.get()); }
  const double *spectrum(std::size_t k) const { return spectra() + k * samples(); }
  int layout() const { return raman_io_layout(file_.get()); }
  int axis_kind() const { return raman_io_axis_kind(file_.get()); }
  std::string axis_name() const { return raman_io_axis_name(file_.get()); }
  std::string axis_unit() const { return raman_io_axis_unit(file_.get()); }
  std::string intensity_unit() const { return raman_io_intensity_unit(file_.get()); }
  std::string name(std::size_t k) const { return raman_io_name(file_.get(), static_cast<int64_t>(k)); }
  std::vector<std::string> names() const;
  const double *positions() const { return raman_io_positions(file_.get()); }  // nullptr: no map
  std::vector<std::string> notes() const;
  std::vector<std::vector<std::string>> header() const;  // header lines, fields as written
  std::size_t sample_line(std::size_t k, std::size_t i) const {
    return static_cast<std::size_t>(raman_io_sample_line(file_.get(), static_cast<int64_t>(k), static_cast<int64_t>(i)));
  }
  // Whether sample i of spectrum k is denoised: a finite value on a finite
  // axis value (the others are written back as they were read).
  bool takes_result(std::size_t k, std::size_t i) const {
    return raman_io_takes_result(file_.get(), static_cast<int64_t>(k), static_cast<int64_t>(i)) != 0;
  }
  const raman_io_file *get() const { return file_.get(); }

 private:
  struct Free {
    void operator()(raman_io_file *file) const { raman_io_free(file); }
  };
  explicit InputFile(raman_io_file *file) : file_(file) {}
  std::unique_ptr<raman_io_file, Free> file_;
};

// Takes each piece of a table being written: the message of a failure, or
// "" to go on.
using TablePieces = std::string (*)(std::string_view piece, void *user);

// Writes the table of `input` with `results` (and the baseline-free
// intermediates, or nullptr) in place of its spectra, `digits` as
// --precision gives them (0: the shortest that reads back), piece by
// piece, the rows formatted on `threads` threads (as -j: 0 every CPU);
// the failure (of the writing, or the sink's) or nullopt.
std::optional<Failure> write_table(const InputFile &input, const double *results, const double *baseline_free,
                                   int digits, int threads, TablePieces sink, void *user);

}  // namespace cli
