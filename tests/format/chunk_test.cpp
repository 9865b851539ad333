/*
 * Exercises chunk headers in both directions: decoding them from a stream, skipping a body by its
 * size, and writing chunks through BeginChunk and EndChunk. CobBuilder supplies the input files
 * and the expected bytes, while literal headers pin the layout itself. A header that was read
 * carries dataStart and size, and SkipChunk needs nothing else to find the next chunk. A header to
 * be written goes through Set, BeginChunk, the body and EndChunk, in that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/chunk.h"
#include "format/text.h"
#include "refhost/memory_stream.h"
#include "tests/support/cob_builder.h"

using namespace std::string_literals;

namespace {

std::string FileBody(const CobBuilder& file) {
  return file.text().substr(CobBuilder::kHeaderSize);
}

}  // namespace

TEST(ReadChunkHeader, DecodesAnAsciiHeaderLine) {
  // The zeros in front of the size are padding, not an octal prefix: 00000411 has to give 411,
  // where octal would give 265.
  MemoryStream stream("PolH V0.04 Id 7 Parent 3 Size 00000411\nrest"s);
  ChunkHeader header;
  ASSERT_EQ(ReadChunkHeader(stream, true, &header), 1);
  EXPECT_TRUE(header.IsType("PolH"));
  EXPECT_EQ(header.major, 0);
  EXPECT_EQ(header.minor, 4);
  EXPECT_EQ(header.id, 7);
  EXPECT_EQ(header.parentId, 3);
  EXPECT_EQ(header.size, 411);
  // The size counts from the header line's line feed.
  EXPECT_EQ(header.dataStart, 38);
}

TEST(ReadChunkHeader, DecodesABinaryHeader) {
  // The 20 bytes are the type (4), major and minor version (2 each), then id, parent and size (4
  // each), low byte first, so the data starts at 20.
  MemoryStream stream(
      "Mat1\x00\x00\x05\x00\x09\x00\x00\x00\x07\x00\x00\x00\x2A\x00\x00\x00"s);
  ChunkHeader header;
  ASSERT_EQ(ReadChunkHeader(stream, false, &header), 1);
  EXPECT_TRUE(header.IsType("Mat1"));
  EXPECT_FALSE(header.IsType("Mat2"));
  EXPECT_EQ(header.minor, 5);
  EXPECT_EQ(header.id, 9);
  EXPECT_EQ(header.parentId, 7);
  EXPECT_EQ(header.size, 42);
  EXPECT_EQ(header.dataStart, 20);
}

TEST(ReadChunkHeader, KeepsTheBlankOfTheEndType) {
  CobBuilder file;
  file.end();
  // The type is four characters with the blank included, so the ASCII reader must not treat that
  // blank as the separator before the version.
  for (bool ascii : {true, false}) {
    MemoryStream stream(ascii ? FileBody(file.ascii()) : FileBody(file.binary()));
    ChunkHeader header;
    ASSERT_EQ(ReadChunkHeader(stream, ascii, &header), 1) << ascii;
    EXPECT_TRUE(header.IsType("END ")) << ascii;
    EXPECT_EQ(header.major, 1) << ascii;
  }
}

TEST(ReadChunkHeader, FailsOnAHeaderThatCannotBeRead) {
  struct Case {
    const char* name;
    bool ascii;
    std::string bytes;
  };
  // Besides short or foreign input, a negative size is refused in both forms, since skipping by it
  // would move the stream backwards.
  const Case cases[] = {
      {"empty ASCII stream", true, ""},
      {"empty binary stream", false, ""},
      {"ASCII line without a size", true, "PolH V0.04 Id 7 Parent 3\n"},
      {"ASCII line of another kind", true, "World Vertices 8\n"},
      {"ASCII type cut short", true, "Po\n"},
      {"binary header of 19 bytes", false, std::string(19, 'x')},
      {"ASCII negative size", true, "Unit V0.01 Id 4 Parent 3 Size -38\n"},
      {"binary negative size", false,
       CobBuilder::ChunkHeaderBytes(false, "Unit", 0, 1, 4, 3, -20)},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.bytes);
    ChunkHeader header;
    EXPECT_EQ(ReadChunkHeader(stream, c.ascii, &header), 0) << c.name;
  }
}

TEST(SkipChunk, LandsOnTheByteAfterTheBody) {
  CobBuilder file;
  // The body "Units 12" and its line feed take 9 bytes. The ASCII size is 10, because it also
  // counts the line feed that ends the header line.
  file.lineChunk("Unit", 0, 1, 4, 3, {"Units 12"}).end();
  for (bool ascii : {true, false}) {
    if (ascii) {
      file.ascii();
    } else {
      file.binary();
    }
    MemoryStream stream(file.text());
    stream.Seek(CobBuilder::kHeaderSize, kSeekFromStart);
    ChunkHeader header;
    ASSERT_EQ(ReadChunkHeader(stream, ascii, &header), 1);
    EXPECT_EQ(header.size, ascii ? 10 : 9);
    EXPECT_EQ(SkipChunk(stream, header), 1);
    EXPECT_EQ(stream.Tell(), static_cast<int64_t>(file.chunkEnd(0))) << ascii;
    ASSERT_EQ(ReadChunkHeader(stream, ascii, &header), 1);
    EXPECT_TRUE(header.IsType("END "));
  }
}

TEST(SkipChunk, FailsForAPositionBeforeTheStart) {
  MemoryStream stream("abc"s);
  ChunkHeader header{};
  // The target is 1 - 5 = -4, which no stream position can be.
  header.dataStart = 1;
  header.size = -5;
  EXPECT_EQ(SkipChunk(stream, header), 0);
}

TEST(ChunkHeaderSet, FillsTheFieldsAndClearsTheSize) {
  ChunkHeader header{};
  // Stale values from an earlier chunk must not survive Set, because one header object is reused
  // for several chunks, as the writing test below does.
  header.size = 99;
  header.dataStart = 12;
  header.Set("Grou", 0, 1, 5, 2);
  EXPECT_TRUE(header.IsType("Grou"));
  EXPECT_EQ(header.minor, 1);
  EXPECT_EQ(header.id, 5);
  EXPECT_EQ(header.parentId, 2);
  EXPECT_EQ(header.size, 0);
  EXPECT_EQ(header.dataStart, 0);
}

// A writer's chunks must be the bytes the builder produces, size fields
// included, in both forms.
TEST(BeginEndChunk, WriteTheSizeTheReaderSkipsBy) {
  CobBuilder expected;
  expected.lineChunk("Unit", 0, 1, 4, 3, {"Units 12"})
      .lineChunk("Hidn", 0, 1, 5, 0, {})
      .end();
  for (bool ascii : {true, false}) {
    MemoryStream stream;
    WriteFileHeader(stream, ascii);
    ChunkHeader header;
    header.Set("Unit", 0, 1, 4, 3);
    BeginChunk(stream, ascii, &header);
    WriteLine(stream, "Units 12");
    EndChunk(stream, ascii, header);
    header.Set("Hidn", 0, 1, 5, 0);
    // The second chunk has no body, so EndChunk follows at once and the size must still be right:
    // 1 in the ASCII form, 0 in binary.
    BeginChunk(stream, ascii, &header);
    EndChunk(stream, ascii, header);
    header.Set("END ", 1, 0, 0, 0);
    BeginChunk(stream, ascii, &header);
    EndChunk(stream, ascii, header);
    if (ascii) {
      expected.ascii();
    } else {
      expected.binary();
    }
    EXPECT_EQ(stream.text(), expected.text()) << ascii;
  }
}

TEST(WriteFileHeader, WritesThe32HeaderBytes) {
  for (bool ascii : {true, false}) {
    MemoryStream stream;
    WriteFileHeader(stream, ascii);
    EXPECT_EQ(stream.text(), CobBuilder::StandardHeader(ascii));
  }
}
