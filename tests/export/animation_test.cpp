// The animation export: node transforms reduced to what no key animates,
// world transforms rebuilt from them, and the Chan chunks of every node.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "refhost/matrix_math.h"
#include "tests/support/cob_builder.h"
#include "tests/support/export_fixture.h"

namespace {

// Sine and cosine of 45 degrees, half of a quarter turn, as a quaternion stores them.
constexpr float kHalfSqrt2 = 0.70710678f;
constexpr uint32_t kGroup = HostKeyframeNode::kNodeGroup;

// The move sits in row 3, so points are row vectors: in a product the left matrix acts first and a
// parent's transform stands on the right.
Matrix4d Translation(double x, double y, double z) {
  Matrix4d m = refmath::Identity();
  m.at(3, 0) = x;
  m.at(3, 1) = y;
  m.at(3, 2) = z;
  return m;
}

Matrix4d ScaleMatrix(double x, double y, double z) {
  Matrix4d m = refmath::Identity();
  m.at(0, 0) = x;
  m.at(1, 1) = y;
  m.at(2, 2) = z;
  return m;
}

// The quaternion is x, y, z, w with w last, the same order the rotation keys use, where {0, 0, 0,
// 1} means no turn.
const Matrix4d kQuarterTurnZ = refmath::RotationMatrix({{0, 0, kHalfSqrt2, kHalfSqrt2}});

// scale, then a quarter turn about z, then the move: what a node's local
// transform is made of here.
Matrix4d Local(bool scale, bool rotation, bool translation) {
  // A part that is left out becomes the identity, so one helper builds both the starting transform
  // and each reduced one. The scale differs on every axis, which makes a wrong order of the
  // products show up once the turn is included.
  Matrix4d m = scale ? ScaleMatrix(1, 2, 3) : refmath::Identity();
  if (rotation) m = refmath::Product(m, kQuarterTurnZ);
  if (translation) m = refmath::Product(m, Translation(4, 5, 6));
  return m;
}

HostKeyRecord Record(float time, std::vector<float> value, float tension = 0, float continuity = 0,
                     float bias = 0) {
  // Value-initialised, so the components a caller leaves out stay zero. The list must not be
  // longer than the record's value array: positions and scales pass three numbers, rotations four.
  HostKeyRecord key{};
  key.time = time;
  key.tension = tension;
  key.continuity = continuity;
  key.bias = bias;
  for (size_t i = 0; i < value.size(); ++i) key.value[i] = value[i];
  return key;
}

// Runs the keyframe set-up, which reduces the transforms when animation
// is saved.
void PrepareKeyframes(ExportHost& host, bool animation) {
  // The setting is stored before Chunks hands over a writer, so the writer finds it whenever it
  // reads it.
  host.services.SetIntSetting(kPluginId, "anim\\enable", animation ? 1 : 0);
  // ASSERT_EQ returns from the lambda alone, which must therefore return void; the calling test
  // runs on after a failed set-up.
  host.Chunks(true, [](CobWriter& writer) { ASSERT_EQ(writer.SetUpKeyframes(), 1); });
}

// Compares within 1e-6, since the quarter turn comes from float constants and its entries need not
// be exactly 0 and 1. A mismatch is reported under the given name and the test goes on.
void ExpectMatrix(RefServices& services, const Matrix4d& got, const Matrix4d& expected,
                  const std::string& what) {
  EXPECT_EQ(services.MatricesEqual(got, expected, 1e-6), 1) << what;
}

// Each case starts from scale, turn and move together, adds one key to the chosen tracks and
// expects the keyed parts to be gone from the node, because the channel carries them. With
// rotation keys alone, scale times move is left. With animation off the node keeps all three parts
// despite its keys.
TEST(ExportAnimation, KeepsOfEachTransformWhatNoKeyAnimates) {
  struct Case {
    const char* name;
    bool animation, position, rotation, scale;
  };
  const Case cases[] = {
      {"no keys", true, false, false, false},
      {"rotation keys", true, false, true, false},
      {"position keys", true, true, false, false},
      {"scale keys", true, false, false, true},
      {"keys on every track", true, true, true, true},
      {"keys, animation not saved", false, true, true, true},
  };
  for (const Case& c : cases) {
    ExportHost host;
    TestNode& node = host.AddNode(16, nullptr, kGroup, "Arm");
    node.LocalTransform() = Local(true, true, true);
    // A top-level node's world transform equals its local one, so both start alike and both must
    // come out reduced in the same way.
    node.WorldTransform() = node.LocalTransform();
    // The key's position (1, 2, 3) differs from the node's move (4, 5, 6): having a key is what
    // removes the part, whatever value the key holds.
    if (c.position) host.services.keyframes.AddKey(node, kSubTrackPosition, Record(0, {1, 2, 3}));
    if (c.rotation)
      host.services.keyframes.AddKey(node, kSubTrackRotation, Record(0, {0, 0, 0, 1}));
    if (c.scale) host.services.keyframes.AddKey(node, kSubTrackScale, Record(0, {1, 1, 1}));
    PrepareKeyframes(host, c.animation);
    // A part stays unless animation is saved and its own track has keys, hence the negated pairs
    // below.
    const bool reduced = c.animation;
    const Matrix4d expected =
        Local(!(reduced && c.scale), !(reduced && c.rotation), !(reduced && c.position));
    ExpectMatrix(host.services, node.LocalTransform(), expected, c.name);
    ExpectMatrix(host.services, node.WorldTransform(), expected, c.name);
  }
}

// The test sets local transforms and leaves the world ones to the set-up. Arm's move is keyed, so
// its world becomes the identity and Hand's world is just its own local transform. Finger has a
// rotation key, but its transform holds no turn, so its move stays and is carried through Hand.
TEST(ExportAnimation, ChildrenTakeTheirWorldFromTheReducedParent) {
  ExportHost host;
  TestNode& arm = host.AddNode(16, nullptr, kGroup, "Arm");
  TestNode& hand = host.AddNode(32, &arm, kGroup, "Hand");
  TestNode& finger = host.AddNode(48, &hand, kGroup, "Finger");
  arm.LocalTransform() = Translation(10, 0, 0);
  hand.LocalTransform() = Local(false, true, true);  // turned and moved, no keys
  finger.LocalTransform() = Translation(0, 1, 0);
  host.services.keyframes.AddKey(arm, kSubTrackPosition, Record(0, {10, 0, 0}));
  host.services.keyframes.AddKey(finger, kSubTrackRotation, Record(0, {0, 0, 0, 1}));
  PrepareKeyframes(host, true);
  ExpectMatrix(host.services, arm.WorldTransform(), refmath::Identity(), "arm");
  ExpectMatrix(host.services, hand.WorldTransform(), Local(false, true, true), "hand");
  ExpectMatrix(host.services, finger.WorldTransform(),
               refmath::Product(Translation(0, 1, 0), Local(false, true, true)), "finger");
}

// Every link adds a move of 1, except the first, whose position key takes its move out, so the
// last link ends at 99999. A walk that called itself for each child would need a hundred thousand
// nested calls here. Sums of whole doubles this small are exact, so the result is compared without
// a tolerance.
TEST(ExportAnimation, PropagatesDownAHundredThousandLevels) {
  constexpr int kDepth = 100000;
  ExportHost host;
  TestNode* parent = nullptr;
  for (int i = 0; i < kDepth; ++i) {
    TestNode& node = host.AddNode(16 * (i + 1), parent, kGroup, "Link");
    node.LocalTransform() = Translation(1, 0, 0);
    parent = &node;
  }
  host.services.keyframes.AddKey(*host.nodes.front(), kSubTrackPosition, Record(0, {0, 0, 0}));
  PrepareKeyframes(host, true);
  // The first link's move is carried by its key.
  EXPECT_EQ(host.nodes.back()->WorldTransform().at(3, 0), kDepth - 1.0);
}

// A channel's id is its node's id plus 10 for Move, 11 for Scale and 12 for Rotate, with the node
// as parent: Arm (16) gives 26 and 28, Hand (32) gives 43. The channels come right after their
// node's chunk and before its children. Node ids 16 apart keep these derived ids from colliding.
TEST(ExportAnimation, WritesAChannelForEachKeyedTrackAfterTheNodesChunks) {
  using C = std::tuple<std::string, long, long>;
  for (const bool animation : {true, false}) {
    ExportHost host;
    host.services.SetIntSetting(kPluginId, "anim\\enable", animation ? 1 : 0);
    TestNode& arm = host.AddNode(16, nullptr, kGroup, "Arm");
    TestNode& hand = host.AddNode(32, &arm, kGroup, "Hand");
    // With a second child, Arm gets no dummy polyhedron; an animated group with exactly one child
    // would add a PolH chunk to the list below.
    host.AddNode(48, &arm, kGroup, "Thumb");
    for (float time : {0.0f, 0.5f, 1.0f}) {
      host.services.keyframes.AddKey(arm, kSubTrackPosition, Record(time, {time, 0, 0}));
    }
    for (float time : {0.0f, 2.0f}) {
      host.services.keyframes.AddKey(arm, kSubTrackRotation, Record(time, {0, 0, 0, 1}));
    }
    host.services.keyframes.AddKey(hand, kSubTrackScale, Record(0, {1, 1, 1}));
    const std::string file = host.Export(true);
    // The keys are still in the module when animation is off, yet no channel may appear, and the
    // checks that follow hold for the animated file alone.
    if (!animation) {
      EXPECT_EQ(file.find("Chan"), std::string::npos);
      continue;
    }
    EXPECT_EQ(ChunkList(file), (std::vector<C>{{"Grou", 16, 0},
                                               {"Chan", 26, 16},
                                               {"Chan", 28, 16},
                                               {"Grou", 32, 16},
                                               {"Chan", 43, 32},
                                               {"Grou", 48, 16},
                                               {"END ", 0, 0}}));
    // The frames number counts keys, not length: the rotation keys reach 2 seconds and still give
    // frames 2.
    EXPECT_NE(file.find("Name Global\ntype Move\nflags 1 frames 3\n"), std::string::npos);
    EXPECT_NE(file.find("Name Global\ntype Rotate\nflags 1 frames 2\n"), std::string::npos);
    EXPECT_NE(file.find("Name Global\ntype Scale\nflags 1 frames 1\n"), std::string::npos);
  }
}

// The one Chan chunk of a node (id 16) with two keys on one sub-track.
std::string ChannelOf(int subTrack, bool ascii) {
  ExportHost host;
  host.services.SetIntSetting(kPluginId, "anim\\enable", 1);
  TestNode& node = host.AddNode(16, nullptr, kGroup, "Arm");
  // Rotations need four values, the other tracks three. The second key below passes four for every
  // track, and a position or scale writes just the first three of them.
  const std::vector<float> first = subTrack == kSubTrackRotation
                                       ? std::vector<float>{0.1f, 0.2f, 0.3f, 0.9f}
                                       : std::vector<float>{1, 2, 3};
  host.services.keyframes.AddKey(node, subTrack, Record(0, first, 0.25f, -0.5f, 1));
  // 0.51 s is frame 15.3: written as the whole frame 15.
  host.services.keyframes.AddKey(node, subTrack, Record(0.51f, {0.5f, 0.5f, 0.5f, 0.5f}));
  return host.Chunks(ascii, [&node](CobWriter& writer) {
    writer.SetUpKeyframes();
    writer.WriteChannels(&node);
  });
}

// The text form's size is one more than the body's length, which is why an empty END chunk has
// size 1.
std::string AsciiChunk(long id, const std::string& body) {
  return CobBuilder::ChunkHeaderBytes(true, "Chan", 0, 9, id, 16,
                                      static_cast<long>(body.size()) + 1) +
         body;
}

// The binary form's size is exactly the number of body bytes, without the extra one of the text
// form.
std::string BinaryChunk(long id, const CobBody& body) {
  return CobBuilder::ChunkHeaderBytes(false, "Chan", 0, 9, id, 16,
                                      static_cast<long>(body.data().size())) +
         body.data();
}

TEST(ExportAnimation, WritesChannelsByteForByte) {
  EXPECT_EQ(ChannelOf(kSubTrackPosition, true),
            AsciiChunk(26,
                       "Name Global\ntype Move\nflags 1 frames 2\n"
                       "time 0 acc 0 t 0.25 c -0.5 b 1 position 1 2 3\n"
                       "time 15 acc 0 t 0 c 0 b 0 position 0.5 0.5 0.5\n"));
  // The rotation in file order: the host's fourth value first.
  EXPECT_EQ(ChannelOf(kSubTrackRotation, true),
            AsciiChunk(28,
                       "Name Global\ntype Rotate\nflags 1 frames 2\n"
                       "time 0 acc 0 t 0.25 c -0.5 b 1 orientation 0.9 0.1 0.2 0.3\n"
                       "time 15 acc 0 t 0 c 0 b 0 orientation 0.5 0.5 0.5 0.5\n"));

  CobBody rotation(false);
  rotation.counted("Global").counted("Rotate").i16(1).i16(2);
  // Each key is time, acc, tension, continuity and bias, then the rotation with its fourth value
  // moved to the front: {0.1, 0.2, 0.3, 0.9} is written as 0.9, 0.1, 0.2, 0.3.
  rotation.f32(0).f32(0).f32(0.25f).f32(-0.5f).f32(1).f32(0.9f).f32(0.1f).f32(0.2f).f32(0.3f);
  rotation.f32(15).f32(0).f32(0).f32(0).f32(0).f32(0.5f).f32(0.5f).f32(0.5f).f32(0.5f);
  EXPECT_EQ(ChannelOf(kSubTrackRotation, false), BinaryChunk(28, rotation));

  // A scale is a 48-byte block with x, y and z on its diagonal.
  CobBody scale(false);
  scale.counted("Global").counted("Scale").i16(1).i16(2);
  scale.f32(0).f32(0).f32(0.25f).f32(-0.5f).f32(1);
  // Twelve floats, three rows of four, with the fourth column zero.
  scale.f32(1).f32(0).f32(0).f32(0).f32(0).f32(2).f32(0).f32(0).f32(0).f32(0).f32(3).f32(0);
  scale.f32(15).f32(0).f32(0).f32(0).f32(0);
  scale.f32(0.5f).f32(0).f32(0).f32(0).f32(0).f32(0.5f).f32(0).f32(0).f32(0).f32(0).f32(0.5f);
  // The twelfth float, which closes the last row of the second key's block.
  scale.f32(0);
  EXPECT_EQ(ChannelOf(kSubTrackScale, false), BinaryChunk(27, scale));
}

}  // namespace
