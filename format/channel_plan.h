// How a node's keys go out as Chan chunks. A chunk counts its keys in a
// 16-bit field: unsigned in the binary form, printed signed in the ASCII
// form, so an ASCII chunk holds at most 32,767 keys and readers that take
// the count as signed read it as written. A sub-track of more keys takes
// several chunks of one type: the first at the type's own id offset from
// the node's id, each further one at an offset the node's other chunks
// leave free. Keys beyond what those chunks hold do not fit in the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

constexpr int32_t kMostBinaryKeysInChannel = 0xFFFF;
constexpr int32_t kMostAsciiKeysInChannel = 0x7FFF;

constexpr int32_t MostKeysInChannel(bool ascii) {
  return ascii ? kMostAsciiKeysInChannel : kMostBinaryKeysInChannel;
}

struct ChannelChunk {
  int32_t idOffset;  // from the node's chunk id
  int32_t firstKey;
  int32_t keyCount;
};

struct SubTrackPlan {
  int subTrack;
  std::vector<ChannelChunk> chunks;
  int64_t unwritten = 0;  // keys no chunk holds
};

// The chunks of the three sub-tracks in the order they are written:
// position, scale, rotation. keyCount gives a sub-track's key count.
template <typename KeyCount>
std::vector<SubTrackPlan> PlanChannels(KeyCount keyCount, bool ascii);

// The keys of the plans that no chunk holds.
int64_t UnwrittenKeys(const std::vector<SubTrackPlan>& plans);

// The sub-tracks in writing order, with the id offset of each one's first
// chunk and its channel type.
struct ChannelSlot {
  int subTrack;
  int32_t idOffset;
  const char* type;
};
extern const ChannelSlot kChannelOrder[3];
// The offsets a node's chunks leave free (Unit takes 1, Hidn 2, the
// channels 10 to 12, a placeholder 13 and its Hidn 15).
extern const int32_t kSpareChannelOffsets[8];

template <typename KeyCount>
std::vector<SubTrackPlan> PlanChannels(KeyCount keyCount, bool ascii) {
  const int32_t most = MostKeysInChannel(ascii);
  std::vector<SubTrackPlan> plans;
  size_t spare = 0;
  for (const ChannelSlot& type : kChannelOrder) {
    SubTrackPlan plan{type.subTrack, {}, 0};
    const int64_t count = keyCount(type.subTrack);
    for (int64_t first = 0; first < count; first += most) {
      const auto keys = static_cast<int32_t>(std::min<int64_t>(most, count - first));
      if (first == 0) {
        plan.chunks.push_back({type.idOffset, 0, keys});
      } else if (spare < std::size(kSpareChannelOffsets)) {
        plan.chunks.push_back({kSpareChannelOffsets[spare++], static_cast<int32_t>(first), keys});
      } else {
        plan.unwritten += keys;
      }
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}
