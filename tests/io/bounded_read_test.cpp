// Reading input within the bounds of a spectrum file: the first byte past a
// bound ends the reading, and folders are not read as files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "bounded_read.h"

namespace {

using wsio::Failure;
using wsio::InputLimits;

// What read_bounded makes of `bytes` arriving through a pipe (whose writer
// sees EPIPE, not SIGPIPE, when the reading stops early).
wsio::Outcome<std::string> read_piped(const std::string &bytes, const InputLimits &limits) {
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The writer needs its own thread because a pipe holds a limited number of bytes: writing the 4
  // MiB of EndlessLine here first would block before any reading began.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;  // the reader stopped early
      done += static_cast<std::size_t>(n);
    }
    // Closing the write end gives the reader its end of file; without it, input within the bounds
    // would leave the reader waiting for more.
    close(fds[1]);
  });
  auto result = wsio::read_bounded(fds[0], "in.txt", limits);
  // The read end is closed before the join: a writer blocked on a full pipe then fails with EPIPE
  // and ends, whereas joining first would wait for ever after an early stop.
  close(fds[0]);
  writer.join();
  return result;
}

InputLimits small_limits() {
  InputLimits limits;
  limits.max_bytes = 1000;
  limits.max_line_bytes = 10;
  limits.max_lines = 4;
  return limits;
}

TEST(BoundedRead, WithinTheBoundsEverythingIsRead) {
  // Four lines of ten bytes, each line ending counted once.
  for (const std::string bytes : {"0123456789\n0123456789\n0123456789\n0123456789\n",
                                  "0123456789\r\n0123456789\r\n0123456789\r0123456789", "\n\n\n\n"}) {
    // The second input ends its lines with CRLF, CRLF, a lone CR and nothing: four lines, their
    // endings not counted in the ten bytes and given back unchanged.
    const auto read = read_piped(bytes, small_limits());
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_EQ(*read, bytes);
  }
}

TEST(BoundedRead, FirstBytePastABoundEndsTheReading) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string message;
  };
  const InputLimits limits = small_limits();
  const Case cases[] = {
      {"LongLine", "1\n01234567890\n", "in.txt: line 2 is longer than 10 bytes: not a spectrum file"},
      {"ManyLines", "1\n2\r\n3\r4\n5\n", "in.txt: more than 4 lines: not a spectrum file"},
      {"ManyLineEnds", "\n\n\n\n\n", "in.txt: more than 4 lines: not a spectrum file"},
      {"EndlessLine", std::string(std::size_t{1} << 22, '1'), "in.txt: line 1 is longer than 10 bytes"},
  };
  // In ManyLines four lines end in LF, CRLF, CR and LF, and the 5 starts the fifth. EndlessLine is
  // over max_bytes too, but its eleventh byte breaks the line bound first.
  for (const Case &c : cases) {
    const auto read = read_piped(c.bytes, limits);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.failure().kind, Failure::Kind::bad_input) << c.name;
    EXPECT_EQ(read.failure().message.substr(0, c.message.size()), c.message) << c.name;
  }
  // Lines of no bytes keep the line length bound out of play, so the byte bound is the one
  // reported.
  InputLimits few_bytes;
  few_bytes.max_bytes = 100;
  const auto read = read_piped(std::string(200, '\n'), few_bytes);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().message.substr(0, 33), "in.txt: more than 100 bytes: not ");
}

TEST(BoundedRead, FoldersAndMissingFilesAreInputErrors) {
  const auto folder = wsio::read_input(WSJ_TEST_DATA_DIR, InputLimits{});
  ASSERT_FALSE(folder);
  // The kind is io, not bad_input: the failure is about reaching the input, not about what it
  // holds.
  EXPECT_EQ(folder.failure().kind, Failure::Kind::io);
  EXPECT_NE(folder.failure().message.find("cannot read: is a folder, not a file"), std::string::npos);

  const auto missing = wsio::read_input(std::string(WSJ_TEST_DATA_DIR) + "/no such file", InputLimits{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.failure().kind, Failure::Kind::io);
  EXPECT_NE(missing.failure().message.find("cannot read: No such file or directory"), std::string::npos);
}

}  // namespace
