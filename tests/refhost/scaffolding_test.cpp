// What an import builds for the host alone, told apart from the user's own
// objects, and how a save leaves it out: axis objects saved with their
// owners, placeholders and lone rest keys not saved, materials written as
// they are held.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "base/module.h"
#include "plugin/operations.h"
#include "refhost/ref_keyframes.h"
#include "refhost/scaffolding.h"
#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"
#include "tests/support/scene_comparison.h"

namespace {

CobObjectBlocks Blocks(const std::string& name) {
  CobObjectBlocks blocks;
  blocks.name = name;
  return blocks;
}

CobChannel Move(std::vector<CobKey> keys) {
  CobChannel move;
  move.keys = std::move(keys);
  return move;
}

// An arm holding a hand with a move channel; the hand's axes say where it
// stands, its Transform where its vertices go.
std::string ArmAndHand(float axesOffset) {
  CobObjectBlocks hand = Blocks("Hand");
  hand.transform[0][3] = 3;
  hand.centre[0] = 3 + axesOffset;
  CobPolyhedron handMesh;
  handMesh.blocks = hand;
  handMesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  handMesh.faces = {{{{0, 0}, {1, 0}, {2, 0}}, 0}};
  CobBuilder file;
  file.ascii().group(16, 0, Blocks("Arm")).polyhedron(32, 16, handMesh);
  file.channel(42, 32, Move({CobKey::At(0, {0, 0, 0}), CobKey::At(30, {1, 0, 0})}));
  return file.end().text();
}

HostObject* Named(RefScene& scene, const std::string& name) {
  for (int i = 0; i < scene.Objects()->Count(); ++i) {
    auto* object = ListItem<HostObject>(scene.Objects(), i);
    if (NameOf(object) == name) return object;
  }
  return nullptr;
}

std::string Export(ImportedScene& scene, bool ascii) {
  scene.services.SetIntSetting(kPluginId, "Rescale", 0);
  scene.services.SetIntSetting(kPluginId, "anim\\enable", 1);
  MemoryStream out;
  EXPECT_EQ(ExportFile(scene.services, scene.scene, out, ascii), 1);
  return out.text();
}

TEST(SceneRoles, TellsTheImportsScaffoldingFromTheUsersObjects) {
  auto read = Import(ArmAndHand(0));
  ASSERT_TRUE(read->messages().empty());
  auto saved = Import(Export(*read, true));
  RefScene& scene = saved->scene;
  const SceneRoles roles(scene);
  EXPECT_EQ(roles.Of(Named(scene, "Arm")), ObjectRole::kGroup);
  EXPECT_EQ(roles.Of(Named(scene, "Hand")), ObjectRole::kPolyhedron);
  EXPECT_EQ(roles.Of(Named(scene, "Axis.Hand")), ObjectRole::kAxis);
  EXPECT_EQ(roles.Of(Named(scene, "dummy.Arm")), ObjectRole::kPlaceholder);
  EXPECT_EQ(roles.SavedOwnerOf(Named(scene, "Axis.Hand")), Named(scene, "Hand"));
  EXPECT_EQ(roles.SavedOwnerOf(Named(scene, "Arm")), nullptr);
  EXPECT_EQ(roles.SteadyOwnerOf(Named(scene, "Axis.Hand")), Named(scene, "Hand"));
  EXPECT_EQ(roles.StillOwnerOf(Named(scene, "Axis.Hand")), Named(scene, "Hand"));
  EXPECT_EQ(roles.StillOwnerOf(Named(scene, "Arm")), nullptr);
  EXPECT_STREQ(RoleName(ObjectRole::kPlaceholder), "placeholder");
}

TEST(SceneRoles, LookalikesAreTheUsersOwn) {
  RefScene scene;
  HostObject* group = scene.CreateMesh();
  group->SetName("Axis.Lamp");
  HostObject* lamp = scene.CreateMesh();
  lamp->SetName("Lamp");
  lamp->SetParent(group);
  HostObject* sibling = scene.CreateMesh();
  sibling->SetName("Shade");
  sibling->SetParent(group);
  // A hidden triangle named after its group, but not where the export puts
  // its vertices.
  HostObject* triangle = scene.CreateMesh();
  triangle->SetName("dummy.Lamp");
  triangle->SetParent(lamp);
  triangle->SetProperty(100, 0);
  HostMesh* mesh = triangle->Mesh();
  mesh->SetVertexCount(3, 1);
  mesh->Vertices()[0] = {1, 0, 0};
  mesh->SetFaceCount(1, -1, 1);
  mesh->SetFaceVertexCount(0, 3);
  // The export's own placeholder shape, but under a polyhedron.
  HostObject* under = scene.CreateMesh();
  under->SetName("dummy.Shade");
  under->SetParent(sibling);
  sibling->Mesh()->SetVertexCount(1, 1);
  under->SetProperty(100, 0);
  HostMesh* placeholder = under->Mesh();
  placeholder->SetVertexCount(3, 1);
  placeholder->Vertices()[0] = {0, 0, 1};
  placeholder->Vertices()[1] = {0, 1, 1};
  placeholder->SetFaceCount(1, -1, 1);
  placeholder->SetFaceVertexCount(0, 3);
  const SceneRoles roles(scene);
  EXPECT_EQ(roles.Of(group), ObjectRole::kGroup);  // two children
  EXPECT_EQ(roles.Of(triangle), ObjectRole::kPolyhedron);
  EXPECT_EQ(roles.Of(under), ObjectRole::kPolyhedron);
}

// An axis object whose owner stands elsewhere cannot be saved with it: it
// is saved as the group it is, and the next read puts one more axis object
// above it, which that save then keeps with it.
TEST(SceneRoles, AnAxisObjectAwayFromItsOwnerIsSavedAsAGroup) {
  auto read = Import(ArmAndHand(0.5f));
  const SceneRoles roles(read->scene);
  HostObject* axis = Named(read->scene, "Axis.Hand");
  EXPECT_EQ(roles.Of(axis), ObjectRole::kAxis);
  EXPECT_EQ(roles.SavedOwnerOf(axis), nullptr);
  // Still on it, elsewhere than on its axes.
  EXPECT_EQ(roles.SteadyOwnerOf(axis), nullptr);
  EXPECT_EQ(roles.StillOwnerOf(axis), Named(read->scene, "Hand"));
  const std::string once = Export(*read, true);
  EXPECT_NE(once.find("Name Axis.Hand\n"), std::string::npos);
  auto again = Import(once);
  EXPECT_EQ(FirstDifference(Export(*again, true), once), "");
}

TEST(RefKeyframes, SavesAnAxisObjectWithItsOwnerAndLeavesOutPlaceholdersAndRestKeys) {
  auto read = Import(ArmAndHand(0));
  auto saved = Import(Export(*read, true));
  HostKeyframes* module = saved->services.FindModule("KFSAVE");
  module->SetScene(&saved->scene);
  ASSERT_EQ(module->Prepare(), 1);
  HostList* top = module->TopLevelNodes();
  ASSERT_EQ(top->Count(), 1);
  auto* arm = ListItem<HostKeyframeNode>(top, 0);
  EXPECT_STREQ(arm->Name(), "Arm");
  ASSERT_NE(arm->Children(), nullptr);
  ASSERT_EQ(arm->Children()->Count(), 1);  // no placeholder
  auto* hand = ListItem<HostKeyframeNode>(arm->Children(), 0);
  EXPECT_STREQ(hand->Name(), "Hand");
  EXPECT_EQ(hand->KindBits(), uint32_t{HostKeyframeNode::kNodePolyhedron});
  EXPECT_EQ(hand->Object(), Named(saved->scene, "Hand"));
  EXPECT_EQ(module->KeyCount(hand, kSubTrackPosition), 2);  // the axis object's
  EXPECT_EQ(module->KeyCount(hand, kSubTrackRotation), 0);  // rest keys only
  EXPECT_EQ(module->KeyCount(hand, kSubTrackScale), 0);
  EXPECT_EQ(module->KeyCount(arm, kSubTrackPosition), 0);
  HostKeyRecord key{};
  ASSERT_EQ(module->GetPositionKey(hand, 1, &key), 1);
  EXPECT_EQ(key.time, 1.0f);
  EXPECT_EQ(key.value[0], 4.0f);  // the key plus the hand's rest place under the arm
  module->Release();
}

// Random materials, read from a file and saved: the record holds the
// colour and factors the file gave, and a save of the saved file gives the
// same bytes in either form.
TEST(SavedColours, ASaveWritesTheMaterialAsHeldAndASecondSaveChangesNothing) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0, 1);
  CobBuilder file;
  for (int i = 0; i < 400; ++i) {
    CobPolyhedron polyhedron;
    polyhedron.blocks = Blocks("P" + std::to_string(i));
    polyhedron.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    polyhedron.faces = {{{{0, 0}, {1, 0}, {2, 0}}, 0}};
    CobMaterial material;
    for (float& c : material.colour) c = i % 7 == 0 ? 1.0f : unit(random);
    if (i % 5 == 0) material.colour[1] = material.colour[2] = material.colour[0];
    material.ka = unit(random);
    material.ks = i % 11 == 0 ? 1.0f : unit(random);
    file.polyhedron(16 * (2 * i + 1), 0, polyhedron).material(16 * (2 * i + 2), 16 * (2 * i + 1),
                                                               material);
  }
  file.end();
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    auto original = Import(ascii ? file.ascii().text() : file.binary().text());
    const std::string once = Export(*original, ascii);
    auto read = Import(once);
    EXPECT_EQ(FirstDifference(Export(*read, ascii), once), "");
    ASSERT_EQ(read->materialCount(), original->materialCount());
    for (int m = 0; m < read->materialCount(); ++m) {
      for (int property : {kMatColour, kMatAmbient, kMatSpecular}) {
        const MaterialColour held =
            MaterialColourOf(*original->material(m), property).value_or(MaterialColour{});
        const MaterialColour back =
            MaterialColourOf(*read->material(m), property).value_or(MaterialColour{});
        for (int c = 0; c < 3; ++c) {
          EXPECT_TRUE(CloseAsPrinted(held[c], back[c]))
              << "material " << m << " property " << property << ": " << held[c] << " vs "
              << back[c];
        }
      }
    }
  }
}

}  // namespace
