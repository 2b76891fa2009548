/*
 * Decides whether a path can take a result, then writes the result there so that a regular target
 * changes only once the new content is complete. plan_output inspects the path and hands an
 * OutputPlan to OutputFile::open, which opens either a temporary file in the target's folder or,
 * for a FIFO or device, the target itself. write_all then fills that descriptor, and commit must
 * come last, because it alone renames the temporary file over the target. An OutputFile destroyed
 * without commit gives up its descriptor and temporary file and leaves a regular target as it was.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_identity.h"
#include "text.h"

namespace cli {
namespace {

Failure io_failure(std::string message) { return {std::move(message), kIoError}; }

// The folder a new file or a temporary one is made in must exist and take
// files.
std::optional<Failure> check_folder(const OutputPlan &plan) {
  const std::string folder = folder_of(plan.target);
  struct stat status {};
  const std::string cannot = "cannot write " + plan.shown_name + ": ";
  if (stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) return io_failure(cannot + "folder '" + shown(folder) + "' does not exist");
    return io_failure(cannot + "folder '" + shown(folder) + "': " + std::strerror(errno));
  }
  if (!S_ISDIR(status.st_mode)) return io_failure(cannot + "'" + shown(folder) + "' is not a folder");
  // Making and renaming an entry in a folder takes both write and search permission on it,
  // whatever the permissions of the target are.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return io_failure(cannot + "folder '" + shown(folder) + "' is not writable");
  }
  return std::nullopt;
}

// The mode bits are tested besides access() because access() grants root writing even to a file of
// mode 0444, which is meant to count as read-only here.
bool read_only(const std::string &path, const struct stat &status) {
  return (status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// write() may take only part of the bytes, so the loop goes on from `done`: of 10000 bytes with
// 4096 taken, the next call offers the remaining 5904. An interrupted call is repeated, and a
// return of 0, which sets no errno, is reported as EIO. Empty input succeeds without a call.
std::optional<std::string> write_loop(int fd, std::string_view bytes, const std::string &name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) die_of_closed_pipe();
    if (n <= 0) return name + ": cannot write: " + std::strerror(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

}  // namespace

Outcome<OutputPlan> plan_output(const std::string &path) {
  OutputPlan plan;
  plan.shown_name = shown(path, 200);
  plan.target = path;
  struct stat status {};
  // lstat rather than stat, so that a link is seen as a link and one that points nowhere is not
  // mistaken for an absent file.
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return io_failure("cannot write " + plan.shown_name + ": " + std::strerror(errno));
    if (auto problem = check_folder(plan)) return *problem;
    return plan;
  }
  if (S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
      return io_failure(plan.shown_name + " is a symbolic link to a missing file: not followed");
    }
    plan.target = resolved;
    if (stat(resolved, &status) != 0) {
      return io_failure("cannot write " + plan.shown_name + ": " + std::strerror(errno));
    }
  }
  plan.exists = true;
  plan.mode = status.st_mode;
  plan.owner = status.st_uid;
  plan.group = status.st_gid;
  plan.device = status.st_dev;
  plan.inode = status.st_ino;
  if (S_ISDIR(status.st_mode)) return io_failure(plan.shown_name + " is a folder: not written");
  if (!S_ISREG(status.st_mode)) {
    plan.replace = false;
    return plan;
  }
  // A rename needs permission on the folder only, so without this test a write-protected file
  // would be replaced.
  if (read_only(plan.target, status)) {
    return io_failure(plan.shown_name + " is read-only: not replaced (make it writable, or write elsewhere)");
  }
  if (status.st_nlink > 1) {
    // Replacing would leave the other names with the old content; writing
    // in place would cut the old content before the new one is complete.
    return io_failure(plan.shown_name + " has " + std::to_string(status.st_nlink) +
                      " names (hard links), which someone may rely on: replacing it would leave the others "
                      "with the old content, writing it in place could leave it half-written; not written "
                      "(write to a new name, or remove the other names first)");
  }
  if (auto problem = check_folder(plan)) return *problem;
  return plan;
}

Outcome<OutputFile> OutputFile::open(const OutputPlan &plan) {
  OutputFile file(plan);
  if (!plan.replace) {
    // A FIFO or device has nothing to truncate; a link put in its place, or
    // any other file, is not the target that was checked.
    file.direct_fd_ = ::open(plan.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is now a symbolic link.
    if (file.direct_fd_ < 0 && errno == ELOOP) return io_failure(file.changed_text());
    if (file.direct_fd_ < 0) return io_failure(file.failure_text("cannot write"));
    struct stat status {};
    if (fstat(file.direct_fd_, &status) != 0) return io_failure(file.failure_text("cannot write"));
    if (status.st_dev != plan.device || status.st_ino != plan.inode || S_ISREG(status.st_mode)) {
      return io_failure(file.changed_text());
    }
    return file;
  }
  auto temporary = create_temporary(plan.target);
  if (!temporary) return io_failure(file.failure_text("cannot create a file next to it"));
  file.temporary_ = std::move(*temporary);
  // A new file gets the permissions a plainly created one would; a
  // replaced one keeps its own.
  mode_t mode = plan.mode & 0777;
  if (!plan.exists) {
    // The umask can only be read by setting it, so it is cleared and put back at once. With a
    // umask of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  } else if (fchown(file.temporary_.fd, plan.owner, plan.group) != 0) {
    mode &= ~static_cast<mode_t>(022);  // another owner's group: no write access for it
  }
  fchmod(file.temporary_.fd, mode);
  return file;
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : plan_(std::move(other.plan_)), temporary_(std::move(other.temporary_)), direct_fd_(other.direct_fd_) {
  // The source lets go of both descriptors, or its destructor would close them and remove the
  // temporary file the new object still writes.
  other.temporary_ = Temporary{};
  other.direct_fd_ = -1;
}

OutputFile::~OutputFile() {
  if (direct_fd_ >= 0) close(direct_fd_);
  remove_temporary(temporary_);
}

int OutputFile::fd() const { return plan_.replace ? temporary_.fd : direct_fd_; }

std::string OutputFile::failure_text(const char *what) const {
  return plan_.shown_name + ": " + what + ": " + std::strerror(errno);
}

std::string OutputFile::changed_text() const {
  return plan_.shown_name + " was replaced by another file or a link while the spectra were denoised: not written";
}

std::optional<std::string> OutputFile::write_all(std::string_view bytes) {
  return write_loop(fd(), bytes, plan_.shown_name);
}

std::optional<std::string> OutputFile::commit() {
  if (!plan_.replace) {
    const int fd = direct_fd_;
    // Forgotten before the close, so that the destructor does not close the same number again,
    // which might by then belong to another file.
    direct_fd_ = -1;
    if (close(fd) != 0) return failure_text("cannot write");
    return std::nullopt;
  }
  // The content is synced before the rename, so the target's name does not come to stand for data
  // still unwritten. EINVAL means that the descriptor does not support syncing and is let pass.
  const bool synced = fsync(temporary_.fd) == 0 || errno == EINVAL;
  if (!synced) return failure_text("cannot write");
  const int fd = temporary_.fd;
  temporary_.fd = -1;
  if (close(fd) != 0) {
    // The message is made first because it reads errno, which the removal may change.
    const std::string message = failure_text("cannot write");
    remove_temporary(temporary_);
    return message;
  }
  if (!rename_temporary(temporary_, plan_.target)) return failure_text("cannot replace");
  return std::nullopt;
}

std::optional<std::string> write_all_to(int fd, std::string_view bytes, const std::string &name) {
  return write_loop(fd, bytes, name);
}

}  // namespace cli
