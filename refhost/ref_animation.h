// The scene's animation controller: the frame rate and, per object, keys
// on three sub-tracks (position, rotation, scale) kept in time order.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/animation.h"

class RefKey final : public HostKey {
 public:
  explicit RefKey(float time) : time_(time) {}
  void SetVector(const float value[3]) override;
  void GetVector(float value[3]) const override;
  void SetRotation(const Rotation4f& rotation) override;
  void GetRotation(Rotation4f* rotation) const override;
  float& Tension() override { return tension_; }
  float& Continuity() override { return continuity_; }
  float& Bias() override { return bias_; }

  float time() const { return time_; }
  float tension() const { return tension_; }
  float continuity() const { return continuity_; }
  float bias() const { return bias_; }
  // x, y, z of a vector key; x, y, z, w of a rotation key.
  const float* value() const { return value_; }

 private:
  float time_;
  float value_[4] = {0, 0, 0, 1};
  float tension_ = 0, continuity_ = 0, bias_ = 0;
};

class RefObjectTracks final : public HostObjectTracks {
 public:
  // Keys are kept in time order; a key added at the time of a key already
  // there comes after it. A time that is not a number sorts after all others.
  HostKey* AddPositionKey(float time) override { return AddKey(kSubTrackPosition, time); }
  HostKey* AddRotationKey(float time) override { return AddKey(kSubTrackRotation, time); }
  HostKey* AddScaleKey(float time) override { return AddKey(kSubTrackScale, time); }
  // 0 / null for a sub-track other than 1, 2, 3 or an index out of range.
  int KeyCount(int subTrack) const override;
  HostKey* KeyAt(int subTrack, int index) override;
  uint32_t GetTrackFlags(int subTrack) const override;
  void SetTrackFlags(int subTrack, uint32_t flags) override;

  const RefKey* Key(int subTrack, int index) const;

 private:
  struct Track {
    // In the order added until the next read sorts them: keys that arrive
    // out of time order cost a sort, not a move of every later key each.
    std::vector<std::unique_ptr<RefKey>> keys;
    bool sorted = true;
    uint32_t flags = 0;
  };
  HostKey* AddKey(int subTrack, float time);
  // The sub-track in time order; null for a number other than 1, 2, 3.
  const Track* Find(int subTrack) const;

  mutable Track tracks_[3];
};

class RefAnimation final : public HostAnimation {
 public:
  // Rates that are not positive are refused; the rate stays.
  void SetFrameRate(float framesPerSecond) override;
  void Notify(int code) override { notifications_.push_back(code); }
  // The object's tracks, made empty on first use.
  HostObjectTracks* GetObjectTracks(HostObject* object) override;

  float frameRate() const { return frameRate_; }
  const std::vector<int>& notifications() const { return notifications_; }
  // Null when the object has no tracks.
  const RefObjectTracks* FindTracks(const HostObject* object) const;
  void ForgetObject(const HostObject* object) { tracks_.erase(object); }

 private:
  float frameRate_ = 30.0f;
  std::vector<int> notifications_;
  std::unordered_map<const HostObject*, std::unique_ptr<RefObjectTracks>> tracks_;
};
