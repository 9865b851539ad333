// A polyhedron's mesh in flat storage: one vertex array, one texture-vertex
// array, and the corners of all faces in one array with per-face offsets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <vector>

#include "host/object.h"
#include "refhost/large_array.h"

// Tells which slot values are materials of the scene the mesh belongs to.
class MaterialDirectory {
 public:
  // Null when the value names no material of the scene.
  virtual HostMaterial* FindMaterial(MaterialSlot slot) const = 0;

 protected:
  ~MaterialDirectory() = default;
};

// Calls visit once for each value of slots, in the order of first use. Faces
// mostly take their materials from a few, in runs: those seen last cost no
// look-up.
template <typename Visit>
void ForEachDistinctSlot(const LargeArray<MaterialSlot>& slots, Visit visit) {
  MaterialSlot recent[4] = {};
  size_t next = 0;
  bool zeroSeen = false;
  std::unordered_set<MaterialSlot> seen;
  for (MaterialSlot slot : slots) {
    if (slot != 0 && std::find(std::begin(recent), std::end(recent), slot) != std::end(recent)) {
      continue;
    }
    if (slot == 0 ? zeroSeen : !seen.insert(slot).second) continue;
    zeroSeen = zeroSeen || slot == 0;
    recent[next++ % std::size(recent)] = slot;
    visit(slot);
  }
}

class RefMesh final : public HostMesh {
 public:
  explicit RefMesh(const MaterialDirectory& materials) : materials_(materials) {}

  // Counts below zero, or too large to hold, are refused with 0; a mesh
  // holds fewer than 2^32 face corners. Arrays handed out stay valid until
  // the next call that changes a count.
  int SetVertexCount(int32_t count, int flag) override;
  int SetTextureVertexCount(int32_t count, int flag) override;
  int SetFaceCount(int32_t count, int32_t commonVertexCount, int flag) override;
  int EnableFaceTextureIndices(int enable, int flag) override;
  int AllocFaceFlags() override;
  int AllocFaceMaterials() override;
  // Refused (0) unless face is the next face without a count, or the last
  // face given one (which then takes the new count).
  int SetFaceVertexCount(int32_t face, int32_t count) override;

  int32_t VertexCount() const override;
  Vec3f* Vertices() override;
  int32_t TextureVertexCount() const override;
  float* TextureVertices() override;
  int32_t FaceCount() const override;
  // Faces not yet given a count have none.
  int32_t FaceVertexCount(int32_t face) const override;
  int32_t* FaceVertices(int32_t face) override;
  int32_t* FaceTextureIndices(int32_t face) override;
  // Outside 0 .. FaceCount() - 1 these give a scratch value.
  uint32_t& FaceFlags(int32_t face) override;
  MaterialSlot& FaceMaterial(int32_t face) override;
  int32_t GetMaxFaceVertexCount() const override;

  HostList* GetMaterialList(int flag) override;
  int GetProperty(int property, void* buffer, size_t capacity) const override;

  // Mesh property 300 (radians): this angle once set, until then the facet
  // angle of the first face's material, if it has one.
  void SetSmoothingAngle(float radians) { smoothingAngle_ = radians; }
  bool hasFaceMaterials() const { return hasFaceMaterials_; }
  // An array could not be had for a count asked for: memory ran out.
  bool ranOutOfMemory() const { return ranOutOfMemory_; }
  bool hasFaceFlags() const { return hasFaceFlags_; }
  // Every slot holding from, in face order, takes to.
  void ReplaceMaterial(MaterialSlot from, MaterialSlot to);

  // The face arrays as stored, for walks over every face: the corners of
  // the faces given a count, face after face, and the texture indices
  // beside them. Texture indices, flags and materials are empty until
  // enabled or allocated.
  const LargeArray<int32_t>& corners() const { return corners_; }
  const LargeArray<int32_t>& textureIndices() const;
  const LargeArray<uint32_t>& faceFlags() const;
  const LargeArray<MaterialSlot>& faceMaterials() const;

 private:
  bool FaceIsValid(int32_t face) const { return face >= 0 && face < faceCount_; }
  // The corners of the faces before face (of all faces counted, past them).
  size_t FaceStart(size_t face) const {
    const size_t f = std::min(face, facesCounted_);
    return offsets_.empty() ? f * commonCount_ : offsets_[f];
  }
  // Makes room for needed corners once face has been given its count.
  void ReserveCorners(size_t needed, int32_t face);
  // Gives the faces given a count offsets of their own, with room for all.
  void StoreOffsets();

  const MaterialDirectory& materials_;
  LargeArray<Vec3f> vertices_;
  LargeArray<float> textureVertices_;  // u, v pairs
  int32_t faceCount_ = 0;
  size_t facesCounted_ = 0;  // faces given a count, from face 0 on
  // While every face counted has commonCount_ corners the offsets follow
  // from it and offsets_ is empty. Otherwise offsets_[f] is face f's first
  // corner, one entry per face counted, plus the end; once stored it has
  // room for every face.
  uint32_t commonCount_ = 0;
  LargeArray<uint32_t> offsets_;
  LargeArray<int32_t> corners_;
  LargeArray<int32_t> textureIndices_;  // parallel to corners_ when enabled
  bool hasTextureIndices_ = false;
  LargeArray<uint32_t> faceFlags_;
  LargeArray<MaterialSlot> faceMaterials_;
  bool hasFaceFlags_ = false;
  bool hasFaceMaterials_ = false;
  bool ranOutOfMemory_ = false;
  uint32_t scratchFlags_ = 0;
  MaterialSlot scratchMaterial_ = 0;
  std::optional<float> smoothingAngle_;
};
