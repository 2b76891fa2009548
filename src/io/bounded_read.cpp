/*
 * Reads a whole input into one string and gives up as soon as it passes a bound of a spectrum
 * file. read_input opens the path, or takes standard input, and hands the descriptor to
 * read_bounded, which reads chunk by chunk and passes each new chunk to a LineTracker. The tracker
 * keeps its counts from one chunk to the next, so the bounds hold wherever a chunk happens to end.
 */
#include "bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "message_text.h"

namespace wsio {
namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

Failure io_failure(std::string_view source, const std::string &what) {
  return {std::string(source) + ": " + what, Failure::Kind::io};
}

std::string bound_text(const InputLimits &limits) {
  return "a spectrum file has at most " + std::to_string(limits.max_lines) +
         " lines of at most " + std::to_string(limits.max_line_bytes) + " bytes, " +
         std::to_string(limits.max_bytes) + " bytes in all";
}

// Line count and length of the line being read, over the bytes seen so far.
class LineTracker {
 public:
  explicit LineTracker(const InputLimits &limits) : limits_(limits) {}

  // Advances over `bytes`; returns the message of the first bound passed,
  // or an empty string.
  std::string advance(std::string_view bytes) {
    for (const char byte : bytes) {
      if (++total_ > limits_.max_bytes) return "more than " + std::to_string(limits_.max_bytes) + " bytes";
      const bool terminator = byte == '\n' || byte == '\r';
      if (terminator) {
        // CR LF ends one line: the LF after a CR only completes it.
        if (!(byte == '\n' && after_cr_)) {
          line_length_ = 0;
          if (++ended_ > limits_.max_lines) return too_many_lines();
        }
        // Kept across calls: with a CR as the last byte of one chunk and an LF as the first byte
        // of the next, the pair still ends one line.
        after_cr_ = byte == '\r';
        continue;
      }
      after_cr_ = false;
      // A last line without a terminator counts too. With max_lines 2 and two lines ended, the
      // first byte of a third line fails here.
      if (line_length_ == 0 && ended_ == limits_.max_lines) return too_many_lines();
      if (++line_length_ > limits_.max_line_bytes) {
        return "line " + std::to_string(ended_ + 1) + " is longer than " +
               std::to_string(limits_.max_line_bytes) + " bytes";
      }
    }
    return {};
  }

 private:
  std::string too_many_lines() const {
    return "more than " + std::to_string(limits_.max_lines) + " lines";
  }

  const InputLimits &limits_;
  std::size_t total_ = 0;        // bytes seen
  std::size_t ended_ = 0;        // lines completed
  std::size_t line_length_ = 0;  // bytes of the current line
  bool after_cr_ = false;
};

}  // namespace

std::string source_name(const std::string &path) { return path == "-" ? "<stdin>" : shown(path, 200); }

Outcome<std::string> read_bounded(int fd, std::string_view source, const InputLimits &limits) {
  std::string bytes;
  LineTracker lines(limits);
  for (;;) {
    const std::size_t old_size = bytes.size();
    // Room for one more chunk. The bytes before it have passed the bounds, so the string never
    // exceeds max_bytes by more than kChunk.
    bytes.resize(old_size + kChunk);
    const ssize_t got = read(fd, bytes.data() + old_size, kChunk);
    if (got < 0 && errno == EINTR) {
      // An interrupted read delivered nothing; without this trim the unused chunk would stay in
      // the contents as zero bytes.
      bytes.resize(old_size);
      continue;
    }
    if (got < 0) return io_failure(source, std::string("cannot read: ") + std::strerror(errno));
    bytes.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) return bytes;
    const std::string passed = lines.advance(std::string_view(bytes).substr(old_size));
    if (!passed.empty()) {
      return Failure{std::string(source) + ": " + passed + ": not a spectrum file (" +
                     bound_text(limits) + ")"};
    }
  }
}

Outcome<std::string> read_input(const std::string &path, const InputLimits &limits) {
  const std::string source = source_name(path);
  if (path == "-") return read_bounded(STDIN_FILENO, source, limits);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_failure(source, std::string("cannot read: ") + std::strerror(errno));
  struct stat status {};
  // Opening a folder read-only can succeed, so folders are told apart here. If fstat itself fails,
  // the read still goes ahead.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return io_failure(source, "cannot read: is a folder, not a file");
  }
  auto contents = read_bounded(fd, source, limits);
  close(fd);
  return contents;
}

}  // namespace wsio
