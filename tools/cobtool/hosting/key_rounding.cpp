/*
 * Goes through the tracks of each animated object, skipping those that hold nothing but the rest
 * pose, and tallies how many key times change when they pass through a whole frame number and
 * back.
 */
#include "tools/cobtool/hosting/key_rounding.h"

#include <algorithm>
#include <cmath>

#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tools/cobtool/hosting/scene_view.h"

namespace {

// The time a reader takes from the frame the export writes for time: the
// frame over the rate, divided in float as the plug-in divides it.
float TimeReadBack(float time, float rate) { return RefKeyframes::NearestFrame(time, rate) / rate; }

void RoundTrack(const RefObjectTracks& tracks, int subTrack, float rate, KeyRounding* rounding) {
  for (int k = 0; k < tracks.KeyCount(subTrack); ++k) {
    const float time = tracks.Key(subTrack, k)->time();
    ++rounding->keys;
    // The comparison is exact, in float. At 30 frames per second, 0.5 becomes frame 15 and reads
    // back as 0.5, so it stays; 0.51 is 15.3 frames, reads back as 0.5 and counts as moved by
    // about 0.3.
    if (TimeReadBack(time, rate) == time) continue;
    const double frames = static_cast<double>(time) * rate;
    ++rounding->moved;
    rounding->largestMove =
        std::max(rounding->largestMove, std::fabs(RefKeyframes::NearestFrame(time, rate) - frames));
  }
}

}  // namespace

KeyRounding RoundKeyTimes(RefScene& scene, float framesPerSecond) {
  KeyRounding rounding;
  const RefAnimation* animation = scene.animation();
  if (animation == nullptr) return rounding;
  const SceneRoles roles(scene);
  HostList* objects = scene.Objects();
  for (int i = 0; i < objects->Count(); ++i) {
    auto* object = ListItem<RefObject>(objects, i);
    const RefObjectTracks* tracks = animation->FindTracks(object);
    if (tracks == nullptr || roles.Of(object) == ObjectRole::kPlaceholder) continue;
    // Taken once per object, since each of its sub-tracks is compared with the same rest
    // transform.
    const MatrixParts rest = RestParts(*object);
    for (const TrackName& track : kTrackNames) {
      if (HoldsOnlyRestKey(*tracks, track.subTrack, rest)) continue;
      RoundTrack(*tracks, track.subTrack, framesPerSecond, &rounding);
    }
  }
  return rounding;
}
