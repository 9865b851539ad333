/*
 * Turns the keys an axis object holds for a light or camera back into channel chunks.
 * KeyedAxisAbove finds the axis and tells whether it has anything to write; WriteAxisKeys then
 * plans the chunks and writes each key, as text or binary, after FileKey has taken the rest place
 * out of it. Both count keys through WrittenKeyCount, so they agree on which sub-tracks are empty.
 */
#include "tools/cobtool/hosting/scene_keys.h"

#include "format/channel_key.h"
#include "format/channel_plan.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "host/animation.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tools/cobtool/hosting/body_writer.h"

namespace {

const RefObjectTracks* TracksOf(RefScene& scene, const HostObject& object) {
  return scene.animation() ? scene.animation()->FindTracks(&object) : nullptr;
}

// The keys of a sub-track that say more than the rest place.
int WrittenKeyCount(const RefObjectTracks& tracks, int subTrack, const MatrixParts& rest) {
  return HoldsOnlyRestKey(tracks, subTrack, rest) ? 0 : tracks.KeyCount(subTrack);
}

// The key as the file holds it: the import added the rest translation to
// positions, turned rotations by the rest rotation and scaled sizes by the
// rest scale.
HostKeyRecord FileKey(const RefKey& key, int subTrack, const MatrixParts& rest) {
  HostKeyRecord record{Unsigned(key.time()),
                       Unsigned(key.tension()),
                       Unsigned(key.continuity()),
                       Unsigned(key.bias()),
                       {}};
  const float* v = key.value();
  if (subTrack == kSubTrackRotation) {
    // Negating the first three components and keeping the fourth inverts a unit quaternion, so
    // composing the key with it takes the rest rotation off again.
    const Rotation4f undo{
        {-rest.rotation[0], -rest.rotation[1], -rest.rotation[2], rest.rotation[3]}};
    const Rotation4f file = refmath::Compose({{v[0], v[1], v[2], v[3]}}, undo);
    for (int i = 0; i < 4; ++i) record.value[i] = Unsigned(file.v[i]);
    return record;
  }
  for (int i = 0; i < 3; ++i) {
    // With a rest translation of 5 a position of 7 is written as 2; with a rest scale of 2 a size
    // of 6 is written as 3. A rest scale of 0 cannot be divided out, so that value stays as it is.
    float value = v[i];
    if (subTrack == kSubTrackPosition) value -= rest.translation[i];
    if (subTrack == kSubTrackScale && rest.scale[i] != 0) value /= rest.scale[i];
    record.value[i] = Unsigned(value);
  }
  return record;
}

}  // namespace

HostObject* KeyedAxisAbove(RefScene& scene, const SceneRoles& roles, const HostObject& object) {
  HostObject* axis = object.Parent();
  // A parent that merely groups the object, or is the axis of another one, does not count, even if
  // it has keys.
  if (axis == nullptr || roles.OwnerOf(axis) != &object) return nullptr;
  const RefObjectTracks* tracks = TracksOf(scene, *axis);
  if (tracks == nullptr) return nullptr;
  const MatrixParts rest = RestParts(*axis);
  for (const ChannelSlot& slot : kChannelOrder) {
    if (WrittenKeyCount(*tracks, slot.subTrack, rest) > 0) return axis;
  }
  return nullptr;
}

void WriteAxisKeys(BodyWriter& body, RefScene& scene, HostObject& axis, int32_t parentId,
                   float framesPerSecond, int32_t* nextId) {
  // Dereferenced without a test: the axis must have tracks, as one returned by KeyedAxisAbove
  // does.
  const RefObjectTracks& tracks = *TracksOf(scene, axis);
  const MatrixParts rest = RestParts(axis);
  const auto keyCount = [&](int subTrack) { return WrittenKeyCount(tracks, subTrack, rest); };
  LineFormatter line;
  for (const SubTrackPlan& plan : PlanChannels(keyCount, body.ascii())) {
    const char* type = "";
    for (const ChannelSlot& slot : kChannelOrder) {
      if (slot.subTrack == plan.subTrack) type = slot.type;
    }
    for (const ChannelChunk& chunk : plan.chunks) {
      body.Begin("Chan", kChannelMinor, (*nextId)++, parentId);
      // The file's count is 16 bits wide: 40000 keys are stored as -25536, which has the same
      // bits. The loop below runs on the full count.
      const auto fileCount = static_cast<int16_t>(static_cast<uint16_t>(chunk.keyCount));
      if (body.ascii()) {
        body.Format("Name %s", kChannelName);
        body.Format("type %s", type);
        body.Format("flags %hx frames %hd", static_cast<unsigned short>(kChannelFlags),
                    static_cast<short>(fileCount));
      } else {
        WriteCountedString(body.stream(), kChannelName);
        WriteCountedString(body.stream(), type);
        body.Int16(kChannelFlags);
        body.Int16(fileCount);
      }
      for (int32_t i = chunk.firstKey; i < chunk.firstKey + chunk.keyCount; ++i) {
        const HostKeyRecord key = FileKey(*tracks.Key(plan.subTrack, i), plan.subTrack, rest);
        const float frame = RefKeyframes::NearestFrame(key.time, framesPerSecond);
        if (body.ascii()) {
          body.Line(FormatChannelKeyLine(plan.subTrack, key, frame, &line));
        } else {
          // The call fills the array and gives the number of floats to write.
          float floats[kMostKeyFloats];
          body.Floats(floats, ChannelKeyFloats(plan.subTrack, key, frame, floats));
        }
      }
      body.End();
    }
  }
}
