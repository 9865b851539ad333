// Keys an object file cannot hold: each node has room for eleven channel
// chunks of 65,535 keys, and cobtool names what is beyond them.
#include <gtest/gtest.h>

#include "format/channel_plan.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/hosting/key_limits.h"

namespace {

TEST(ChannelPlan, SplitsLongTracksIntoChunksAtTheSpareIds) {
  const auto plans = PlanChannels([](int subTrack) {
    return subTrack == kSubTrackPosition ? 2 * kMostKeysInChannel + 5
           : subTrack == kSubTrackScale  ? 0
                                         : 3;
  });
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].subTrack, kSubTrackPosition);
  ASSERT_EQ(plans[0].chunks.size(), 3u);
  EXPECT_EQ(plans[0].chunks[0].idOffset, 10);
  EXPECT_EQ(plans[0].chunks[1].idOffset, 3);
  EXPECT_EQ(plans[0].chunks[2].idOffset, 4);
  EXPECT_EQ(plans[0].chunks[2].firstKey, 2 * kMostKeysInChannel);
  EXPECT_EQ(plans[0].chunks[2].keyCount, 5);
  EXPECT_TRUE(plans[1].chunks.empty());
  ASSERT_EQ(plans[2].chunks.size(), 1u);
  EXPECT_EQ(plans[2].chunks[0].idOffset, 12);
  for (const SubTrackPlan& plan : plans) EXPECT_EQ(plan.unwritten, 0);
}

TEST(KeyLimits, NamesTheObjectsWithKeysBeyondTheChunksTheyHaveRoomFor) {
  RefScene scene;
  HostObject* arm = scene.CreateMesh();
  arm->SetName("Arm");
  HostObjectTracks* tracks = scene.GetAnimation(1)->GetObjectTracks(arm);
  // The first chunk and the eight spare ones hold nine times 65,535.
  const int64_t fits = 9 * int64_t{kMostKeysInChannel};
  for (int64_t k = 0; k < fits + 7; ++k) {
    const float value[3] = {static_cast<float>(k), 0, 0};
    tracks->AddPositionKey(static_cast<float>(k) / 30)->SetVector(value);
  }
  const std::vector<KeysLeftOut> leftOut = KeysAnObjectFileCannotHold(scene);
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_EQ(leftOut[0].object, "Arm");
  EXPECT_EQ(leftOut[0].keys, 7);
}

}  // namespace
