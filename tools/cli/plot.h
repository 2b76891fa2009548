// Figures of input, denoised spectra and residual, drawn by gnuplot.
//
// Two panels on one x axis (the axis column; --axis for single-column
// input; else the sample number), labelled from the file's names and units
// (a pixel axis says so; without a name, what the file says the axis is):
// above, each spectrum's input (thin,
// translucent) and denoised (thick) in its own colour, named from the
// header; below, the residual input - denoised.  Up to kOverlaid spectra
// are overlaid with the legend beside the panels; more are drawn as an
// offset stack, labelled at the right.  By default at most kOverlaid
// spectra are drawn, spread evenly over the file, with a note saying which.
// The data goes to gnuplot inline, as one data block, through a pipe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "denoise.h"
#include "input_file.h"

namespace cli {

constexpr std::size_t kOverlaid = 8;

struct PlotRequest {
  std::string title;                              // the input's name
  std::optional<std::pair<double, double>> axis;  // first and last shift of single-column input
  std::vector<std::size_t> columns;               // spectra to draw, from 1; empty: the default
  bool png = false;                               // else SVG
  std::string result = "denoised";                // what the output is: "despiked" with --despike-only
};

// What makes `request` impossible for `table` (a spectrum number past the
// last, --axis for input with an axis column), or nullopt.
std::optional<std::string> plot_problem(const InputFile &input, const PlotRequest &request);

// Draws the figure into `out_fd`; the reason it could not be made, or
// nullopt.
std::optional<std::string> draw_plot(const InputFile &input, const Denoised &denoised,
                                     const PlotRequest &request, int out_fd);

}  // namespace cli
