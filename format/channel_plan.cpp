/*
 * Holds the tables from which PlanChannels takes chunk types and id offsets, and totals the keys
 * its plans leave out.
 */
#include "format/channel_plan.h"

#include "host/animation.h"

const ChannelSlot kChannelOrder[3] = {
    {kSubTrackPosition, 10, "Move"},
    {kSubTrackScale, 11, "Scale"},
    {kSubTrackRotation, 12, "Rotate"},
};

const int32_t kSpareChannelOffsets[8] = {3, 4, 5, 6, 7, 8, 9, 14};

int64_t UnwrittenKeys(const std::vector<SubTrackPlan>& plans) {
  int64_t keys = 0;
  for (const SubTrackPlan& plan : plans) keys += plan.unwritten;
  return keys;
}
