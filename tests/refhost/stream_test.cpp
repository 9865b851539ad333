#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>

#include <csignal>
#endif

#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"

namespace {

struct LineCase {
  const char* name;
  std::string input;
  int capacity;
  // Each call's result and text, until the stream gives kLineNone.
  std::vector<std::pair<int, std::string>> calls;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, DeliversLinesWithoutTheirEnds) {
  const LineCase& c = GetParam();
  MemoryStream stream(c.input);
  std::vector<char> buffer(static_cast<size_t>(c.capacity), 'x');
  for (const auto& [result, text] : c.calls) {
    ASSERT_EQ(stream.ReadLine(buffer.data(), c.capacity), result) << text;
    EXPECT_EQ(std::string(buffer.data()), text);
  }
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
  EXPECT_EQ(stream.Tell(), 6);
}

TEST(MemoryStreamTest, SeeksFromStartAndCurrentAndRefusesBeforeStart) {
  MemoryStream stream(std::string("0123456789"));
  EXPECT_EQ(stream.Seek(4, kSeekFromStart), 4);
  EXPECT_EQ(stream.Seek(-1, kSeekFromCurrent), 3);
  EXPECT_EQ(stream.Seek(-4, kSeekFromCurrent), -1);
  EXPECT_EQ(stream.Tell(), 3);
  EXPECT_EQ(stream.Seek(INT64_MAX, kSeekFromCurrent), -1);
  EXPECT_EQ(stream.Seek(1, 2), -1);
  // Past the end: taken, nothing to read, a write extends with zeros between.
  EXPECT_EQ(stream.Seek(int64_t{12}, kSeekFromStart), 12);
  EXPECT_TRUE(stream.AtEnd());
  char byte;
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_EQ(stream.Write("!", 1), 1);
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
  stream.Seek(3, kSeekFromStart);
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

// Named after the running test: ctest runs the tests of this file side by
// side, and two of them sharing one path (a pipe above all) mix their bytes.
std::string TemporaryPath(const char* name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = "refhost_";
  if (test != nullptr) unique += std::string(test->test_suite_name()) + "." + test->name() + "_";
  for (char& c : unique) {
    if (c == '/') c = '_';
  }
  return testing::TempDir() + unique + name;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of every length around the buffer's size, with line feeds, carriage
// returns alone and both, some falling on the buffer's edges.
std::string AwkwardLines(uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  const size_t edge = FileStream::kBufferSize;
  while (text.size() < 3 * edge) {
    const size_t length = random() % 4 == 0 ? random() % 600 : random() % 40;
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + random() % 26));
    if (random() % 7 == 0) text.push_back('\r');
    // A line end that starts or ends on a buffer's edge.
    const size_t toEdge = edge - text.size() % edge;
    if (toEdge <= 2) text.append(toEdge, 'e');
    text += random() % 3 == 0 ? "\r\n" : "\n";
  }
  text.insert(edge - 1, "\r\n");
  text.insert(2 * edge - 1, "\r");
  return text;
}

// Reads every line with each capacity from both streams: the same results,
// texts and positions.
void ExpectSameLines(HostStream& file, MemoryStream& memory, int capacity) {
  std::vector<char> a(static_cast<size_t>(capacity)), b(static_cast<size_t>(capacity));
  for (int call = 0;; ++call) {
    const int got = file.ReadLine(a.data(), capacity);
    ASSERT_EQ(got, memory.ReadLine(b.data(), capacity)) << "call " << call;
    if (got == kLineNone) break;
    ASSERT_STREQ(a.data(), b.data()) << "call " << call;
    ASSERT_EQ(file.Tell(), memory.Tell()) << "call " << call;
  }
  EXPECT_TRUE(file.AtEnd());
}

TEST(FileStreamTest, ReadsLinesAsAMemoryStreamDoes) {
  const std::string path = TemporaryPath("lines.txt");
  const std::string text = AwkwardLines(1);
  WriteWholeFile(path, text);
  for (int capacity : {3, 250, 256, 1 << 20}) {
    std::string error;
    auto file = FileStream::Open(path, FileStream::Mode::kRead, &error);
    ASSERT_NE(file, nullptr) << error;
    MemoryStream memory(text);
    ExpectSameLines(*file, memory, capacity);
  }
  std::remove(path.c_str());
}

// Seeks anywhere (before the start, past the end, far back) and reads of
// every size, large ones too, from both streams: the same results.
void ExpectSameReads(HostStream& file, MemoryStream& memory, int64_t size) {
  std::mt19937 random(3);
  std::vector<uint8_t> a(2 * FileStream::kBufferSize), b(a.size());
  for (int step = 0; step < 2000; ++step) {
    switch (random() % 4) {
      case 0: {
        const int64_t at = static_cast<int64_t>(random() % static_cast<uint32_t>(size + 10));
        ASSERT_EQ(file.Seek(at, kSeekFromStart), memory.Seek(at, kSeekFromStart));
        break;
      }
      case 1: {
        const int64_t by = static_cast<int64_t>(random() % 2001) - 1000;
        ASSERT_EQ(file.Seek(by, kSeekFromCurrent), memory.Seek(by, kSeekFromCurrent));
        break;
      }
      case 2: {
        // Now and then a read larger than the buffer.
        const auto count = static_cast<int32_t>(random() % 5 == 0 ? random() % a.size()
                                                                  : random() % 300);
        ASSERT_EQ(file.Read(a.data(), count), memory.Read(b.data(), count));
        ASSERT_TRUE(std::equal(a.begin(), a.begin() + count, b.begin())) << step;
        break;
      }
      default: {
        int32_t x = 1, y = 2;
        ASSERT_EQ(file.ReadInt32(&x), memory.ReadInt32(&y));
        ASSERT_EQ(x, y);
      }
    }
    ASSERT_EQ(file.Tell(), memory.Tell());
    ASSERT_EQ(file.AtEnd(), memory.AtEnd());
  }
}

TEST(FileStreamTest, ReadsAndSeeksAsAMemoryStreamDoes) {
  const std::string path = TemporaryPath("bytes.bin");
  const std::string bytes = AwkwardLines(2);
  WriteWholeFile(path, bytes);
  std::string error;
  auto file = FileStream::Open(path, FileStream::Mode::kRead, &error);
  ASSERT_NE(file, nullptr) << error;
  MemoryStream memory(bytes);
  ExpectSameReads(*file, memory, static_cast<int64_t>(bytes.size()));
  std::remove(path.c_str());
}

TEST(FileStreamTest, WritesAndOverwritesAsAMemoryStreamDoes) {
  const std::string path = TemporaryPath("written.bin");
  std::string error;
  auto file = FileStream::Open(path, FileStream::Mode::kWrite, &error);
  ASSERT_NE(file, nullptr) << error;
  MemoryStream memory;
  std::mt19937 random(4);
  std::string chunk(FileStream::kBufferSize + 7, 'x');
  for (int step = 0; step < 3000; ++step) {
    const uint32_t what = random() % 10;
    if (what == 0) {
      // Back into what was written (patching a size), or past its end.
      const auto end = static_cast<uint32_t>(memory.bytes().size());
      const int64_t at = random() % (end + 20);
      ASSERT_EQ(file->Seek(at, kSeekFromStart), memory.Seek(at, kSeekFromStart));
    } else if (what == 1) {
      ASSERT_EQ(file->WriteInt32(step), memory.WriteInt32(step));
    } else {
      const bool large = what == 2 && random() % 20 == 0;
      const auto count = static_cast<int32_t>(large ? chunk.size() : random() % 100);
      for (int32_t i = 0; i < count; ++i) chunk[static_cast<size_t>(i)] = static_cast<char>(step + i);
      ASSERT_EQ(file->Write(chunk.data(), count), memory.Write(chunk.data(), count));
    }
    ASSERT_EQ(file->Tell(), memory.Tell());
    ASSERT_EQ(file->AtEnd(), memory.AtEnd());
  }
  uint8_t byte = 0;
  EXPECT_EQ(file->Read(&byte, 1), 0);  // opened for writing
  ASSERT_TRUE(file->Close(&error)) << error;
  EXPECT_EQ(ReadWholeFile(path), memory.text());
  std::remove(path.c_str());
}

#if !defined(_WIN32)
// An endless device costs the same memory however far it is read: what was
// read seeks back from a temporary copy.
TEST(FileStreamTest, ReadsAnEndlessInputAsFarAsAsked) {
  std::string error;
  auto zero = FileStream::Open("/dev/zero", FileStream::Mode::kRead, &error);
  ASSERT_NE(zero, nullptr) << error;
  const int64_t far = int64_t{8} << 20;
  EXPECT_EQ(zero->Seek(far, kSeekFromStart), far);
  int32_t value = 1;
  EXPECT_EQ(zero->ReadInt32(&value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(zero->AtEnd());
  EXPECT_EQ(zero->Seek(0, kSeekFromStart), 0);
  value = 1;
  EXPECT_EQ(zero->ReadInt32(&value), 1);
  EXPECT_EQ(value, 0);
}

// A pipe reads, seeks and delivers lines as the same bytes in a file do.
class PipeTest : public testing::Test {
 protected:
  void SetUp() override {
    // A test that stops reading early closes the pipe under the writer,
    // which must then fail quietly rather than end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    writer = std::thread([this] { WriteWholeFile(path, text); });
    std::string error;
    pipe = FileStream::Open(path, FileStream::Mode::kRead, &error);
    ASSERT_NE(pipe, nullptr) << error;
  }
  void TearDown() override {
    pipe.reset();
    if (writer.joinable()) writer.join();
    std::remove(path.c_str());
  }

  const std::string path = TemporaryPath("lines.fifo");
  const std::string text = AwkwardLines(5);
  std::thread writer;
  std::unique_ptr<FileStream> pipe;
};

TEST_F(PipeTest, ReadsLinesAsFromAFile) {
  MemoryStream memory(text);
  ExpectSameLines(*pipe, memory, 300);
}

TEST_F(PipeTest, SeeksAndReadsAsAFileDoes) {
  MemoryStream memory(text);
  ExpectSameReads(*pipe, memory, static_cast<int64_t>(text.size()));
}
#endif

TEST(FileStreamTest, WritesAtCloseAndReadsBack) {
  const std::string path = TemporaryPath("roundtrip.bin");
  std::string error;
  {
    auto out = FileStream::Open(path, FileStream::Mode::kWrite, &error);
    ASSERT_NE(out, nullptr) << error;
    out->Write("line one\r\nline two", 18);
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
