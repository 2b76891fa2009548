// Temporary files that never outlive the process.  Each is removed when it
// is given up, and by the handlers of SIGINT, SIGTERM and SIGHUP, which also
// stop a running child (gnuplot) and then end the process by the same
// signal.  SIGPIPE is ignored, so that a closed pipe shows as an EPIPE error
// where it happens (see die_of_closed_pipe).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace cli {

// Installs the handlers; call once, before the first temporary file.
void install_cleanup_handlers();

struct Temporary {
  int fd = -1;
  int slot = -1;  // where the handlers find its path
  std::string path;
};

// A new empty file "<near>.XXXXXX" in the folder of `near`, readable and
// writable by its owner only, remembered for removal.  nullopt (errno set)
// when it cannot be made.
std::optional<Temporary> create_temporary(const std::string &near);

// Moves the (closed) file over `target`; it is no longer removed.  False,
// with errno set and the file removed, when the rename fails.
bool rename_temporary(Temporary &temporary, const std::string &target);

// Closes and removes the file.
void remove_temporary(Temporary &temporary);

// The child process a signal must stop, or -1.
void set_running_child(pid_t child);

// Removes every remembered file, then ends the process by SIGPIPE with its
// default action, as a program writing to a closed pipe ends.
[[noreturn]] void die_of_closed_pipe();

}  // namespace cli
