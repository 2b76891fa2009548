// Lines as they arrive: every line ending, pieces of any size, and the
// bounds that stop what cannot be a spectrum file at the first byte or
// number past them, without holding it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input_support.h"
#include "line_reader.h"

namespace {

// Bytes in pieces of `piece` (to cross every chunk boundary), or an
// endless repetition of `pattern` after them.
class PieceSource final : public wsio::ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece, std::string pattern = "")
      : bytes_(std::move(bytes)), piece_(piece), pattern_(std::move(pattern)) {}
  wsio::Outcome<std::size_t> read(char *buffer, std::size_t capacity) override {
    std::size_t count = 0;
    while (count < std::min(capacity, piece_)) {
      if (at_ < bytes_.size()) {
        buffer[count++] = bytes_[at_++];
      } else if (!pattern_.empty()) {
        buffer[count++] = pattern_[repeated_++ % pattern_.size()];
      } else {
        break;
      }
    }
    delivered_ += count;
    return count;
  }
  std::size_t delivered() const { return delivered_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::string pattern_;
  std::size_t at_ = 0, repeated_ = 0, delivered_ = 0;
};

std::vector<std::string> lines_of(wsio::ByteSource &source, const wsio::ReadLimits &limits = {}) {
  wsio::LineReader reader(source, "in.txt", limits);
  std::vector<std::string> lines;
  wsio::Line line;
  for (std::size_t expected = 1;; ++expected) {
    auto more = reader.next(line);
    EXPECT_TRUE(more) << more.failure().message;
    if (!more || !*more) break;
    EXPECT_EQ(line.number, expected);
    lines.emplace_back(line.text);
  }
  return lines;
}

TEST(LineReader, EveryEndingInPiecesOfAnySize) {
  const std::string text = "a\r\nbb\rccc\n\n\r\rd\xEF\xBB\xBF" "e\r";
  const std::vector<std::string> expected = {"a", "bb", "ccc", "", "", "", "de"};
  for (const std::size_t piece : {1, 2, 3, 5, 1000}) {
    PieceSource source(text, piece);
    EXPECT_EQ(lines_of(source), expected) << piece;
  }
  const std::string utf16 = io_test::utf16("x\r\ny", false);
  for (const std::size_t piece : {1, 3, 1000}) {
    PieceSource source(utf16, piece);
    EXPECT_EQ(lines_of(source), (std::vector<std::string>{"x", "y"})) << piece;
  }
}

TEST(LineReader, BoundsStopAtOnce) {
  wsio::ReadLimits limits;
  limits.dense_line_bytes = 100;
  limits.max_line_bytes = 1000;
  struct Case {
    const char *name;
    std::string head, pattern;
    std::string message;
  };
  const Case cases[] = {
      {"EndlessWord", "1\n", "x", "in.txt: line 2 is longer than 100 bytes with fewer than one field separator"},
      {"EndlessNumbers", "", "1,", "in.txt: line 1 is longer than 1000 bytes: not a spectrum file"},
      {"NulByte", "1\n2\n3\0", "", "in.txt:3: NUL byte: not a text file"},
  };
  for (const Case &c : cases) {
    std::string head = c.head;
    if (c.name == std::string("NulByte")) head = std::string("1\n2\n3\0", 6);
    PieceSource source(head, 64, c.pattern);
    wsio::LineReader reader(source, "in.txt", limits);
    wsio::Line line;
    std::string message;
    for (;;) {
      auto more = reader.next(line);
      if (!more) {
        message = more.failure().message;
        break;
      }
      ASSERT_TRUE(*more) << c.name;
    }
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name;
    // Held no more than one chunk past the bound.
    EXPECT_LT(source.delivered(), (std::size_t{256} << 10) + 2000) << c.name;
  }
}

// Endless rows of numbers end at the bound on the numbers the machine's
// memory holds, however little they take in memory.
TEST(LineReader, EndlessRowsEndAtTheBoundOnNumbers) {
  PieceSource source("", 4096, "1.5\n");
  wsio::ReadOptions options;
  options.limits.max_numbers = 100000;
  const auto file = wsio::read_spectrum_source(source, "in.txt", options);
  ASSERT_FALSE(file);
  EXPECT_NE(file.failure().message.find("more than 100000 numbers: more than the memory of this machine holds"),
            std::string::npos)
      << file.failure().message;
  EXPECT_LT(source.delivered(), std::size_t{1} << 20);
}

// Folders and missing files are the system's: io failures.
TEST(LineReader, FoldersAndMissingFilesCannotBeRead) {
  const auto folder = wsio::read_spectrum_file(WSJ_TEST_DATA_DIR, {});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.failure().kind, wsio::Failure::Kind::io);
  EXPECT_NE(folder.failure().message.find("cannot read: is a folder, not a file"), std::string::npos);
  const auto missing = wsio::read_spectrum_file(std::string(WSJ_TEST_DATA_DIR) + "/no such file", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.failure().kind, wsio::Failure::Kind::io);
  EXPECT_NE(missing.failure().message.find("cannot read: No such file or directory"), std::string::npos);
}

}  // namespace
