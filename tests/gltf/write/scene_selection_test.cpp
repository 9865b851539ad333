// What of a scene its glTF shows: hidden objects only with --hidden, the
// export's placeholder triangles never, the cameras of saved views only
// with --views and always by a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/cob_builder.h"
#include "tests/support/cobtool_test_support.h"
#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/project_scripts.h"
#include "tools/cobtool/command_line.h"

namespace {

std::set<std::string> NodeNames(const tinygltf::Model& model) {
  std::set<std::string> names;
  for (const tinygltf::Node& node : model.nodes) names.insert(node.name);
  return names;
}

tinygltf::Model ReadFile(const std::string& path) {
  GltfFile file;
  file.bytes = ReadBytes(path);
  return ReadBack(file, path.size() > 4 && path.substr(path.size() - 4) == ".glb");
}

// Every channel drives a node that is there and is no placeholder.
void ExpectChannelsOnWrittenNodes(const tinygltf::Model& model) {
  for (const tinygltf::Animation& animation : model.animations) {
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      ASSERT_GE(channel.target_node, 0);
      ASSERT_LT(channel.target_node, static_cast<int>(model.nodes.size()));
      EXPECT_EQ(model.nodes[channel.target_node].name.rfind("dummy.", 0), std::string::npos);
    }
  }
}

CobPolyhedron Triangle(const std::string& name, float z) {
  CobPolyhedron p;
  p.blocks.name = name;
  p.vertices = {{0, 0, z}, {1, 0, z}, {0, 1, z}};
  p.faces = {CobFace{{{0, 0}, {1, 0}, {2, 0}}}};
  return p;
}

// Polyhedra with every hidden bit the files have, a hidden one holding a
// shown one, and keys on a hidden one (so that every object gets rest keys).
std::string HiddenObjectsFile(bool ascii) {
  CobBuilder file;
  if (ascii) file.ascii();
  const struct {
    const char* name;
    long id, parent;
    int16_t hidden;
  } objects[] = {{"Shown", 10, 0, 0},      {"Veiled", 20, 0, 0x8}, {"Marked", 30, 0, 0x800},
                 {"Dimmed", 40, 0, 0x180}, {"Shell", 50, 0, 0x8},  {"Core", 60, 50, 0}};
  for (const auto& o : objects) {
    file.polyhedron(o.id, o.parent, Triangle(o.name, static_cast<float>(o.id) / 10));
    file.material(o.id + 1, o.id, CobMaterial{});
    file.hidden(o.id + 2, o.id, o.hidden);
  }
  CobChannel move;
  move.kind = 'p';
  move.keys = {CobKey::At(0, {0, 0, 2}), CobKey::At(1, {0, 1, 2})};
  file.channel(23, 20, move);
  return file.end().text();
}

TEST(GltfHiddenObjects, LeftOutUnlessKeptAShownChildKeepingItsPlace) {
  ScratchFolder folder;
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "ascii" : "binary");
    const std::string in = folder.Write("hidden.cob", HiddenObjectsFile(ascii));
    const std::string out = folder.File("hidden.glb");
    const CobtoolRun plain = RunHere({"convert", in, out});
    ASSERT_EQ(plain.status, kExitDone) << plain.err;
    // Bit 8 and 0x800 hide; 0x80 and 0x100 do not.
    EXPECT_EQ(plain.err,
              "cobtool: " + out + ": warning: 3 hidden object(s) left out (--hidden keeps them)\n");
    tinygltf::Model model = ReadFile(out);
    EXPECT_EQ(NodeNames(model), (std::set<std::string>{"Shown", "Dimmed", "Shell", "Core"}));
    const tinygltf::Node& shell = model.nodes[NodeNamed(model, "Shell")];
    EXPECT_EQ(shell.mesh, -1);
    EXPECT_EQ(shell.children, std::vector<int>{NodeNamed(model, "Core")});
    EXPECT_GE(model.nodes[NodeNamed(model, "Core")].mesh, 0);
    EXPECT_EQ(model.meshes.size(), 3u);
    ExpectChannelsOnWrittenNodes(model);

    const std::string kept = folder.File("kept.gltf");
    const CobtoolRun all = RunHere({"convert", in, kept, "--hidden"});
    ASSERT_EQ(all.status, kExitDone) << all.err;
    EXPECT_EQ(all.err, "");
    model = ReadFile(kept);
    // Veiled's axis object folds into it.
    EXPECT_EQ(NodeNames(model),
              (std::set<std::string>{"Shown", "Veiled", "Marked", "Dimmed", "Shell", "Core"}));
    EXPECT_EQ(model.meshes.size(), 6u);
    ExpectChannelsOnWrittenNodes(model);
    std::string printed;
    EXPECT_EQ(RunScript("validate.sh", {out, kept}, &printed), 0) << printed;
  }
}

// An export puts a hidden "dummy." triangle under a group with one child
// when it saves keys: it is the export's, and no object of the scene.
TEST(GltfHiddenObjects, TheExportsPlaceholderNeverAppears) {
  ScratchFolder folder;
  const std::string exported = folder.File("hand.cob");
  ASSERT_EQ(RunHere({"convert", COB_FIXTURES_DIR "/animated_hand.cob", exported}).status,
            kExitDone);
  ASSERT_NE(RunHere({"info", exported}).out.find("placeholder \"dummy.Arm\""), std::string::npos);
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "--hidden" : "without");
    const std::string out = folder.File("hand.gltf");
    std::vector<std::string> arguments = {"convert", exported, out};
    if (hidden) arguments.push_back("--hidden");
    const CobtoolRun run = RunHere(arguments);
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.err, "");
    const tinygltf::Model model = ReadFile(out);
    // The hand's axis object folds into the hand, which stands still on it.
    EXPECT_EQ(NodeNames(model), (std::set<std::string>{"Arm", "Hand"}));
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].name, "Hand");
    ExpectChannelsOnWrittenNodes(model);
    EXPECT_EQ(model.animations.at(0).channels.size(), 6u);  // two nodes, three paths each
  }
}

// Scenes of the host: which nodes are written, and with what.
TEST(GltfHiddenObjects, AHiddenObjectKeepsABareNodeOnlyAboveShownOnes) {
  struct Case {
    const char* name;
    bool keep;
    std::set<std::string> nodes;
    std::set<std::string> bare;  // written without mesh, light or camera
    int64_t leftOut;
  } cases[] = {
      {"shown", true, {"Group", "Box", "Lamp", "Eye", "Leaf"}, {"Group"}, 0},
      {"hidden", false, {"Group", "Box", "Leaf"}, {"Group", "Box"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    // Group (hidden) > Box (hidden) > Leaf; Group > Lamp (hidden), Eye (hidden).
    RefObject* group = AddGroup(scene, "Group");
    RefObject* box =
        AddPolyhedron(scene, "Box", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}}}}, group);
    AddPolyhedron(scene, "Leaf", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {}, {{{0, 1, 2}}}}, box);
    auto* lamp = static_cast<RefObject*>(scene.CreateLight());
    lamp->SetName("Lamp");
    lamp->SetParent(group);
    auto* eye = static_cast<RefObject*>(scene.CreateCamera());
    eye->SetName("Eye");
    eye->SetParent(group);
    group->SetProperty(100, 0);
    box->SetProperty(223, 1);
    lamp->SetProperty(100, 0);
    eye->SetProperty(100, 0);
    GltfOptions options;
    options.name = "scene";
    options.keepHidden = c.keep;
    const GltfFile file = WriteGltfFile(scene, options);
    const std::vector<std::string> notes =
        c.leftOut == 0
            ? std::vector<std::string>{}
            : std::vector<std::string>{std::to_string(c.leftOut) +
                                       " hidden object(s) left out (--hidden keeps them)"};
    EXPECT_EQ(file.notes, notes);
    const tinygltf::Model model = ReadBack(file, false);
    // A light's or camera's second node has its name too.
    EXPECT_EQ(NodeNames(model), c.nodes);
    for (const std::string& name : c.bare) {
      const tinygltf::Node& node = model.nodes[NodeNamed(model, name)];
      EXPECT_EQ(node.mesh, -1) << name;
    }
    EXPECT_EQ(model.lights.size(), c.keep ? 1u : 0u);
    EXPECT_EQ(model.cameras.size(), c.keep ? 1u : 0u);
    EXPECT_EQ(model.nodes[ParentOf(model, NodeNamed(model, "Leaf"))].name, "Box");
  }
}

TEST(GltfViewCameras, OnlyTheScenesOwnUnlessAskedEachByAName) {
  ScratchFolder folder;
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> cameras;
  } cases[] = {
      {{}, {"Camera,1"}},
      // The views the import left unnamed numbered on from the one it named.
      {{"--views"}, {"Camera,1", "View 0,Perspective", "View 1", "View 2"}},
  };
  for (const char* fixture : {"lights_cameras.scn", "lights_cameras_ascii.scn"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(fixture) + (c.options.empty() ? "" : " --views"));
      const std::string out = folder.File(std::string(fixture) + ".gltf");
      std::vector<std::string> arguments = {"convert",
                                            std::string(COB_FIXTURES_DIR) + "/" + fixture, out};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const CobtoolRun run = RunHere(arguments);
      ASSERT_EQ(run.status, kExitDone) << run.err;
      EXPECT_EQ(run.err, "");
      const tinygltf::Model model = ReadFile(out);
      std::vector<std::string> cameras, nodes;
      for (const tinygltf::Camera& camera : model.cameras) cameras.push_back(camera.name);
      for (const tinygltf::Node& node : model.nodes) {
        if (node.camera >= 0) nodes.push_back(node.name);
      }
      EXPECT_EQ(cameras, c.cameras);
      EXPECT_EQ(nodes, c.cameras);
      std::string printed;
      EXPECT_EQ(RunScript("validate.sh", {out}, &printed), 0) << printed;
    }
  }
}

// Cameras made in the host are the scene's own, whatever their names; an
// unnamed one the import made from a view is named after the others.
TEST(GltfViewCameras, TheImportsViewsAloneAreViews) {
  ScratchFolder folder;
  CobBuilder file;
  CobObjectBlocks own;
  own.name = "View 4,Camera";  // a camera chunk's, named like a view
  own.transform[0][3] = 10;    // where no view is
  CobEye eye;
  std::vector<CobEye> five(5, eye);
  for (int i = 0; i < 5; ++i) five[i].centre[0] = static_cast<float>(i);
  CobEye flat = eye;
  flat.centre[1] = 7;
  file.scene(1).camera(2, 0, own).views(3, 0, 5, five).views(4, 0, 8, {flat}).end();
  const std::string in = folder.Write("views.scn", file.ascii().text());
  for (const bool views : {false, true}) {
    SCOPED_TRACE(views ? "--views" : "without");
    const std::string out = folder.File("views.gltf");
    std::vector<std::string> arguments = {"convert", in, out};
    if (views) arguments.push_back("--views");
    ASSERT_EQ(RunHere(arguments).status, kExitDone);
    const tinygltf::Model model = ReadFile(out);
    std::vector<std::string> cameras;
    for (const tinygltf::Camera& camera : model.cameras) cameras.push_back(camera.name);
    const std::vector<std::string> expected =
        views ? std::vector<std::string>{"View 4,Camera", "View 0,Perspective", "View 0,Camera",
                                         "View 1"}
              : std::vector<std::string>{"View 4,Camera"};
    EXPECT_EQ(cameras, expected);
  }
}

}  // namespace
