#include "refhost/ref_animation.h"

#include <algorithm>

void RefKey::SetVector(const float value[3]) { std::copy(value, value + 3, value_); }
void RefKey::GetVector(float value[3]) const { std::copy(value_, value_ + 3, value); }
void RefKey::SetRotation(const Rotation4f& rotation) {
  std::copy(rotation.v, rotation.v + 4, value_);
}
void RefKey::GetRotation(Rotation4f* rotation) const { std::copy(value_, value_ + 4, rotation->v); }

const RefObjectTracks::Track* RefObjectTracks::Find(int subTrack) const {
  if (subTrack < kSubTrackPosition || subTrack > kSubTrackScale) return nullptr;
  return &tracks_[subTrack - kSubTrackPosition];
}

HostKey* RefObjectTracks::AddKey(int subTrack, float time) {
  auto& keys = tracks_[subTrack - kSubTrackPosition].keys;
  auto at =
      std::upper_bound(keys.begin(), keys.end(), time,
                       [](float t, const std::unique_ptr<RefKey>& key) { return t < key->time(); });
  return keys.insert(at, std::make_unique<RefKey>(time))->get();
}

int RefObjectTracks::KeyCount(int subTrack) const {
  const Track* track = Find(subTrack);
  return track ? static_cast<int>(track->keys.size()) : 0;
}

const RefKey* RefObjectTracks::Key(int subTrack, int index) const {
  const Track* track = Find(subTrack);
  if (track == nullptr || index < 0 || index >= static_cast<int>(track->keys.size()))
    return nullptr;
  return track->keys[static_cast<size_t>(index)].get();
}

HostKey* RefObjectTracks::KeyAt(int subTrack, int index) {
  return const_cast<RefKey*>(Key(subTrack, index));
}

uint32_t RefObjectTracks::GetTrackFlags(int subTrack) const {
  const Track* track = Find(subTrack);
  return track ? track->flags : 0;
}

void RefObjectTracks::SetTrackFlags(int subTrack, uint32_t flags) {
  if (Find(subTrack) != nullptr) tracks_[subTrack - kSubTrackPosition].flags = flags;
}

void RefAnimation::SetFrameRate(float framesPerSecond) {
  if (framesPerSecond > 0) frameRate_ = framesPerSecond;
}

HostObjectTracks* RefAnimation::GetObjectTracks(HostObject* object) {
  if (object == nullptr) return nullptr;
  auto& tracks = tracks_[object];
  if (!tracks) tracks = std::make_unique<RefObjectTracks>();
  return tracks.get();
}

const RefObjectTracks* RefAnimation::FindTracks(const HostObject* object) const {
  auto found = tracks_.find(object);
  return found == tracks_.end() ? nullptr : found->second.get();
}
