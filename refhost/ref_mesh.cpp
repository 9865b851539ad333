#include "refhost/ref_mesh.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "refhost/ref_list.h"

namespace {
constexpr int kDiscard = 1;
constexpr int kSmoothingAngleProperty = 300;
constexpr uint64_t kMostCorners = UINT32_MAX;
// A mesh's corners are projected from its first faces' when the projection
// is at most this many times the corners so far, or at most this many
// corners a face (then from the first face on).
constexpr uint64_t kMostProjectedGrowth = 8;

// Runs an allocation; a count the host cannot hold answers 0 instead of
// throwing through the plug-in, and memory that ran out is noted in
// *ranOut.
template <typename Resize>
int Allocating(bool* ranOut, Resize resize) {
  try {
    resize();
    return 1;
  } catch (const std::bad_alloc&) {
    *ranOut = true;
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
}

template <typename T>
void Recount(LargeArray<T>* values, size_t count, int flag) {
  if (flag == kDiscard) values->clear();
  values->resize(count);
}
}  // namespace

int RefMesh::SetVertexCount(int32_t count, int flag) {
  if (count < 0) return 0;
  return Allocating(&ranOutOfMemory_,
                    [&] { Recount(&vertices_, static_cast<size_t>(count), flag); });
}

int RefMesh::SetTextureVertexCount(int32_t count, int flag) {
  if (count < 0) return 0;
  return Allocating(&ranOutOfMemory_,
                    [&] { Recount(&textureVertices_, 2 * static_cast<size_t>(count), flag); });
}

int RefMesh::SetFaceCount(int32_t count, int32_t commonVertexCount, int flag) {
  if (count < 0 || commonVertexCount < -1) return 0;
  const auto faces = static_cast<size_t>(count);
  if (commonVertexCount > 0 &&
      static_cast<uint64_t>(faces) * static_cast<uint64_t>(commonVertexCount) > kMostCorners) {
    return 0;
  }
  const int done = Allocating(&ranOutOfMemory_, [&] {
    if (flag == kDiscard || commonVertexCount >= 0) {
      facesCounted_ = 0;
      commonCount_ = 0;
      offsets_ = {};
      corners_.clear();
      textureIndices_.clear();
    }
    if (flag == kDiscard) {
      faceFlags_.clear();
      faceMaterials_.clear();
      hasTextureIndices_ = hasFaceFlags_ = hasFaceMaterials_ = false;
    }
    if (commonVertexCount >= 0) {
      facesCounted_ = faces;
      commonCount_ = static_cast<uint32_t>(commonVertexCount);
    } else {
      facesCounted_ = std::min(facesCounted_, faces);
      if (!offsets_.empty()) {
        offsets_.resize(facesCounted_ + 1);
        offsets_.reserve(faces + 1);
      }
    }
    corners_.resize(FaceStart(facesCounted_));
    if (hasTextureIndices_) textureIndices_.resize(corners_.size());
    if (hasFaceFlags_) faceFlags_.resize(faces);
    if (hasFaceMaterials_) faceMaterials_.resize(faces);
  });
  if (done == 0) {
    SetFaceCount(0, -1, kDiscard);
    return 0;
  }
  faceCount_ = count;
  return 1;
}

int RefMesh::EnableFaceTextureIndices(int enable, int /*flag*/) {
  if (enable == 0) {
    hasTextureIndices_ = false;
    textureIndices_ = {};
    return 1;
  }
  const int done = Allocating(&ranOutOfMemory_, [&] {
    textureIndices_.reserve(corners_.capacity());
    textureIndices_.resize(corners_.size());
  });
  hasTextureIndices_ = done != 0;
  return done;
}

int RefMesh::AllocFaceFlags() {
  hasFaceFlags_ = Allocating(&ranOutOfMemory_,
                             [&] { faceFlags_.assign(static_cast<size_t>(faceCount_), 0); }) != 0;
  return hasFaceFlags_ ? 1 : 0;
}

int RefMesh::AllocFaceMaterials() {
  hasFaceMaterials_ = Allocating(&ranOutOfMemory_, [&] {
                        faceMaterials_.assign(static_cast<size_t>(faceCount_), 0);
                      }) != 0;
  return hasFaceMaterials_ ? 1 : 0;
}

namespace {
// Room for needed values in one of the corner arrays: the projection when it
// is more than growth would give and can be had, otherwise growth.
void ReserveCornerArray(LargeArray<int32_t>* values, size_t needed, uint64_t projected) {
  if (needed <= values->capacity()) return;
  const uint64_t grown = std::min(
      std::max<uint64_t>(needed, values->capacity() + values->capacity() / 2), kMostCorners);
  if (projected > grown) {
    try {
      values->reserve(static_cast<size_t>(projected));
      return;
    } catch (const std::bad_alloc&) {
      // Grown only as far as the corners need, below.
    }
  }
  values->reserve(static_cast<size_t>(grown));
}
}  // namespace

// Faces are given their counts in order, so the corners so far, spread over
// all faces, tell how many the mesh will hold: from its first face on for a
// mesh of small faces, once a good share of them has a count for any other.
// A mesh of like faces then takes one allocation (the arrays are touched
// only as they fill, so room a projection gave too much costs no memory);
// until then, and where the projection cannot be had, the corners grow
// geometrically.
void RefMesh::ReserveCorners(size_t needed, int32_t face) {
  const auto wanted = static_cast<uint64_t>(needed);
  const auto faces = static_cast<uint64_t>(faceCount_);
  uint64_t projected = std::min(wanted * faces / (static_cast<uint64_t>(face) + 1), kMostCorners);
  if (projected > kMostProjectedGrowth * wanted && projected > kMostProjectedGrowth * faces) {
    projected = 0;
  }
  ReserveCornerArray(&corners_, needed, projected);
  if (hasTextureIndices_) ReserveCornerArray(&textureIndices_, needed, projected);
}

void RefMesh::StoreOffsets() {
  LargeArray<uint32_t> offsets;
  offsets.reserve(static_cast<size_t>(faceCount_) + 1);
  for (size_t f = 0; f <= facesCounted_; ++f) {
    offsets.push_back(static_cast<uint32_t>(f) * commonCount_);
  }
  offsets_.swap(offsets);
}

int RefMesh::SetFaceVertexCount(int32_t face, int32_t count) {
  const auto counted = static_cast<int32_t>(facesCounted_);
  if (!FaceIsValid(face) || count < 0 || face > counted || face < counted - 1) return 0;
  const auto at = static_cast<size_t>(face);
  const size_t start = FaceStart(at);
  const uint64_t end = start + static_cast<uint64_t>(count);
  if (end > kMostCorners) return 0;
  const bool common =
      offsets_.empty() && (face == 0 || static_cast<uint32_t>(count) == commonCount_);
  const bool room = face == counted && end <= corners_.capacity() &&
                    (!hasTextureIndices_ || end <= textureIndices_.capacity()) &&
                    (common || !offsets_.empty());
  if (!room) {
    const int done = Allocating(&ranOutOfMemory_, [&] {
      ReserveCorners(static_cast<size_t>(end), face);
      // Once the faces' counts differ they are stored, with room for all.
      if (!common && offsets_.empty()) StoreOffsets();
    });
    if (done == 0) return 0;
  }
  // A face given a new count starts with zeroed corners.
  corners_.resize(start);
  corners_.resize(static_cast<size_t>(end));
  if (hasTextureIndices_) {
    textureIndices_.resize(start);
    textureIndices_.resize(static_cast<size_t>(end));
  }
  if (common) {
    commonCount_ = static_cast<uint32_t>(count);
  } else {
    offsets_.resize(at + 1);
    offsets_.push_back(static_cast<uint32_t>(end));
  }
  facesCounted_ = at + 1;
  return 1;
}

int32_t RefMesh::VertexCount() const { return static_cast<int32_t>(vertices_.size()); }
Vec3f* RefMesh::Vertices() { return vertices_.data(); }
int32_t RefMesh::TextureVertexCount() const {
  return static_cast<int32_t>(textureVertices_.size() / 2);
}
float* RefMesh::TextureVertices() { return textureVertices_.data(); }
int32_t RefMesh::FaceCount() const { return faceCount_; }

int32_t RefMesh::FaceVertexCount(int32_t face) const {
  if (!FaceIsValid(face) || static_cast<size_t>(face) >= facesCounted_) return 0;
  if (offsets_.empty()) return static_cast<int32_t>(commonCount_);
  return static_cast<int32_t>(offsets_[static_cast<size_t>(face) + 1] -
                              offsets_[static_cast<size_t>(face)]);
}

int32_t* RefMesh::FaceVertices(int32_t face) {
  if (!FaceIsValid(face)) return nullptr;
  return corners_.data() + FaceStart(static_cast<size_t>(face));
}

int32_t* RefMesh::FaceTextureIndices(int32_t face) {
  if (!hasTextureIndices_ || !FaceIsValid(face)) return nullptr;
  return textureIndices_.data() + FaceStart(static_cast<size_t>(face));
}

uint32_t& RefMesh::FaceFlags(int32_t face) {
  if (!hasFaceFlags_ || !FaceIsValid(face)) return scratchFlags_ = 0;
  return faceFlags_[static_cast<size_t>(face)];
}

MaterialSlot& RefMesh::FaceMaterial(int32_t face) {
  if (!hasFaceMaterials_ || !FaceIsValid(face)) return scratchMaterial_ = 0;
  return faceMaterials_[static_cast<size_t>(face)];
}

int32_t RefMesh::GetMaxFaceVertexCount() const {
  if (offsets_.empty()) return facesCounted_ > 0 ? static_cast<int32_t>(commonCount_) : 0;
  uint32_t most = 0;
  for (size_t f = 1; f < offsets_.size(); ++f) most = std::max(most, offsets_[f] - offsets_[f - 1]);
  return static_cast<int32_t>(most);
}

HostList* RefMesh::GetMaterialList(int /*flag*/) {
  if (!hasFaceMaterials_) return nullptr;
  auto* list = new RefList(/*handedOut=*/true);
  ForEachDistinctSlot(faceMaterials_, [&](MaterialSlot slot) {
    if (HostMaterial* material = materials_.FindMaterial(slot)) list->Add(material);
  });
  return list;
}

// Without an angle of its own, a mesh smooths as the material of its first
// face says, which is where an imported file keeps its facet angle.
int RefMesh::GetProperty(int property, void* buffer, size_t capacity) const {
  if (property != kSmoothingAngleProperty) return 0;
  if (buffer == nullptr || capacity < sizeof(float)) return 0;
  if (smoothingAngle_) {
    std::memcpy(buffer, &*smoothingAngle_, sizeof(float));
    return 1;
  }
  if (faceMaterials_.empty()) return 0;
  const HostMaterial* material = materials_.FindMaterial(faceMaterials_.front());
  return material != nullptr && material->GetProperty(kMatFacetAngle, buffer, capacity) != 0;
}

namespace {
template <typename T>
const LargeArray<T>& IfPresent(bool present, const LargeArray<T>& values) {
  static const LargeArray<T> none;
  return present ? values : none;
}
}  // namespace

const LargeArray<int32_t>& RefMesh::textureIndices() const {
  return IfPresent(hasTextureIndices_, textureIndices_);
}
const LargeArray<uint32_t>& RefMesh::faceFlags() const {
  return IfPresent(hasFaceFlags_, faceFlags_);
}
const LargeArray<MaterialSlot>& RefMesh::faceMaterials() const {
  return IfPresent(hasFaceMaterials_, faceMaterials_);
}

void RefMesh::ReplaceMaterial(MaterialSlot from, MaterialSlot to) {
  std::replace(faceMaterials_.begin(), faceMaterials_.end(), from, to);
}
