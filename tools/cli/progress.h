// Messages and the progress bar on standard error.  The bar is drawn only
// when standard error is a terminal, for runs worth watching: a file of at
// least kLongRunSpectra spectra, or several files.  Messages clear it first.
#pragma once

#include <cstddef>
#include <string>

namespace cli {

constexpr std::size_t kLongRunSpectra = 100;

// Turns the bar on when standard error is a terminal; call once.
void enable_progress_if_terminal();

// A file starts: `spectra` to denoise, file `index` (from 0) of `count`.
void progress_begin_file(std::size_t index, std::size_t count, std::size_t spectra);
void progress_update(std::size_t done);
// Whether the bar is drawn for the current file (progress_update does
// nothing otherwise).
bool progress_bar_shown();
// Removes the bar from the terminal.
void progress_end();

// "wavelet-smooth: MESSAGE" on standard error.
void print_message(const std::string &message);

}  // namespace cli
