/*
 * Turns one animation key into either an ASCII line or a row of floats for the binary form. Both
 * begin with the frame, a zero, tension, continuity and bias, then differ by sub-track in the
 * value that follows, so a change to one form usually needs its match in the other.
 */
#include "format/channel_key.h"

#include "format/text.h"
#include "host/animation.h"

namespace {

constexpr double kAcc = 0;
// A binary scale value: three rows of four floats, x, y and z on the
// diagonal.
constexpr int kScaleBlockFloats = 12;
// In rows of four, the diagonal sits at 0, 4 + 1 and 8 + 2. A scale of 2, 3, 4 becomes 2 0 0 0, 0
// 3 0 0, 0 0 4 0.
constexpr int kScaleDiagonal[3] = {0, 5, 10};
constexpr int kHeadFloats = 5;

}  // namespace

const char* FormatChannelKeyLine(int subTrack, const HostKeyRecord& key, float frame,
                                 LineFormatter* line) {
  const float* v = key.value;
  if (subTrack == kSubTrackRotation) {
    return line->Format("time %g acc %g t %g c %g b %g orientation %g %g %g %g", frame, kAcc,
                        key.tension, key.continuity, key.bias, v[3], v[0], v[1], v[2]);
  }
  if (subTrack == kSubTrackPosition) {
    return line->Format("time %g acc %g t %g c %g b %g position %g %g %g", frame, kAcc, key.tension,
                        key.continuity, key.bias, v[0], v[1], v[2]);
  }
  return line->Format("time %g acc %g t %g c %g b %g size %g %g %g", frame, kAcc, key.tension,
                      key.continuity, key.bias, v[0], v[1], v[2]);
}

// Returns 9 floats for rotation, 8 for position and 17 for any other sub-track, which fills the
// array exactly.
int ChannelKeyFloats(int subTrack, const HostKeyRecord& key, float frame,
                     float floats[kMostKeyFloats]) {
  const float head[kHeadFloats] = {frame, 0, key.tension, key.continuity, key.bias};
  for (int i = 0; i < kHeadFloats; ++i) floats[i] = head[i];
  float* value = floats + kHeadFloats;
  const float* v = key.value;
  if (subTrack == kSubTrackRotation) {
    // File order: the host's fourth value first.
    const float fileOrder[4] = {v[3], v[0], v[1], v[2]};
    for (int i = 0; i < 4; ++i) value[i] = fileOrder[i];
    return kHeadFloats + 4;
  }
  if (subTrack == kSubTrackPosition) {
    for (int i = 0; i < 3; ++i) value[i] = v[i];
    return kHeadFloats + 3;
  }
  for (int i = 0; i < kScaleBlockFloats; ++i) value[i] = 0;
  for (int i = 0; i < 3; ++i) value[kScaleDiagonal[i]] = v[i];
  return kHeadFloats + kScaleBlockFloats;
}
