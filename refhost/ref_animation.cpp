/*
 * Stores animation keys per object and sub-track and hands them out in time order. Adding only
 * appends, and marks the sub-track unsorted when the new key is earlier than the last; reads of
 * keys go through Find, which sorts first if needed. An index may therefore name another key after
 * a late add, but key pointers stay valid, since each key has its own allocation.
 */
#include "refhost/ref_animation.h"

#include <algorithm>
#include <cmath>

// Leaves the fourth value as it was; a rotation uses the same storage and sets all four.
void RefKey::SetVector(const float value[3]) { std::copy(value, value + 3, value_); }
void RefKey::GetVector(float value[3]) const { std::copy(value_, value_ + 3, value); }
void RefKey::SetRotation(const Rotation4f& rotation) {
  std::copy(rotation.v, rotation.v + 4, value_);
}
void RefKey::GetRotation(Rotation4f* rotation) const { std::copy(value_, value_ + 4, rotation->v); }

namespace {

// Time order with every time that is not a number last, so that sorting
// sees a strict weak order whatever a file gave.
bool EarlierKey(const std::unique_ptr<RefKey>& a, const std::unique_ptr<RefKey>& b) {
  // Only b needs the test: when a alone is NaN, the comparison below is false by itself. Two NaN
  // times count as equal.
  if (std::isnan(b->time())) return !std::isnan(a->time());
  return a->time() < b->time();
}

}  // namespace

const RefObjectTracks::Track* RefObjectTracks::Find(int subTrack) const {
  if (subTrack < kSubTrackPosition || subTrack > kSubTrackScale) return nullptr;
  // Even a const read may reorder the keys here, which is why tracks_ is mutable.
  Track& track = tracks_[subTrack - kSubTrackPosition];
  if (!track.sorted) {
    std::stable_sort(track.keys.begin(), track.keys.end(), EarlierKey);
    track.sorted = true;
  }
  return &track;
}

HostKey* RefObjectTracks::AddKey(int subTrack, float time) {
  // The index is not range-checked; the three public Add calls pass fixed sub-track numbers.
  Track& track = tracks_[subTrack - kSubTrackPosition];
  auto key = std::make_unique<RefKey>(time);
  // Comparing with the last key is enough: after times 0 and 10, a key at 5 clears the flag, and
  // one at 20 does not set it again.
  if (!track.keys.empty() && EarlierKey(key, track.keys.back())) track.sorted = false;
  track.keys.push_back(std::move(key));
  return track.keys.back().get();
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
  if (subTrack >= kSubTrackPosition && subTrack <= kSubTrackScale) {
    tracks_[subTrack - kSubTrackPosition].flags = flags;
  }
}

void RefAnimation::SetFrameRate(float framesPerSecond) {
  // A NaN rate fails this comparison too.
  if (framesPerSecond > 0) frameRate_ = framesPerSecond;
}

HostObjectTracks* RefAnimation::GetObjectTracks(HostObject* object) {
  if (object == nullptr) return nullptr;
  auto& tracks = tracks_[object];
  if (!tracks) tracks = std::make_unique<RefObjectTracks>();
  return tracks.get();
}

const RefObjectTracks* RefAnimation::FindTracks(const HostObject* object) const {
  // Uses find, not the index operator, so that asking about an object adds no entry.
  auto found = tracks_.find(object);
  return found == tracks_.end() ? nullptr : found->second.get();
}
