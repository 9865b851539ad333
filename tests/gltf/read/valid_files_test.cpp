// Valid glTF files with what an object file cannot hold convert all the
// same: morph-weight and pointer channels, several animations, material
// extensions the file requires, the specular-glossiness workflow, textures
// without a transform. What is left out is said once per kind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gltf/read/gltf_reader.h"
#include "host/material_properties.h"
#include "refhost/ref_scene.h"
#include "tests/gltf/read/converted_scene.h"
#include "tests/gltf/read/gltf_motion.h"
#include "tests/gltf/read/replaced_text.h"
#include "tests/gltf/read/small_gltf.h"
#include "tools/cobtool/command_line.h"

namespace {

// Converts glTF fixtures and small generated files that hold more than an object file can, and
// checks what survives and what the messages say. The fixtures go through cobtool to .cob or .scn,
// are imported again and compared with the source; the generated files go straight to ReadGltf,
// whose notes are compared as whole lists, so an extra or repeated note fails too. Strict reading
// turns a required extension that would be left out into a refusal.
constexpr char kBlenderScenes[] = COB_FIXTURES_DIR "/gltf";

// The search resumes one character after each find, so overlapping finds count as well.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Goes through nodes rather than meshes, so a mesh shown by two nodes counts twice, as it does
// among the host's objects. Each primitive must be an indexed list of triangles: its index
// accessor is looked up directly, and every three indices count as one.
size_t GltfTriangles(const tinygltf::Model& model) {
  size_t triangles = 0;
  for (const tinygltf::Node& node : model.nodes) {
    if (node.mesh < 0) continue;
    for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives) {
      triangles += model.accessors[primitive.indices].count / 3;
    }
  }
  return triangles;
}

// A face here is one triangle, so the sum can be compared with that of GltfTriangles.
size_t HostTriangles(RefScene& scene) {
  size_t triangles = 0;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (object->mesh() != nullptr) triangles += static_cast<size_t>(object->mesh()->FaceCount());
  }
  return triangles;
}

// One fixture and the messages its conversion must give.
struct BlenderFeature {
  const char* file;
  std::vector<const char*> said;  // each exactly once
};

// The parameter pairs a fixture with the extension of the output, which decides the type of file
// written.
class BlenderFeatureScene
    : public ::testing::TestWithParam<std::tuple<BlenderFeature, const char*>> {};

// Exit 0, every triangle, and each thing left out said once; the motion
// of the channels the file can hold comes back on the way back to glTF.
TEST_P(BlenderFeatureScene, ConvertsWithItsTrianglesAndMotionSayingWhatIsLeftOut) {
  const auto& [feature, extension] = GetParam();
  ScratchFolder folder;
  const std::string in = std::string(kBlenderScenes) + "/" + feature.file;
  const std::string out = folder.File(std::string("out") + extension);
  const CobtoolRun run = RunHere({"convert", in, out});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  for (const char* said : feature.said) {
    // Counting, rather than just finding, catches a message repeated for each mesh or material.
    EXPECT_EQ(Occurrences(run.err, said), 1u) << said << "\n" << run.err;
  }
  const tinygltf::Model model = ReadGltfFile(in);
  // The count is taken from the written file after import, so it covers both the writing and the
  // reading of the object file.
  SceneImport import = ImportedThroughPlugin(out);
  EXPECT_EQ(HostTriangles(*import.scene), GltfTriangles(model));

  const std::string back = folder.File("back.glb");
  const CobtoolRun again = RunHere({"convert", out, back});
  ASSERT_EQ(again.status, kExitDone) << again.err;
  // Both sides get the source's last frame, so that they are compared over the same frames even if
  // the motion that came back ends elsewhere.
  ExpectNodesMoveAlike(NodeOrigins(model, LastFrame(model)),
                       NodeOrigins(ReadGltfFile(back), LastFrame(model)));
}

// The line breaks at the ends pin down where each message stops. The longer wording, about
// materials read without the extension, is the one for an extension that the file lists as
// required.
const BlenderFeature kFeatures[] = {
    {"shape_keys.gltf",
     {"warning: morph target weights are not animated\n", "warning: morph targets are left out\n"}},
    {"transmission.gltf",
     {"the material extension KHR_materials_transmission is left out: its materials are read "
      "without it\n",
      "the material extension KHR_materials_ior is left out\n"}},
    {"specular_glossiness.gltf", {}},
};

// Three fixtures and two extensions make six tests.
INSTANTIATE_TEST_SUITE_P(EachFileToBothTypes, BlenderFeatureScene,
                         ::testing::Combine(::testing::ValuesIn(kFeatures),
                                            ::testing::Values(".cob", ".scn")),
                         [](const auto& param) {
                           std::string name = std::string(std::get<0>(param.param).file) +
                                              std::get<1>(param.param);
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so shape_keys.gltf with .cob becomes shape_keys_gltf_cob.
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

// Blender writes one animation per keyed object: both objects keep their
// motion, and the plane's texture, which has no transform, lies once
// across it.
TEST(GltfValidFiles, EveryAnimationIsReadAndATextureWithoutTransformLiesOnceAcross) {
  ScratchFolder folder;
  const std::string in = std::string(kBlenderScenes) + "/shape_keys.gltf";
  const std::string out = folder.File("keys.cob");
  const CobtoolRun run = RunHere({"convert", in, out});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.err.find("not read"), std::string::npos) << run.err;
  const CobtoolRun info = RunHere({"info", out});
  ASSERT_EQ(info.status, kExitDone) << info.err;
  EXPECT_NE(info.out.find("texture \"keys_tiles.png\", offset 0 0, repeats 1 1"), std::string::npos)
      << info.out;
  SceneImport import = ImportedThroughPlugin(out);
  const RefAnimation* animation = import.scene->animation();
  ASSERT_NE(animation, nullptr);
  // The floor moves and the ball turns, each driven by an animation of its own, so a reader that
  // took just the first animation would leave one of them without tracks.
  const std::pair<const char*, int> keyed[] = {{"Axis.Floor", kSubTrackPosition},
                                               {"Axis.Ball", kSubTrackRotation}};
  for (const auto& [axis, subTrack] : keyed) {
    const RefObjectTracks* tracks = animation->FindTracks(ObjectNamed(*import.scene, axis));
    ASSERT_NE(tracks, nullptr) << axis;
    // A single key would only hold a pose; motion needs at least two.
    EXPECT_GT(tracks->KeyCount(subTrack), 1) << axis;
  }
  // --animation still picks one: the ball's alone.
  const std::string one = folder.File("one.cob");
  ASSERT_EQ(RunHere({"convert", in, one, "--animation", "BallAction"}).status, kExitDone);
  SceneImport picked = ImportedThroughPlugin(one);
  // Objects that are not animated get no such axis, so the list of axes shows which animations
  // were read.
  std::vector<std::string> axes;
  for (RefObject* object : picked.scene->ObjectsInTreeOrder()) {
    if (object->name().starts_with("Axis.")) axes.push_back(object->name());
  }
  EXPECT_EQ(axes, std::vector<std::string>{"Axis.Ball"});
}

// The same fixture converts without the option, as the feature tests above show. For input that is
// not glTF the option is a mistake in the command, hence the usage status instead of the file one.
TEST(GltfValidFiles, ARequiredMaterialExtensionIsRefusedWithStrict) {
  ScratchFolder folder;
  const std::string in = std::string(kBlenderScenes) + "/transmission.gltf";
  const CobtoolRun run = RunHere({"convert", in, folder.File("glass.cob"), "--strict"});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_NE(run.err.find("the file needs the extension KHR_materials_transmission, which this "
                         "reader does not read; nothing written"),
            std::string::npos)
      << run.err;
  // The input lies among the fixtures, so this folder must stay empty.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  const CobtoolRun cob =
      RunHere({"convert", COB_FIXTURES_DIR "/demo_cube.cob", folder.File("cube.glb"), "--strict"});
  EXPECT_EQ(cob.status, kExitUsage);
  EXPECT_NE(cob.err.find("--strict applies to glTF input only"), std::string::npos) << cob.err;
}

// The sRGB encoding of a linear value, straight near black and a power curve above: 0.5 gives
// about 0.735. glTF factors are linear, while the colours compared here are encoded.
float Screen(double linear) {
  return static_cast<float>(linear <= 0.0031308 ? linear * 12.92
                                                : 1.055 * std::pow(linear, 1 / 2.4) - 0.055);
}

// Diffuse as the colour; the specular factor's hue as the highlight's,
// as strong as glossiness makes it (at 1 the colour's mean).
TEST(GltfValidFiles, SpecularGlossinessGivesColourAndHighlight) {
  RefScene scene;
  const GltfReading reading =
      ReadGltf(ReadBytes(std::string(kBlenderScenes) + "/specular_glossiness.gltf"),
               {kBlenderScenes}, scene);
  ASSERT_TRUE(reading.read) << reading.error;
  // Nothing of this workflow counts as left out, so there are no notes at all.
  EXPECT_EQ(reading.notes, std::vector<std::string>{});
  RefObject* cube = ObjectNamed(scene, "Glass");
  ASSERT_NE(cube, nullptr);
  const HostMaterial* material = scene.FindMaterial(cube->mesh()->FaceMaterial(0));
  ASSERT_NE(material, nullptr);
  const MaterialColour colour = *MaterialColourOf(*material, kMatColour);
  const MaterialColour specular = *MaterialColourOf(*material, kMatSpecular);
  // These three values repeat the factors in the fixture and must change with it.
  const double diffuse[3] = {0.2, 0.5, 0.8};
  const double hue[3] = {1, 0.5, 0.25};
  const double glossiness = 0.75;
  const double colourMean = (Screen(diffuse[0]) + Screen(diffuse[1]) + Screen(diffuse[2])) / 3;
  const double hueMean = (Screen(hue[0]) + Screen(hue[1]) + Screen(hue[2])) / 3;
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(colour[c], Screen(diffuse[c]), 1e-5) << c;
    // Dividing by the hue's mean leaves its proportions, and the other two factors set the
    // strength. The encoded colour's mean is about 0.709 and the hue's about 0.757, so red comes
    // to 1 * 0.75 * 0.709 / 0.757, about 0.70, and the mean of the highlight to 0.75 * 0.709,
    // about 0.53.
    EXPECT_NEAR(specular[c], Screen(hue[c]) * glossiness * colourMean / hueMean, 1e-5) << c;
  }
  EXPECT_EQ(MaterialShading(*material), 2);  // phong
}

// Two numbers a time, for a property of another extension.
constexpr char kPointer[] = R"({"channels": [{"sampler": 0, "target": {"path": "pointer",
      "extensions": {"KHR_animation_pointer": {"pointer": "/materials/0/pbrMetallicRoughness/baseColorTexture/extensions/KHR_texture_transform/offset"}}}}],
    "samplers": [{"input": 2, "output": 4}]})";

// Each file also holds one good translation channel, which must come through whatever is dropped
// beside it. In clash the two channels sit in two animations, in twice they sit in one, and the
// notes differ accordingly.
TEST(GltfValidFiles, ChannelsTheFilesCannotHoldAreLeftOutAndClashesSaid) {
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> notes;
  } cases[] = {
      {"pointer",
       AnimatedTriangle(std::string("[") + kPointer + "," + kMove + "]"),
       {"animation channels of other properties than a node's translation, rotation, scale and "
        "weights (KHR_animation_pointer) are left out"}},
      {"clash",
       AnimatedTriangle(std::string("[") + kMove + "," + kMove + "]"),
       {"animations 0 and 1 both drive the translation of node 0 (T); animation 0's is read"}},
      {"twice",
       AnimatedTriangle(Replaced(
           std::string("[") + kMove + "]", R"("channels": [)",
           R"("channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}, )")),
       {"animation 0 drives the translation of node 0 (T) twice; its first channel is read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    const GltfReading reading = ReadGltf(c.file, {}, scene);
    ASSERT_TRUE(reading.read) << reading.error;
    EXPECT_EQ(reading.notes, c.notes);
    const RefObjectTracks* tracks = scene.animation()->FindTracks(ObjectNamed(scene, "T"));
    ASSERT_NE(tracks, nullptr);
    // The keys run from 0 to 1 second, sampled at every frame: at 30 frames a second that is
    // frames 0 to 30, both ends included, so 31 keys. A channel read twice or joined with another
    // would not change this, so the notes above tell those cases apart.
    EXPECT_EQ(tracks->KeyCount(kSubTrackPosition), 31);
  }
}

// A required extension that only refines a material is read without it
// (refused with strict); one that changes geometry or buffers is refused.
TEST(GltfValidFiles, RequiredExtensionsAreReadWithoutOrRefusedByWhatTheyChange) {
  const struct {
    const char* extension;
    bool read;
  } cases[] = {{"KHR_materials_variants", true},
               {"KHR_materials_volume", true},
               {"KHR_draco_mesh_compression", false},
               {"EXT_meshopt_compression", false}};
  // Of the eight readings, two succeed: the two material extensions without strict.
  for (const auto& c : cases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.extension) + (strict ? " strict" : ""));
      RefScene scene;
      GltfReadOptions options;
      options.strict = strict;
      // The extension's text is put in right after a comma and before the next member, so it must
      // end with a comma of its own. The empty animations list keeps other notes out of the
      // comparison.
      const GltfReading reading = ReadGltf(
          AnimatedTriangle("[]", std::string(R"("extensionsRequired": [")") + c.extension + "\"],"),
          options, scene);
      EXPECT_EQ(reading.read, c.read && !strict);
      if (reading.read) {
        EXPECT_EQ(reading.notes,
                  std::vector<std::string>{"the material extension " + std::string(c.extension) +
                                           " is left out: its materials are read "
                                           "without it"});
      } else {
        // The reader's error stops here; the words about nothing being written appear in cobtool's
        // output, as in the strict test above.
        EXPECT_EQ(reading.error, std::string("the file needs the extension ") + c.extension +
                                     ", which this reader does not read");
      }
    }
  }
}

}  // namespace
