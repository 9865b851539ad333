// The project's own glTF output of every sample and fixture read back:
// each converts to both forms, moves as the glTF did, and keeps what the
// trueSpace file held (faces may come back as triangles).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "host/material_properties.h"
#include "refhost/view_cameras.h"
#include "tests/gltf/read/converted_scene.h"
#include "tests/gltf/read/gltf_motion.h"
#include "tools/cobtool/command_line.h"

namespace {

namespace fs = std::filesystem;

// Takes every .cob and .scn file of the fixture and sample folders through glTF and back, and
// compares both ends. OwnOutput converts the original to a GLB, that GLB to an ASCII and a binary
// object file, and each of those to a GLB again. The object files are held against the original by
// ExpectSameTrueSpaceScene, the last GLBs against the first by their nodes' motion. Lights and
// cameras, which those comparisons pass over, have a test of their own on two scene files.
std::vector<std::string> TrueSpaceFiles() {
  std::vector<std::string> files;
  for (const char* folder : {COB_FIXTURES_DIR, COB_SAMPLES_DIR}) {
    std::error_code missing;
    // An empty or absent folder is passed over; the error code form of is_directory returns false
    // where the other would throw.
    if (std::string(folder).empty() || !fs::is_directory(folder, missing)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".cob" || extension == ".scn") files.push_back(entry.path().string());
    }
  }
  // Directory order is unspecified, so sorting keeps the order of the tests the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

// What is compared of a material, in whole thousandths so that small float differences mostly
// vanish. The defaulted comparison supplies the ordering std::set needs.
struct MaterialLook {
  std::array<long, 3> colour, specular;
  long alpha;
  std::string texture;
  auto operator<=>(const MaterialLook&) const = default;
};

// The materials the faces use, as the glTF keeps them (to a thousandth).
std::set<MaterialLook> MaterialsInUse(RefScene& scene) {
  std::set<MaterialLook> looks;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    RefMesh* mesh = object->mesh();
    if (mesh == nullptr) continue;
    for (int32_t f = 0; f < mesh->FaceCount(); ++f) {
      const HostMaterial* material = scene.FindMaterial(mesh->FaceMaterial(f));
      if (material == nullptr) continue;
      const MaterialColour colour =
          MaterialColourOf(*material, kMatColour).value_or(MaterialColour{});
      const MaterialColour specular =
          MaterialColourOf(*material, kMatSpecular).value_or(MaterialColour{});
      const float alpha = MaterialFloat(*material, kMatAlpha).value_or(1);
      const std::string name = MaterialText(*material, kMatTextureFile, 256).value_or("");
      MaterialLook look;
      for (int c = 0; c < 3; ++c) {
        // Colour is limited to 0..1 before rounding, so 1.2 counts as 1000; specular is rounded as
        // it is.
        look.colour[c] = std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 1000);
        look.specular[c] = std::lround(specular[c] * 1000);
      }
      look.alpha = std::lround(alpha * 1000);
      // Only the file name counts, after either kind of slash: maps\wood.png becomes wood.png.
      // Without a slash, npos + 1 wraps to 0 and the whole name stays.
      look.texture = name.substr(name.find_last_of("/\\") + 1);
      looks.insert(look);
    }
  }
  return looks;
}

// The texture vertices the faces name: the glTF holds no others.
std::vector<Position> UsedTextureVertices(RefMesh& mesh) {
  std::vector<Position> used;
  // Face 0 answers for the whole mesh: if it has no texture indices, the result is empty.
  if (mesh.FaceTextureIndices(0) == nullptr) return used;
  for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
    for (int32_t c = 0; c < mesh.FaceVertexCount(f); ++c) {
      const int32_t t = mesh.FaceTextureIndices(f)[c];
      if (t < 0 || t >= mesh.TextureVertexCount()) continue;
      // The third coordinate is a plain 0 so that ExpectSamePoints can compare these as well. A
      // vertex is added once per corner that names it, which that comparison does not mind.
      used.push_back({mesh.TextureVertices()[2 * t], mesh.TextureVertices()[2 * t + 1], 0});
    }
  }
  return used;
}

// Some key moves the object or one above it.
bool Animated(RefScene& scene, const RefObject& object) {
  const RefAnimation* animation = scene.animation();
  if (animation == nullptr) return false;
  for (const HostObject* at = &object; at != nullptr; at = at->Parent()) {
    const RefObjectTracks* tracks = animation->FindTracks(at);
    if (tracks == nullptr) continue;
    for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      // A single key only fixes a pose, so it takes two on one of these subtracks to count as
      // motion.
      if (tracks->KeyCount(subTrack) > 1) return true;
    }
  }
  return false;
}

void ExpectSameTrueSpaceScene(RefScene& before, RefScene& after) {
  EXPECT_EQ(Hierarchy(after), Hierarchy(before));
  const SceneRoles roles(before);
  for (RefObject* object : before.ObjectsInTreeOrder()) {
    // Other kinds of object have no faces to compare here; their names and parents were already
    // checked by Hierarchy.
    if (roles.Of(object) != ObjectRole::kPolyhedron) continue;
    SCOPED_TRACE(object->name());
    RefObject* again = ObjectNamed(after, object->name());
    if (again == nullptr) continue;
    // An animated object's rest place is the conversion's to choose (an
    // object file to object file conversion moves it too); its motion is
    // held against the glTF's.
    const bool world = !Animated(before, *object);
    ExpectSamePoints(WorldVertices(*object, world), WorldVertices(*again, world), 1e-4, "vertices");
    RefMesh& a = *object->mesh();
    RefMesh& b = *again->mesh();
    const std::vector<Position> uvA = UsedTextureVertices(a), uvB = UsedTextureVertices(b);
    if (a.FaceTextureIndices(0) != nullptr) ExpectSamePoints(uvA, uvB, 1e-5, "texture vertices");
    // Summed area does not change when a face is split into triangles, whereas face counts would.
    const auto areasBefore = AreaByMaterial(before, *object, world);
    const auto areasAfter = AreaByMaterial(after, *again, world);
    // The loop below walks both maps in step and tests only the first for its end, so the sizes
    // must agree. A failure leaves this function, not the calling test.
    ASSERT_EQ(areasBefore.size(), areasAfter.size());
    for (auto x = areasBefore.begin(), y = areasAfter.begin(); x != areasBefore.end(); ++x, ++y) {
      // The tolerance is relative above an area of 1 and absolute below it: 0.005 for an area of
      // 50, 0.0001 for 0.2.
      EXPECT_NEAR(x->second, y->second, 1e-4 * std::max(1.0, x->second));
    }
  }
  EXPECT_EQ(MaterialsInUse(after), MaterialsInUse(before));
}

class OwnOutput : public ::testing::TestWithParam<std::string> {};

TEST_P(OwnOutput, ConvertsToBothFormsKeepingTheSceneAndItsMotion) {
  const std::string& original = GetParam();
  ScratchFolder folder;
  const std::string glb = folder.File("first.glb");
  ASSERT_EQ(RunHere({"convert", original, glb}).status, kExitDone);
  const tinygltf::Model first = ReadGltfFile(glb);
  // The first GLB sets the frame count for both sides; counting each on its own could give paths
  // of unequal length, which never match.
  const int frames = LastFrame(first);
  // Imported once, since both forms are compared with the same original.
  SceneImport before = ImportedThroughPlugin(original);
  for (const char* form : {"--ascii", "--binary"}) {
    SCOPED_TRACE(form);
    const std::string cob = folder.File(std::string("again") + form + ".cob");
    const CobtoolRun run = RunHere({"convert", glb, cob, form});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    SceneImport after = ImportedThroughPlugin(cob);
    ExpectSameTrueSpaceScene(*before.scene, *after.scene);
    const std::string back = folder.File(std::string("back") + form + ".glb");
    ASSERT_EQ(RunHere({"convert", cob, back}).status, kExitDone);
    // Motion is compared between two GLBs, so both sides are in glTF's space and go through the
    // same sampling.
    ExpectNodesMoveAlike(NodeOrigins(first, frames),
                         NodeOrigins(ReadGltfFile(back), frames));
  }
}

// A scene file's lights and cameras through glTF and back: each light and
// camera object keeps its transform, rotation and all, and its pointing.
TEST(OwnOutputLightsCameras, TheWayBackKeepsEachObjectsTransformAndPointing) {
  ScratchFolder folder;
  for (const char* fixture : {"lights_cameras.scn", "lights_cameras_ascii.scn"}) {
    SCOPED_TRACE(fixture);
    const std::string original = std::string(COB_FIXTURES_DIR) + "/" + fixture;
    const std::string glb = folder.File("lit.glb"), scn = folder.File("back.scn");
    ASSERT_EQ(RunHere({"convert", original, glb}).status, kExitDone);
    const CobtoolRun run = RunHere({"convert", glb, scn});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    SceneImport before = ImportedThroughPlugin(original), after = ImportedThroughPlugin(scn);
    int compared = 0;
    for (RefObject* object : before.scene->ObjectsInTreeOrder()) {
      if (object->Kind() != kKindLight && object->Kind() != kKindCamera) continue;
      if (IsViewCamera(*object)) continue;  // left out without --views
      SCOPED_TRACE(object->name());
      RefObject* again = ObjectNamed(*after.scene, object->name());
      if (again == nullptr) continue;
      ++compared;
      ExpectMatricesNear(again->Transform(), object->Transform(), 1e-4);
      if (object->Kind() == kKindLight) {
        // The pointing is a field apart from the transform, so a matching matrix alone would not
        // show that it was kept.
        ExpectSameDirection(again->LightFields()->direction, object->LightFields()->direction);
      } else {
        ExpectSameDirection(again->lookDirection(), object->lookDirection());
        ExpectSameDirection(again->upDirection(), object->upDirection());
      }
    }
    // Makes sure that three objects were really compared; without it a scene that lost its lights
    // and cameras on import could pass with an empty loop.
    EXPECT_EQ(compared, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(EverySampleAndFixture, OwnOutput, ::testing::ValuesIn(TrueSpaceFiles()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                           // googletest wants unique names of letters, digits and underscores.
                           // Keeping the extension tells a.cob (a_cob) from a.scn (a_scn).
                           std::string name = fs::path(file.param).filename().string();
                           for (char& c : name) {
                             // isalnum is undefined for negative values, which a plain char can
                             // hold for bytes outside ASCII.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
