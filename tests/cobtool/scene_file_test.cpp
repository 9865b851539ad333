// Scene files written by convert keep what the scene holds.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "format/view_zoom.h"
#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/hosting/scene_file.h"

namespace {

// info --json of path as it speaks of the scene: its objects with their
// lights, cameras and places in the tree, the document and the frame rate.
// The chunk ids are the writer's choice and the materials another matter,
// so those are left out, and so are the file's name and form.
std::string SceneOf(const std::string& path) {
  const CobtoolRun run = RunHere({"info", "--json", path});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  std::string json = run.out;
  json = json.substr(0, json.rfind(", \"materials\": "));
  json = std::regex_replace(json, std::regex("\"(file|form)\": \"[^\"]*\", "), "");
  return std::regex_replace(json, std::regex("\"(id|parentId)\": (-?[0-9]+|null), "), "");
}

// A scene with a light of each kind, in both binary layouts of shadows,
// cameras under a group, saved views of both versions and keys read at 25
// frames per second.
std::string GeneratedScene(bool ascii) {
  CobObjectBlocks rig;
  rig.name = "Rig";
  CobLight spot;
  spot.blocks.name = "Spot";
  spot.typeLine = "Spot NoShadows";
  spot.type = 4;
  spot.flags = 0;
  spot.colour[0] = 3;
  spot.colour[1] = 0.3f;
  spot.colour[2] = 0.7f;
  spot.cone = 33.3f;
  spot.inner = 12.5f;
  CobLight sun;
  sun.blocks.name = "Sun";
  sun.typeLine = "Infinite";
  sun.type = 1;
  CobLight lamp;
  lamp.blocks.name = "Lamp";
  lamp.falloff = 2;
  CobObjectBlocks camera;
  camera.name = "Camera";
  CobEye wide;
  wide.zoom = 0.375f;
  wide.centre[0] = 5;
  CobEye narrow;
  narrow.zoom = 3.5f;
  narrow.centre[1] = -7;
  std::vector<CobEye> twoViews;
  for (int view = 0; view < 2; ++view) {
    for (int sub = 0; sub < 5; ++sub) twoViews.push_back(view == 0 ? wide : narrow);
    twoViews.back().zoom = 1.5f + view;
  }
  CobChannel move;
  move.keys = {CobKey::At(0, {0, 0, 0}), CobKey::At(25, {1, 0, 0})};
  CobBuilder file;
  if (ascii) file.ascii();
  file.scene(1).renderOptions(2, 1).group(16, 0, rig).channel(26, 16, move);
  file.light(40, 16, spot).light(41, 0, sun, 3).light(42, 0, lamp, 7);
  file.camera(43, 16, camera);
  file.views(44, 0, 8, {wide, narrow}).views(45, 0, 5, twoViews);
  return file.end().text();
}

TEST(ViewAngleToZoom, GivesTheAngleBackExactly) {
  for (float zoom : {0.25f, 0.375f, 0.5f, 1.0f, 1.5f, 2.0f, 2.7f, 3.5f, 4.0f}) {
    const float angle = ZoomToViewAngle(zoom);
    EXPECT_EQ(ZoomToViewAngle(ViewAngleToZoom(angle)), angle) << zoom;
  }
  EXPECT_EQ(ViewAngleToZoom(3.0f), 0.25f);
  EXPECT_EQ(ViewAngleToZoom(0.1f), 4.0f);
}

TEST(SceneFileName, IsTheScnExtensionInAnyCase) {
  EXPECT_TRUE(IsSceneFileName("a/b.scn"));
  EXPECT_TRUE(IsSceneFileName("B.SCN"));
  EXPECT_TRUE(IsSceneFileName(".scn"));
  EXPECT_FALSE(IsSceneFileName("b.cob"));
  EXPECT_FALSE(IsSceneFileName("scn"));
  EXPECT_FALSE(IsSceneFileName("-"));
}

TEST(CobtoolConvert, SceneToSceneKeepsLightsCamerasViewsAndFrameRateInEitherForm) {
  ScratchFolder folder;
  struct Input {
    std::string name;
    std::string path;
  };
  const std::vector<Input> inputs = {
      {"fixture binary", COB_FIXTURES_DIR "/lights_cameras.scn"},
      {"fixture ascii", COB_FIXTURES_DIR "/lights_cameras_ascii.scn"},
      {"generated binary", folder.Write("generated.scn", GeneratedScene(false))},
      {"generated ascii", folder.Write("generated_ascii.scn", GeneratedScene(true))},
  };
  const std::vector<std::vector<std::string>> forms = {{}, {"--ascii"}, {"--binary"}};
  for (const Input& input : inputs) {
    for (const std::vector<std::string>& form : forms) {
      const std::string what = input.name + (form.empty() ? "" : " " + form[0]);
      const std::string b = folder.File("b.scn");
      const std::string c = folder.File("c.scn");
      std::vector<std::string> first = {"convert", input.path, b};
      first.insert(first.end(), form.begin(), form.end());
      const CobtoolRun run = RunHere(first);
      ASSERT_EQ(run.status, kExitDone) << what << ": " << run.err;
      EXPECT_EQ(run.err.find("not written"), std::string::npos) << what << ": " << run.err;
      std::string expected = SceneOf(input.path);
      // The binary form has no field for a light's falloff.
      if (ReadBytes(b).compare(0, 16, ReadBytes(input.path).substr(0, 16)) != 0 && !form.empty() &&
          form[0] == "--binary") {
        expected = std::regex_replace(expected, std::regex("\"falloff\": \\[[0-9]+, [0-9]+\\]"),
                                      "\"falloff\": [0, 0]");
      }
      EXPECT_EQ(SceneOf(b), expected) << what;
      const CobtoolRun again = RunHere({"convert", b, c});
      ASSERT_EQ(again.status, kExitDone) << what << ": " << again.err;
      EXPECT_EQ(ReadBytes(c), ReadBytes(b)) << what;
    }
  }
}

TEST(CobtoolConvert, SceneFileWrittenHoldsTheSceneChunks) {
  ScratchFolder folder;
  const std::string b = folder.File("b.scn");
  ASSERT_EQ(RunHere({"convert", COB_FIXTURES_DIR "/lights_cameras_ascii.scn", b}).status,
            kExitDone);
  const std::string text = ReadBytes(b);
  for (const char* type : {"\nScen ", "\nLght ", "\nCame ", "\nVews ", "\nEND "}) {
    EXPECT_NE(text.find(type), std::string::npos) << type;
  }
  // The spot light hangs from the group the export wrote for Rig.
  const CobtoolRun dump = RunHere({"dump", b});
  ASSERT_EQ(dump.status, kExitDone) << dump.err;
  EXPECT_TRUE(std::regex_search(
      dump.out,
      std::regex("Grou +V0.01 +32 .*\n.*\n.*Lght +V0.08 +[0-9]+ +[0-9]+ +\\[[0-9]+\\] id 32\n")))
      << dump.out;
  EXPECT_EQ(text.find("-0."), std::string::npos);

  // Standard output has no name: --to says what goes there.
  const CobtoolRun out =
      RunHere({"convert", COB_FIXTURES_DIR "/lights_cameras_ascii.scn", "-", "--to", "scn"});
  ASSERT_EQ(out.status, kExitDone) << out.err;
  EXPECT_EQ(out.out, text);
}

TEST(CobtoolConvert, GltfLightsAndCamerasReachAScene) {
  ScratchFolder folder;
  const std::string glb = folder.File("scene.glb");
  const std::string scn = folder.File("scene.scn");
  ASSERT_EQ(RunHere({"convert", COB_FIXTURES_DIR "/lights_cameras.scn", glb}).status, kExitDone);
  const CobtoolRun run = RunHere({"convert", glb, scn});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  const CobtoolRun info = RunHere({"info", scn});
  ASSERT_EQ(info.status, kExitDone) << info.err;
  for (const char* line :
       {"light \"Spot\", id [0-9]+, parent \\[1\\]: spot, colour 1 0.75 0.25, intensity 2, cone "
        "angle 0.6981317 rad, inner angle 0.43633232 rad",
        "light \"Sun\", id [0-9]+, parent none: infinite, colour 1 1 0.75",
        // A camera made elsewhere keeps its name, its group and its view angle.
        "camera \"Camera,1\", id [0-9]+, parent \\[1\\]: view angle 0.395 rad"}) {
    EXPECT_TRUE(std::regex_search(info.out, std::regex(line))) << line << "\n" << info.out;
  }
  const std::string again = folder.File("again.scn");
  ASSERT_EQ(RunHere({"convert", scn, again}).status, kExitDone);
  EXPECT_EQ(ReadBytes(again), ReadBytes(scn));
}

}  // namespace
