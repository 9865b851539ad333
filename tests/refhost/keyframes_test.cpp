/*
 * Checks the keyframe module that RefServices hands out as KFSAVE, against a small scene built
 * fresh for each test. The fixture gives the module its scene; most tests then call Prepare and
 * read back the node tree, the ids or the keys derived from the objects and their tracks. Before
 * Prepare there is no tree to read, and tracks are filled before it is called.
 */
#include <gtest/gtest.h>

#include <set>

#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"

namespace {

// With zero faces the object still has a mesh, yet the tree test expects its node to be a group;
// the six-faced cube becomes a polyhedron.
HostObject* Polyhedron(RefScene& scene, int faces) {
  HostObject* object = scene.CreateMesh();
  object->Mesh()->SetFaceCount(faces, 3, 1);
  return object;
}

HostKeyframeNode* Node(HostList* list, int index) {
  return ListItem<HostKeyframeNode>(list, index);
}

class RefKeyframesTest : public testing::Test {
 protected:
  void SetUp() override {
    group = Polyhedron(scene, 0);
    group->SetName("Group");
    group->Transform().at(3, 0) = 10;  // the group sits at x = 10
    cube = Polyhedron(scene, 6);
    cube->SetName("Cube");
    cube->SetParent(group);
    // This is a world position: under a group at x = 10 the node's local x comes out as 12 - 10 =
    // 2.
    cube->Transform().at(3, 0) = 12;
    HostObject* light = scene.CreateLight();
    light->SetParent(group);
    HostObject* camera = scene.CreateCamera();
    underCamera = Polyhedron(scene, 1);
    underCamera->SetParent(camera);
    bone = scene.CreateBone();
    // Ids 0, 1 and 2 lie too close together for the id test, so that test passes only if Prepare
    // hands out new ones.
    for (int i = 0; i < 3; ++i) scene.CreateMaterial()->SetId(i);

    module = services.FindModule("KFSAVE");
    ASSERT_NE(module, nullptr);
    module->SetScene(&scene);
  }
  void TearDown() override {
    // A fatal failure in SetUp skips the test body but not TearDown, so module may still be null
    // here.
    if (module) module->Release();
  }

  RefServices services;
  RefScene scene;
  HostObject *group, *cube, *underCamera, *bone;
  HostKeyframes* module = nullptr;
};

TEST_F(RefKeyframesTest, OnlyKFSAVEIsAModule) {
  EXPECT_EQ(services.FindModule("KFLOAD"), nullptr);
  EXPECT_EQ(module->TopLevelNodes(), nullptr);  // before Prepare
}

TEST_F(RefKeyframesTest, TreeFollowsTheObjectsWithoutLightsAndCameras) {
  ASSERT_EQ(module->Prepare(), 1);
  HostList* top = module->TopLevelNodes();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->Count(), 3);  // group, the polyhedron under the camera, bone

  HostKeyframeNode* groupNode = Node(top, 0);
  EXPECT_EQ(groupNode->Object(), group);
  EXPECT_EQ(groupNode->KindBits(), HostKeyframeNode::kNodeGroup);
  EXPECT_STREQ(groupNode->Name(), "Group");
  EXPECT_EQ(groupNode->ParentId(), 0);
  ASSERT_NE(groupNode->Children(), nullptr);
  ASSERT_EQ(groupNode->Children()->Count(), 1);  // the light is left out

  HostKeyframeNode* cubeNode = Node(groupNode->Children(), 0);
  EXPECT_EQ(cubeNode->Object(), cube);
  EXPECT_EQ(cubeNode->KindBits(), HostKeyframeNode::kNodePolyhedron);
  EXPECT_EQ(cubeNode->ParentId(), groupNode->GetId());
  EXPECT_EQ(cubeNode->Children(), nullptr);
  EXPECT_EQ(cubeNode->WorldTransform().at(3, 0), 12.0);
  EXPECT_NEAR(cubeNode->LocalTransform().at(3, 0), 2.0, 1e-12);

  // The camera gets no node, so its child moves up to the top level with parent id 0.
  EXPECT_EQ(Node(top, 1)->Object(), underCamera);
  EXPECT_EQ(Node(top, 1)->ParentId(), 0);
  EXPECT_EQ(Node(top, 2)->Object(), bone);
  EXPECT_EQ(Node(top, 2)->KindBits(), HostKeyframeNode::kNodeGroup);
}

TEST_F(RefKeyframesTest, NodeAndMaterialIdsLieSixteenApart) {
  ASSERT_EQ(module->Prepare(), 1);
  // The set sorts and drops duplicates, so a shared id shows as a size below seven and neighbours
  // can be compared in one pass.
  std::set<int32_t> ids;
  std::vector<HostList*> lists{module->TopLevelNodes()};
  while (!lists.empty()) {
    HostList* list = lists.back();
    lists.pop_back();
    for (int i = 0; i < list->Count(); ++i) {
      ids.insert(Node(list, i)->GetId());
      if (Node(list, i)->Children()) lists.push_back(Node(list, i)->Children());
    }
  }
  for (int i = 0; i < scene.Materials()->Count(); ++i) ids.insert(scene.Materials()->Item(i)->GetId());
  ASSERT_EQ(ids.size(), 7u);  // four nodes, three materials
  // Starting from 0 holds the lowest id away from 0 too, the value that means no parent.
  int32_t previous = 0;
  for (int32_t id : ids) {
    EXPECT_GE(id - previous, RefKeyframes::kIdStep) << id;
    previous = id;
  }
}

TEST_F(RefKeyframesTest, KeysComeFromTheObjectsTracks) {
  HostAnimation* animation = scene.GetAnimation(1);
  // 24 differs from the 30 used below: at 24 the key at 0.5 s would be frame 12, not 15.
  animation->SetFrameRate(24);
  HostObjectTracks* tracks = animation->GetObjectTracks(cube);
  const float position[3] = {1, 2, 3};
  HostKey* key = tracks->AddPositionKey(0.5f);
  key->SetVector(position);
  key->Tension() = 0.25f;
  tracks->AddRotationKey(1.0f)->SetRotation({{0.1f, 0.2f, 0.3f, 0.9f}});
  ASSERT_EQ(module->Prepare(), 1);
  HostKeyframeNode* cubeNode = Node(Node(module->TopLevelNodes(), 0)->Children(), 0);
  HostKeyframeNode* groupNode = Node(module->TopLevelNodes(), 0);

  EXPECT_EQ(module->KeyCount(cubeNode, kSubTrackPosition), 1);
  EXPECT_EQ(module->KeyCount(cubeNode, kSubTrackScale), 0);
  EXPECT_EQ(module->KeyCount(groupNode, kSubTrackPosition), 0);
  HostKeyRecord record{};
  ASSERT_EQ(module->GetPositionKey(cubeNode, 0, &record), 1);
  EXPECT_EQ(record.time, 0.5f);
  EXPECT_EQ(record.tension, 0.25f);
  EXPECT_EQ(record.value[2], 3.0f);
  // Whole frames at 30 per second, whatever the scene's rate: a file read
  // back without a frame rate is read at 30.
  EXPECT_EQ(module->TimeToFrame(record.time), 15.0f);
  // Times round to the nearest frame: 0.51 * 30 = 15.3 gives 15, and 0.52 * 30 = 15.6 gives 16.
  EXPECT_EQ(module->TimeToFrame(0.51f), 15.0f);
  EXPECT_EQ(module->TimeToFrame(0.52f), 16.0f);
  EXPECT_EQ(module->TimeToFrame(2.0f / 30), 2.0f);
  EXPECT_EQ(module->TimeToFrame(-0.1f), -3.0f);
  ASSERT_EQ(module->GetRotationKey(cubeNode, 0, &record), 1);
  EXPECT_EQ(record.value[3], 0.9f);
  // Both calls fail by index: there is no scale key at all, and the one position key is number 0.
  EXPECT_EQ(module->GetScaleKey(cubeNode, 0, &record), 0);
  EXPECT_EQ(module->GetPositionKey(cubeNode, 1, &record), 0);
}

TEST_F(RefKeyframesTest, KeepsWhatTheExportSets) {
  module->OptionWord(0) = 0x30007500;
  // Adding 2 and later reading back 2 works only if the words start at zero.
  module->OptionWord(1) += 2;
  module->OptionWord(2) += 0x40;
  module->SetNumber(40);
  const HostGuid id = {{9, 8, 7}};
  module->SetSettingsId(id);
  auto* keyframes = static_cast<RefKeyframes*>(module);
  EXPECT_EQ(keyframes->OptionWord(0), 0x30007500u);
  EXPECT_EQ(keyframes->OptionWord(1), 2u);
  EXPECT_EQ(keyframes->OptionWord(2), 0x40u);
  EXPECT_EQ(keyframes->number(), 40);
  EXPECT_EQ(keyframes->settingsId().bytes[2], 7);
}

}  // namespace
