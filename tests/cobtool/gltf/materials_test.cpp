// A glTF material's roughness through both forms of the files and back:
// the writer's mapping and the reader's are inverses wherever the files'
// specular factor can hold the highlight.
#include <gtest/gtest.h>

#include <string>

#include "tests/gltf/read/small_gltf.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

// The triangle with one material of the colour and roughness given.
std::string TriangleOfMaterial(const std::string& colour, double roughness) {
  std::string json = ValidJson();
  const std::string primitive = R"("indices": 1})";
  json.replace(json.find(primitive), primitive.size(), R"("indices": 1, "material": 0})");
  json.insert(json.rfind('}'), R"(, "materials": [{"pbrMetallicRoughness": {"baseColorFactor": )" +
                                   colour + R"(, "metallicFactor": 0, "roughnessFactor": )" +
                                   std::to_string(roughness) + "}}]");
  return json;
}

TEST(CobtoolGltfMaterials, RoughnessComesBackAsItWentInThroughBothForms) {
  ScratchFolder folder;
  const char* colours[] = {"[0.8, 0.8, 0.8, 1]", "[0.6, 0.05, 0.01, 1]", "[0, 0, 0.002, 1]"};
  for (const char* colour : colours) {
    for (const double roughness : {0.0, 0.1, 0.3, 0.5, 0.63, 0.9, 1.0}) {
      for (const char* form : {"--ascii", "--binary"}) {
        SCOPED_TRACE(std::string(colour) + " " + std::to_string(roughness) + " " + form);
        const std::string in = folder.Write("in.gltf", TriangleOfMaterial(colour, roughness));
        const std::string cob = folder.File("in.cob");
        const std::string out = folder.File("out.glb");
        const CobtoolRun there = RunHere({"convert", in, cob, form});
        ASSERT_EQ(there.status, kExitDone) << there.err;
        const CobtoolRun back = RunHere({"convert", cob, out});
        ASSERT_EQ(back.status, kExitDone) << back.err;
        const tinygltf::Model model = ReadBack(GltfFile{ReadBytes(out), {}, {}}, true);
        ASSERT_EQ(model.materials.size(), 1u);
        EXPECT_NEAR(model.materials[0].pbrMetallicRoughness.roughnessFactor, roughness, 1e-4);
      }
    }
  }
}

// A black material has no highlight the files can scale: it comes back matte.
TEST(CobtoolGltfMaterials, ABlackMaterialComesBackMatte) {
  ScratchFolder folder;
  const std::string in = folder.Write("in.gltf", TriangleOfMaterial("[0, 0, 0, 1]", 0.2));
  const std::string cob = folder.File("in.cob");
  const std::string out = folder.File("out.glb");
  ASSERT_EQ(RunHere({"convert", in, cob}).status, kExitDone);
  ASSERT_EQ(RunHere({"convert", cob, out}).status, kExitDone);
  const tinygltf::Model model = ReadBack(GltfFile{ReadBytes(out), {}, {}}, true);
  ASSERT_EQ(model.materials.size(), 1u);
  EXPECT_EQ(model.materials[0].pbrMetallicRoughness.roughnessFactor, 1);
}

}  // namespace
