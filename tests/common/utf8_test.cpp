// UTF-8 code points read and written: each boundary of the sequence
// lengths both ways, and what is not well-formed refused where it starts.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace {

TEST(Utf8, CodePointsComeBackFromTheirSequences) {
  const struct {
    char32_t code;
    std::string utf8;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.code));
    std::string written;
    AppendUtf8(c.code, &written);
    EXPECT_EQ(written, c.utf8);
    size_t at = 0;
    char32_t read = 0;
    ASSERT_TRUE(NextUtf8CodePoint(written, &at, &read));
    EXPECT_EQ(read, c.code);
    EXPECT_EQ(at, written.size());
    EXPECT_TRUE(IsUtf8("a" + written + "b"));
  }
}

TEST(Utf8, RefusesWhatIsNotWellFormed) {
  const std::string cases[] = {
      "\x80",              // a continuation byte first
      "\xC0\x80",          // overlong
      "\xC1\xBF",          // overlong
      "\xE0\x80\x80",      // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF5\x80\x80\x80",  // no such lead byte
      "\xE2\x82",          // cut short
      "\xE2\x28\xA1",      // a continuation missing
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    size_t at = 0;
    char32_t code = 0;
    EXPECT_FALSE(NextUtf8CodePoint(text, &at, &code));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(IsUtf8("ok" + text));
  }
}

}  // namespace
