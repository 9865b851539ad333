// How a node's keys are split into Chan chunks: at most 32,767 keys a chunk
// in the ASCII form, 65,535 in the binary form, the further chunks at the
// ids the node's other chunks leave free, and what is beyond them counted.
#include <gtest/gtest.h>

#include <string>

#include "format/channel_plan.h"
#include "host/animation.h"

namespace {

TEST(ChannelPlan, SplitsLongTracksIntoChunksAtTheSpareIds) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    const int32_t most = MostKeysInChannel(ascii);
    const auto plans = PlanChannels(
        [most](int subTrack) {
          return subTrack == kSubTrackPosition ? 2 * most + 5 : subTrack == kSubTrackScale ? 0 : 3;
        },
        ascii);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].subTrack, kSubTrackPosition);
    ASSERT_EQ(plans[0].chunks.size(), 3u);
    EXPECT_EQ(plans[0].chunks[0].idOffset, 10);
    EXPECT_EQ(plans[0].chunks[0].keyCount, most);
    EXPECT_EQ(plans[0].chunks[1].idOffset, 3);
    EXPECT_EQ(plans[0].chunks[1].firstKey, most);
    EXPECT_EQ(plans[0].chunks[2].idOffset, 4);
    EXPECT_EQ(plans[0].chunks[2].firstKey, 2 * most);
    EXPECT_EQ(plans[0].chunks[2].keyCount, 5);
    EXPECT_TRUE(plans[1].chunks.empty());
    ASSERT_EQ(plans[2].chunks.size(), 1u);
    EXPECT_EQ(plans[2].chunks[0].idOffset, 12);
    EXPECT_EQ(UnwrittenKeys(plans), 0);
  }
}

// The eight spare ids are shared by the three tracks, in writing order.
TEST(ChannelPlan, CountsTheKeysBeyondTheNodesChunks) {
  struct Case {
    bool ascii;
    int64_t position, scale, rotation;
    int64_t unwritten;
  };
  constexpr int64_t kAscii = kMostAsciiKeysInChannel, kBinary = kMostBinaryKeysInChannel;
  const Case cases[] = {
      {true, 9 * kAscii, 0, 0, 0},
      {true, 9 * kAscii + 1, 0, 0, 1},
      {true, 600000, 0, 0, 600000 - 9 * kAscii},
      {false, 9 * kBinary, 0, 0, 0},
      {false, 9 * kBinary + 7, 0, 0, 7},
      {false, 600000, 0, 0, 600000 - 9 * kBinary},
      // Each track's first chunk has an id of its own.
      {true, 5 * kAscii, 5 * kAscii, 1, 0},
      {true, 5 * kAscii, 5 * kAscii + 1, 1, 1},
      {false, 5 * kBinary, 4 * kBinary, 3 * kBinary, kBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.scale) + " " +
                 std::to_string(c.rotation) + (c.ascii ? " ASCII" : " binary"));
    const auto plans = PlanChannels(
        [&c](int subTrack) {
          return subTrack == kSubTrackPosition ? c.position
                 : subTrack == kSubTrackScale  ? c.scale
                                               : c.rotation;
        },
        c.ascii);
    EXPECT_EQ(UnwrittenKeys(plans), c.unwritten);
    for (const SubTrackPlan& plan : plans) {
      for (const ChannelChunk& chunk : plan.chunks) {
        EXPECT_GT(chunk.keyCount, 0);
        EXPECT_LE(chunk.keyCount, MostKeysInChannel(c.ascii));
      }
    }
  }
}

}  // namespace
