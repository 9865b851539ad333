// The host's animation controller (import side) and keyframe module (export
// side).
#pragma once

#include <cstdint>

#include "host/list.h"
#include "host/types.h"

class HostObject;
class HostScene;

class HostKey {
 public:
  virtual void SetVector(const float value[3]) = 0;
  virtual void GetVector(float value[3]) const = 0;
  virtual void SetRotation(const Rotation4f& rotation) = 0;
  virtual void GetRotation(Rotation4f* rotation) const = 0;
  virtual float& Tension() = 0;
  virtual float& Continuity() = 0;
  virtual float& Bias() = 0;

 protected:
  ~HostKey() = default;
};

// The three key sub-tracks (SubTrack) of one object.
class HostObjectTracks {
 public:
  // Times are in seconds. Each returns the new key.
  virtual HostKey* AddPositionKey(float time) = 0;
  virtual HostKey* AddRotationKey(float time) = 0;
  virtual HostKey* AddScaleKey(float time) = 0;
  virtual int KeyCount(int subTrack) const = 0;
  virtual HostKey* KeyAt(int subTrack, int index) = 0;
  virtual uint32_t GetTrackFlags(int subTrack) const = 0;
  virtual void SetTrackFlags(int subTrack, uint32_t flags) = 0;

 protected:
  ~HostObjectTracks() = default;
};

class HostAnimation {
 public:
  virtual void SetFrameRate(float framesPerSecond) = 0;
  virtual void Notify(int code) = 0;
  virtual HostObjectTracks* GetObjectTracks(HostObject* object) = 0;

 protected:
  ~HostAnimation() = default;
};

// One node of the keyframe module's tree. Its id is the chunk id N that the
// export gives the node.
class HostKeyframeNode : public HostItem {
 public:
  enum KindBits : uint32_t {
    kNodePolyhedron = 1,
    kNodeGroup = 2,
    kNodeGroupAlso = 4,
  };
  // The parent node's id; 0 for a top-level node.
  virtual int32_t ParentId() const = 0;
  virtual HostObject* Object() const = 0;  // may be null
  virtual Matrix4d& LocalTransform() = 0;
  virtual Matrix4d& WorldTransform() = 0;
  virtual HostList* Children() const = 0;  // null for a leaf
  virtual const char* Name() const = 0;
  virtual uint32_t KindBits() const = 0;

 protected:
  ~HostKeyframeNode() = default;
};

// One key as the keyframe module reports it.
struct HostKeyRecord {
  float time;
  float tension;
  float continuity;
  float bias;
  float value[4];  // x, y, z (position, scale) or a rotation in host order
};

// The keyframe module, found under "KFSAVE".
class HostKeyframes {
 public:
  virtual void SetScene(HostScene* scene) = 0;
  // Option words 0, 1 and 2.
  virtual uint32_t& OptionWord(int index) = 0;
  virtual void SetNumber(int32_t number) = 0;
  virtual void SetSettingsId(const HostGuid& id) = 0;
  // Builds the node tree; 0 on failure.
  virtual int Prepare() = 0;
  // The top-level nodes after Prepare; null before.
  virtual HostList* TopLevelNodes() = 0;
  virtual int KeyCount(HostKeyframeNode* node, int subTrack) = 0;
  virtual float TimeToFrame(float time) = 0;
  virtual int GetPositionKey(HostKeyframeNode* node, int index, HostKeyRecord* key) = 0;
  virtual int GetScaleKey(HostKeyframeNode* node, int index, HostKeyRecord* key) = 0;
  virtual int GetRotationKey(HostKeyframeNode* node, int index, HostKeyRecord* key) = 0;
  virtual void Release() = 0;

 protected:
  ~HostKeyframes() = default;
};
