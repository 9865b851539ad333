// The "KFSAVE" keyframe module: the scene's object tree as the node tree
// the export walks, with the keys of the scene's animation by node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/animation.h"
#include "refhost/ref_list.h"

class HostServices;
class RefMaterial;
class RefObject;
class RefObjectTracks;
class RefScene;

class RefKeyframeNode final : public TrackedItem<HostKeyframeNode> {
 public:
  RefKeyframeNode(int32_t parentId, RefObject* object, uint32_t kindBits);

  int32_t ParentId() const override { return parentId_; }
  HostObject* Object() const override;
  Matrix4d& LocalTransform() override { return local_; }
  Matrix4d& WorldTransform() override { return world_; }
  HostList* Children() const override { return children_.get(); }
  const char* Name() const override { return name_.c_str(); }
  uint32_t KindBits() const override { return kindBits_; }

  RefObject* object() const { return object_; }
  void AddChild(RefKeyframeNode* child);

  // The object whose keys are the node's: its own, or those of the axis
  // object that stood above it.
  RefObject* keysHolder() const { return keysHolder_; }
  void SetKeysHolder(RefObject* holder) { keysHolder_ = holder; }

 private:
  int32_t parentId_;
  RefObject* object_;
  RefObject* keysHolder_;
  uint32_t kindBits_;
  std::string name_;
  Matrix4d local_;
  Matrix4d world_;
  std::unique_ptr<RefList> children_;  // made with the first child
};

class RefKeyframes final : public HostKeyframes {
 public:
  // services holds the saver's settings, which tell the form it writes;
  // without them the module prepares for the binary form.
  // framesPerSecond: the rate at which key times become the frames saved.
  explicit RefKeyframes(HostServices* services = nullptr, float framesPerSecond = kFramesPerSecond)
      : services_(services), framesPerSecond_(framesPerSecond) {}
  ~RefKeyframes();

  // The id gap between nodes: a node's chunks use its id plus 0 to 15.
  static constexpr int32_t kIdStep = 16;
  // The rate at which a file without a frame rate is read.
  static constexpr float kFramesPerSecond = 30;

  void SetScene(HostScene* scene) override;
  uint32_t& OptionWord(int index) override;
  void SetNumber(int32_t number) override { number_ = number; }
  void SetSettingsId(const HostGuid& id) override { settingsId_ = id; }
  // Builds the tree: polyhedra with faces or vertices are polyhedron nodes,
  // polyhedra with neither and bones are group nodes, lights and cameras are left
  // out (their children hang from the nearest kept ancestor). What an import
  // built for the host alone is not saved as it stands (refhost/scaffolding.h):
  // an export's placeholder gets no node, an axis object becomes one node
  // with the object it stands above, holding the axis object's keys, and
  // one above a light or a camera goes with them.
  // Node ids run 16, 32, ... in walk order; the scene's materials then get
  // ids 16 apart above the last node's, so no material chunk id meets a
  // node's, and hand out their colours for saving until the module goes.
  // Local transforms are relative to the parent node. For the ASCII form the
  // world transforms are taken as its text keeps them, so that the axes the
  // saver derives from them are the ones a read of the file gives again.
  // 0 without a reference scene.
  int Prepare() override;
  // A sub-track whose one key holds the rest value counts no keys: that key
  // is the import's, and the transform says the same.
  HostList* TopLevelNodes() override { return prepared_ ? &topLevel_ : nullptr; }
  int KeyCount(HostKeyframeNode* node, int subTrack) override;
  // The nearest whole frame at the module's rate, whatever the scene's: the
  // export writes no frame rate, so a reader takes its key times at the
  // default one unless the host adds the rate (a scene file), and key
  // times come back as they were.
  float TimeToFrame(float time) override { return NearestFrame(time, framesPerSecond_); }
  static float NearestFrame(float time, float framesPerSecond = kFramesPerSecond);
  int GetPositionKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override;
  int GetScaleKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override;
  int GetRotationKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override;
  void Release() override { delete this; }

  int32_t number() const { return number_; }
  const HostGuid& settingsId() const { return settingsId_; }

 private:
  int GetKey(HostKeyframeNode* node, int subTrack, int index, HostKeyRecord* key);
  // The node's key sub-tracks; null when it has none.
  const RefObjectTracks* TracksOf(HostKeyframeNode* node) const;
  void EndSave();

  HostServices* services_;
  float framesPerSecond_;
  RefScene* scene_ = nullptr;
  uint32_t optionWords_[3] = {};
  uint32_t scratchWord_ = 0;
  int32_t number_ = 0;
  HostGuid settingsId_ = {};
  bool prepared_ = false;
  RefList topLevel_;
  std::vector<std::unique_ptr<RefKeyframeNode>> nodes_;
  std::vector<RefMaterial*> saving_;
};
