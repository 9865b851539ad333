// One key of a Chan chunk as it goes out, in either form, and the words
// every written channel begins with.
#pragma once

#include <cstdint>

struct HostKeyRecord;
class LineFormatter;

constexpr int16_t kChannelMajor = 0, kChannelMinor = 9;
constexpr char kChannelName[] = "Global";
constexpr int16_t kChannelFlags = 1;

// The most floats a binary key record holds.
constexpr int kMostKeyFloats = 17;

// The ASCII line of a key of the sub-track at frame, without its line feed.
const char* FormatChannelKeyLine(int subTrack, const HostKeyRecord& key, float frame,
                                 LineFormatter* line);
// The binary record of the key, as floats in the order written (a scale's
// last word, an int32 0, as the float 0); their count.
int ChannelKeyFloats(int subTrack, const HostKeyRecord& key, float frame,
                     float floats[kMostKeyFloats]);
