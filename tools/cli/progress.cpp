#include "progress.h"

#include <unistd.h>

namespace cli {
namespace {

constexpr std::size_t kBarWidth = 30;

struct Bar {
  bool enabled = false;  // standard error is a terminal
  bool shown = false;    // drawn for the current file
  std::size_t file = 0, files = 1, spectra = 0;
  bool drawn = false;    // a bar is on the terminal
  int percent = -1;      // the last one drawn
};
Bar g_bar;

void put(const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nothing to report a failure to
    done += static_cast<std::size_t>(n);
  }
}

void clear_line() {
  if (g_bar.drawn) put("\r\033[K");
  g_bar.drawn = false;
}

void draw(std::size_t done) {
  const std::size_t total = g_bar.spectra == 0 ? 1 : g_bar.spectra;
  // Over several files the bar runs over the files, the current one counted
  // by its share done.
  const double share = (static_cast<double>(g_bar.file) + static_cast<double>(done) / static_cast<double>(total)) /
                       static_cast<double>(g_bar.files);
  const int percent = static_cast<int>(share * 100.0);
  if (g_bar.drawn && percent == g_bar.percent) return;
  g_bar.percent = percent;
  g_bar.drawn = true;
  const auto filled = static_cast<std::size_t>(share * kBarWidth);
  std::string line = "\rwavelet-smooth: [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " +
                     std::to_string(percent) + "%  " + std::to_string(done) + "/" + std::to_string(g_bar.spectra) +
                     " spectra";
  if (g_bar.files > 1) line += "  file " + std::to_string(g_bar.file + 1) + "/" + std::to_string(g_bar.files);
  put(line + "\033[K");
}

}  // namespace

void enable_progress_if_terminal() { g_bar.enabled = isatty(STDERR_FILENO) == 1; }

void progress_begin_file(std::size_t index, std::size_t count, std::size_t spectra) {
  g_bar.file = index;
  g_bar.files = count;
  g_bar.spectra = spectra;
  g_bar.shown = g_bar.enabled && (spectra >= kLongRunSpectra || count > 1);
  if (g_bar.shown) {
    g_bar.drawn = false;  // the file number changed: draw afresh
    draw(0);
  }
}

void progress_update(std::size_t done) {
  if (g_bar.shown) draw(done);
}

bool progress_bar_shown() { return g_bar.shown; }

void progress_end() { clear_line(); }

void print_message(const std::string &message) {
  clear_line();
  put("wavelet-smooth: " + message + "\n");
}

}  // namespace cli
