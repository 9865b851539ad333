#include "gltf/vertex_welding.h"

#include <cstring>

namespace {

static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "a corner has no padding bytes");

// FNV-1a over the corner's bytes.
uint64_t HashOf(const MeshVertex& corner) {
  unsigned char bytes[sizeof(MeshVertex)];
  std::memcpy(bytes, &corner, sizeof bytes);
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

bool SameBytes(const MeshVertex& a, const MeshVertex& b) {
  return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
}

}  // namespace

std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices) {
  constexpr uint32_t kEmpty = UINT32_MAX;
  // An open-addressed table at most half full: slots hold vertex indices.
  size_t capacity = 16;
  while (capacity < 2 * corners.size()) capacity *= 2;
  std::vector<uint32_t> slots(capacity, kEmpty);
  std::vector<uint32_t> indices;
  indices.reserve(corners.size());
  vertices->clear();
  for (const MeshVertex& corner : corners) {
    size_t slot = static_cast<size_t>(HashOf(corner)) & (capacity - 1);
    while (slots[slot] != kEmpty && !SameBytes((*vertices)[slots[slot]], corner)) {
      slot = (slot + 1) & (capacity - 1);
    }
    if (slots[slot] == kEmpty) {
      slots[slot] = static_cast<uint32_t>(vertices->size());
      vertices->push_back(corner);
    }
    indices.push_back(slots[slot]);
  }
  return indices;
}
