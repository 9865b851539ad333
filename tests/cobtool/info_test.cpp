/*
 * Tests the info command from two sides. Some tests fill a RefScene in memory, turn it into an
 * ImportSummary through ViewObjects and ViewMaterials, and compare the whole output of InfoJson or
 * InfoText with a literal, so key order, spacing and number format are all pinned. The others give
 * RunHere real or generated files and check the exit status, standard output and standard error. A
 * summary needs a MaterialIndex of the same scene, because faces refer to materials by slot value.
 * The tree tests also import the file directly and compare that scene with what the JSON alone
 * says.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "host/material_properties.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/output/import_summary.h"
#include "common/json_writer.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"

namespace {

// What info shows of a scene that an import read with result 1.
ImportSummary SummaryOf(RefScene& scene, const MaterialIndex& materials, const std::string& file,
                        bool ascii, const std::string& document) {
  // The frame rate, messages and stop position are not set here. A caller that wants them shown
  // adds them to the returned summary, as the hand-built scene does with its message.
  ImportSummary summary;
  summary.file = file;
  summary.ascii = ascii;
  summary.document = document;
  summary.result = 1;
  summary.objects = ViewObjects(scene, materials);
  summary.materials = ViewMaterials(scene);
  return summary;
}

// A group holding a two-face polyhedron (the second face a hole, one
// corner naming a vertex the mesh lacks) and one textured material.
class HandBuiltScene {
 public:
  // The values are picked so that each shows up in a distinct place in the expected output. The
  // group is a mesh object that gets no vertices or faces, which is what makes the views call it a
  // group instead of a polyhedron.
  HandBuiltScene() {
    HostObject* group = scene_.CreateMesh();
    group->SetId(3);
    // The quotes test escaping: the JSON must give them as \" while the text form prints them as
    // they are.
    group->SetName("Group \"A\"");
    HostObject* cube = scene_.CreateMesh();
    cube->SetId(7);
    cube->SetName("Cube");
    cube->SetParent(group);
    // The first argument is the row and the second the column: this gives the last row 5 0 0 1,
    // and the next line the first row 1 0.5 0 0. Two unequal positions reveal a transposed matrix.
    cube->Transform().at(3, 0) = 5;
    cube->Transform().at(0, 1) = 0.5;

    HostMaterial* material = scene_.CreateMaterial();
    material->SetId(0);
    SetMaterialShading(*material, 2);
    SetMaterialColour(*material, kMatColour, MaterialColour{0.8f, 0.2f, 0.1f});
    SetMaterialFloat(*material, kMatAlpha, 1.0f);
    SetMaterialText(*material, kMatTextureFile, "wood.bmp");
    // Only one of the two repeats is set, and no offset. The JSON then gives the repeats as [2,
    // null] and leaves the offset out, while the text shows a dash for each unset value.
    SetMaterialFloat(*material, kMatTextureRepeatS, 2.0f);

    HostMesh& mesh = *cube->Mesh();
    mesh.SetVertexCount(3, 1);
    // Vertices 0 and 2 are left as allocated, and the detail output expects them to be zeros.
    mesh.Vertices()[1] = {1.0f, 0.5f, -0.25f};
    mesh.SetTextureVertexCount(1, 1);
    mesh.TextureVertices()[0] = 0.1f;
    // With -1 in place of a common corner count, each face gets its own through SetFaceVertexCount
    // below, before its corners are written. The corner-count test passes 3 here instead and needs
    // no such calls.
    mesh.SetFaceCount(2, -1, 1);
    // The texture indices are never written and are expected to read as 0. That is inside the
    // array of one texture vertex, so they add no bad corners.
    mesh.EnableFaceTextureIndices(1, 1);
    mesh.AllocFaceFlags();
    mesh.AllocFaceMaterials();
    mesh.SetFaceVertexCount(0, 3);
    mesh.SetFaceVertexCount(1, 3);
    // The first three belong to face 0 and the last three to face 1. With 3 vertices the valid
    // indices are 0 to 2, so the 5 is the one bad corner.
    const int32_t corners[6] = {0, 1, 2, 2, 1, 5};
    for (int i = 0; i < 3; ++i) {
      mesh.FaceVertices(0)[i] = corners[i];
      mesh.FaceVertices(1)[i] = corners[3 + i];
    }
    // The detail output gives the flags as plain numbers, 7 for this face and 512 for the hole.
    // The hole still counts as a face: 2 faces, 1 hole.
    mesh.FaceFlags(0) = kFaceVisibleFlags;
    mesh.FaceFlags(1) = kFaceHoleFlag;
    // A slot can hold a material's address as a number. MaterialIndex leads from it back to the
    // material, whose id 0 is what the output shows. The 4 in the next slot matches no material,
    // so that face gets null in the detail and adds nothing to the object's material list.
    mesh.FaceMaterial(0) = reinterpret_cast<MaterialSlot>(material);
    mesh.FaceMaterial(1) = 4;  // a bare number no pass resolved
  }

  // The index must have been built from this same scene, or the face's slot would not be found in
  // it. The message is added by hand, since no import ran.
  ImportSummary Summary(const MaterialIndex& materials) {
    ImportSummary summary = SummaryOf(scene_, materials, "x.cob", true, "Caligari Object");
    summary.messages = {{kSeverityError, "File read error."}};
    return summary;
  }

  RefScene& scene() { return scene_; }

 private:
  RefScene scene_;
};

// The JSON of the hand-built scene, with the detail of each polyhedron
// where it goes.
std::string HandBuiltJson(const std::string& groupDetail, const std::string& cubeDetail) {
  // Each detail argument goes in just before its object's closing brace, so it is either empty or
  // starts with a comma and a space. The output ends with one newline.
  return std::string(
             R"({"file": "x.cob", "form": "ascii", "document": "Caligari Object", "result": 1, )"
             R"("messages": [{"severity": 1, "text": "File read error."}], "objects": [)"
             R"({"index": 0, "id": 3, "name": "Group \"A\"", "kind": "group", "parentIndex": null, )"
             R"("parentId": null, )"
             R"("vertices": 0, "textureVertices": 0, "faces": 0, "holes": 0, "materials": [], )"
             R"("badCorners": 0)") +
         groupDetail +
         R"(}, {"index": 1, "id": 7, "name": "Cube", "kind": "polyhedron", "parentIndex": 0, )"
         R"("parentId": 3, "vertices": 3, )"
         R"("textureVertices": 1, "faces": 2, "holes": 1, "materials": [0], "badCorners": 1)" +
         cubeDetail +
         R"(}], "materials": [{"id": 0, "shading": 2, "colour": [0.8, 0.2, 0.1], "alpha": 1, )"
         R"("texture": {"file": "wood.bmp", "repeats": [2, null]}}]})"
         "\n";
}

// With false as the last argument no object has a detail member. No frame rate was set either, and
// the key is then absent, not null.
TEST(CobtoolInfo, JsonHasTheShapeOfTheImport) {
  HandBuiltScene built;
  const MaterialIndex materials(built.scene());
  EXPECT_EQ(InfoJson(built.Summary(materials), materials, false), HandBuiltJson("", ""));
}

// A corner is bad when its vertex index, or its texture index where the
// mesh has them, is outside its array; negative ones too, and a corner
// with both outside counts once.
TEST(CobtoolInfo, CountsTheCornersWithAnIndexOutsideItsArray) {
  struct Case {
    std::vector<int32_t> vertices;
    std::vector<int32_t> textures;  // empty: the mesh has none
    int64_t bad;
  };
  // Each mesh has 2 vertices and 2 texture vertices, so 0 and 1 are valid. The first case has 2,
  // -1 and INT32_MIN outside. The second has vertex 5 and, at other corners, textures -3 and 2,
  // which makes 3. The third has -1 and 2 outside in both lists at the same corners, which makes
  // 2, not 4.
  const Case cases[] = {
      {{0, 1, 2, -1, INT32_MIN, 1}, {}, 3},
      {{0, 1, 0, 5, 1, 0}, {1, -3, 2, 0, 0, 1}, 3},
      {{-1, 0, 1, 1, 0, 2}, {-1, 0, 1, 1, 0, 2}, 2},
  };
  for (const Case& c : cases) {
    RefScene scene;
    HostMesh& mesh = *scene.CreateMesh()->Mesh();
    mesh.SetVertexCount(2, 1);
    mesh.SetTextureVertexCount(2, 1);
    mesh.SetFaceCount(2, 3, 1);
    if (!c.textures.empty()) mesh.EnableFaceTextureIndices(1, 1);
    // The corners of both faces lie in one run, so six values written from the start of face 0
    // fill face 1 too.
    std::copy(c.vertices.begin(), c.vertices.end(), mesh.FaceVertices(0));
    // With an empty list this copies nothing, so the mesh without texture indices is not written
    // to.
    std::copy(c.textures.begin(), c.textures.end(), mesh.FaceTextureIndices(0));
    const MaterialIndex materials(scene);
    const std::vector<ObjectView> views = ViewObjects(scene, materials);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].badCorners, c.bad) << c.vertices[0];
  }
}

// The group has empty vertex and face lists but no textureVertices member, while the cube has one
// because it has a texture vertex. Faces list their raw corner indices, the bad 5 included.
TEST(CobtoolInfo, DetailAddsVerticesAndFaces) {
  HandBuiltScene built;
  const MaterialIndex materials(built.scene());
  EXPECT_EQ(
      InfoJson(built.Summary(materials), materials, true),
      HandBuiltJson(
          R"(, "detail": {"transform": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], )"
          R"("vertices": [], "faces": []})",
          R"(, "detail": {"transform": [[1, 0.5, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [5, 0, 0, 1]], )"
          R"("vertices": [[0, 0, 0], [1, 0.5, -0.25], [0, 0, 0]], )"
          R"("textureVertices": [[0.1, 0]], "faces": [)"
          R"({"flags": 7, "material": 0, "vertices": [0, 1, 2], "textureVertices": [0, 0, 0]}, )"
          R"({"flags": 512, "material": null, "vertices": [2, 1, 5], "textureVertices": [0, 0, 0]}]})"));
}

// The text differs from the JSON in more than layout: the parent is given by its place in the
// list, counts of one take the singular, the shading number gets a name, and a group has no mesh
// counts.
TEST(CobtoolInfo, TextSummarisesTheSame) {
  HandBuiltScene built;
  const MaterialIndex materials(built.scene());
  EXPECT_EQ(InfoText(built.Summary(materials), materials, false),
            "x.cob: ascii form, document \"Caligari Object\", import result 1\n"
            "messages: 1\n"
            "  error: File read error.\n"
            "objects: 2\n"
            "  [0] group \"Group \"A\"\", id 3, parent none\n"
            "  [1] polyhedron \"Cube\", id 7, parent [0]: 3 vertices, 1 texture vertex, 2 faces, "
            "1 hole, "
            "materials 0, 1 corner names a missing vertex or texture vertex\n"
            "materials: 1\n"
            "  [0] id 0: phong shading (2), colour 0.8 0.2 0.1, alpha 1\n"
            "      texture \"wood.bmp\", offset - -, repeats 2 -\n");
}

// A spot light without shadows, whose colour was normalised, and a camera,
// in a scene whose animation runs at 24 frames per second.
ImportSummary LightAndCameraSummary(RefScene& scene) {
  HostObject* light = scene.CreateLight();
  light->SetId(2);
  light->SetName("Lamp");
  HostLightFields& fields = *light->LightFields();
  fields.kind = kLightSpot;
  // Only the third component is changed. The other two keep their starting value of 1, so the
  // colour is shown as 1 1 0.5.
  fields.colour[2] = 0.5f;
  fields.intensity = 2;
  fields.coneAngle = 0.75f;
  fields.innerAngle = 0.5f;
  fields.falloff = 3;
  fields.secondFalloff = 4;
  // Clears this one bit and leaves the light's other flags as CreateLight set them.
  light->Flags() &= ~kShadowFlag;
  HostObject* camera = scene.CreateCamera();
  camera->SetId(3);
  camera->SetName("Cam");
  camera->SetParent(light);
  camera->SetViewAngle(0.395f);
  camera->Transform().at(3, 2) = -2;
  // The temporary index lasts until SummaryOf has returned. The tests build another one from the
  // same scene for the output call.
  ImportSummary summary = SummaryOf(scene, MaterialIndex(scene), "x.scn", false, "Caligari Scene");
  // This is what makes the frame rate appear, before the messages in the JSON and at the end of
  // the first line in the text.
  summary.frameRate = 24;
  return summary;
}

// A light or camera has a member of its own in place of the materials and badCorners of a mesh,
// and its detail holds just the transform. The two falloff fields become one array, [3, 4].
TEST(CobtoolInfo, JsonGivesLightsCamerasTransformsAndTheFrameRate) {
  RefScene scene;
  const ImportSummary summary = LightAndCameraSummary(scene);
  EXPECT_EQ(
      InfoJson(summary, MaterialIndex(scene), true),
      R"({"file": "x.scn", "form": "binary", "document": "Caligari Scene", "result": 1, )"
      R"("frameRate": 24, "messages": [], "objects": [)"
      R"({"index": 0, "id": 2, "name": "Lamp", "kind": "light", "parentIndex": null, )"
      R"("parentId": null, "vertices": 0, )"
      R"("textureVertices": 0, "faces": 0, "holes": 0, "light": {"type": "spot", )"
      R"("colour": [1, 1, 0.5], "intensity": 2, "coneAngle": 0.75, "innerAngle": 0.5, )"
      R"("falloff": [3, 4], "shadows": false}, "detail": {"transform": )"
      R"([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]}}, )"
      R"({"index": 1, "id": 3, "name": "Cam", "kind": "camera", "parentIndex": 0, )"
      R"("parentId": 2, "vertices": 0, )"
      R"("textureVertices": 0, "faces": 0, "holes": 0, "camera": {"viewAngle": 0.395}, )"
      R"("detail": {"transform": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, -2, 1]]}}], )"
      R"("materials": []})"
      "\n");
}

// Angles are printed in radians exactly as stored, and the cleared shadow flag becomes the words
// "no shadows".
TEST(CobtoolInfo, TextGivesLightsCamerasTransformsAndTheFrameRate) {
  RefScene scene;
  const ImportSummary summary = LightAndCameraSummary(scene);
  EXPECT_EQ(InfoText(summary, MaterialIndex(scene), true),
            "x.scn: binary form, document \"Caligari Scene\", import result 1, "
            "24 frames per second\n"
            "messages: 0\n"
            "objects: 2\n"
            "  [0] light \"Lamp\", id 2, parent none: spot, colour 1 1 0.5, intensity 2, "
            "cone angle 0.75 rad, inner angle 0.5 rad, falloff 3 4, no shadows\n"
            "      transform 1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1\n"
            "  [1] camera \"Cam\", id 3, parent [0]: view angle 0.395 rad\n"
            "      transform 1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 -2 1\n"
            "materials: 0\n");
}

// A bone with a position and a rotation key, and a polyhedron without
// keys.
ImportSummary KeyedSummary(RefScene& scene) {
  HostObject* bone = scene.CreateBone();
  bone->SetId(5);
  bone->SetName("Bone");
  // This object gets no name, so the output must show an empty string.
  scene.CreateMesh()->SetId(6);
  // The keys are held by the scene's animation and not by the bone, so the views have to look them
  // up through the scene.
  HostObjectTracks* tracks = scene.GetAnimation(1)->GetObjectTracks(bone);
  HostKey* moved = tracks->AddPositionKey(0.5f);
  const float position[3] = {1, 2, 3};
  moved->SetVector(position);
  moved->Tension() = 0.25f;
  moved->Continuity() = -0.5f;
  moved->Bias() = 1;
  // Tension, continuity and bias are left alone on this key and are expected as 0, unlike the
  // position key, where each has its own value.
  tracks->AddRotationKey(0)->SetRotation({{0, 0, 0, 1}});
  return SummaryOf(scene, MaterialIndex(scene), "k.cob", true, "Caligari Object");
}

// Without detail the bone shows just the number of keys of each kind; with detail every key is
// listed, and a kind without keys gives an empty list. The object without keys has neither member.
TEST(CobtoolInfo, ObjectsWithTracksShowTheirKeys) {
  RefScene scene;
  const ImportSummary summary = KeyedSummary(scene);
  const MaterialIndex materials(scene);
  const std::string head =
      R"({"file": "k.cob", "form": "ascii", "document": "Caligari Object", "result": 1, )"
      R"("messages": [], "objects": [)";
  // This piece and the next lack their closing brace, so that the same text serves both with and
  // without a detail member after it.
  const std::string bone =
      R"({"index": 0, "id": 5, "name": "Bone", "kind": "bone", "parentIndex": null, )"
      R"("parentId": null, "vertices": 0, )"
      R"("textureVertices": 0, "faces": 0, "holes": 0, )"
      R"("keys": {"position": 1, "rotation": 1, "scale": 0})";
  const std::string mesh =
      R"({"index": 1, "id": 6, "name": "", "kind": "group", "parentIndex": null, )"
      R"("parentId": null, "vertices": 0, )"
      R"("textureVertices": 0, "faces": 0, "holes": 0, "materials": [], "badCorners": 0)";
  const std::string identity = R"("transform": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], )"
                               R"([0, 0, 0, 1]])";
  const std::string tail = R"(], "materials": []})" "\n";
  EXPECT_EQ(InfoJson(summary, materials, false), head + bone + "}, " + mesh + "}" + tail);
  EXPECT_EQ(InfoJson(summary, materials, true),
            head + bone + R"(, "detail": {)" + identity +
                R"(, "tracks": {"position": [{"time": 0.5, "tension": 0.25, )"
                R"("continuity": -0.5, "bias": 1, "value": [1, 2, 3]}], "rotation": [{"time": 0, )"
                R"("tension": 0, "continuity": 0, "bias": 0, "value": [0, 0, 0, 1]}], )"
                R"("scale": []}}}, )" +
                mesh + R"(, "detail": {)" + identity + R"(, "vertices": [], "faces": []}})" + tail);
  EXPECT_EQ(InfoText(summary, materials, true),
            "k.cob: ascii form, document \"Caligari Object\", import result 1\n"
            "messages: 0\n"
            "objects: 2\n"
            "  [0] bone \"Bone\", id 5, parent none, keys 1 position, 1 rotation, 0 scale\n"
            "      transform 1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1\n"
            "      position key 0: time 0.5 s, tension 0.25, continuity -0.5, bias 1, "
            "value 1 2 3\n"
            "      rotation key 0: time 0 s, tension 0, continuity 0, bias 0, value 0 0 0 1\n"
            "  [1] group \"\", id 6, parent none\n"
            "      transform 1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1\n"
            "materials: 0\n");
}

// What was read is shown, with where the import stopped, and the run
// fails: the file is not whole.
TEST(CobtoolInfo, ShowsWhereAFileCutShortStoppedAndExitsOne) {
  ScratchFolder folder;
  CobBuilder file;
  file.chunk("Grou", 0, 1, 3, 0, [](CobBody& b) { b.count("World Vertices %ld", 0); }).end();
  // Chunk 0 is the group and chunk 1 the one added by end(). Keeping 6 bytes of the latter leaves
  // the group whole and the next header incomplete, so the import should stop exactly at that
  // chunk's offset.
  file.binary().truncate(file.chunkOffset(1) + 6);
  const std::string path = folder.Write("cut.cob", file.text());
  const std::string stop = std::to_string(file.chunkOffset(1));
  const CobtoolRun json = RunHere({"info", "--json", path});
  EXPECT_EQ(json.status, kExitFileError);
  EXPECT_EQ(json.err, "cobtool: " + path +
                          ": import stopped: no chunk header can be read at "
                          "offset " +
                          stop + "\n");
  // The import result is still 1 and the group is still listed, so a reader of the JSON learns of
  // the cut from the stopped member and the exit status.
  EXPECT_NE(
      json.out.find(R"("result": 1, "messages": [{"severity": 1, "text": "File read error."}], )"
                    R"("stopped": {"reason": "unreadable_header", "offset": )" +
                    stop + R"(}, "objects": [{"index": 0, "id": 3, )"),
      std::string::npos)
      << json.out;
  const CobtoolRun text = RunHere({"info", path});
  EXPECT_EQ(text.status, kExitFileError);
  EXPECT_NE(text.out.find("  error: File read error.\n"
                          "import stopped: no chunk header can be read at offset " +
                          stop + "\nobjects: 1\n  [0] group \"NoName\", id 3, parent none\n"),
            std::string::npos)
      << text.out;
}

// A file of another kind fails the header test byte by byte; one line
// says so, unless --verbose asks for every message.
TEST(CobtoolInfo, FileOfAnotherKindGetsOneLine) {
  ScratchFolder folder;
  const std::string path = folder.Write("notes.cob", "a plain text file, long enough to test\n");
  const CobtoolRun run = RunHere({"info", path});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "cobtool: " + path +
                         ": not a trueSpace file (the header test failed: Caligari header NOT "
                         "found!)\n");
  const CobtoolRun verbose = RunHere({"info", "--verbose", path});
  EXPECT_EQ(verbose.status, kExitFileError);
  // Each message is a line of its own, so counting newlines shows that the single-line summary was
  // not used.
  EXPECT_GT(std::count(verbose.err.begin(), verbose.err.end(), '\n'), 10) << verbose.err;
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // of the prefix.
  EXPECT_EQ(verbose.err.rfind("cobtool: " + path + ": error: Caligari header NOT found!\n", 0), 0u);
  // The verdict comes last and names no cause here, because the messages above it have already
  // given it.
  const std::string verdict =
      "cobtool: " + path + ": not a trueSpace file (the header test failed)\n";
  EXPECT_EQ(verbose.err.substr(verbose.err.size() - verdict.size()), verdict);
}

TEST(CobtoolInfo, FailedHeaderTestExitsOneWithAJsonErrorObject) {
  ScratchFolder folder;
  // The text begins like a header but ends too soon, so the reported cause is a corrupted header
  // and not a missing one.
  const std::string path = folder.Write("short.cob", "Caligari V00.01BLH");
  const CobtoolRun run = RunHere({"info", "--json", path});
  EXPECT_EQ(run.status, kExitFileError);
  const std::string message =
      path + ": not a trueSpace file (the header test failed: Caligari header corrupted!)";
  // The message is quoted by the same helper the writer uses, since the path inside it may hold
  // characters that JSON escapes. It also goes to standard error as plain text.
  EXPECT_EQ(run.out, "{\"error\": " + JsonQuoted(message) + ", \"status\": 1, \"messages\": [" +
                         JsonQuoted(message) + "]}\n");
  EXPECT_EQ(run.err, "cobtool: " + message + "\n");
}

TEST(CobtoolInfo, PluginThatCannotBeLoadedExitsOne) {
  ScratchFolder folder;
  // The scene file is a valid empty one, so the failure can come only from the plug-in path, where
  // nothing was written.
  const std::string path = folder.Write("empty.cob", CobBuilder().end().text());
  const CobtoolRun run = RunHere({"info", "--plugin", folder.File("none.so"), path});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_EQ(run.err.rfind("cobtool: cannot load the plug-in: ", 0), 0u) << run.err;
}

// Every polyhedron of an info JSON has a bad-corner count of 0.
void ExpectNoBadCorners(const std::string& json) {
  constexpr std::string_view kKey = "\"badCorners\": ";
  // Each value runs up to the next comma or brace and is compared whole. A JSON without the key
  // passes.
  for (size_t at = json.find(kKey); at != std::string::npos; at = json.find(kKey, at + 1)) {
    const size_t value = at + kKey.size();
    EXPECT_EQ(json.substr(value, json.find_first_of(",}", value) - value), "0") << json;
  }
}

TEST(CobtoolInfo, DemoCubeImportsCleanly) {
  const CobtoolRun run = RunHere({"info", "--json", COB_FIXTURES_DIR "/demo_cube.cob"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.out.find(R"("result": 1, "messages": [], "objects": [{"index": 0, "id": 1, )"
                         R"("name": "Cube", "kind": "polyhedron", "parentIndex": null, )"
                         R"("parentId": null, "vertices": 8, )"
                         R"("textureVertices": 0, "faces": 6, "holes": 0, "materials": [0], )"
                         R"("badCorners": 0}], "materials": [{"id": 0, "shading": 2, )"),
            std::string::npos)
      << run.out;
}

// Both forms of the bundled scene give the same info, form and file aside.
TEST(CobtoolInfo, BothFormsOfTheLightsAndCamerasSceneReadAlike) {
  // Indexed by the flag: 0 holds the binary form and 1 the ASCII form.
  std::string infos[2];
  for (bool ascii : {true, false}) {
    const std::string path =
        std::string(COB_FIXTURES_DIR) + (ascii ? "/lights_cameras_ascii.scn" : "/lights_cameras.scn");
    const CobtoolRun run = RunHere({"info", "--json", "--detail", path});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    // The file and form members come before this key and must differ, so the comparison starts
    // here.
    const size_t objects = run.out.find(R"("document")");
    ASSERT_NE(objects, std::string::npos) << run.out;
    infos[ascii] = run.out.substr(objects);
  }
  EXPECT_EQ(infos[0], infos[1]);
  EXPECT_NE(infos[0].find(R"("document": "Caligari Scene", "result": 1, "messages": [], )"),
            std::string::npos);
  // Looking in one of the two is enough, as they were just compared for equality.
  for (const char* name : {R"("name": "Spot", "kind": "light")", R"("name": "Sun", "kind": "light")",
                           R"("name": "Camera,1", "kind": "camera")",
                           R"("name": "View 0,Perspective", "kind": "camera")"}) {
    EXPECT_NE(infos[0].find(name), std::string::npos) << name;
  }
  // The saved view's camera sub-view and the repeated eye are dropped.
  EXPECT_EQ(infos[0].find("View 0,Camera"), std::string::npos);
  size_t cameras = 0;
  for (size_t at = infos[0].find(R"("kind": "camera")"); at != std::string::npos;
       at = infos[0].find(R"("kind": "camera")", at + 1)) {
    ++cameras;
  }
  EXPECT_EQ(cameras, 4u);
}

// One object of info --json as a program reading it sees it.
struct ListedObject {
  // The place in the list, which is also what parentIndex refers to. An object at the top has no
  // parentIndex.
  int index;
  std::string name;
  std::optional<int> parentIndex;
};

std::vector<ListedObject> ParseObjects(const std::string& json) {
  // The name pattern accepts no backslash or quote, so an object with an escaped name is passed
  // over. The tree check notices that by comparing the number of objects.
  static const std::regex kObject(
      R"re(\{"index": (\d+), "id": -?\d+, "name": "([^"\\]*)", "kind": "\w+", )re"
      R"re("parentIndex": (null|\d+), "parentId": (null|-?\d+))re");
  std::vector<ListedObject> objects;
  for (std::sregex_iterator at(json.begin(), json.end(), kObject), end; at != end; ++at) {
    const std::smatch& m = *at;
    std::optional<int> parent;
    if (m[3] != "null") parent = std::stoi(m[3]);
    objects.push_back({std::stoi(m[1]), m[2], parent});
  }
  return objects;
}

// Each object as the names on its way up from it to the top.
using NamePath = std::vector<std::string>;

// Ids can repeat, so objects are compared by names: a child "Child" of "Parent" becomes the path
// Child, Parent. Sorting takes the order out of the comparison but keeps duplicates.
std::vector<NamePath> PathsFromListing(const std::vector<ListedObject>& objects) {
  std::vector<NamePath> paths;
  for (const ListedObject& object : objects) {
    NamePath path;
    for (std::optional<int> at = object.index; at; at = objects.at(*at).parentIndex) {
      path.push_back(objects.at(*at).name);
      // A path without a loop has at most as many names as there are objects, so one more proves
      // that an object came up twice.
      if (path.size() > objects.size()) break;  // a loop: the listing is broken
    }
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Follows the parent pointers until there is none, giving paths in the same form and order as
// PathsFromListing.
std::vector<NamePath> PathsInScene(RefScene& scene) {
  std::vector<NamePath> paths;
  HostList* objects = scene.Objects();
  for (int i = 0; i < objects->Count(); ++i) {
    NamePath path;
    for (auto* at = ListItem<RefObject>(objects, i); at;
         at = static_cast<RefObject*>(at->Parent())) {
      path.push_back(at->name());
    }
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The object tree built from info --json alone is the imported scene's:
// the places run in order, every parent comes before its children, and
// each object has the same ancestors.
void ExpectTreeRebuiltFromJson(const std::string& path) {
  SCOPED_TRACE(path);
  const CobtoolRun run = RunHere({"info", "--json", path});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const std::vector<ListedObject> listed = ParseObjects(run.out);
  std::string errors;
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
  ASSERT_NE(host, nullptr) << errors;
  // Declared after the host and so destroyed before it, which keeps the host alive as long as the
  // imported scene.
  SceneImport import;
  ASSERT_TRUE(ImportFile(*host, path, &import, &errors)) << errors;
  // Must hold before the loop, because a shorter list would make the later comparison meaningless.
  ASSERT_EQ(listed.size(), static_cast<size_t>(import.scene->Objects()->Count())) << run.out;
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].index, static_cast<int>(i));
    if (listed[i].parentIndex) {
      // A parent strictly before its child also rules out loops, but a failure here does not stop
      // the function, so PathsFromListing still needs its own guard.
      EXPECT_LT(*listed[i].parentIndex, listed[i].index);
    }
  }
  EXPECT_EQ(PathsFromListing(listed), PathsInScene(*import.scene));
}

TEST(CobtoolInfo, JsonGivesTheObjectTreeParentsFirst) {
  // The axis object and the saved views' cameras all have id 0.
  ExpectTreeRebuiltFromJson(COB_FIXTURES_DIR "/animated_hand.cob");
  ExpectTreeRebuiltFromJson(COB_FIXTURES_DIR "/lights_cameras.scn");
  // A file may give a child before its parent.
  ScratchFolder folder;
  CobObjectBlocks child, parent, sibling;
  child.name = "Child";
  parent.name = "Parent";
  sibling.name = "Sibling";
  CobBuilder file;
  // The arguments are the id and the parent's id: object 2 names parent 1, which comes after it in
  // the file.
  file.ascii().group(2, 1, child).group(1, 0, parent).group(3, 0, sibling).end();
  const std::string path = folder.Write("order.cob", file.text());
  ExpectTreeRebuiltFromJson(path);
  // The tree check ignores which object comes first, so the exact places are tested here: Parent
  // moves ahead of Child, whose parentIndex becomes 0.
  const std::vector<ListedObject> listed = ParseObjects(RunHere({"info", "--json", path}).out);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "Parent");
  EXPECT_EQ(listed[1].name, "Child");
  EXPECT_EQ(listed[1].parentIndex, 0);
}

}  // namespace

namespace {

TEST(CobtoolInfoSamples, ImportsEverySampleWithoutMessages) {
  const std::filesystem::path samples = COB_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    // The comparison is exact, so scene files and names ending in capitals are passed over.
    if (entry.path().extension() != ".cob") continue;
    SCOPED_TRACE(entry.path().string());
    const CobtoolRun run = RunHere({"info", "--json", entry.path().string()});
    // A failure ends the whole test at this sample, and the trace above tells which file it was.
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_NE(run.out.find(R"("document": "Caligari Object", "result": 1, "messages": [], )"),
              std::string::npos);
    ExpectNoBadCorners(run.out);
  }
}

}  // namespace
