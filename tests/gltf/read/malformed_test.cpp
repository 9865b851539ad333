// glTF files that break glTF's own rules are refused whole: exit 1, a
// message that says what is wrong, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/read/replaced_text.h"
#include "tests/gltf/read/small_gltf.h"
#include "tools/cobtool/command_line.h"

namespace {

// Runs the convert command on glTF and GLB inputs that are each wrong in one way, and on sound
// ones for comparison. A Malformed entry gives the input's file name, its bytes and a piece of the
// message expected; the table's loop writes each to an empty folder, converts it and checks
// status, message and folder contents. The last test instead varies where a buffer's URI points.
struct Malformed {
  const char* name;
  std::string file;  // .gltf text or .glb bytes
  const char* said;
};

// The text most of the broken cases are edited from must itself convert, or their refusals could
// come from something other than the edit.
TEST(MalformedGltf, AWellFormedFileConverts) {
  ScratchFolder folder;
  const std::string in = folder.Write("ok.gltf", ValidJson());
  const CobtoolRun run = RunHere({"convert", in, folder.File("ok.cob")});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  // Nothing but the shader boxes, which glTF has none of.
  EXPECT_EQ(run.err, "cobtool: " + in +
                         ": the shader boxes are the export's own (ambient 0.1, diffuse 0.75, "
                         "specular 0.5): glTF has none\n");
  // The buffer's 44 bytes are 36 of positions and 6 of indices, 42 in all, filled up to a multiple
  // of four.
  const std::string glb = folder.Write(
      "ok.glb", Glb(TriangleJson(R"("buffers": [{"byteLength": 44}])"), TriangleBuffer(), 44));
  const CobtoolRun binary = RunHere({"convert", glb, folder.File("ok2.cob")});
  EXPECT_EQ(binary.status, kExitDone) << binary.err;
}

TEST(MalformedGltf, IsRefusedSayingWhatIsWrongAndNothingIsWritten) {
  const std::string valid = ValidJson();
  // Most entries change one value of the valid text. In view.gltf, for instance, view 1 then
  // claims bytes 36 to 96 of a 44-byte buffer. In shortbin.glb the JSON and the data are sound and
  // only the chunk length of 400 is wrong.
  const Malformed cases[] = {
      {"index.gltf", TriangleJson(DataUriBuffers(TriangleBuffer(5))),
       "mesh 0 primitive 0's index 2 names vertex 5 of 3"},
      {"view.gltf",
       Replaced(valid, R"("byteOffset": 36, "byteLength": 6)",
                R"("byteOffset": 36, "byteLength": 60)"),
       "buffer view 1 runs past the end of buffer 0"},
      {"buffer.gltf",
       Replaced(valid, R"({"buffer": 0, "byteOffset": 36)", R"({"buffer": 3, "byteOffset": 36)"),
       "names buffer 3"},
      {"count.gltf",
       Replaced(valid, R"("count": 3, "type": "VEC3")", R"("count": 3000000, "type": "VEC3")"),
       "accessor 0 claims 3000000 elements"},
      {"nobuffers.gltf", TriangleJson(R"("buffers": [])"), "names buffer 0, which does not exist"},
      {"cycle.gltf",
       Replaced(valid, R"("nodes": [{"name": "T", "mesh": 0}])",
                R"("nodes": [{"name": "A", "children": [1]}, {"name": "B", "children": [0]}])"),
       "node 0 is its own ancestor"},
      {"scene.gltf",
       Replaced(valid, R"("scenes": [{"nodes": [0]}])", R"("scenes": [{"nodes": [7]}])"),
       "scene 0 names node 7, which does not exist"},
      {"needs.gltf",
       Replaced(valid, R"("scene": 0,)",
                R"("scene": 0, "extensionsRequired": ["KHR_draco_mesh_compression"],)"),
       "needs the extension KHR_draco_mesh_compression"},
      {"text.gltf", "this is not glTF", "not a glTF file"},
      {"emptybin.glb", Glb(TriangleJson(R"("buffers": [{"byteLength": 44}])"), "", 0),
       "Chunk1(BIN data)"},
      {"shortbin.glb",
       Glb(TriangleJson(R"("buffers": [{"byteLength": 44}])"), TriangleBuffer(), 400),
       "BIN Chunk data length exceeds the GLB size"},
      {"bigbuffer.glb",
       Glb(TriangleJson(R"("buffers": [{"byteLength": 4400}])"), TriangleBuffer(), 44),
       "`byteLength' = 4400, binary size = 44"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case lets the last check list its whole contents.
    ScratchFolder folder;
    const std::string in = folder.Write(c.name, c.file);
    const CobtoolRun run = RunHere({"convert", in, folder.File("out.cob")});
    EXPECT_EQ(run.status, kExitFileError);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; nothing written\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Only the input may remain, so a partly written output or a leftover temporary file fails the
    // case too.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{c.name});
  }
}

}  // namespace

namespace {

TEST(MalformedGltf, BuffersAreReadFromTheFilesFolderAndNowhereElse) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.File("model"));
  ScratchFolder::WriteAt(folder.File("model/triangle.bin"), TriangleBuffer());
  // This copy holds the same good bytes as the one in model/, so a refusal can only come from
  // where it lies.
  ScratchFolder::WriteAt(folder.File("outside.bin"), TriangleBuffer());
  const std::string buffer = R"("buffers": [{"byteLength": 44, "uri": "URI"}])";
  const struct {
    const char* uri;
    // The %2F case is a percent-encoded slash: it names the same outside file as the plain ../
    // form and has to be refused like it.
    int status;
  } cases[] = {{"triangle.bin", kExitDone},
               {"..%2Foutside.bin", kExitFileError},
               {"../outside.bin", kExitFileError},
               {"ABSOLUTE", kExitFileError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string uri = c.uri;
    // The scratch folder's path is known only at run time, so the table holds a placeholder for
    // the absolute path.
    if (uri == "ABSOLUTE") uri = folder.File("outside.bin");
    const std::string in =
        folder.Write("model/in.gltf", TriangleJson(Replaced(buffer, "URI", uri)));
    const std::string out = folder.File("model/out.cob");
    // The first case writes this file; left in place, it would make the later, refused cases look
    // as if they had written output.
    std::filesystem::remove(out);
    const CobtoolRun run = RunHere({"convert", in, out});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(std::filesystem::exists(out), c.status == kExitDone);
  }
}

}  // namespace
