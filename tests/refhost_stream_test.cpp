/*
 * Checks line reading, seeking, integer encoding and overwriting on an in-memory stream, then
 * takes a file stream through a write, close, reopen and read cycle and through an open that must
 * fail. Line reading is table-driven: each row lists an input, a buffer capacity and the expected
 * calls, and one parameterised body plays it against a fresh stream. The other tests build on the
 * position left by the call before, so their steps can't be reordered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"

namespace {

struct LineCase {
  const char* name;
  std::string input;
  // Counts the terminating zero too: with 4, "abcdefgh" arrives as "abc", "def" and "gh".
  int capacity;
  // Each call's result and text, until the stream gives kLineNone.
  std::vector<std::pair<int, std::string>> calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, DeliversLinesWithoutTheirEnds) {
  const LineCase& c = GetParam();
  MemoryStream stream(c.input);
  // The non-zero fill means the text comparison relies on ReadLine writing the terminator itself.
  std::vector<char> buffer(static_cast<size_t>(c.capacity), 'x');
  for (const auto& [result, text] : c.calls) {
    ASSERT_EQ(stream.ReadLine(buffer.data(), c.capacity), result) << text;
    EXPECT_EQ(std::string(buffer.data()), text);
  }
  // A row must list every line of its input, since the next call has to find nothing; for an empty
  // list this is the first call.
  EXPECT_EQ(stream.ReadLine(buffer.data(), c.capacity), kLineNone);
  EXPECT_TRUE(stream.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLineTest,
    testing::Values(
        LineCase{"LineFeeds", "ab\ncd\n", 16, {{kLineComplete, "ab"}, {kLineComplete, "cd"}}},
        LineCase{"CarriageReturnLineFeeds", "ab\r\n\r\ncd", 16,
                 {{kLineComplete, "ab"}, {kLineComplete, ""}, {kLineComplete, "cd"}}},
        LineCase{"LoneCarriageReturnIsText", "a\rb\n", 16, {{kLineComplete, "a\rb"}}},
        LineCase{"LongLineInPieces", "abcdefgh\nij\n", 4,
                 {{kLinePiece, "abc"}, {kLinePiece, "def"}, {kLineComplete, "gh"},
                  {kLineComplete, "ij"}}},
        // A piece that fills the buffer right up to the line end takes the end with it.
        LineCase{"PieceEndingAtLineEnd", "abc\r\nd", 4, {{kLineComplete, "abc"}, {kLineComplete, "d"}}},
        LineCase{"EmptyStream", "", 8, {}}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(MemoryStreamTest, LineEndLeavesPositionAtNextLine) {
  MemoryStream stream(std::string("head\r\nbody"));
  char buffer[256];
  ASSERT_EQ(stream.ReadLine(buffer, sizeof buffer), kLineComplete);
  // Four letters plus CR and LF make 6, the offset of "body".
  EXPECT_EQ(stream.Tell(), 6);
}

TEST(MemoryStreamTest, SeeksFromStartAndCurrentAndRefusesBeforeStart) {
  MemoryStream stream(std::string("0123456789"));
  EXPECT_EQ(stream.Seek(4, kSeekFromStart), 4);
  EXPECT_EQ(stream.Seek(-1, kSeekFromCurrent), 3);
  // 3 - 4 falls before the start, so -1 signals refusal and the position stays at 3.
  EXPECT_EQ(stream.Seek(-4, kSeekFromCurrent), -1);
  EXPECT_EQ(stream.Tell(), 3);
  // 3 + INT64_MAX doesn't fit in 64 bits, so the sum must not wrap.
  EXPECT_EQ(stream.Seek(INT64_MAX, kSeekFromCurrent), -1);
  EXPECT_EQ(stream.Seek(1, 2), -1);
  // Past the end: taken, nothing to read, a write extends with zeros between.
  EXPECT_EQ(stream.Seek(int64_t{12}, kSeekFromStart), 12);
  EXPECT_TRUE(stream.AtEnd());
  char byte;
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_EQ(stream.Write("!", 1), 1);
  // The explicit length 13 keeps the embedded zeros: ten digits, zeros at 10 and 11, "!" at 12.
  EXPECT_EQ(stream.text(), std::string("0123456789\0\0!", 13));
}

TEST(MemoryStreamTest, IntegersAreLittleEndianAndShortReadsGiveZero) {
  MemoryStream stream;
  EXPECT_EQ(stream.WriteInt16(-2), 1);
  EXPECT_EQ(stream.WriteInt32(0x01020304), 1);
  EXPECT_EQ(stream.bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 4, 3, 2, 1}));
  stream.Seek(0, kSeekFromStart);
  int16_t small = 0;
  int32_t large = 0;
  EXPECT_EQ(stream.ReadInt16(&small), 1);
  EXPECT_EQ(stream.ReadInt32(&large), 1);
  EXPECT_EQ(small, -2);
  EXPECT_EQ(large, 0x01020304);
  // Only three of the six bytes remain from here, one too few for 32 bits.
  stream.Seek(3, kSeekFromStart);
  // A non-zero start value shows that the failed read itself stores the zero.
  large = 99;
  EXPECT_EQ(stream.ReadInt32(&large), 0);
  EXPECT_EQ(large, 0);
}

TEST(MemoryStreamTest, OverwriteInThePlaceKeepsTheRest) {
  MemoryStream stream(std::string("abcdef"));
  stream.Seek(2, kSeekFromStart);
  stream.Write("XY", 2);
  EXPECT_EQ(stream.text(), "abXYef");
  EXPECT_EQ(stream.Tell(), 4);
}

std::string TemporaryPath(const char* name) {
  return testing::TempDir() + "refhost_" + name;
}

TEST(FileStreamTest, WritesAtCloseAndReadsBack) {
  const std::string path = TemporaryPath("roundtrip.bin");
  std::string error;
  {
    auto out = FileStream::Open(path, FileStream::Mode::kWrite, &error);
    ASSERT_NE(out, nullptr) << error;
    out->Write("line one\r\nline two", 18);
    // Going back to patch the first byte checks that Close leaves both the early text and the
    // later change in the file.
    out->Seek(0, kSeekFromStart);
    out->Write("L", 1);
    EXPECT_TRUE(out->Close(&error)) << error;
  }
  auto in = FileStream::Open(path, FileStream::Mode::kRead, &error);
  ASSERT_NE(in, nullptr) << error;
  char buffer[64];
  EXPECT_EQ(in->ReadLine(buffer, sizeof buffer), kLineComplete);
  EXPECT_STREQ(buffer, "Line one");
  EXPECT_EQ(in->ReadLine(buffer, sizeof buffer), kLineComplete);
  // The last line counts as complete although no line feed follows it.
  EXPECT_STREQ(buffer, "line two");
  EXPECT_EQ(in->Write("x", 1), 0);  // opened for reading
  std::remove(path.c_str());
}

TEST(FileStreamTest, MissingFileSaysWhy) {
  std::string error;
  EXPECT_EQ(FileStream::Open(TemporaryPath("no/such/file"), FileStream::Mode::kRead, &error),
            nullptr);
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
