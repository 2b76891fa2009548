/*
 * Keeps the paths of live temporary files in a fixed table that a signal handler can walk without
 * allocating. create_temporary fills a slot, and rename_temporary or remove_temporary frees it.
 * Changes to the table and to the child's pid run inside with_signals_blocked, which makes each of
 * them a single step as the handler sees it.
 */
#include "cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <limits.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// The limit on temporaries alive at once; one more fails with EMFILE.
constexpr int kSlots = 8;
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the signal handler: fixed storage, no allocation.
char g_paths[kSlots][PATH_MAX];
// A slot's path means something only while its flag is nonzero.
volatile sig_atomic_t g_in_use[kSlots];
volatile pid_t g_child = -1;

// The flags stay set, since both callers go on to end the process.
void remove_all() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_in_use[slot]) unlink(g_paths[slot]);
  }
}

// Restricted to calls that POSIX allows in a signal handler.
void on_signal(int signal_number) {
  const int saved_errno = errno;
  remove_all();
  // kill with -1 would signal every process we have permission to signal.
  if (g_child > 0) kill(g_child, SIGTERM);
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered, with its default action, on return
  errno = saved_errno;
}

// Runs `change` with the handled signals blocked, so that a handler never
// sees a file that exists but is not remembered, or a half-written slot.
template <typename Change>
auto with_signals_blocked(Change change) {
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (const int signal_number : kHandledSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  const auto result = change();
  // Callers read the errno left by `change`, so restoring the mask must not disturb it.
  const int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = saved_errno;
  return result;
}

int free_slot() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!g_in_use[slot]) return slot;
  }
  return -1;
}

}  // namespace

void install_cleanup_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kHandledSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

std::optional<Temporary> create_temporary(const std::string &near) {
  Temporary temporary;
  temporary.path = near + ".XXXXXX";
  // The terminating zero must fit too, so the longest path has PATH_MAX - 1 characters.
  if (temporary.path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  const bool made = with_signals_blocked([&] {
    const int slot = free_slot();
    if (slot < 0) {
      errno = EMFILE;
      return false;
    }
    // mkostemp writes the chosen name over the X's, so the path is copied to the slot only
    // afterwards.
    const int fd = mkostemp(temporary.path.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::memcpy(g_paths[slot], temporary.path.c_str(), temporary.path.size() + 1);
    g_in_use[slot] = 1;
    temporary.fd = fd;
    temporary.slot = slot;
    return true;
  });
  if (!made) return std::nullopt;
  return temporary;
}

bool rename_temporary(Temporary &temporary, const std::string &target) {
  const bool renamed = with_signals_blocked([&] {
    const bool done = std::rename(temporary.path.c_str(), target.c_str()) == 0;
    if (done) g_in_use[temporary.slot] = 0;
    return done;
  });
  if (!renamed) remove_temporary(temporary);
  // Without a slot, a later remove_temporary unlinks nothing.
  temporary.slot = -1;
  return renamed;
}

void remove_temporary(Temporary &temporary) {
  if (temporary.fd >= 0) close(temporary.fd);
  temporary.fd = -1;
  if (temporary.slot < 0) return;
  // The lambda returns a value because with_signals_blocked stores the result, which cannot be
  // void.
  with_signals_blocked([&] {
    unlink(temporary.path.c_str());
    g_in_use[temporary.slot] = 0;
    return true;
  });
  temporary.slot = -1;
}

void set_running_child(pid_t child) {
  with_signals_blocked([&] {
    g_child = child;
    return true;
  });
}

void die_of_closed_pipe() {
  with_signals_blocked([] {
    remove_all();
    return true;
  });
  signal(SIGPIPE, SIG_DFL);
  raise(SIGPIPE);
  // Reached only if raise returns, as it does while SIGPIPE is blocked.
  _exit(128 + SIGPIPE);
}

}  // namespace cli
