/*
 * Checks how a COB file is split into a list of chunks and how the dump command prints that list.
 * The listing tests build small files in memory, pass them through List and compare offsets,
 * headers and the reason for stopping with what the builder recorded. The command tests write such
 * files to a scratch folder, run cobtool on them and compare output, messages and exit status word
 * for word. Because they hold literal offsets and sizes, a change to SmallFile changes their
 * expected text too. The last test lists real samples and is skipped where their folder is absent.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/support/file_forms.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"
#include "common/json_writer.h"

namespace {

// A group, a polyhedron below it and the END chunk.
CobBuilder SmallFile() {
  CobBuilder file;
  file.chunk("Grou", 0, 1, 3, 0, [](CobBody& b) { b.count("World Vertices %ld", 0); });
  file.chunk("PolH", 0, 4, 7, 3, [](CobBody& b) {
    // The two forms need different bodies for the same name and centre. The binary one takes 22
    // bytes: two 2-byte numbers, a 2-byte length with the 4 letters of Cube, and three 4-byte
    // floats. PrintsJson expects that size.
    if (b.ascii()) {
      b.line("Name Cube").line("center 0 0 0");
    } else {
      b.i16(0).i16(0).counted("Cube").f32(0).f32(0).f32(0);
    }
  });
  file.end();
  return file;
}

// Lists the chunks of a file held in memory. The listing is returned even when the header test
// fails; a caller that cares about the verdict passes headerPassed.
ChunkListing List(const std::string& bytes, bool* headerPassed = nullptr) {
  MemoryStream stream(bytes);
  RefServices services;
  ChunkListing listing;
  const bool passed = ListChunks(stream, services, &listing);
  if (headerPassed) *headerPassed = passed;
  return listing;
}

// Runs each case once per form; a parameter of true means ascii and false means binary.
class CobtoolDumpForms : public ::testing::TestWithParam<bool> {
 protected:
  CobBuilder File() const {
    CobBuilder file = SmallFile();
    return GetParam() ? file.ascii() : file.binary();
  }
};

TEST_P(CobtoolDumpForms, ListsEveryChunkThroughEnd) {
  const CobBuilder file = File();
  const ChunkListing listing = List(file.text());
  EXPECT_EQ(listing.ascii, GetParam());
  // Stops the test here on a wrong count, since the loop below indexes three chunks.
  ASSERT_EQ(listing.chunks.size(), 3u);
  const char* types[] = {"Grou", "PolH", "END "};
  const int ids[] = {3, 7, 0};
  const int parents[] = {0, 3, 0};
  for (size_t i = 0; i < 3; ++i) {
    const ListedChunk& chunk = listing.chunks[i];
    // Offsets come from the builder, as the same chunk lies at different places in the two forms.
    EXPECT_EQ(chunk.offset, static_cast<int64_t>(file.chunkOffset(i)));
    EXPECT_TRUE(chunk.header.IsType(types[i]));
    EXPECT_EQ(chunk.header.id, ids[i]);
    EXPECT_EQ(chunk.header.parentId, parents[i]);
    EXPECT_EQ(chunk.header.End(), static_cast<int64_t>(file.chunkEnd(i)));
  }
  EXPECT_EQ(listing.chunks[1].header.major, 0);
  EXPECT_EQ(listing.chunks[1].header.minor, 4);
  EXPECT_EQ(listing.end, ListingEnd::kEndChunk);
  // The listing stops at the start of the END chunk, not after it.
  EXPECT_EQ(listing.stopOffset, static_cast<int64_t>(file.chunkOffset(2)));
}

TEST_P(CobtoolDumpForms, StopsAtAChunkCutInTheMiddle) {
  CobBuilder file = File();
  // This comes to the chunk's end less 3 bytes: the header stays whole and just the body is short.
  // The chunk is therefore still listed, and the stop offset is its start.
  file.truncate(file.chunkOffset(1) + (file.chunkEnd(1) - file.chunkOffset(1)) - 3);
  const ChunkListing listing = List(file.text());
  ASSERT_EQ(listing.chunks.size(), 2u);
  EXPECT_EQ(listing.end, ListingEnd::kChunkPastEnd);
  EXPECT_EQ(listing.stopOffset, static_cast<int64_t>(file.chunkOffset(1)));
}

TEST_P(CobtoolDumpForms, SaysWhenTheFileEndsWithoutEnd) {
  CobBuilder file = File();
  // Cutting exactly at a chunk's end leaves no partial header, so this is a plain end of file, and
  // the stop offset equals the file's length.
  file.truncate(file.chunkEnd(1));
  const ChunkListing listing = List(file.text());
  EXPECT_EQ(listing.chunks.size(), 2u);
  EXPECT_EQ(listing.end, ListingEnd::kEndOfFile);
  EXPECT_EQ(listing.stopOffset, static_cast<int64_t>(file.chunkEnd(1)));
}

TEST_P(CobtoolDumpForms, StopsAtTheFirstHeaderThatCannotBeRead) {
  CobBuilder file = File();
  // A header cut short: a few bytes of the END chunk's header, no line feed.
  file.truncate(file.chunkOffset(2) + 6);
  const ChunkListing listing = List(file.text());
  // Unlike a chunk with a cut body, one whose header cannot be read is not listed.
  EXPECT_EQ(listing.chunks.size(), 2u);
  EXPECT_EQ(listing.end, ListingEnd::kUnreadableHeader);
  EXPECT_EQ(listing.stopOffset, static_cast<int64_t>(file.chunkOffset(2)));
}

TEST_P(CobtoolDumpForms, StopsAtANegativeSizeInsteadOfGoingBack) {
  CobBuilder file;
  // sizeField changes the chunk added just before it, here the second group. A size of -40 would
  // put that chunk's end before its own start, so following it could read the same bytes again and
  // again.
  file.chunk("Grou", 0, 1, 3, 0).chunk("Grou", 0, 1, 9, 0).sizeField(-40).end();
  if (GetParam()) file.ascii();
  const ChunkListing listing = List(file.text());
  ASSERT_EQ(listing.chunks.size(), 1u);
  EXPECT_EQ(listing.end, ListingEnd::kUnreadableHeader);
  EXPECT_EQ(listing.stopOffset, static_cast<int64_t>(file.chunkOffset(1)));
}

INSTANTIATE_TEST_SUITE_P(BothForms, CobtoolDumpForms, ::testing::Bool(), FormName);

// A chunk whose body was edited without its size: the size ends inside a
// line, and the next chunk header starts at the line after.
CobBuilder ShortSizedFile(long shortBy) {
  CobBuilder file;
  file.ascii();
  // The three lines hold 7 + 16 + 8 = 31 characters. The ascii size counts one more than the text,
  // so the right value is 32, and shortBy is taken from that.
  file.lineChunk("Mat1", 0, 8, 5, 1, {"mat# 0", "rgb 1.0,1.0,1.0", "alpha 1"})
      .sizeField(static_cast<long>(std::string("mat# 0\nrgb 1.0,1.0,1.0\nalpha 1\n").size()) + 1 -
                 shortBy);
  file.chunk("Grou", 0, 1, 3, 0).end();
  return file;
}

TEST(CobtoolDump, GoesOnAtTheNextHeaderLineAfterASizeEndingMidLine) {
  // The size is 26, which covers 25 characters of text: the first two lines take 23, so it ends
  // two characters into "alpha 1". The line after that is the group's header, where the listing
  // goes on.
  const CobBuilder file = ShortSizedFile(6);
  const ChunkListing listing = List(file.text());
  ASSERT_EQ(listing.chunks.size(), 3u);
  EXPECT_TRUE(listing.chunks[0].sizeEndsMidLine);
  EXPECT_EQ(listing.chunks[0].next, static_cast<int64_t>(file.chunkOffset(1)));
  EXPECT_FALSE(listing.chunks[1].sizeEndsMidLine);
  EXPECT_EQ(listing.end, ListingEnd::kEndChunk);
}

TEST(CobtoolDump, KeepsToTheSizeWhenNoHeaderFollowsTheLine) {
  // Short by the whole last line: the size ends at a line start, on no header.
  const CobBuilder file = ShortSizedFile(8);
  const ChunkListing listing = List(file.text());
  ASSERT_EQ(listing.chunks.size(), 1u);
  EXPECT_FALSE(listing.chunks[0].sizeEndsMidLine);
  EXPECT_EQ(listing.end, ListingEnd::kUnreadableHeader);
}

TEST(CobtoolDump, ListsNothingWhenTheHeaderTestFails) {
  // Starts as true so that a false can only come from the header test.
  bool passed = true;
  const ChunkListing listing = List("Caligari", &passed);
  EXPECT_FALSE(passed);
  EXPECT_TRUE(listing.chunks.empty());
}

TEST(CobtoolDump, PrintsTheChunkTable) {
  ScratchFolder folder;
  const std::string path = folder.Write("small.cob", SmallFile().ascii().text());
  CobtoolOutput output;
  ASSERT_EQ(RunCobtool({"dump", path}, "", &output), kExitDone);
  EXPECT_EQ(output.err, "");
  // Sizes in the ascii form are one more than the body's text: "World Vertices 0" and its line
  // feed make 17 and are listed as 18, and the empty END body is listed as 1.
  EXPECT_EQ(output.out, path +
                            ": ascii form, 3 chunks\n"
                            "      #      offset  type  version          id        size  parent\n"
                            "      0          32  Grou  V0.01           3          18  none\n"
                            "      1          88  PolH  V0.04           7          24  [0] id 3\n"
                            "      2         150  END   V1.00           0           1  none\n"
                            "stopped at the END chunk at offset 150\n");
}

TEST(CobtoolDump, PrintsJson) {
  ScratchFolder folder;
  const std::string path = folder.Write("small.cob", SmallFile().binary().text());
  CobtoolOutput output;
  ASSERT_EQ(RunCobtool({"dump", "--json", path}, "", &output), kExitDone);
  // Binary sizes are the plain body lengths. With headers of 20 bytes the offsets follow: 32 + 20
  // + 4 = 56, and 56 + 20 + 22 = 98.
  EXPECT_EQ(output.out,
            "{\"file\": " + JsonQuoted(path) +
                ", \"form\": \"binary\", \"chunks\": ["
                "{\"index\": 0, \"offset\": 32, \"type\": \"Grou\", \"major\": 0, "
                "\"minor\": 1, \"id\": 3, \"parentIndex\": null, \"parentId\": null, "
                "\"size\": 4}, "
                "{\"index\": 1, \"offset\": 56, \"type\": \"PolH\", \"major\": 0, "
                "\"minor\": 4, \"id\": 7, \"parentIndex\": 0, \"parentId\": 3, \"size\": 22}, "
                "{\"index\": 2, \"offset\": 98, \"type\": \"END \", \"major\": 1, "
                "\"minor\": 0, \"id\": 0, \"parentIndex\": null, \"parentId\": null, "
                "\"size\": 0}], "
                "\"end\": {\"reason\": \"end_chunk\", \"offset\": 98}}\n");
}

// Parents are named by place as well as by id: a parent listed after its
// child, an id no chunk has, and parent id 0, which is no parent.
TEST(CobtoolDump, NamesEachChunksParentByPlace) {
  CobBuilder file;
  file.chunk("Grou", 0, 1, 5, 9).chunk("Grou", 0, 1, 9, 0).chunk("Grou", 0, 1, 6, 77).end();
  const ChunkListing listing = List(file.ascii().text());
  ASSERT_EQ(listing.chunks.size(), 4u);
  // The first chunk's parent, id 9, comes second in the file, so parents can be placed only once
  // all the chunks are known.
  EXPECT_EQ(listing.chunks[0].parentIndex, std::optional<size_t>(1));
  EXPECT_EQ(listing.chunks[1].parentIndex, std::nullopt);
  EXPECT_EQ(listing.chunks[2].parentIndex, std::nullopt);
  const std::string text = DumpText("f.cob", listing);
  EXPECT_NE(text.find("Grou  V0.01           5           1  [1] id 9\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Grou  V0.01           9           1  none\n"), std::string::npos);
  // An id that no listed chunk has is still printed, so the reader can see what the file says; the
  // JSON below keeps it too, beside a null parentIndex.
  EXPECT_NE(text.find("Grou  V0.01           6           1  id 77, no chunk listed has it\n"),
            std::string::npos);
  const std::string json = DumpJson("f.cob", listing);
  EXPECT_NE(json.find(R"("id": 5, "parentIndex": 1, "parentId": 9)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("id": 9, "parentIndex": null, "parentId": null)"), std::string::npos);
  EXPECT_NE(json.find(R"("id": 6, "parentIndex": null, "parentId": 77)"), std::string::npos);
}

TEST(CobtoolDump, BadHeaderExitsOneWithOneLineOrEveryMessageWhenVerbose) {
  ScratchFolder folder;
  CobBuilder file = SmallFile();
  // Changing the first byte makes the header test report two messages. A plain run puts just the
  // first into its single line; --verbose prints each on its own line and leaves it out of the
  // closing one.
  const std::string path = folder.Write("bad.cob", file.ascii().headerByte(0, 'X').text());
  CobtoolOutput output;
  EXPECT_EQ(RunCobtool({"dump", path}, "", &output), kExitFileError);
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "cobtool: " + path +
                            ": not a trueSpace file (the header test failed: Caligari header "
                            "NOT found!)\n");
  CobtoolOutput verbose;
  EXPECT_EQ(RunCobtool({"dump", "--verbose", path}, "", &verbose), kExitFileError);
  EXPECT_EQ(verbose.out, "");
  EXPECT_EQ(verbose.err, "cobtool: " + path +
                             ": error: Caligari header NOT found!\n"
                             "cobtool: " +
                             path +
                             ": error: Caligari header corrupted!\n"
                             "cobtool: " +
                             path + ": not a trueSpace file (the header test failed)\n");
}

TEST(CobtoolDump, MissingFileExitsOneNamingIt) {
  ScratchFolder folder;
  // File only gives a path in the folder, while Write creates the file, so nothing exists here.
  const std::string path = folder.File("absent.cob");
  CobtoolOutput output;
  EXPECT_EQ(RunCobtool({"dump", path}, "", &output), kExitFileError);
  EXPECT_EQ(output.out, "");
  // Searching backwards from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(output.err.rfind("cobtool: " + path + ": cannot open", 0), 0u) << output.err;
}

TEST(CobtoolDump, FolderExitsOneNamingIt) {
  ScratchFolder folder;
  CobtoolOutput output;
  // An empty name gives the path of the scratch folder itself.
  EXPECT_EQ(RunCobtool({"dump", folder.File("")}, "", &output), kExitFileError);
  EXPECT_EQ(output.err, "cobtool: " + folder.File("") + ": is a directory, not a file\n");
}

}  // namespace

namespace {

TEST(CobtoolDumpSamples, ListsEverySampleThroughEnd) {
  const std::filesystem::path samples = COB_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() != ".cob") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    const ChunkListing listing = List(ReadBytes(entry.path().string()));
    EXPECT_EQ(listing.end, ListingEnd::kEndChunk);
    // More than one, because the END chunk is listed as well and would satisfy a lower bound
    // alone.
    EXPECT_GT(listing.chunks.size(), 1u);
  }
  // A samples folder that exists but holds no .cob file fails here instead of passing unchecked.
  EXPECT_GT(files, 0);
}

}  // namespace
