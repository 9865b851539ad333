// What convert counts from chunk walks: the chunks the import does not
// read, and what a written file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/hosting/unread_chunks.h"
#include "tools/cobtool/hosting/written_contents.h"

namespace {

// A function that returns a value cannot use ASSERT_TRUE, so a failed walk marks the test failed
// and the listing goes back as it stands.
ChunkListing List(HostStream& stream) {
  RefServices services;
  ChunkListing listing;
  EXPECT_TRUE(ListChunks(stream, services, &listing));
  return listing;
}

// The file is rendered here, in the form the builder is set to at this call.
std::string UnreadOf(const CobBuilder& file) {
  MemoryStream stream(file.text());
  return UnreadChunksSentence(UnreadChunkTypes(List(stream)));
}

TEST(CobtoolUnreadChunks, CountsTheTypesWithoutAReaderInTheOrderTheyCome) {
  struct Case {
    std::vector<const char*> types;
    std::string sentence;
  };
  // A type is named where it first comes and its repeats are added there: OLay, BitM, OLay gives 2
  // OLay and 1 BitM. A single chunk in all takes "chunk is" and "it", more take "chunks are" and
  // "them". An unprintable byte in a type is spelled out as \x01.
  const Case cases[] = {
      {{"OLay", "BitM", "OLay"},
       "2 OLay and 1 BitM chunks are not written: the import does not "
       "read them"},
      {{"BitM"}, "1 BitM chunk is not written: the import does not read it"},
      {{"OLay", "ObRQ", "PhAn"},
       "1 OLay, 1 ObRQ and 1 PhAn chunks are not written: the import "
       "does not read them"},
      // Written again by the export, or read.
      {{"Unit", "Scen", "ROpt", "Hidn"}, ""},
      {{"B\x01tM"}, "1 B\\x01tM chunk is not written: the import does not read it"},
  };
  for (const Case& c : cases) {
    for (const bool ascii : {true, false}) {
      CobBuilder file;
      file.group(1, 0, CobObjectBlocks());
      // All of them share id 2, as the count goes by type alone.
      for (const char* type : c.types) file.rawChunk(type, 0, 1, 2, 1, "xyz\n");
      file.end();
      // The form can still be set after the chunks are added, because bodies are written only at
      // rendering.
      if (ascii) file.ascii();
      EXPECT_EQ(UnreadOf(file), c.sentence) << c.sentence << (ascii ? " ascii" : " binary");
    }
  }
}

// In the other form, or with --drop-unread, the chunks are left out.
TEST(CobtoolUnreadChunks, ConvertSaysWhichChunksItDoesNotCarryOver) {
  ScratchFolder folder;
  CobBuilder file;
  file.ascii().group(1, 0, CobObjectBlocks()).rawChunk("BitM", 0, 1, 2, 1, "pixels\n");
  const std::string in = folder.Write("in.cob", file.end().text());
  // The input is ASCII, so --binary changes the form while --drop-unread keeps it; both must give
  // the same single sentence. The file has no material, and nothing about shader boxes is
  // expected.
  for (const char* option : {"--binary", "--drop-unread"}) {
    const CobtoolRun run = RunHere({"convert", in, folder.File("out.cob"), option});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err,
              "cobtool: " + in + ": 1 BitM chunk is not written: the import does not read it\n")
        << option;
    // Both forms write a chunk's type as its plain four letters, so a search of the bytes finds it
    // in either. The next option writes over out.cob, so it is read within the loop.
    EXPECT_EQ(ReadBytes(folder.File("out.cob")).find("BitM"), std::string::npos) << option;
  }
}

TEST(CobtoolUnreadChunksSamples, NamesWhatTheMoleculeHolds) {
  const std::string molecule = std::string(COB_SAMPLES_DIR) + "/molecule.cob";
  if (!std::filesystem::exists(molecule)) GTEST_SKIP() << "no sample " << molecule;
  ScratchFolder folder;
  // Ends in its own line feed, so the second run can expect the shader box sentence straight after
  // it.
  const std::string named = "cobtool: " + molecule +
                            ": 1 BitM, 16 OLay, 4 ObRQ and 1 PhAn chunks are not written: the "
                            "import does not read them\n";
  const CobtoolRun dropped =
      RunHere({"convert", molecule, folder.File("out.cob"), "--drop-unread"});
  EXPECT_EQ(dropped.status, kExitDone) << dropped.err;
  EXPECT_EQ(dropped.err, named);
  // The other form says which chunks and whose shader boxes it cannot carry.
  const CobtoolRun other = RunHere({"convert", molecule, folder.File("out.cob"), "--ascii"});
  EXPECT_EQ(other.status, kExitDone) << other.err;
  EXPECT_EQ(other.err, named + "cobtool: " + molecule +
                           ": the shader boxes are the export's own (ambient 0.1, diffuse 0.75, "
                           "specular 0.5): the file's own are kept in its own form only\n");
}

// Objects, materials and the channels' key counts, in both forms, with a
// binary channel of the older kind that gives its type as a code.
TEST(CobtoolWrittenContents, CountsObjectsMaterialsAndKeys) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    CobChannel move, turn, coded;
    // Keys are counted, not frames: these three reach frame 9 and still count as 3.
    move.keys = {CobKey::At(0, {0, 0, 0}), CobKey::At(5, {1, 0, 0}), CobKey::At(9, {2, 0, 0})};
    turn.kind = 'r';
    turn.keys = {CobKey::At(2, {1, 0, 0, 0})};
    coded.kind = 's';
    coded.code = 3;
    coded.keys = {CobKey::At(1, {1, 1, 1}), CobKey::At(4, {2, 2, 2})};
    CobBuilder file;
    file.group(16, 0, CobObjectBlocks())
        .polyhedron(32, 16, CobPolyhedron())
        .material(48, 32, CobMaterial())
        .material(64, 32, CobMaterial())
        .bone(80, 16, CobObjectBlocks())
        .channel(90, 16, move)
        .channel(91, 32, turn)
        .channel(92, 80, coded, ascii ? 9 : 4)
        .rawChunk("BitM", 0, 1, 93, 16, "xyz\n")
        .end();
    if (ascii) file.ascii();
    MemoryStream stream(file.text());
    const ChunkListing listing = List(stream);
    const WrittenContents contents = CountWrittenContents(stream, listing);
    // The group, the polyhedron and the bone are the objects; materials, channels and the BitM
    // chunk are not. The keys are summed over the three channels, whichever object they hang from:
    // 3 + 1 + 2 = 6.
    EXPECT_EQ(contents.objects, 3);
    EXPECT_EQ(contents.materials, 2);
    EXPECT_EQ(contents.keys, 6);
  }
}

// A count is a 16-bit field: what a reader takes from it is what counts.
TEST(CobtoolWrittenContents, TakesKeyCountsAsAReaderDoes) {
  struct Case {
    bool ascii;
    long count;
    int64_t keys;
  };
  // 40000 is past the signed 16-bit limit of 32767 and reads there as 40000 - 65536 = -25536, so
  // both spellings stand for 40000 keys. 70000 fits no 16-bit field and counts as 0, not as its
  // low 16 bits, 4464.
  const Case cases[] = {
      {false, 40000, 40000}, {true, 40000, 40000}, {true, -25536, 40000}, {true, 70000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    CobChannel move;
    move.keys = {CobKey::At(1, {0, 0, 0})};
    // The channel holds one key but claims c.count of them, so the expected number can come only
    // from the count field. Just the binary case uses this channel, and its 40000 fits; the cast
    // would alter -25536 and 70000.
    move.keyCount = static_cast<uint16_t>(c.count);
    CobBuilder file;
    if (c.ascii) {
      // The lines are written by hand because a 16-bit keyCount could not carry -25536 or 70000
      // into the text. No key lines follow the count.
      file.ascii()
          .group(16, 0, CobObjectBlocks())
          .lineChunk("Chan", 0, 9, 17, 16,
                     {"Name Global", "type Move", "flags 1 frames " + std::to_string(c.count)});
    } else {
      file.group(16, 0, CobObjectBlocks()).channel(17, 16, move);
    }
    file.end();
    MemoryStream stream(file.text());
    const ChunkListing listing = List(stream);
    EXPECT_EQ(CountWrittenContents(stream, listing).keys, c.keys);
  }
}

}  // namespace
