// Text in the tool's messages and files, as the reader library writes it
// (include/wavelet_smooth_io.h): names and paths made safe to show, numbers
// read and written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// `text` with every byte a terminal could act on shown as an escape, cut to
// `max_chars` characters ("...").
std::string shown(std::string_view text, std::size_t max_chars = 80);

// The name of an input or output in messages: "<stdin>" for "-", else the
// path made safe to show.
std::string source_name(const std::string &path);

// A command-line number (a decimal point): its value, or nullopt for text
// that is no finite number.
std::optional<double> finite_number(std::string_view text);

// Appends `value` with `digits` significant digits (1 to 17; 0: the shortest
// text that reads back as the same double), a decimal point; NaN, Inf,
// -Inf.
void append_number(std::string &out, double value, int digits);

// 17 significant digits: they read back as the same double.
constexpr int kRoundTripDigits = 17;
constexpr int kShortestDigits = 0;

}  // namespace cli
