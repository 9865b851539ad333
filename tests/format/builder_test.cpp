/*
 * Compares the bytes CobBuilder produces with literals, in the ASCII and the binary form. One
 * builder can yield both texts, because ascii() and binary() may be called after the chunks are
 * added as well as before. Where chunks are compared, substr(32) drops the file header.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cob_builder.h"

using namespace std::string_literals;

TEST(CobBuilder, WritesTheEndChunkInBothForms) {
  CobBuilder file;
  file.end();
  EXPECT_EQ(file.ascii().text().substr(32),
            "END  V1.00 Id 0 Parent 0 Size 00000001\n");
  EXPECT_EQ(file.binary().text().substr(32),
            "END \x01\x00\x00\x00"s + std::string(12, '\0'));
}

TEST(CobBuilder, CountsAsciiSizesFromTheHeaderLineFeed) {
  CobBuilder file;
  // Size 9 is the seven characters of "Units 1", their line feed and the header line's own line
  // feed.
  file.ascii().lineChunk("Unit", 0, 1, 4, 3, {"Units 1"});
  EXPECT_EQ(file.text().substr(32),
            "Unit V0.01 Id 4 Parent 3 Size 00000009\nUnits 1\n");
}

TEST(CobBuilder, WritesBinaryFieldsLittleEndian) {
  CobBuilder file;
  file.chunk("Hidn", 0, 1, 2, 1, [](CobBody& b) {
    // The body is 2 + 4 + 2 + 2 = 10 bytes, hence 0x0A in the size field.
    b.i16(0x0102).i32(-2).counted("ab");
  });
  EXPECT_EQ(file.binary().text().substr(32),
            "Hidn\x00\x00\x01\x00\x02\x00\x00\x00\x01\x00\x00\x00\x0A\x00\x00\x00"s
            "\x02\x01\xFE\xFF\xFF\xFF\x02\x00"
            "ab"s);
}

TEST(CobBuilder, StartsWithTheStandardHeader) {
  EXPECT_EQ(CobBuilder().ascii().text(), "Caligari V00.01ALH             \n");
  EXPECT_EQ(CobBuilder().binary().text(), "Caligari V00.01BLH             \n");
  EXPECT_EQ(CobBuilder().truncate(10).text(), "Caligari V");
}
