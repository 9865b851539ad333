/*
 * Goes through each object's position, rotation and scale keys and measures how far each key time
 * lies from its whole frame, only reading the scene.
 */
#include "tools/cobtool/key_rounding.h"

#include <algorithm>
#include <cmath>

#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/scene_view.h"

namespace {
constexpr double kUnnoticedMove = 1e-3;
}  // namespace

KeyRounding RoundKeyTimes(RefScene& scene) {
  KeyRounding rounding;
  const RefAnimation* animation = scene.animation();
  if (animation == nullptr) return rounding;
  HostList* objects = scene.Objects();
  for (int i = 0; i < objects->Count(); ++i) {
    const RefObjectTracks* tracks = animation->FindTracks(ListItem<HostObject>(objects, i));
    if (tracks == nullptr) continue;
    for (const TrackName& track : kTrackNames) {
      for (int k = 0; k < tracks->KeyCount(track.subTrack); ++k) {
        const float time = tracks->Key(track.subTrack, k)->time();
        // Widened to double first, so the product adds no float rounding of its own.
        const double frames = static_cast<double>(time) * RefKeyframes::kFramesPerSecond;
        const double move = std::fabs(RefKeyframes::NearestFrame(time) - frames);
        ++rounding.keys;
        // A key at frame 12.25 rounded to 12 has a move of 0.25 and counts; one at 12.0004 adds
        // only to keys.
        if (move >= kUnnoticedMove) {
          ++rounding.moved;
          rounding.largestMove = std::max(rounding.largestMove, move);
        }
      }
    }
  }
  return rounding;
}
