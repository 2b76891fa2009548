// Writing a result file without harm to what is there: a file's old
// content is never cut before the new content is complete.
//
//   absent, or a regular file    written to a temporary file in the same
//                                folder, renamed over the target once
//                                complete (a replaced file keeps its
//                                permissions and, where allowed, its owner)
//   FIFO, device, terminal       written directly; never replaced
//   symbolic link                followed: what it points to is written
//                                as above, the link stays
//   refused                      a regular file of several hard links
//                                (replacing it would part it from its
//                                other names, writing it in place could
//                                leave it half-written), a read-only file,
//                                a folder, a link to nothing, a missing or
//                                unwritable folder
//
// A target written directly is opened without following a symbolic link
// and must still be the file that was checked (device and inode), so a
// link or another file put there while the spectra are denoised is not
// written through.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "cleanup.h"
#include "outcome.h"

namespace cli {

struct OutputPlan {
  std::string shown_name;  // the path as given, safe to show
  std::string target;      // the file to write: the path, or where its link points
  bool replace = true;     // through a temporary file and a rename
  bool exists = false;
  mode_t mode = 0;         // of an existing target
  uid_t owner = 0;
  gid_t group = 0;
  dev_t device = 0;        // of an existing target, to be found again when
  ino_t inode = 0;         // it is written directly
};

// Checks, without changing anything, that `path` can take a result.
Outcome<OutputPlan> plan_output(const std::string &path);

// A result being written to its target.
class OutputFile {
 public:
  static Outcome<OutputFile> open(const OutputPlan &plan);

  OutputFile(OutputFile &&other) noexcept;
  OutputFile &operator=(OutputFile &&) = delete;
  OutputFile(const OutputFile &) = delete;
  ~OutputFile();

  int fd() const;
  // Writes all of `bytes`; the message of the failure, or nullopt.  A
  // closed pipe or FIFO ends the process as SIGPIPE would.
  std::optional<std::string> write_all(std::string_view bytes);
  // Completes the target (renames the temporary file over it).
  std::optional<std::string> commit();

 private:
  explicit OutputFile(const OutputPlan &plan) : plan_(plan) {}
  std::string failure_text(const char *what) const;
  std::string changed_text() const;

  OutputPlan plan_;
  Temporary temporary_;  // when replacing
  int direct_fd_ = -1;   // when writing directly
};

// Writes all of `bytes` to `fd` (standard output); as OutputFile::write_all.
std::optional<std::string> write_all_to(int fd, std::string_view bytes, const std::string &name);

}  // namespace cli
