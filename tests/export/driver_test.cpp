/*
 * Runs whole exports and single writers against the fixture's host and checks the frame of the
 * file: a 32-byte header, the chunks of the node tree depth first, then END. Most tests store
 * settings and nodes in an ExportHost, export, and compare the text or its list of chunks. Where
 * calls to the host matter, a CobWriter is built over a RecordingScene, which notes what it was
 * asked to do. Settings must be in place before the writer is built, because its constructor
 * already rescales the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/export_fixture.h"

namespace {


TEST(ExportDriver, WritesHeaderAndEndForAnEmptyTree) {
  for (const bool ascii : {true, false}) {
    ExportHost host;
    // Starts at the opposite of the expected value, so the export itself has to report success.
    int result = 0;
    const std::string file = host.Export(ascii, &result);
    EXPECT_EQ(result, 1);
    CobBuilder expected;
    expected.end();
    EXPECT_EQ(file, ascii ? expected.ascii().text() : expected.binary().text());
  }
}

TEST(ExportDriver, EndChunkBytesInBothForms) {
  using namespace std::string_literals;
  ExportHost host;
  // The first 32 bytes are the file header. An END chunk has no body, but the text form counts one
  // more than the body and so gives size 1.
  EXPECT_EQ(host.Export(true).substr(32),
            "END  V1.00 Id 0 Parent 0 Size 00000001\n");
  // Twenty bytes: the tag, the version as two little-endian 16-bit numbers, 1 and 0, then id,
  // parent and size as 32-bit zeros. The s suffix keeps the zero bytes, which would end a plain
  // literal.
  EXPECT_EQ(host.Export(false).substr(32),
            "END \x01\x00\x00\x00"s + std::string(12, '\0'));
}

// Whichever step of the set-up fails, the stream stays empty, without even the file header, and
// the result turns from 1 to 0. The group node shows that a filled tree makes no difference.
TEST(ExportDriver, WritesNothingWhenTheKeyframeModuleFails) {
  enum Failure { kNoModule, kPrepareFails, kNoTopLevelList };
  for (const Failure failure : {kNoModule, kPrepareFails, kNoTopLevelList}) {
    ExportHost host;
    host.AddNode(16, nullptr, HostKeyframeNode::kNodeGroup, "Group");
    if (failure == kNoModule) host.services.withModule = false;
    if (failure == kPrepareFails) host.services.keyframes.FailPrepare();
    if (failure == kNoTopLevelList) host.services.keyframes.DropTopLevelList();
    int result = 1;
    EXPECT_EQ(host.Export(true, &result), "") << failure;
    EXPECT_EQ(result, 0) << failure;
    EXPECT_EQ(host.services.lastModuleName, "KFSAVE");
    // A module that was found is given back, also after a failed set-up.
    EXPECT_EQ(host.services.keyframes.releases(), failure == kNoModule ? 0 : 1);
  }
}

// Turning animation off adds the bit 0x2000 to option 0 and changes nothing else checked here.
// Options 1 and 2 both start at 0x11, which gives 0x11 + 2 = 0x13 and 0x11 + 0x40 = 0x51.
TEST(ExportDriver, SetsUpTheKeyframeModule) {
  for (const int animation : {0, 1}) {
    ExportHost host;
    host.services.SetIntSetting(kPluginId, "anim\\enable", animation);
    host.Export(false);
    const TestKeyframes& module = host.services.keyframes;
    EXPECT_EQ(module.scene(), &host.scene);
    EXPECT_EQ(module.option(0), animation ? 0x30005500u : 0x30007500u);
    EXPECT_EQ(module.option(1), 0x13u);  // 2 added, other bits kept
    EXPECT_EQ(module.option(2), 0x51u);  // 0x40 added, other bits kept
    EXPECT_EQ(module.number(), 40);
    EXPECT_EQ(std::memcmp(module.settingsId().bytes, kPluginId.bytes, 16), 0);
    EXPECT_EQ(module.releases(), 1);
  }
}

// A value from 1 to 200, both ends included, is multiplied by 0.18: 200 gives 36. Anything outside
// takes the size that 20 gives, 3.6. NaN is neither below 1 nor above 200, yet it has to end up
// there too.
TEST(ExportDriver, PassesTheScaleValueAsASize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float scaleValue;
    float size;
  } cases[] = {{20, 3.6f}, {0.5f, 3.6f}, {250, 3.6f}, {nan, 3.6f},
               {1, 0.18f}, {200, 36.0f}, {12.5f, 12.5f * 0.18f}};
  for (const auto& c : cases) {
    ExportHost host;
    // The scene's largest extent is 10, so the scale is the size over 10.
    AddMesh(host.scene, {{0, 0, 0}, {10, 1, 2}}, {}, {});
    RecordingScene scene(host.scene);
    host.services.SetIntSetting(kPluginId, "Rescale", 1);
    host.services.SetFloatSetting(kPluginId, "ScaleValue", c.scaleValue);
    MemoryStream stream;
    // Building the writer is enough: the rescale request is checked without writing a file.
    CobWriter writer(host.services, scene, stream, false);
    ASSERT_EQ(scene.rescaleSizes.size(), 1u) << c.scaleValue;
    EXPECT_FLOAT_EQ(scene.rescaleSizes[0], c.size) << c.scaleValue;
    EXPECT_EQ(scene.rescaleFlag, 1);
    // The size divided by the largest extent lands on the diagonal: 3.6 over 10 is 0.36.
    EXPECT_NEAR(writer.globalTransform().at(0, 0), c.size / 10, 1e-6);
    EXPECT_NEAR(writer.globalTransform().at(2, 2), c.size / 10, 1e-6);
  }
}

// The first round has rescaling off. The second has it on together with animation, which overrides
// it and switches the axis move off as well.
TEST(ExportDriver, KeepsSizesWithoutRescaleOrWithAnimation) {
  for (const bool animation : {false, true}) {
    ExportHost host;
    AddMesh(host.scene, {{0, 0, 0}, {10, 1, 2}}, {}, {});
    RecordingScene scene(host.scene);
    host.services.SetIntSetting(kPluginId, "Rescale", animation ? 1 : 0);
    host.services.SetIntSetting(kPluginId, "MoveAxis", 1);
    host.services.SetIntSetting(kPluginId, "anim\\enable", animation ? 1 : 0);
    host.services.SetFloatSetting(kPluginId, "ScaleValue", 50);
    MemoryStream stream;
    CobWriter writer(host.services, scene, stream, true);
    EXPECT_TRUE(scene.rescaleSizes.empty());
    Matrix4d identity;
    host.services.SetIdentity(&identity);
    // Compared byte for byte, so the matrix has to be exactly the identity. That holds in the
    // first round too, where the axis move is on: it is not part of this matrix.
    EXPECT_EQ(std::memcmp(writer.globalTransform().m, identity.m,
                          sizeof identity.m),
              0);
    EXPECT_EQ(writer.moveAxis(), !animation);
    EXPECT_EQ(writer.animation(), animation);
  }
}

// B's child C comes before B's sibling D, so a subtree is finished before the next one starts.
// Both group node types give a Grou chunk, and top-level nodes have parent 0.
TEST(ExportDriver, WalksTheTreeDepthFirst) {
  ExportHost host;
  TestNode& a = host.AddNode(16, nullptr, HostKeyframeNode::kNodeGroup, "A");
  TestNode& b = host.AddNode(32, &a, HostKeyframeNode::kNodeGroupAlso, "B");
  host.AddNode(48, &b, HostKeyframeNode::kNodeGroup, "C");
  host.AddNode(64, &a, HostKeyframeNode::kNodeGroup, "D");
  host.AddNode(80, nullptr, HostKeyframeNode::kNodeGroup, "E");
  using C = std::tuple<std::string, long, long>;
  EXPECT_EQ(ChunkList(host.Export(true)),
            (std::vector<C>{{"Grou", 16, 0},
                            {"Grou", 32, 16},
                            {"Grou", 48, 32},
                            {"Grou", 64, 16},
                            {"Grou", 80, 0},
                            {"END ", 0, 0}}));
}

// The node still gets its Hidn and Unit chunks, with ids 2 and 1 above its own, but neither a
// polyhedron nor materials.
TEST(ExportDriver, WritesHiddenAndUnitForAMeshThatCannotBeLocked) {
  ExportHost host;
  // A light has no mesh to lock.
  host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Lamp",
               host.scene.CreateLight());
  using C = std::tuple<std::string, long, long>;
  EXPECT_EQ(ChunkList(host.Export(true)),
            (std::vector<C>{{"Hidn", 18, 16}, {"Unit", 17, 16}, {"END ", 0, 0}}));
}

// The dummy needs both animation and exactly one child. Its id is the group's plus 13, so 16 gives
// 29, and its name is the group's with "dummy." in front.
TEST(ExportDriver, GivesADummyPolyhedronOnlyToAnimatedGroupsWithOneChild) {
  const struct {
    int animation;
    int children;
    bool dummy;
  } cases[] = {{1, 1, true}, {1, 2, false}, {1, 0, false}, {0, 1, false}};
  for (const auto& c : cases) {
    ExportHost host;
    host.services.SetIntSetting(kPluginId, "anim\\enable", c.animation);
    TestNode& group = host.AddNode(16, nullptr, HostKeyframeNode::kNodeGroup, "Arm");
    for (int i = 0; i < c.children; ++i) {
      host.AddNode(32 + 16 * i, &group, HostKeyframeNode::kNodeGroup, "Hand");
    }
    const std::string file = host.Export(true);
    // The search result is compared with the flag, so the same line checks that the chunk is there
    // and that it is not.
    EXPECT_EQ(file.find("PolH V0.04 Id 29 Parent 16") != std::string::npos, c.dummy)
        << c.animation << " " << c.children;
    EXPECT_EQ(file.find("Name dummy.Arm\n") != std::string::npos, c.dummy);
  }
}

TEST(ExportDriver, HandsTheStreamToTheHostsExportData) {
  ExportHost host;
  RecordingScene scene(host.scene);
  std::vector<std::string> released;
  // These objects and the keyframe module write to one log, so the order of releases can be
  // compared across them.
  for (CountedReleasable* r : {&scene.query, &scene.opened, &host.services.buffer}) {
    r->log = &released;
  }
  host.services.keyframes.LogReleasesTo(&released);
  {
    // The inner scope destroys the writer before the checks at the end, which look at what its
    // tear-down released.
    MemoryStream stream;
    CobWriter writer(host.services, scene, stream, true);
    EXPECT_EQ(writer.WriteFile(), 1);
    EXPECT_EQ(scene.openedFrom, &scene.query);
    EXPECT_EQ(scene.openCode, 3);
    EXPECT_EQ(scene.writtenPair[0], &scene.opened);
    EXPECT_EQ(scene.writtenPair[1], &host.services.buffer);
    EXPECT_EQ(host.services.bufferSize, 0x8000);
    EXPECT_EQ(scene.writtenFlag, 16);
    EXPECT_EQ(std::memcmp(scene.writtenId.bytes, kPluginId.bytes, 16), 0);
    EXPECT_EQ(scene.query.releases, 1);
    EXPECT_EQ(scene.opened.releases, 0);
    // The chunks follow where the host left the stream.
    EXPECT_EQ(stream.text().substr(32),
              "DATAEND  V1.00 Id 0 Parent 0 Size 00000001\n");
  }
  EXPECT_EQ(scene.opened.releases, 1);
  // The query goes back at once; the rest at tear-down, in this order.
  EXPECT_EQ(released, (std::vector<std::string>{"query", "opened", "buffer", "keyframes"}));
}

}  // namespace
