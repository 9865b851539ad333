/*
 * Runs CheckFileHeader over whole and damaged 32-byte headers and compares its full outcome:
 * acceptance, the form found, the messages in order and the stream position. The cases start from
 * the builder's standard header, and helpers change single bytes in it. ExpectHeaderTest gives
 * each case a stream and a message collector of its own, so no message carries over to the next
 * case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/chunk.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_services.h"
#include "tests/support/cob_builder.h"

namespace {

constexpr char kNotFound[] = "Caligari header NOT found!";
constexpr char kIntelOnly[] = "Intel based machines only";
constexpr char kCorrupted[] = "Caligari header corrupted!";

std::string Header(bool ascii) { return CobBuilder::StandardHeader(ascii); }

std::string Changed(std::string header, size_t index, char value) {
  header.replace(index, 1, 1, value);
  return header;
}

std::vector<std::string> Repeated(const char* text, int times,
                                  std::vector<std::string> after) {
  // The cast matters for the count only; the repeated text comes first and the closing messages
  // after it, which is the order the check reports in.
  std::vector<std::string> all(static_cast<size_t>(times), text);
  all.insert(all.end(), after.begin(), after.end());
  return all;
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  bool accepted;
  bool ascii;
  std::vector<std::string> messages;
  int64_t positionAfter;  // where the first chunk header is read from
};

void ExpectHeaderTest(const HeaderCase& c) {
  RefServices services;
  MemoryStream stream(c.bytes);
  bool isAscii = false;
  EXPECT_EQ(CheckFileHeader(stream, services, &isAscii) != 0, c.accepted)
      << c.name;
  EXPECT_EQ(isAscii, c.ascii) << c.name;
  // The messages are compared as one list, so a missing, extra or reordered message fails. The
  // severity is tested here because it is 1 in all cases.
  std::vector<std::string> texts;
  for (const ReportedMessage& m : services.messages()) {
    EXPECT_EQ(m.severity, 1) << c.name;
    texts.push_back(m.text);
  }
  EXPECT_EQ(texts, c.messages) << c.name;
  EXPECT_EQ(stream.Tell(), c.positionAfter) << c.name;
}

}  // namespace

TEST(CheckFileHeader, AcceptsOrRefusesWithItsMessages) {
  const std::string ascii = Header(true);
  const std::string binary = Header(false);
  std::string versionTwo = binary;
  versionTwo.replace(10, 5, "00.02");
  // A CR in byte 31 may be followed by a LF, which then belongs to the header: the first chunk
  // starts at 33. After a CR alone the next byte is already the chunk's, so the position stays at
  // 32.
  const std::string crlf = ascii.substr(0, 31) + "\r\nEND ";
  const std::string crOnly = ascii.substr(0, 31) + "\rEND ";

  // Each wrong byte of the ten-byte signature gives its own message, so two changed bytes give
  // two. The form is reported for refused files too, as the first refused case shows with ascii
  // true.
  const HeaderCase cases[] = {
      {"ASCII form", ascii, true, true, {}, 32},
      {"binary form", binary, true, false, {}, 32},
      {"other version, binary", versionTwo, true, false, {}, 32},
      {"any byte 15 but A is binary", Changed(ascii, 15, 'a'), true, false, {}, 32},
      {"line end CR LF", crlf, true, true, {}, 33},
      {"line end CR alone", crOnly, true, true, {}, 32},
      {"first two bytes wrong", Changed(Changed(ascii, 0, 'c'), 1, 'A'), false,
       true, Repeated(kNotFound, 2, {kCorrupted}), 32},
      {"big-endian", Changed(Changed(binary, 16, 'H'), 17, 'L'), false, false,
       {kIntelOnly, kCorrupted}, 32},
      {"last byte not a line end", Changed(ascii, 31, ' '), false, true,
       {kCorrupted}, 32},
      {"bytes 18 to 30 not tested", Changed(ascii, 20, 'Q'), true, true, {}, 32},
  };
  for (const HeaderCase& c : cases) ExpectHeaderTest(c);
}

// The bytes a short file lacks count as zeros, so the outcome never depends
// on what memory held.
TEST(CheckFileHeader, RefusesFilesShorterThan32Bytes) {
  const std::string ascii = Header(true);
  // With no bytes at all the ten signature bytes, the "LH" mark and the line end all fail, giving
  // ten messages and then two. In the last case the CR is byte 30, which is not tested, and the
  // absent byte 31 counts as zero, so the header is refused.
  const HeaderCase cases[] = {
      {"empty file", "", false, false,
       Repeated(kNotFound, 10, {kIntelOnly, kCorrupted}), 0},
      {"signature only", ascii.substr(0, 10), false, false,
       {kIntelOnly, kCorrupted}, 10},
      {"up to the form byte and LH", ascii.substr(0, 18), false, true,
       {kCorrupted}, 18},
      {"all but the line feed", ascii.substr(0, 31), false, true,
       {kCorrupted}, 31},
      {"ends in CR", ascii.substr(0, 30) + "\r", false, true, {kCorrupted}, 31},
  };
  for (const HeaderCase& c : cases) ExpectHeaderTest(c);
}
