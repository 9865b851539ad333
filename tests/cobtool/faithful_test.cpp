// Conversions keep what a file holds: converting a converted file gives the
// same bytes, and its scene is the scene of the file it came from, for every
// sample and fixture and a scene with lights, cameras, views, groups, hidden
// objects and keys on several levels, in both forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/support/import_support.h"
#include "tests/support/user_scene.h"
#include "tools/cobtool/command_line.h"

namespace {

CobObjectBlocks Blocks(const std::string& name, float x, float y, float z) {
  CobObjectBlocks blocks;
  blocks.name = name;
  blocks.centre[0] = blocks.transform[0][3] = x;
  blocks.centre[1] = blocks.transform[1][3] = y;
  blocks.centre[2] = blocks.transform[2][3] = z;
  return blocks;
}

CobPolyhedron Quad(const CobObjectBlocks& blocks, bool textured) {
  CobPolyhedron quad;
  quad.blocks = blocks;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}};
  if (textured) quad.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad.faces = {{{{0, 0}, {1, 1}, {2, 2}}, 0}, {{{0, 0}, {2, 2}, {3, 3}}, 1}};
  return quad;
}

CobKey Key(float frame, std::vector<float> value, float tension) {
  return CobKey::At(frame, value, tension, -tension / 2, 0.25f);
}

// A scene: five views of one eye (one camera once duplicates go), a moving
// light and a camera; a turned group holding a
// textured head and an animated arm whose hand is animated too; a hidden
// tail at the top.
CobBuilder RichScene() {
  CobBuilder file;
  CobEye eye;
  eye.zoom = 2;
  file.scene(1).views(2, 0, 8, {eye, eye, eye, eye, eye});
  CobLight lamp;
  lamp.blocks = Blocks("Lamp", 0, 0, 10);
  CobChannel sway;
  sway.keys = {Key(0, {0, 0, 0}, 0), Key(30, {1, 0, 0}, 0)};
  file.light(3, 0, lamp).channel(5, 3, sway).camera(4, 0, Blocks("Camera", 5, -5, 3));

  CobObjectBlocks body = Blocks("Body", 1, 2, 0);
  body.axes[0][0] = body.transform[0][0] = 0;
  body.axes[0][1] = body.transform[1][0] = 1;
  body.axes[1][0] = body.transform[0][1] = -1;
  body.axes[1][1] = body.transform[1][1] = 0;
  CobMaterial skin;
  skin.colour[0] = 0.8f;
  skin.colour[1] = 0.6f;
  skin.colour[2] = 0.4f;
  skin.ka = 0.3f;
  skin.ks = 0.7f;
  skin.maps = {{'t', "skin.bmp", {0.25f, 0.5f}, {2, 3}}};
  CobMaterial scales;
  scales.number = 1;
  scales.shader = 'm';
  scales.colour[2] = 0.2f;
  scales.maps = {{'b', "scales.bmp", {0, 0.5f}, {4, 4}, 0.75f}};

  CobChannel swing, move, grow;
  swing.kind = 'r';
  swing.keys = {Key(0, {1, 0, 0, 0}, 0), Key(30, {0.70710678f, 0, 0, 0.70710678f}, 0.5f)};
  move.keys = {Key(0, {0, 0, 0}, 0.25f), Key(15, {0, 1, 0}, 0), Key(45, {1, 1, 0}, -0.5f)};
  grow.kind = 's';
  grow.keys = {Key(0, {1, 1, 1}, 0), Key(60, {2, 1, 0.5f}, 1)};

  file.group(16, 0, body)
      .polyhedron(32, 16, Quad(Blocks("Head", 1, 2, 1), true))
      .material(33, 32, skin)
      .material(34, 32, scales)
      .group(48, 16, Blocks("Arm", 1, 3, 0))
      .channel(49, 48, swing)
      .polyhedron(64, 48, Quad(Blocks("Hand", 1, 4, 0), false))
      .channel(65, 64, move)
      .channel(66, 64, grow)
      .hidden(67, 64, 0x88)
      .polyhedron(80, 0, Quad(Blocks("Tail", -2, 0, 0), false))
      .hidden(81, 80, 0x100);
  return file.end();
}

std::vector<std::string> Inputs(const ScratchFolder& folder) {
  std::vector<std::string> inputs = {folder.Write("rich_ascii.scn", RichScene().ascii().text()),
                                     folder.Write("rich.scn", RichScene().binary().text())};
  for (const char* root : {COB_FIXTURES_DIR, COB_SAMPLES_DIR}) {
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".cob" || extension == ".scn") inputs.push_back(entry.path().string());
    }
  }
  return inputs;
}

TEST(CobtoolFaithful, ConvertingAConvertedFileChangesNothingAndKeepsTheScene) {
  ScratchFolder folder;
  for (const std::string& input : Inputs(folder)) {
    const std::string extension = std::filesystem::path(input).extension().string();
    for (const char* form : {"--ascii", "--binary"}) {
      SCOPED_TRACE(input + " " + form);
      const std::string once = folder.File(std::string("once") + extension);
      const std::string twice = folder.File(std::string("twice") + extension);
      CobtoolRun first = RunHere({"convert", input, once, form});
      // A file whose import stops early is converted as far as it was read.
      if (first.status != kExitDone) first = RunHere({"convert", input, once, form, "--force"});
      ASSERT_EQ(first.status, kExitDone) << first.err;
      const CobtoolRun second = RunHere({"convert", once, twice, form});
      ASSERT_EQ(second.status, kExitDone) << second.err;
      EXPECT_EQ(FirstDifference(ReadBytes(once), ReadBytes(twice)), "");
      auto original = Import(ReadBytes(input));
      auto converted = Import(ReadBytes(once));
      EXPECT_TRUE(converted->messages().empty());
      ExpectSameUserScene(original->scene, converted->scene);
    }
  }
}

TEST(CobtoolFaithful, SaysWhatAnObjectFileCannotHold) {
  ScratchFolder folder;
  const std::string in = folder.Write("rich.scn", RichScene().ascii().text());
  const CobtoolRun run = RunHere({"convert", in, folder.File("out.cob")});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("1 light and 2 cameras are not written"), std::string::npos) << run.err;
}

}  // namespace
