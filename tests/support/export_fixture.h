// A keyframe module and node tree made by hand, so that export tests choose
// exactly which nodes, ids and objects the writer sees.
//
//   ExportHost host;                      // services, scene, module
//   TestNode& cube = host.AddNode(16, 0, kNodePolyhedron, "Cube", object);
//   std::string file = host.Export(/*ascii=*/true);
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/module.h"
#include "export/writer.h"
#include "host/animation.h"
#include "host/material_properties.h"
#include "refhost/refhost.h"
#include "tests/support/cob_builder.h"

// A node whose parent, kind, name and object are fixed when it is built; children are linked
// afterwards with AddChild(). It holds plain pointers to its object and children, so whoever
// builds the tree keeps them alive. ParentId() and the child lists are set separately, and nothing
// here checks that they agree.
class TestNode final : public TrackedItem<HostKeyframeNode> {
 public:
  TestNode(int32_t id, int32_t parentId, uint32_t kind, std::string name,
           HostObject* object)
      : parentId_(parentId), kind_(kind), name_(std::move(name)),
        object_(object) {
    // AddNode() reads this id back from the parent to fill in the child's parentId_, so a parent
    // has to exist before its children.
    SetId(id);
    // Zeroing and then setting the diagonal makes local_ the identity. It stays so unless someone
    // writes through LocalTransform().
    std::memset(&local_, 0, sizeof local_);
    for (int i = 0; i < 4; ++i) local_.at(i, i) = 1;
    // The object's transform is copied now, so moving the object after the node is built does not
    // move the node. Without an object the node sits at the identity.
    world_ = object ? object->Transform() : local_;
  }

  int32_t ParentId() const override { return parentId_; }
  HostObject* Object() const override { return object_; }
  Matrix4d& LocalTransform() override { return local_; }
  Matrix4d& WorldTransform() override { return world_; }
  // A leaf answers null, not an empty list, so callers have to test the pointer before walking it.
  HostList* Children() const override {
    return children_.Count() > 0 ? &children_ : nullptr;
  }
  const char* Name() const override { return name_.c_str(); }
  uint32_t KindBits() const override { return kind_; }

  void AddChild(TestNode* child) { children_.Add(child); }

 private:
  int32_t parentId_;
  uint32_t kind_;
  std::string name_;
  HostObject* object_;
  Matrix4d local_;
  Matrix4d world_;
  // Mutable because Children() is const yet hands out a non-const list pointer.
  mutable RefList children_;
};

// Records what the writer sets and hands out the nodes it was given.
class TestKeyframes final : public HostKeyframes {
 public:
  void SetScene(HostScene* scene) override { scene_ = scene; }
  // Returned by reference, so the writer changes the stored word in place and option() shows the
  // result. Valid indices are 0 to 2, and nothing checks them.
  uint32_t& OptionWord(int index) override { return options_[index]; }
  void SetNumber(int32_t number) override { number_ = number; }
  void SetSettingsId(const HostGuid& id) override { settingsId_ = id; }
  // Marks the module prepared even when FailPrepare() has made the result 0. A writer that ignored
  // the failure would therefore still be given the nodes.
  int Prepare() override {
    prepared_ = true;
    return prepareResult_;
  }
  // Null until Prepare() has run, which makes the order of the two calls matter, and null for good
  // after DropTopLevelList(). An empty tree still gives a list, with nothing in it.
  HostList* TopLevelNodes() override {
    return prepared_ && hasTopLevel_ ? &topLevel_ : nullptr;
  }
  // A sub-track that never had a key is simply absent from the map and counts as 0; find() keeps
  // the lookup from adding an empty entry.
  int KeyCount(HostKeyframeNode* node, int subTrack) override {
    auto found = keys_.find({node, subTrack});
    return found == keys_.end() ? 0 : static_cast<int>(found->second.size());
  }
  // Thirty frames to one unit of time, rounded to a whole frame: 0.5 gives 15, and 0.51 gives
  // 15.3, which rounds to 15.
  float TimeToFrame(float time) override { return std::round(time * 30); }
  int GetPositionKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override {
    return GetKey(node, kSubTrackPosition, index, key);
  }
  int GetScaleKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override {
    return GetKey(node, kSubTrackScale, index, key);
  }
  int GetRotationKey(HostKeyframeNode* node, int index, HostKeyRecord* key) override {
    return GetKey(node, kSubTrackRotation, index, key);
  }
  // Only counts and logs. The module is a member of ExportServices and lives as long as it does,
  // so tests can still inspect it after the writer has let go.
  void Release() override {
    ++releases_;
    if (releaseLog_) releaseLog_->push_back("keyframes");
  }

  RefList& topLevel() { return topLevel_; }
  HostScene* scene() const { return scene_; }
  uint32_t option(int index) const { return options_[index]; }
  int32_t number() const { return number_; }
  const HostGuid& settingsId() const { return settingsId_; }
  int releases() const { return releases_; }
  void FailPrepare() { prepareResult_ = 0; }
  void DropTopLevelList() { hasTopLevel_ = false; }
  // The log is borrowed and must outlive the last Release(). Giving the same vector to
  // CountedReleasable objects shows the order of releases across all of them.
  void LogReleasesTo(std::vector<std::string>* log) { releaseLog_ = log; }
  // A key of the node's sub-track, after those it has.
  void AddKey(const HostKeyframeNode& node, int subTrack, const HostKeyRecord& key) {
    // Keys are filed under the node's address, not its id, so the node must be the very object the
    // writer later asks about. The first key of a sub-track creates its list.
    keys_[{&node, subTrack}].push_back(key);
  }

 private:
  // Shared by the three key getters. Returns 1 and copies the key, or returns 0 and leaves *key
  // untouched when the sub-track has no keys or the index is outside them: with two keys, 0 and 1
  // succeed while -1 and 2 fail.
  int GetKey(HostKeyframeNode* node, int subTrack, int index, HostKeyRecord* key) {
    auto found = keys_.find({node, subTrack});
    if (found == keys_.end() || index < 0 || index >= static_cast<int>(found->second.size())) {
      return 0;
    }
    *key = found->second[static_cast<size_t>(index)];
    return 1;
  }

  HostScene* scene_ = nullptr;
  // Starting from a nonzero value lets a test tell a word the writer cleared from one it left
  // alone.
  uint32_t options_[3] = {0x11, 0x11, 0x11};
  int32_t number_ = 0;
  HostGuid settingsId_{};
  bool prepared_ = false;
  int prepareResult_ = 1;
  bool hasTopLevel_ = true;
  int releases_ = 0;
  std::vector<std::string>* releaseLog_ = nullptr;
  RefList topLevel_;
  std::map<std::pair<const HostKeyframeNode*, int>, std::vector<HostKeyRecord>> keys_;
};

// A releasable host object that counts its releases and, given a log,
// notes each one there under its name.
struct CountedReleasable final : HostReleasable {
  explicit CountedReleasable(const char* releaseName = "") : name(releaseName) {}
  void Release() override {
    ++releases;
    if (log) log->push_back(name);
  }
  int releases = 0;
  // Kept as a bare pointer, so the name has to outlive the object; string literals do.
  const char* name;
  std::vector<std::string>* log = nullptr;
};

// The reference host's services with the hand-made module under "KFSAVE".
class ExportServices final : public RefServices {
 public:
  // The name is recorded rather than compared, so a test checks lastModuleName to see what was
  // asked for. Clearing withModule plays a host that lacks the module.
  HostKeyframes* FindModule(const char* name) override {
    lastModuleName = name;
    return withModule ? &keyframes : nullptr;
  }
  // Every request gets the same buffer: its release count adds up over all of them, while
  // bufferSize keeps the latest size only.
  HostReleasable* CreateBuffer(int32_t size) override {
    bufferSize = size;
    return &buffer;
  }

  TestKeyframes keyframes;
  bool withModule = true;
  std::string lastModuleName;
  CountedReleasable buffer{"buffer"};
  int32_t bufferSize = 0;
};


// A reference scene seen through a scene that records the rescale request
// and offers export data, which the reference host has none of.
class RecordingScene final : public HostScene {
 public:
  // Keeps a reference, so the wrapped scene must outlive this one. Objects and materials created
  // through either belong to the wrapped scene and show up in both.
  explicit RecordingScene(RefScene& scene) : scene_(scene) {}

  HostObject* CreateMesh() override { return scene_.CreateMesh(); }
  HostObject* CreateBone() override { return scene_.CreateBone(); }
  HostObject* CreateLight() override { return scene_.CreateLight(); }
  HostObject* CreateCamera() override { return scene_.CreateCamera(); }
  HostMaterial* CreateMaterial() override { return scene_.CreateMaterial(); }
  int SetProperty(int property, intptr_t value) override {
    return scene_.SetProperty(property, value);
  }
  int GetProperty(int property, void* buffer, size_t capacity) const override {
    return scene_.GetProperty(property, buffer, capacity);
  }
  int JoinEqualMaterials() override { return scene_.JoinEqualMaterials(); }
  int ForEachObject(HostObject* start, uint32_t kindMask,
                    ObjectCallback callback, void* context) override {
    return scene_.ForEachObject(start, kindMask, callback, context);
  }
  HostAnimation* GetAnimation(int create) override {
    return scene_.GetAnimation(create);
  }
  int ComputeRescaleMatrix(Matrix4d* matrix, float size, int flag) override {
    // Each requested size is kept in call order, whereas rescaleFlag holds just the last flag. The
    // matrix itself still comes from the wrapped scene.
    rescaleSizes.push_back(size);
    rescaleFlag = flag;
    return scene_.ComputeRescaleMatrix(matrix, size, flag);
  }
  HostReleasable* QueryExportData() override { return &query; }
  HostReleasable* OpenExportData(HostReleasable* from, int code) override {
    openedFrom = from;
    openCode = code;
    return &opened;
  }
  int WriteExportData(HostReleasable* pair[2], HostStream* stream,
                      const HostGuid& pluginId, int flag) override {
    // The pointers are noted so that a test can compare them with query and opened, the two
    // objects handed out above.
    writtenPair[0] = pair[0];
    writtenPair[1] = pair[1];
    writtenId = pluginId;
    writtenFlag = flag;
    // Four fixed bytes mark where in the output the export data landed.
    stream->Write("DATA", 4);
    return 1;
  }
  HostList* Objects() override { return scene_.Objects(); }
  HostList* Meshes() override { return scene_.Meshes(); }
  HostList* Cameras() override { return scene_.Cameras(); }
  HostList* Materials() override { return scene_.Materials(); }

  std::vector<float> rescaleSizes;
  int rescaleFlag = 0;
  CountedReleasable query{"query"}, opened{"opened"};
  HostReleasable* openedFrom = nullptr;
  int openCode = 0;
  HostReleasable* writtenPair[2] = {nullptr, nullptr};
  HostGuid writtenId{};
  int writtenFlag = 0;

 private:
  RefScene& scene_;
};

// A reference material whose maps the test sets apart from its file-name
// properties (the reference host derives them from those).
class MappedMaterial final : public TrackedItem<HostMaterial> {
 public:
  // Properties are read and written through to the given material, which must outlive this one;
  // only the maps are held here.
  explicit MappedMaterial(HostMaterial& properties) : properties_(properties) {}

  int SetProperty(int property, intptr_t value) override {
    return properties_.SetProperty(property, value);
  }
  intptr_t GetProperty(int property, void* buffer, size_t capacity) const override {
    return properties_.GetProperty(property, buffer, capacity);
  }
  const HostMaterialMap* GetMap(int index) const override {
    return present_[index] ? &maps_[index] : nullptr;
  }
  int32_t ExportNumber() const override { return 0; }
  // The number is dropped, so ExportNumber() stays 0 whatever is set.
  void SetExportNumber(int32_t) override {}

  // A map with a file name (null: no file record).
  void SetMap(int index, const char* fileName, bool inUse) {
    present_[index] = true;
    files_[index].fileName = fileName;
    maps_[index].inUse = inUse ? 1 : 0;
    maps_[index].file = fileName ? &files_[index] : nullptr;
  }

 private:
  HostMaterial& properties_;
  bool present_[2] = {false, false};
  HostMapFile files_[2] = {};
  HostMaterialMap maps_[2] = {};
};

// One face of a test mesh: corners in host order, texture indices (empty:
// none), hole flag and material (null: a bare material number 0).
struct TestFace {
  std::vector<int32_t> vertices;
  std::vector<int32_t> textureIndices;
  bool hole = false;
  HostMaterial* material = nullptr;
};

// A polyhedron object of the scene built through the host interfaces.
inline HostObject* AddMesh(HostScene& scene, const std::vector<Vec3f>& vertices,
                           const std::vector<float>& uv,
                           const std::vector<TestFace>& faces) {
  // The counts are set before the arrays are filled, since the vertex, texture and face data are
  // written straight into storage the mesh provides.
  HostObject* object = scene.CreateMesh();
  HostMesh* mesh = object->Mesh();
  mesh->SetVertexCount(static_cast<int32_t>(vertices.size()), 1);
  for (size_t i = 0; i < vertices.size(); ++i) mesh->Vertices()[i] = vertices[i];
  // uv is a flat run of pairs, so its length must be even: 8 floats make 4 texture vertices.
  mesh->SetTextureVertexCount(static_cast<int32_t>(uv.size() / 2), 1);
  for (size_t i = 0; i < uv.size(); ++i) mesh->TextureVertices()[i] = uv[i];
  mesh->SetFaceCount(static_cast<int32_t>(faces.size()), -1, 1);
  // Per-face texture indices are switched on only when there are coordinates, so faces with
  // textureIndices need a non-empty uv.
  if (!uv.empty()) mesh->EnableFaceTextureIndices(1, 1);
  mesh->AllocFaceFlags();
  mesh->AllocFaceMaterials();
  for (size_t f = 0; f < faces.size(); ++f) {
    const auto face = static_cast<int32_t>(f);
    const TestFace& wanted = faces[f];
    mesh->SetFaceVertexCount(face, static_cast<int32_t>(wanted.vertices.size()));
    for (size_t k = 0; k < wanted.vertices.size(); ++k) {
      mesh->FaceVertices(face)[k] = wanted.vertices[k];
      // A face that gives texture indices needs at least one for each corner, because both lists
      // are read with the same k.
      if (!wanted.textureIndices.empty()) {
        mesh->FaceTextureIndices(face)[k] = wanted.textureIndices[k];
      }
    }
    mesh->FaceFlags(face) = kFaceVisibleFlags | (wanted.hole ? kFaceHoleFlag : 0);
    // The slot holds the material's pointer cast to the slot type; a null pointer is the bare
    // number 0.
    mesh->FaceMaterial(face) = reinterpret_cast<MaterialSlot>(wanted.material);
  }
  return object;
}

// The cast is unchecked, so the object must have a mesh made by the reference host.
inline void SetMeshSmoothingAngle(HostObject* object, float radians) {
  static_cast<RefMesh*>(object->Mesh())->SetSmoothingAngle(radians);
}

// A material with a colour, ambient and specular colour and shading.
inline HostMaterial* AddMaterial(HostScene& scene, Vec3f colour,
                                 Vec3f ambient = {0, 0, 0},
                                 Vec3f specular = {0, 0, 0},
                                 intptr_t shading = 2) {
  HostMaterial* material = scene.CreateMaterial();
  SetMaterialColour(*material, kMatColour, MaterialColour{colour.x, colour.y, colour.z});
  SetMaterialColour(*material, kMatAmbient, MaterialColour{ambient.x, ambient.y, ambient.z});
  SetMaterialColour(*material, kMatSpecular, MaterialColour{specular.x, specular.y, specular.z});
  SetMaterialShading(*material, shading);
  return material;
}

// Build the tree with AddNode(), then call Export() or Chunks() and look at the bytes and at what
// services recorded. Members are destroyed in reverse order, so the nodes go before the scene
// whose objects they point to. Records in services persist between exports: release counts from a
// second run add to those of the first.
struct ExportHost {
  ExportServices services;
  RefScene scene;
  std::vector<std::unique_ptr<TestNode>> nodes;

  ExportHost() {
    // Sizes stay as they are unless a test asks for the rescale.
    services.SetIntSetting(kPluginId, "Rescale", 0);
  }

  // A node under parent (null: top level) with the chunk id given.
  TestNode& AddNode(int32_t id, TestNode* parent, uint32_t kind,
                    std::string name, HostObject* object = nullptr) {
    // Each node has its own allocation, so returned references and the pointers in the lists stay
    // valid when the vector grows.
    nodes.push_back(std::make_unique<TestNode>(
        id, parent ? parent->GetId() : 0, kind, std::move(name), object));
    TestNode* node = nodes.back().get();
    if (parent) {
      parent->AddChild(node);
    } else {
      services.keyframes.topLevel().Add(node);
    }
    return *node;
  }

  // The whole file the export writes, or "" when it writes nothing.
  std::string Export(bool ascii, int* result = nullptr) {
    return Export(scene, ascii, result);
  }
  // Takes any scene, such as a RecordingScene around the member scene, while the nodes and
  // services remain this host's.
  std::string Export(HostScene& exported, bool ascii, int* result = nullptr) {
    MemoryStream stream;
    CobWriter writer(services, exported, stream, ascii);
    const int written = writer.WriteFile();
    if (result) *result = written;
    return stream.text();
  }

  // The bytes one chunk writer produces on its own.
  template <typename Write>
  std::string Chunks(bool ascii, Write write) {
    MemoryStream stream;
    CobWriter writer(services, scene, stream, ascii);
    // WriteFile() is not run here; the callback calls the writer methods under test itself.
    write(writer);
    return stream.text();
  }
};

// (type, id, parent id) of every chunk of an ASCII file, in file order.
inline std::vector<std::tuple<std::string, long, long>> ChunkList(
    const std::string& file) {
  std::vector<std::tuple<std::string, long, long>> chunks;
  size_t at = CobBuilder::kHeaderSize;
  while (at < file.size()) {
    const size_t lineEnd = file.find('\n', at);
    const std::string line = file.substr(at, lineEnd - at);
    // %4c stores four characters without a terminator, so the zeroed fifth byte is what ends the
    // string.
    char type[5] = {};
    int major = 0, minor = 0;
    long id = 0, parent = 0, size = 0;
    if (std::sscanf(line.c_str(), "%4c V%d.%d Id %ld Parent %ld Size %ld", type,
                    &major, &minor, &id, &parent, &size) != 6) {
      // A non-fatal failure, which a function returning a value may raise. The chunks read so far
      // are still returned.
      ADD_FAILURE() << "not a chunk header: " << line;
      break;
    }
    chunks.emplace_back(type, id, parent);
    // Size is counted from the newline that ends the header line, that newline included. With the
    // newline at offset 100 and Size 20, the chunk covers 100 to 119 and the next header starts at
    // 120.
    at = lineEnd + size;
  }
  return chunks;
}
