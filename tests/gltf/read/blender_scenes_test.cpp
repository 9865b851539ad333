// Scenes that Blender's exporter wrote (tests/fixtures/gltf, made by
// make_blender_scenes.py there) converted to object files in both forms:
// the objects, their places, faces, materials, textures and keys, and the
// motion that comes back when the result is written as glTF again.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/gltf/read/converted_scene.h"
#include "tests/gltf/read/gltf_motion.h"
#include "tools/cobtool/command_line.h"

namespace {

constexpr char kBlenderScenes[] = COB_FIXTURES_DIR "/gltf";

// The world positions of a mesh node's vertices at rest, turned to Z up.
std::vector<Position> GltfWorldVertices(const tinygltf::Model& model, int node) {
  std::vector<int> parent(model.nodes.size(), -1);
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    for (int c : model.nodes[n].children) parent[c] = static_cast<int>(n);
  }
  Matrix4d world = refmath::Identity();
  for (int at = node; at >= 0; at = parent[at]) {
    world = refmath::Product(world, LocalMatrix(model.nodes[at]));
  }
  std::vector<Position> points;
  for (const tinygltf::Primitive& primitive : model.meshes[model.nodes[node].mesh].primitives) {
    const std::vector<float> p = Floats(model, primitive.attributes.at("POSITION"));
    for (size_t v = 0; v + 2 < p.size(); v += 3) {
      const Vec3f w = refmath::TransformPoint(world, {p[v], p[v + 1], p[v + 2]});
      points.push_back({w.x, -w.z, w.y});
    }
  }
  return points;
}

size_t GltfTriangles(const tinygltf::Model& model, int mesh) {
  size_t triangles = 0;
  for (const tinygltf::Primitive& primitive : model.meshes[mesh].primitives) {
    triangles += model.accessors[primitive.indices].count / 3;
  }
  return triangles;
}

class BlenderScene : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(BlenderScene, ConvertsWithItsObjectsPlacesMaterialsTexturesAndMotion) {
  const auto [scene, form] = GetParam();
  ScratchFolder folder;
  const std::string in = std::string(kBlenderScenes) + "/" + scene;
  const std::string out = folder.File("rig.cob");
  const CobtoolRun run = RunHere({"convert", in, out, form});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  // Four objects (the light and the camera are not written), four
  // materials, 21 frames of keys on each of the three levels.
  EXPECT_EQ(run.out, "wrote " + folder.File("rig_checker.png") + " (image)\nwrote " + out + " (" +
                         std::string(form).substr(2) + " form): 4 objects, 4 materials, 63 keys\n");
  EXPECT_NE(run.err.find("1 light and 1 camera are not written"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(folder.File("rig_checker.png")).substr(1, 3), "PNG");

  // What info shows of it: the objects and their axis objects, faces,
  // materials with the texture beside OUT, keys on each level.
  const CobtoolRun info = RunHere({"info", out});
  ASSERT_EQ(info.status, kExitDone) << info.err;
  for (const char* shown :
       {"objects: 7", "polyhedron \"Base\"", "12 faces", "polyhedron \"Arm\"", "44 faces",
        "polyhedron \"Tip\"", "224 faces", "group \"Rig\"", "materials: 4",
        "texture \"rig_checker.png\", offset 0.25 0.5, repeats 2 3", "keys 21 position",
        "21 rotation", "21 scale"}) {
    EXPECT_NE(info.out.find(shown), std::string::npos) << shown << "\n" << info.out;
  }

  const tinygltf::Model model = ReadGltfFile(in);
  SceneImport import = ImportedThroughPlugin(out);
  RefScene& host = *import.scene;
  const std::map<std::string, std::string> expected = {
      {"Base", ""}, {"Arm", "Base"}, {"Tip", "Arm"}, {"Rig", ""}};
  EXPECT_EQ(Hierarchy(host), expected);
  for (const char* name : {"Base", "Arm", "Tip"}) {
    SCOPED_TRACE(name);
    RefObject* object = ObjectNamed(host, name);
    ASSERT_NE(object, nullptr);
    const int node = NodeNamed(model, name);
    ExpectSamePoints(WorldVertices(*object), GltfWorldVertices(model, node), 1e-4, "vertices");
    EXPECT_EQ(static_cast<size_t>(object->mesh()->FaceCount()),
              GltfTriangles(model, model.nodes[node].mesh));
  }
  // The cube's two materials, one of them the textured one, placed.
  RefMesh& cube = *ObjectNamed(host, "Base")->mesh();
  std::map<std::string, int> textures;
  for (int32_t f = 0; f < cube.FaceCount(); ++f) {
    const HostMaterial* material = host.FindMaterial(cube.FaceMaterial(f));
    ASSERT_NE(material, nullptr);
    char file[256] = {};
    material->GetProperty(kMatTextureFile, file, sizeof file);
    ++textures[file];
    if (std::string(file) != "rig_checker.png") continue;
    float repeat[2], offset[2];
    material->GetProperty(kMatTextureRepeatS, &repeat[0], sizeof(float));
    material->GetProperty(kMatTextureRepeatT, &repeat[1], sizeof(float));
    material->GetProperty(kMatTextureOffsetS, &offset[0], sizeof(float));
    material->GetProperty(kMatTextureOffsetT, &offset[1], sizeof(float));
    EXPECT_NEAR(repeat[0], 2, 1e-5);
    EXPECT_NEAR(repeat[1], 3, 1e-5);
    EXPECT_NEAR(offset[0], 0.25, 1e-5);
  }
  EXPECT_EQ(textures, (std::map<std::string, int>{{"", 6}, {"rig_checker.png", 6}}));
  // Sharp cube, smooth sphere.
  float cubeAngle = -1, sphereAngle = -1;
  ObjectNamed(host, "Base")->mesh()->GetProperty(300, &cubeAngle, sizeof cubeAngle);
  ObjectNamed(host, "Tip")->mesh()->GetProperty(300, &sphereAngle, sizeof sphereAngle);
  EXPECT_LT(cubeAngle, 1.5);
  EXPECT_GT(sphereAngle, 0.5);
  // A key at every frame on each of the three levels.
  const RefAnimation* animation = host.animation();
  ASSERT_NE(animation, nullptr);
  const std::pair<const char*, int> keyed[] = {{"Axis.Base", kSubTrackPosition},
                                               {"Axis.Arm", kSubTrackRotation},
                                               {"Axis.Tip", kSubTrackScale}};
  for (const auto& [axis, subTrack] : keyed) {
    const RefObjectTracks* tracks = animation->FindTracks(ObjectNamed(host, axis));
    ASSERT_NE(tracks, nullptr) << axis;
    EXPECT_EQ(tracks->KeyCount(subTrack), LastFrame(model) + 1) << axis;
  }

  const std::string back = folder.File("back.glb");
  ASSERT_EQ(RunHere({"convert", out, back}).status, kExitDone);
  const tinygltf::Model written = ReadGltfFile(back);
  ExpectNodesMoveAlike(NodeOrigins(model, LastFrame(model)),
                       NodeOrigins(written, LastFrame(model)));
}

INSTANTIATE_TEST_SUITE_P(BothFormsOfBothFiles, BlenderScene,
                         ::testing::Combine(::testing::Values("rig.glb", "rig.gltf"),
                                            ::testing::Values("--ascii", "--binary")),
                         [](const auto& file) {
                           std::string name = std::string(std::get<0>(file.param)) + "_to_" +
                                              (std::get<1>(file.param) + 2);
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
