// The glTF reader's pieces: names in the files' text, the facet angle from
// normals, and what a scene written by the writer gives back exactly
// (texture vertices, placements, colours, the writer's root).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "gltf/read/gltf_reader.h"
#include "gltf/read/mesh_reading.h"
#include "common/windows1252_text.h"
#include "gltf/write/text.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/read/converted_scene.h"
#include "tests/gltf/read/gltf_motion.h"
#include "tests/gltf/read/small_gltf.h"
#include "tools/cobtool/command_line.h"

namespace {

// The scene as the writer writes it (named "scene"), read back into *read.
GltfReading WrittenAndReadBack(RefScene& scene, GltfOptions options, RefScene* read) {
  options.name = "scene";
  return ReadGltf(WriteGltfFile(scene, options).bytes, {}, *read);
}

TEST(GltfReaderText, NamesAreWrittenInWindows1252AsNearAsItComes) {
  const struct {
    std::string utf8, text;
    bool approximated;
  } cases[] = {
      {"Cube", "Cube", false},
      {"Caf\xC3\xA9", "Caf\xE9", false},  // é is in Latin-1
      {"\xE2\x82\xAC"
       "5",
       "\x80"
       "5",
       false},  // € is 0x80
      {"\xC5\x81\xC3\xB3\xC4\x91\xC5\xBA",
       "L\xF3"
       "dz",
       true},                                    // Łódź
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??", true},  // 日本
      {"\xFF\xFE", "\xFF\xFE", false},           // not UTF-8: kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const Windows1252Text made = Windows1252FromUtf8(c.utf8);
    EXPECT_EQ(made.text, c.text);
    EXPECT_EQ(made.approximated, c.approximated);
  }
}

// The writer's UTF-8 of every byte of the files' text reads back as that
// byte, the five the code page leaves undefined too (as their C1 controls).
TEST(GltfReaderText, EveryByteTheWriterWroteComesBack) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const Windows1252Text back = Windows1252FromUtf8(Utf8FromWindows1252(every));
  EXPECT_EQ(back.text, every);
  EXPECT_FALSE(back.approximated);
}

// .cob to .glb to .cob: a name with the bytes the code page leaves
// undefined comes back as it was, not as '?'.
TEST(GltfReaderText, NamesKeepTheBytesTheCodePageLeavesUndefined) {
  const std::string name = "Odd\x81\x8D\x8F\x90\x9D";
  CobObjectBlocks group;
  group.name = name;
  CobBuilder file;
  ScratchFolder folder;
  const std::string cob = folder.Write("in.cob", file.ascii().group(16, 0, group).end().text());
  const std::string glb = folder.File("odd.glb");
  const std::string again = folder.File("again.cob");
  ASSERT_EQ(RunHere({"convert", cob, glb}).status, kExitDone);
  const CobtoolRun back = RunHere({"convert", glb, again});
  ASSERT_EQ(back.status, kExitDone) << back.err;
  EXPECT_EQ(back.err, "");
  SceneImport read = ImportedThroughPlugin(again);
  EXPECT_EQ(Hierarchy(*read.scene), (std::map<std::string, std::string>{{name, ""}}));
}

TEST(GltfReaderFacetAngle, SortsTheMostEdgesRightHalfwayBetweenThem) {
  const double pi = std::numbers::pi;
  const struct {
    std::vector<EdgeShading> edges;
    double angle;
  } cases[] = {
      {{}, pi / 6},
      {{{0.5, false}, {1.5, false}}, 0},
      {{{0.2, true}, {0.3, true}}, pi},
      {{{0.2, true}, {1.0, false}, {0.4, true}, {pi / 2, false}}, 0.7},
      // A smooth edge sharper than a sharp one: of the cuts that err least,
      // the one with the widest gap.
      {{{0.1, true}, {0.2, true}, {0.3, false}, {0.9, true}, {1.2, false}, {1.4, false}}, 1.05},
      {{{0.1, true}, {0.2, true}, {0.3, false}, {0.35, true}, {0.4, true}, {1.4, false}}, 0.9},
  };
  for (const auto& c : cases) EXPECT_NEAR(FacetAngleOf(c.edges), c.angle, 1e-12);
}

// A textured, placed quad, turned and moved, through the writer and back.
TEST(GltfReaderInverse, GivesBackWhatTheWriterWroteOfAScene) {
  RefScene scene;
  HostMaterial* material = AddMaterial(scene, {0.8f, 0.4f, 0.2f});
  float specular[3] = {0.4f, 0.2f, 0.1f};
  material->SetProperty(kMatSpecular, reinterpret_cast<intptr_t>(specular));
  material->SetProperty(kMatTextureFile, reinterpret_cast<intptr_t>("wood.png"));
  SetMaterialFloat(*material, kMatTextureRepeatS, 2);
  SetMaterialFloat(*material, kMatTextureRepeatT, 3);
  SetMaterialFloat(*material, kMatTextureOffsetS, 0.25f);
  SetMaterialFloat(*material, kMatTextureOffsetT, 0.5f);
  TestMesh quad;
  quad.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  quad.textureVertices = {{0, -1}, {1, -1}, {1, -0.25f}, {0, -0.25f}};
  quad.faces = {{{0, 1, 2, 3}, {0, 1, 2, 3}, material}};
  RefObject* object = AddPolyhedron(scene, "Quad", quad);
  object->SetTransform(Placement(1.5f, 30, {1, 2, 3}));
  RefScene read;
  const GltfReading reading = WrittenAndReadBack(scene, {}, &read);
  ASSERT_TRUE(reading.read) << reading.error;
  ASSERT_EQ(read.ObjectsInTreeOrder().size(), 1u);  // the writer's root makes no object
  RefObject& again = *read.ObjectsInTreeOrder()[0];
  EXPECT_EQ(again.name(), "Quad");
  ExpectMatricesNear(again.Transform(), object->Transform());
  RefMesh& mesh = *again.mesh();
  ASSERT_EQ(mesh.VertexCount(), 4);
  ASSERT_EQ(mesh.FaceCount(), 2);
  for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
    for (int c = 0; c < 3; ++c) {
      const Vec3f& p = mesh.Vertices()[mesh.FaceVertices(f)[c]];
      const int32_t t = mesh.FaceTextureIndices(f)[c];
      // Each corner's texture vertex is the one the quad gave that vertex.
      for (size_t v = 0; v < quad.vertices.size(); ++v) {
        if (quad.vertices[v].x != p.x || quad.vertices[v].y != p.y) continue;
        EXPECT_EQ(mesh.TextureVertices()[2 * t], quad.textureVertices[v][0]);
        EXPECT_EQ(mesh.TextureVertices()[2 * t + 1], quad.textureVertices[v][1]);
      }
    }
  }
  const HostMaterial& made = *read.FindMaterial(mesh.FaceMaterial(0));
  float colour[3], madeSpecular[3], value = 0;
  made.GetProperty(kMatColour, colour, sizeof colour);
  made.GetProperty(kMatSpecular, madeSpecular, sizeof madeSpecular);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(colour[c], (std::array<float, 3>{0.8f, 0.4f, 0.2f})[c], 1e-6);
    EXPECT_NEAR(madeSpecular[c], specular[c], 1e-6);
  }
  const std::pair<int, float> placement[] = {{kMatTextureRepeatS, 2},
                                             {kMatTextureRepeatT, 3},
                                             {kMatTextureOffsetS, 0.25f},
                                             {kMatTextureOffsetT, 0.5f}};
  for (const auto& [property, expected] : placement) {
    ASSERT_TRUE(made.GetProperty(property, &value, sizeof value));
    EXPECT_NEAR(value, expected, 1e-6) << property;
  }
  char texture[64] = {};
  made.GetProperty(kMatTextureFile, texture, sizeof texture);
  EXPECT_STREQ(texture, "wood.png");
}

// glTF's (x, y, z) is the files' (x, -z, y), worked out by hand: a node
// stretched by (1, 3, 2), turned a quarter about glTF's y and moved by
// (1, 3, -2) is one stretched by (1, 2, 3), turned a quarter about the
// files' z and moved by (1, 2, 3); the triangle's corner (0, 1, 0) is the
// files' (0, 0, 1).
TEST(GltfReaderAxes, NodesAndVerticesOfGltfsOwnAxesKeepTheirAxesInTheFiles) {
  std::string json = TriangleJson(DataUriBuffers(TriangleBuffer()));
  const std::string plain = R"("nodes": [{"name": "T", "mesh": 0}])";
  ASSERT_NE(json.find(plain), std::string::npos);
  json.replace(json.find(plain), plain.size(),
               R"("nodes": [{"name": "T", "mesh": 0, "translation": [1, 3, -2],
                  "rotation": [0, 0.70710678118654752, 0, 0.70710678118654752],
                  "scale": [1, 3, 2]}])");
  RefScene scene;
  const GltfReading reading = ReadGltf(json, {}, scene);
  ASSERT_TRUE(reading.read) << reading.error;
  ASSERT_EQ(scene.ObjectsInTreeOrder().size(), 1u);
  RefObject& object = *scene.ObjectsInTreeOrder()[0];
  Matrix4d stretch = refmath::Identity();
  stretch.at(1, 1) = 2;
  stretch.at(2, 2) = 3;
  ExpectMatricesNear(object.Transform(), refmath::Product(stretch, Placement(1, 90, {1, 2, 3})));
  RefMesh& mesh = *object.mesh();
  ASSERT_EQ(mesh.VertexCount(), 3);
  const Vec3f& top = mesh.Vertices()[2];
  EXPECT_EQ(top.x, 0);
  EXPECT_EQ(top.y, 0);
  EXPECT_EQ(top.z, 1);
}

// A file of the --z-up-root layout (and of earlier versions): its root
// only turns, the data beneath it keeps the files' axes.
TEST(GltfReaderAxes, AZUpRootFileGivesBackWhatTheWriterWrote) {
  RefScene scene;
  RefObject* object = AddPolyhedron(scene, "Tri", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}, {}, {{{0, 1, 2}}}});
  object->SetTransform(Placement(1.5f, 30, {1, 2, 3}));
  GltfOptions options;
  options.zUpRoot = true;
  RefScene read;
  const GltfReading reading = WrittenAndReadBack(scene, options, &read);
  ASSERT_TRUE(reading.read) << reading.error;
  ASSERT_EQ(read.ObjectsInTreeOrder().size(), 1u);  // the root makes no object
  RefObject& again = *read.ObjectsInTreeOrder()[0];
  ExpectMatricesNear(again.Transform(), object->Transform());
  bool tall = false;
  for (int32_t v = 0; v < again.mesh()->VertexCount(); ++v) {
    tall = tall || again.mesh()->Vertices()[v].z == 2;
  }
  EXPECT_TRUE(tall);
}

std::string ImageGltf(const std::string& imageName, const std::string& uri) {
  // A 1 x 1 PNG's first bytes are enough: images are copied, not decoded.
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "T", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}},
                   "normalTexture": {"index": 0}}],
    "textures": [{"source": 0}],
    "images": [{"name": ")" +
         imageName + R"(", "uri": ")" + uri + R"("}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
}

TEST(GltfReaderImages, AreWrittenBesideOutUnderAPlainNameWhateverTheFileCallsThem) {
  const std::string png = "data:image/png;base64,iVBORw0KGgo=";
  const struct {
    std::string name, uri, written;
  } cases[] = {
      {"../../escape", png, "out_escape.png"},
      {"sub/dir\\\\name.png", png, "out_name.png"},
      {"", png, "out_0.png"},
      {"...hidden", png, "out_hidden.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    std::filesystem::create_directories(folder.File("deep/er"));
    const std::string in = folder.Write("in.gltf", ImageGltf(c.name, c.uri));
    const std::string out = folder.File("deep/er/out.cob");
    const CobtoolRun run = RunHere({"convert", in, out});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_NE(run.err.find("warning: normal maps are left out"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("deep/er/" + c.written)).substr(1, 3), "PNG") << run.out;
    // Nothing but the image and OUT, and nothing above OUT's folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.File(""))) {
      names.push_back(std::filesystem::relative(entry.path(), folder.File("")).string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"deep", "deep/er", "deep/er/" + c.written,
                                         "deep/er/out.cob", "in.gltf"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

TEST(GltfReaderAnimation, ReadsTheAnimationNamedOrNumberedAndRefusesOneItLacks) {
  ScratchFolder folder;
  const std::string in = COB_FIXTURES_DIR "/gltf/rig.glb";
  EXPECT_EQ(RunHere({"convert", in, folder.File("a.cob"), "--animation", "Animation"}).status,
            kExitDone);
  EXPECT_EQ(RunHere({"convert", in, folder.File("b.cob"), "--animation", "0"}).status, kExitDone);
  const CobtoolRun missing = RunHere({"convert", in, folder.File("c.cob"), "--animation", "Walk"});
  EXPECT_EQ(missing.status, kExitFileError);
  EXPECT_NE(missing.err.find("the file has no animation 'Walk' (it has 1 animation)"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("c.cob")));
  const CobtoolRun trueSpace = RunHere(
      {"convert", COB_FIXTURES_DIR "/demo_cube.cob", folder.File("d.glb"), "--animation", "0"});
  EXPECT_EQ(trueSpace.status, kExitUsage);
  EXPECT_NE(trueSpace.err.find("--animation applies to glTF input only"), std::string::npos);
}

TEST(GltfReaderBatch, ConvertsGltfFilesIntoObjectFilesOfTheNamedExtension) {
  ScratchFolder folder;
  const CobtoolRun run =
      RunHere({"convert", COB_FIXTURES_DIR "/gltf/rig.glb", COB_FIXTURES_DIR "/gltf/rig.gltf",
               "--to", "scn", "--out-dir", folder.File("out")});
  // Both are named rig: each takes its own extension into its name.
  EXPECT_EQ(run.status, kExitDone) << run.err;
  for (const char* name : {"rig_glb.scn", "rig_gltf.scn", "rig_glb_checker.png"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.File(std::string("out/") + name))) << name;
  }
  EXPECT_NE(run.out.find("converted 2 of 2 files"), std::string::npos) << run.out;
}

}  // namespace

namespace {

// Four positions of a unit square drawn in one primitive of the mode.
std::string SquareGltf(int mode) {
  return R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "S", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": )" +
         std::to_string(mode) + R"(}]}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 48}],
    "buffers": [{"byteLength": 48, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAACAPwAAgD8AAAAA"}]})";
}

TEST(GltfReaderPrimitives, StripsAndFansBecomeTrianglesPointsAndLinesAreSaid) {
  const struct {
    int mode;
    int faces;
    bool said;
  } cases[] = {{4, 1, false}, {5, 2, false}, {6, 2, false}, {0, 0, true},
               {1, 0, true},  {2, 0, true},  {3, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    RefScene scene;
    const GltfReading reading = ReadGltf(SquareGltf(c.mode), {}, scene);
    ASSERT_TRUE(reading.read) << reading.error;
    ASSERT_EQ(scene.ObjectsInTreeOrder().size(), 1u);
    EXPECT_EQ(scene.ObjectsInTreeOrder()[0]->mesh()->FaceCount(), c.faces);
    EXPECT_EQ(reading.notes == std::vector<std::string>{"points and lines are left out"}, c.said);
  }
}

// The writer's lux and candela, read back, are the host's intensities
// again: from the same models at the same distances.
TEST(GltfReaderLightsCameras, IntensitiesComeBackAsTheHostHeldThem) {
  RefScene scene;
  const struct {
    int32_t kind;
    float intensity;
    Vec3f place;
  } lights[] = {{kLightInfinite, 1.5f, {0, 0, 9}},
                {kLightLocal, 2, {3, -4, 5}},
                {kLightSpot, 0.25f, {-6, 2, 1}}};
  for (const auto& l : lights) {
    auto* light = static_cast<RefObject*>(scene.CreateLight());
    light->SetName("Light");
    *light->LightFields() = {l.kind, {1, 0.5f, 0.25f}, l.intensity, 0, 0, 0.5f, 0.25f, {0, 0, 1}};
    light->SetTransform(Placement(1, 0, l.place));
  }
  RefObject* box = AddPolyhedron(
      scene, "Box", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 3}}, {}, {{{0, 1, 2}}, {{0, 2, 3}}}});
  box->SetTransform(Placement(2, 30, {1, 1, 1}));
  RefScene read;
  const GltfReading reading = WrittenAndReadBack(scene, {}, &read);
  ASSERT_TRUE(reading.read) << reading.error;
  size_t at = 0;
  for (RefObject* object : read.ObjectsInTreeOrder()) {
    if (object->Kind() != kKindLight) continue;
    ASSERT_LT(at, std::size(lights));
    EXPECT_NEAR(object->LightFields()->intensity, lights[at++].intensity, 1e-5);
  }
  EXPECT_EQ(at, std::size(lights));
}

// Blender's light and camera in the host, and in a scene file made of
// them, whose import points its lights and cameras along their z.
void ExpectRigsLightAndCamera(RefScene& scene) {
  int lights = 0, cameras = 0;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (object->Kind() == kKindLight) {
      ++lights;
      const HostLightFields& light = *object->LightFields();
      EXPECT_EQ(light.kind, kLightSpot);
      EXPECT_NEAR(light.coneAngle, std::numbers::pi / 6, 1e-5);  // half of Blender's 60 degrees
      const Vec3f down = refmath::TransformVector(RigidPart(object->Transform()), light.direction);
      EXPECT_NEAR(down.z, -1, 1e-5);  // a light Blender adds points down its -z
    }
    if (object->Kind() == kKindCamera) {
      ++cameras;
      const tinygltf::Model model = ReadGltfFile(COB_FIXTURES_DIR "/gltf/rig.glb");
      EXPECT_NEAR(object->GetViewAngle(), model.cameras.at(0).perspective.yfov, 1e-6);
      const Vec3f look =
          refmath::TransformVector(RigidPart(object->Transform()), object->lookDirection());
      // Turned 70 degrees up from looking down: towards +y, a little down.
      EXPECT_NEAR(look.y, std::sin(70 * std::numbers::pi / 180), 1e-5);
      EXPECT_NEAR(look.z, -std::cos(70 * std::numbers::pi / 180), 1e-5);
    }
    if (object->Kind() == kKindLight || object->Kind() == kKindCamera) {
      EXPECT_EQ(static_cast<RefObject*>(object->Parent())->name(), "Rig");
    }
  }
  EXPECT_EQ(lights, 1);
  EXPECT_EQ(cameras, 1);
}

TEST(GltfReaderLightsCameras, GoIntoTheHostSceneWhereTheFilePointsThem) {
  RefScene scene;
  const GltfReading reading =
      ReadGltf(ReadBytes(COB_FIXTURES_DIR "/gltf/rig.glb"), {COB_FIXTURES_DIR "/gltf"}, scene);
  ASSERT_TRUE(reading.read) << reading.error;
  ExpectRigsLightAndCamera(scene);
}

// A keyed camera the writer points by its own node: the keys read back are
// the camera's own, turned back from the pointing.
TEST(GltfReaderLightsCameras, AKeyedCamerasKeysComeBackAsItsOwn) {
  RefScene scene;
  auto* camera = static_cast<RefObject*>(scene.CreateCamera());
  camera->SetName("Cam");
  camera->SetLookDirection({0, 0, 1}, 1);
  camera->SetUpDirection({0, 1, 0}, 1);
  const float half = std::sqrt(0.5f);
  const struct {
    float time;
    Vec3f move;
    Rotation4f turn;
    Vec3f size;
  } keys[] = {{0, {0, 0, 0}, {{0, 0, 0, 1}}, {1, 1, 2}},
              {0.5f, {1, 2, 3}, {{half, 0, 0, half}}, {1, 1, 3}},
              {1, {0, -5, 1}, {{0, 0, half, half}}, {2, 2, 2}}};
  HostObjectTracks& tracks = *scene.GetAnimation(1)->GetObjectTracks(camera);
  for (const auto& k : keys) {
    tracks.AddPositionKey(k.time)->SetVector(&k.move.x);
    tracks.AddRotationKey(k.time)->SetRotation(k.turn);
    tracks.AddScaleKey(k.time)->SetVector(&k.size.x);
  }
  Matrix4d rest = refmath::Identity();
  rest.at(2, 2) = 2;
  camera->SetTransform(rest);
  RefScene read;
  const GltfReading reading = ReadGltf(WriteGltfFile(scene, {}).bytes, {}, read);
  ASSERT_TRUE(reading.read) << reading.error;
  ASSERT_EQ(read.ObjectsInTreeOrder().size(), 1u);
  RefObject& again = *read.ObjectsInTreeOrder()[0];
  ExpectMatricesNear(again.Transform(), rest);
  EXPECT_EQ(again.lookDirection().z, 1);
  EXPECT_EQ(again.upDirection().y, 1);
  const RefObjectTracks& back = *read.animation()->FindTracks(&again);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.time);
    // The reader keys every frame, 30 a second.
    const int frame = static_cast<int>(std::lround(k.time * 30));
    const float* move = back.Key(kSubTrackPosition, frame)->value();
    const float* turn = back.Key(kSubTrackRotation, frame)->value();
    const float* size = back.Key(kSubTrackScale, frame)->value();
    EXPECT_NEAR(move[0], k.move.x, 1e-5);
    EXPECT_NEAR(move[1], k.move.y, 1e-5);
    EXPECT_NEAR(move[2], k.move.z, 1e-5);
    const float sign = turn[3] * k.turn.v[3] < 0 ? -1.0f : 1.0f;  // q and -q are one turn
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(sign * turn[c], k.turn.v[c], 1e-6) << c;
    EXPECT_NEAR(size[0], k.size.x, 1e-6);
    EXPECT_NEAR(size[1], k.size.y, 1e-6);
    EXPECT_NEAR(size[2], k.size.z, 1e-6);
  }
}

// A camera node's moving child: its keys are taken relative to the camera
// object, which is the node turned back from glTF's pointing, so that it
// moves in the world as the file moves it.
TEST(GltfReaderLightsCameras, AMovingChildOfACameraMovesAsTheFileMovesIt) {
  std::string bytes = TriangleBuffer();
  bytes.resize(44, '\0');
  const float times[2] = {0, 1}, moves[6] = {0, 0, -2, 1, 0, -2};
  bytes.append(reinterpret_cast<const char*>(times), sizeof times);
  bytes.append(reinterpret_cast<const char*>(moves), sizeof moves);
  const std::string json = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "cameras": [{"type": "perspective", "perspective": {"yfov": 0.8, "znear": 0.1}}],
  "nodes": [{"name": "Cam", "camera": 0, "translation": [1, 2, 3],
             "rotation": [0.38268343236508977, 0, 0, 0.92387953251128676], "children": [1]},
            {"name": "T", "mesh": 0, "translation": [0, 0, -2]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "animations": [{"channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}],
                  "samplers": [{"input": 2, "output": 3}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                  {"buffer": 0, "byteOffset": 44, "byteLength": 8},
                  {"buffer": 0, "byteOffset": 52, "byteLength": 24}],
  )" + DataUriBuffers(bytes) +
                           "}";
  RefScene scene;
  const GltfReading reading = ReadGltf(json, {}, scene);
  ASSERT_TRUE(reading.read) << reading.error;
  ASSERT_EQ(scene.ObjectsInTreeOrder().size(), 2u);
  RefObject& camera = *scene.ObjectsInTreeOrder()[0];
  RefObject& child = *scene.ObjectsInTreeOrder()[1];
  ASSERT_EQ(camera.Kind(), kKindCamera);
  const Matrix4d cameraNode =
      reference::TrsMatrix({1, 2, 3}, {0.38268343236508977, 0, 0, 0.92387953251128676}, {1, 1, 1});
  const RefObjectTracks& tracks = *scene.animation()->FindTracks(&child);
  for (const int frame : {0, 30}) {
    SCOPED_TRACE(frame);
    // Where the file puts the child's origin, in the files' axes.
    const Vec3f inGltf = refmath::TransformPoint(cameraNode, {moves[frame / 30 * 3], 0, -2});
    const Vec3f wanted = {inGltf.x, -inGltf.z, inGltf.y};
    const float* key = tracks.Key(kSubTrackPosition, frame)->value();
    const Vec3f got = refmath::TransformPoint(camera.Transform(), {key[0], key[1], key[2]});
    EXPECT_NEAR(got.x, wanted.x, 1e-5);
    EXPECT_NEAR(got.y, wanted.y, 1e-5);
    EXPECT_NEAR(got.z, wanted.z, 1e-5);
  }
}

TEST(GltfReaderLightsCameras, PointWhereTheFilePointsThemInASceneFileMadeOfIt) {
  ScratchFolder folder;
  const std::string scn = folder.File("rig.scn");
  const CobtoolRun run = RunHere({"convert", COB_FIXTURES_DIR "/gltf/rig.glb", scn});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  SceneImport imported = ImportedThroughPlugin(scn);
  ExpectRigsLightAndCamera(*imported.scene);
  // And back to glTF, the camera with its zoom: each one node again,
  // pointed as the first file pointed it.
  const std::string back = folder.File("back.glb");
  ASSERT_EQ(RunHere({"convert", scn, back}).status, kExitDone);
  const tinygltf::Model first = ReadGltfFile(COB_FIXTURES_DIR "/gltf/rig.glb");
  const tinygltf::Model again = ReadGltfFile(back);
  for (const char* name : {"Camera", "Spot"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count_if(again.nodes.begin(), again.nodes.end(),
                            [&](const tinygltf::Node& node) { return node.name == name; }),
              1);
    const Matrix4d was = GltfWorld(first, NodeNamed(first, name));
    const Matrix4d is = GltfWorld(again, NodeNamed(again, name));
    ExpectSameDirection(DirectionBy(is, {0, 0, -1}), DirectionBy(was, {0, 0, -1}));
    ExpectSameDirection(DirectionBy(is, {0, 1, 0}), DirectionBy(was, {0, 1, 0}));
  }
}

}  // namespace
