/*
 * Turns a path or standard input into a stream of bytes over a POSIX descriptor. open_input picks
 * the descriptor and refuses folders before anything is read; FileSource then hands out bytes on
 * each read and closes the descriptor if it opened it. Failures carry the input's display name and
 * the io kind.
 */
#include "file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "message_text.h"

namespace wsio {
namespace {

Failure io_failure(const std::string &source, const std::string &what) {
  return {source + ": " + what, Failure::Kind::io};
}

class FileSource final : public ByteSource {
 public:
  FileSource(int fd, bool owned, std::string source) : fd_(fd), owned_(owned), source_(std::move(source)) {
    struct stat status {};
    // Only a regular file has a meaningful size here; pipes and terminals keep the hint at 0.
    if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      size_ = static_cast<std::size_t>(status.st_size);
    }
  }
  ~FileSource() override {
    // Standard input is borrowed, so it stays open for the rest of the process.
    if (owned_) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  std::size_t size_hint() const override { return size_; }

  // May return fewer bytes than asked; 0 means the end of input. A call interrupted by a signal is
  // repeated.
  Outcome<std::size_t> read(char *buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return io_failure(source_, std::string("cannot read: ") + std::strerror(errno));
    }
  }

 private:
  int fd_;
  bool owned_;
  std::string source_;
  std::size_t size_ = 0;
};

}  // namespace

std::string source_name(const std::string &path) { return path == "-" ? "<stdin>" : shown(path, 200); }

Outcome<std::unique_ptr<ByteSource>> open_input(const std::string &path) {
  const std::string source = source_name(path);
  if (path == "-") return std::unique_ptr<ByteSource>(new FileSource(STDIN_FILENO, false, source));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_failure(source, std::string("cannot read: ") + std::strerror(errno));
  struct stat status {};
  // A folder opens read-only without error, so it has to be caught here.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return io_failure(source, "cannot read: is a folder, not a file");
  }
  return std::unique_ptr<ByteSource>(new FileSource(fd, true, source));
}

std::size_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  const auto total = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
  // Where size_t has 32 bits, 2097152 pages of 4096 bytes (8 GiB) would wrap, so the result is
  // capped.
  return total > static_cast<unsigned long long>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(total);
}

}  // namespace wsio
