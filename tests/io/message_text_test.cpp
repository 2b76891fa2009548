// Text from files shown in messages: nothing a terminal acts on gets
// through, printable text stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "message_text.h"

namespace {

struct Shown {
  const char *name;
  std::string text;
  std::string expected;
};

const Shown kShown[] = {
    {"PlainAscii", "12x (column 1)", "12x (column 1)"},
    {"EscapeSequence", "2\x1B[2J", "2\\x1B[2J"},
    {"TabsAndLineEnds", "a\tb\r\nc", "a\\tb\\r\\nc"},
    {"Delete", "a\x7F", "a\\x7F"},
    {"EightBitControlSequenceIntroducer", "\xC2\x9B" "31m", "\\u009B31m"},
    {"RightToLeftOverride", "abc\xE2\x80\xAE" "def", "abc\\u202Edef"},
    {"Latin1Byte", "#Range (cm-\xB9)", "#Range (cm-\\xB9)"},
    {"TruncatedSequence", "\xE2\x80", "\\xE2\\x80"},
    {"OverlongEncoding", "\xC0\xAF", "\\xC0\\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"PrintableUtf8", "\xC2\xB5m, \xE2\x84\xAB, \xF0\x9F\x94\xAC", "\xC2\xB5m, \xE2\x84\xAB, \xF0\x9F\x94\xAC"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
};

TEST(MessageText, ControlsEscapedPrintableKept) {
  for (const Shown &c : kShown) EXPECT_EQ(wsio::shown(c.text), c.expected) << c.name;
}

TEST(MessageText, LongTextIsCut) {
  EXPECT_EQ(wsio::shown(std::string(100, 'x'), 10), std::string(10, 'x') + "...");
  EXPECT_EQ(wsio::shown(std::string(10, 'x'), 10), std::string(10, 'x'));
  // Characters, not bytes, are counted; an escape counts as one.
  EXPECT_EQ(wsio::shown("\xC2\xB5\xC2\xB5\x1B\x1B", 3), "\xC2\xB5\xC2\xB5\\x1B...");
}

}  // namespace
