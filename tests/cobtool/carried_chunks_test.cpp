// What a conversion in the input's own form carries over: the chunks the
// import does not read and each material's own shader boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "refhost/memory_stream.h"
#include "refhost/ref_services.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"

namespace {

struct Chunk {
  std::string type;
  int32_t id;
  int32_t parentId;
  std::string body;  // after the header line or block
};

std::vector<Chunk> ChunksOf(const std::string& bytes) {
  MemoryStream stream(bytes);
  RefServices services;
  ChunkListing listing;
  EXPECT_TRUE(ListChunks(stream, services, &listing));
  std::vector<Chunk> chunks;
  for (const ListedChunk& listed : listing.chunks) {
    const int64_t start = listed.header.dataStart + (listing.ascii ? 1 : 0);
    chunks.push_back(
        {std::string(listed.header.type, 4), listed.header.id, listed.header.parentId,
         bytes.substr(static_cast<size_t>(start),
                      static_cast<size_t>(std::max<int64_t>(listed.next - start, 0)))});
  }
  return chunks;
}

const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type, int skip = 0) {
  for (const Chunk& chunk : chunks) {
    if (chunk.type == type && skip-- == 0) return &chunk;
  }
  return nullptr;
}

// The bodies of the chunks of the types given, by type, in file order.
std::map<std::string, std::vector<std::string>> Bodies(const std::vector<Chunk>& chunks,
                                                       const std::vector<std::string>& types) {
  std::map<std::string, std::vector<std::string>> bodies;
  for (const Chunk& chunk : chunks) {
    if (std::find(types.begin(), types.end(), chunk.type) != types.end()) {
      bodies[chunk.type].push_back(chunk.body);
    }
  }
  return bodies;
}

// A group with a polyhedron of one material, and chunks of types the
// import has no reader for: one on the group's id, one under the
// polyhedron, one under another unread chunk and one whose id the export
// takes for itself.
std::string FileWithUnreadChunks(bool ascii) {
  CobPolyhedron triangle;
  triangle.blocks.name = "Tri";
  triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.textureVertices = {{0, 0}};
  triangle.faces = {CobFace{{{0, 0}, {1, 0}, {2, 0}}}};
  CobBuilder file;
  if (ascii) file.ascii();
  file.rawChunk("BitM", 0, 1, 0, 0, "thumbnail\n")
      .group(700, 0, CobObjectBlocks())
      .rawChunk("OLay", 0, 1, 700, 0, "layer of the group\n")
      .polyhedron(900, 700, triangle)
      .material(910, 900, CobMaterial())
      .lineChunk("ShBx", 0, 4, 911, 910, {"Shader class: color", "ambient factor: float 0"})
      .rawChunk("ObRQ", 0, 1, 920, 900, "radiosity\n")
      .rawChunk("PhAn", 0, 7, 930, 700, "physics\n")
      .rawChunk("Xtra", 0, 1, 16, 930, "under the physics\n");
  return file.end().text();
}

TEST(CobtoolCarriedChunks, UnreadChunksKeepTheirBytesWithTheNewObjectsIds) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    ScratchFolder folder;
    const std::string text = FileWithUnreadChunks(ascii);
    const std::string in = folder.Write("in.cob", text);
    const std::string out = folder.File("out.cob");
    const CobtoolRun run = RunHere({"convert", in, out});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Chunk> before = ChunksOf(text);
    const std::vector<Chunk> after = ChunksOf(ReadBytes(out));
    const std::vector<std::string> carried = {"BitM", "OLay", "ObRQ", "PhAn", "Xtra", "ShBx"};
    EXPECT_EQ(Bodies(after, carried), Bodies(before, carried));
    const Chunk* group = Find(after, "Grou");
    const Chunk* polyhedron = Find(after, "PolH");
    ASSERT_TRUE(group && polyhedron);
    EXPECT_EQ(Find(after, "BitM")->id, 0);
    EXPECT_EQ(Find(after, "OLay")->id, group->id);
    EXPECT_EQ(Find(after, "ObRQ")->parentId, polyhedron->id);
    EXPECT_EQ(Find(after, "ObRQ")->id, 920);
    const Chunk* physics = Find(after, "PhAn");
    EXPECT_EQ(physics->parentId, group->id);
    // Id 16 is the export's group's: the chunk takes another, and the one
    // under the physics chunk still names it.
    const Chunk* extra = Find(after, "Xtra");
    EXPECT_NE(extra->id, 16);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const Chunk& chunk) { return chunk.id == extra->id; }),
              1);
    EXPECT_EQ(extra->parentId, physics->id);
    // The shader box stands where the export's would, under its material.
    const Chunk* material = Find(after, "Mat1");
    EXPECT_EQ(Find(after, "ShBx")->parentId, material->id);
    EXPECT_EQ(Find(after, "ShBx", 1), nullptr);

    // A second conversion changes nothing.
    const std::string again = folder.File("again.cob");
    ASSERT_EQ(RunHere({"convert", out, again}).status, kExitDone);
    EXPECT_EQ(ReadBytes(again), ReadBytes(out));
  }
}

TEST(CobtoolCarriedChunks, DropUnreadWritesTheExportAlone) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    ScratchFolder folder;
    const std::string withUnread = folder.Write("in.cob", FileWithUnreadChunks(ascii));
    const std::string dropped = folder.File("dropped.cob");
    ASSERT_EQ(RunHere({"convert", withUnread, dropped, "--drop-unread"}).status, kExitDone);
    for (const Chunk& chunk : ChunksOf(ReadBytes(dropped))) {
      EXPECT_TRUE(chunk.type == "Grou" || chunk.type == "PolH" || chunk.type == "Mat1" ||
                  chunk.type == "ShBx" || chunk.type == "Unit" || chunk.type == "Hidn" ||
                  chunk.type == "END ")
          << chunk.type;
      // The export's own shader box, not the file's.
      EXPECT_EQ(chunk.body.find("ambient factor: float 0\n"), std::string::npos) << chunk.type;
    }
  }
}

// A scene file's lights are objects too: what hangs from one in the input
// hangs from it in the output.
TEST(CobtoolCarriedChunks, SceneFilesMapIdsToTheirLights) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    ScratchFolder folder;
    CobBuilder file;
    if (ascii) file.ascii();
    file.scene(1)
        .light(40, 0, CobLight())
        .rawChunk("OLay", 0, 1, 40, 0, "layer of the light\n")
        .rawChunk("ObRQ", 0, 1, 41, 40, "radiosity of the light\n");
    const std::string in = folder.Write("in.scn", file.end().text());
    const std::string out = folder.File("out.scn");
    const CobtoolRun run = RunHere({"convert", in, out});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Chunk> after = ChunksOf(ReadBytes(out));
    const Chunk* light = Find(after, "Lght");
    ASSERT_TRUE(light && Find(after, "OLay") && Find(after, "ObRQ"));
    EXPECT_EQ(Find(after, "OLay")->id, light->id);
    EXPECT_EQ(Find(after, "ObRQ")->parentId, light->id);
    EXPECT_EQ(Find(after, "ObRQ")->body, "radiosity of the light\n");
    EXPECT_EQ(after.back().type, "END ");
  }
}

// The other form, and glTF, have no shader box of the file's to write:
// convert says so, once.
TEST(CobtoolCarriedChunks, ExportsShaderBoxesAreSaidOnce) {
  ScratchFolder folder;
  const std::string in = folder.Write("in.cob", FileWithUnreadChunks(true));
  const CobtoolRun binary = RunHere({"convert", in, folder.File("out.cob"), "--binary"});
  ASSERT_EQ(binary.status, kExitDone) << binary.err;
  const std::string said =
      "the shader boxes are the export's own (ambient 0.1, diffuse 0.75, specular 0.5)";
  EXPECT_EQ(binary.err, "cobtool: " + in +
                            ": 1 BitM, 1 OLay, 1 ObRQ, 1 PhAn and 1 Xtra chunks are not "
                            "written: the import does not read them\ncobtool: " +
                            in + ": " + said + ": the file's own are kept in its own form only\n");

  const std::string glb = folder.File("scene.glb");
  ASSERT_EQ(RunHere({"convert", COB_FIXTURES_DIR "/lights_cameras.scn", glb}).status, kExitDone);
  const CobtoolRun fromGltf = RunHere({"convert", glb, folder.File("back.cob")});
  ASSERT_EQ(fromGltf.status, kExitDone) << fromGltf.err;
  EXPECT_NE(fromGltf.err.find("cobtool: " + glb + ": " + said + ": glTF has none\n"),
            std::string::npos)
      << fromGltf.err;
  EXPECT_EQ(fromGltf.err.find(said), fromGltf.err.rfind(said));
}

// Zeros written with their sign in the lines of the ASCII form; a sample's
// tiny negative coordinates print so too.
std::ptrdiff_t NegativeZeros(const std::string& text) {
  const std::regex zero("(^|[^0-9.])-0(\\.0*)?(?![0-9.])");
  return std::distance(std::sregex_iterator(text.begin(), text.end(), zero),
                       std::sregex_iterator());
}

TEST(CobtoolCarriedChunksSamples, EverySampleKeepsItsChunksAndShaderBoxesInItsOwnForm) {
  const std::filesystem::path samples = COB_SAMPLES_DIR;
  if (!std::filesystem::exists(samples)) GTEST_SKIP() << "no samples in " << samples;
  ScratchFolder folder;
  int converted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() != ".cob") continue;
    const std::string in = entry.path().string();
    SCOPED_TRACE(in);
    const std::string out = folder.File("out.cob");
    const CobtoolRun run = RunHere({"convert", in, out});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string input = ReadBytes(in);
    const std::string written = ReadBytes(out);
    // The file header's form letter.
    const bool ascii = written.size() > 15 && written[15] == 'A';
    const std::vector<Chunk> before = ChunksOf(input);
    const std::vector<Chunk> after = ChunksOf(written);
    const std::vector<std::string> carried = {"BitM", "OLay", "ObRQ", "PhAn", "ShBx"};
    EXPECT_EQ(Bodies(after, carried), Bodies(before, carried));
    // Each radiosity chunk hangs from a polyhedron written.
    for (const Chunk& chunk : after) {
      if (chunk.type != "ObRQ") continue;
      EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Chunk& object) {
        return object.type == "PolH" && object.id == chunk.parentId;
      })) << chunk.parentId;
    }
    // The conversion adds none of its own.
    if (ascii) {
      EXPECT_EQ(NegativeZeros(written), NegativeZeros(input));
    }
    const std::string again = folder.File("again.cob");
    ASSERT_EQ(RunHere({"convert", out, again}).status, kExitDone);
    EXPECT_EQ(ReadBytes(again), written);
    ++converted;
  }
  EXPECT_EQ(converted, 6);
}

}  // namespace
