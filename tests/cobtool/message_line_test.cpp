// The lines of cobtool's standard error: the "cobtool: " start, the file's
// name shown escaped, and the line's one newline.
#include <gtest/gtest.h>

#include <string>

#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// Checks the full text of error lines that name a file and of ones that do not. Each case is built
// as a whole line and again from its prefix, then taken apart, so the three functions must agree
// on one escaped form of the name.
struct AboutCase {
  std::string name;
  std::string text;
  std::string line;
};

TEST(MessageLine, StartsWithCobtoolAndEndsWithOneNewline) {
  EXPECT_EQ(MessageLine("out of memory"), "cobtool: out of memory\n");
  EXPECT_EQ(MessageLine(""), "cobtool: \n");
}

TEST(MessageLine, NamesTheFileEscaped) {
  const AboutCase cases[] = {
      {"cube.cob", "is a device, not a file", "cobtool: cube.cob: is a device, not a file\n"},
      {"a\x1b[2Jb.cob", "warning: empty", "cobtool: a\\x1b[2Jb.cob: warning: empty\n"},
      {"caf\xc3\xa9.cob", "x", "cobtool: caf\xc3\xa9.cob: x\n"},
      {"bad\xff.cob", "x", "cobtool: bad\\xff.cob: x\n"},
  };
  for (const AboutCase& c : cases) {
    EXPECT_EQ(MessageAbout(c.name, c.text), c.line) << c.name;
    EXPECT_EQ(MessagePrefix(c.name) + c.text + "\n", c.line) << c.name;
    // The earlier line in front makes sure that only the last one is taken.
    EXPECT_EQ(LastLineAbout(c.name, "cobtool: earlier\n" + c.line), c.text) << c.name;
  }
}

}  // namespace
