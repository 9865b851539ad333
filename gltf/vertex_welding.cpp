/*
 * Gives each corner the index of an equal one already held, found by open addressing on a hash of
 * its bytes. The table keeps only indices and half hashes; the vertex data stays with CornerWelder
 * and PrimitiveVertices, which pass in the comparison. Both append their data exactly when Find
 * reports an addition, so that the index handed out is where the data lands.
 */
#include "gltf/vertex_welding.h"

#include <algorithm>
#include <cstring>

namespace {

static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "a corner has no padding bytes");

constexpr size_t kFirstSlots = 64;

bool SameBytes(const MeshVertex& a, const MeshVertex& b) {
  // Bytes, not values: 0.0 and -0.0 stay apart, while NaNs of the same bits match.
  return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
}

}  // namespace

uint64_t CornerHash(const MeshVertex& corner) {
  uint64_t words[4];
  std::memcpy(words, &corner, sizeof words);
  uint64_t hash = 0;
  for (const uint64_t word : words) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    // A product carries only upwards; this brings high bits down to the low ones that pick the
    // slot.
    hash ^= hash >> 29;
  }
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

template <typename Same>
uint32_t WeldingTable::Find(uint64_t hash, uint32_t next, Same same, bool* added) {
  // Keeps an empty slot to end the probe below: with 32 of 64 used, 2 * 33 > 64 doubles the table
  // first. An empty table grows here too, before the mask is taken.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const auto low = static_cast<uint32_t>(hash);
  const size_t mask = slots_.size() - 1;
  for (size_t at = low & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.index == kEmpty) {
      slot = {next, low};
      ++used_;
      *added = true;
      return next;
    }
    // Different corners can share a half hash, so same decides.
    if (slot.hash == low && same(slot.index)) {
      *added = false;
      return slot.index;
    }
  }
}

void WeldingTable::Grow() {
  std::vector<Slot> old(std::max(kFirstSlots, 2 * slots_.size()), Slot{kEmpty, 0});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index == kEmpty) continue;
    // The held entries are distinct, so placing them again needs no comparison.
    size_t at = slot.hash & mask;
    while (slots_[at].index != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

uint32_t CornerWelder::Add(const MeshVertex& corner) {
  const uint64_t hash = CornerHash(corner);
  bool added = false;
  const uint32_t index =
      table_.Find(hash, static_cast<uint32_t>(vertices_.size()),
                  [&](uint32_t held) { return SameBytes(vertices_[held], corner); }, &added);
  if (added) {
    vertices_.push_back(corner);
    hashes_.push_back(hash);
  }
  return index;
}

uint32_t PrimitiveVertices::Add(const MeshVertex& vertex, uint64_t hash) {
  // The three parts cover all eight floats, so this agrees with SameBytes.
  const auto same = [&](uint32_t held) {
    return std::memcmp(&positions[3 * size_t{held}], vertex.position, sizeof vertex.position) ==
               0 &&
           std::memcmp(&normals[3 * size_t{held}], vertex.normal, sizeof vertex.normal) == 0 &&
           std::memcmp(&uvs[2 * size_t{held}], vertex.uv, sizeof vertex.uv) == 0;
  };
  bool added = false;
  const uint32_t index = table_.Find(hash, static_cast<uint32_t>(size()), same, &added);
  if (added) {
    positions.insert(positions.end(), vertex.position, vertex.position + 3);
    normals.insert(normals.end(), vertex.normal, vertex.normal + 3);
    uvs.insert(uvs.end(), vertex.uv, vertex.uv + 2);
  }
  return index;
}

std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices) {
  CornerWelder welder;
  std::vector<uint32_t> indices;
  indices.reserve(corners.size());
  for (const MeshVertex& corner : corners) indices.push_back(welder.Add(corner));
  *vertices = welder.vertices();
  return indices;
}
