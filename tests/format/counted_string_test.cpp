/*
 * Tests the small readers and writers for strings and counts against memory streams. Beyond the
 * value returned, most cases check where the stream stands afterwards, by reading the number or
 * line that follows, since a reader that stops early or late would spoil everything after it.
 * Input that is cut short has to give a shorter string or a count of 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/counted_string.h"
#include "format/text.h"
#include "refhost/memory_stream.h"
#include "tests/support/cob_builder.h"

using namespace std::string_literals;

namespace {

// A counted string and the int32 7 after it.
std::string CountedThenSeven(const std::string& text, uint16_t length) {
  CobBody body(false);
  // The length is passed apart from the text and is an unsigned 16-bit value, so lengths up to
  // 65535 can be stored.
  body.counted(text, length).i32(7);
  return body.data();
}

}  // namespace

TEST(ReadCountedString, KeepsWhatFitsAndStaysInStep) {
  struct Case {
    const char* name;
    std::string text;
    size_t capacity;
    std::string kept;
  };
  // At most capacity - 1 characters are kept, yet the whole string is consumed. The length 40000
  // would be -25536 as a signed 16-bit number, so this case needs the unsigned reading.
  const Case cases[] = {
      {"empty", "", 256, ""},
      {"short", "Cube", 256, "Cube"},
      {"255 characters", std::string(255, 'a'), 256, std::string(255, 'a')},
      {"300 characters", std::string(300, 'b'), 256, std::string(255, 'b')},
      {"length above 32767", std::string(40000, 'c'), 256, std::string(255, 'c')},
      {"small buffer", "abcdef", 4, "abc"},
  };
  for (const Case& c : cases) {
    MemoryStream stream(
        CountedThenSeven(c.text, static_cast<uint16_t>(c.text.size())));
    // Filling the buffer with 'X' makes c_str() run on past the kept text if the reader leaves out
    // the terminating zero.
    std::string buffer(c.capacity, 'X');
    EXPECT_EQ(ReadCountedString(stream, buffer.data(), c.capacity),
              c.kept.size())
        << c.name;
    EXPECT_EQ(std::string(buffer.c_str()), c.kept) << c.name;
    int32_t next = 0;
    EXPECT_EQ(stream.ReadInt32(&next), 1) << c.name;
    EXPECT_EQ(next, 7) << c.name;
  }
}

TEST(ReadCountedString, StopsAtTheEndOfAShortStream) {
  // The length says 10 but only 3 bytes follow. The literal is split because \x00 would otherwise
  // take the hex digits a, b and c into its escape.
  MemoryStream stream("\x0A\x00" "abc"s);
  char buffer[256];
  EXPECT_EQ(ReadCountedString(stream, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_NE(stream.AtEnd(), 0);
}

TEST(WriteCountedString, WritesTheLengthThenTheBytes) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {nullptr, "\x00\x00"s},
      {"", "\x00\x00"s},
      {"ab", "\x02\x00" "ab"s},
  };
  for (const Case& c : cases) {
    MemoryStream stream;
    WriteCountedString(stream, c.text);
    EXPECT_EQ(stream.text(), c.bytes) << (c.text ? c.text : "(none)");
  }
}

TEST(ReadCount, ParsesALineOrReadsAnInt32) {
  struct Case {
    const char* name;
    bool ascii;
    std::string bytes;
    int32_t count;
  };
  // The bytes 0C 01 00 00 are 0x010C, that is 256 + 12 = 268. A line that does not match the
  // format counts 0 rather than failing.
  const Case cases[] = {
      {"matching line", true, "World Vertices 12\n", 12},
      {"line of another count", true, "Faces 12\n", 0},
      {"no line left", true, "", 0},
      {"binary count", false, "\x0C\x01\x00\x00"s, 268},
      {"binary count cut short", false, "\x0C\x01"s, 0},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.bytes);
    EXPECT_EQ(ReadCount(stream, c.ascii, "World Vertices %ld"), c.count)
        << c.name;
  }
}

TEST(ReadCount, ConsumesExactlyOneLine) {
  MemoryStream stream("World Vertices 3\nnext\n"s);
  EXPECT_EQ(ReadCount(stream, true, "World Vertices %ld"), 3);
  char line[16];
  ASSERT_EQ(stream.ReadLine(line, sizeof line), kLineComplete);
  EXPECT_STREQ(line, "next");
}

TEST(SkipBlanks, SkipsBlanksAndTabsOnly) {
  EXPECT_STREQ(SkipBlanks(" \t \tShader"), "Shader");
  EXPECT_STREQ(SkipBlanks("\nShader"), "\nShader");
  EXPECT_STREQ(SkipBlanks("   "), "");
}
