// What a glTF input that is no glTF, or holds nothing, is told with: the
// reader's own sentence naming the file (never the JSON library's
// exception text), and a warning before an empty file is written.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

TEST(GltfOwnWords, TheLibrarysExceptionTextBecomesASentenceNamingTheFile) {
  ScratchFolder folder;
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"nomagic.glb", "xxxx{}",
       "not a glTF file: it begins neither with the binary form's \"glTF\" nor with a JSON "
       "object"},
      {"empty.gltf", "", "the file is empty"},
      {"cut.gltf", "{\"asset\": {\"version\": \"2.0\"}, }",
       "the JSON text is malformed at line 1, column 31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = folder.Write(c.name, c.bytes);
    const std::string out = folder.File("out.cob");
    const CobtoolRun run = RunHere({"convert", in, out});
    EXPECT_EQ(run.status, kExitFileError);
    EXPECT_EQ(run.err, "cobtool: " + in + ": error: " + c.said + "; nothing written\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(GltfOwnWords, AFileWithNoObjectIsWrittenWithAWarning) {
  ScratchFolder folder;
  const std::string in = folder.Write("nothing.gltf", R"({"asset": {"version": "2.0"}})");
  const std::string out = folder.File("nothing.cob");
  const CobtoolRun run = RunHere({"convert", in, out});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err,
            "cobtool: " + in + ": warning: the file holds no object; what is written is empty\n");
  EXPECT_EQ(run.out, "wrote " + out + " (binary form): 0 objects, 0 materials, 0 keys\n");
}

}  // namespace
