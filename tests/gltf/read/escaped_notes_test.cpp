// What a glTF file names reaches the terminal in cobtool's warnings with
// its control characters escaped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

// Converts a one-triangle glTF whose material extension name holds an ESC and a BEL, and checks
// that the warning spells them as \x1b and \x07. The conversion must still succeed, since the
// extension is only left out.
TEST(GltfInputNotes, ANameInAWarningHasItsControlCharactersEscaped) {
  ScratchFolder folder;
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::string buffer(sizeof positions, '\0');
  std::memcpy(buffer.data(), positions, sizeof positions);
  folder.Write("triangle.bin", buffer);
  const std::string in = folder.Write("triangle.gltf", R"({"asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "T", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
  "materials": [{"extensions": {"EXT_\u001b[2J\u0007": {}}}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]}],
  "bufferViews": [{"buffer": 0, "byteLength": 36}],
  "buffers": [{"uri": "triangle.bin", "byteLength": 36}]})");
  const CobtoolRun run = RunHere({"convert", in, folder.File("triangle.cob")});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find(": warning: the material extension EXT_\\x1b[2J\\x07 is left out\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

}  // namespace
