/*
 * Appends raw bytes to a model's first buffer and records the views and accessors that describe
 * them. AddFloats and AddIndices each put one accessor on a view of its own, made by AddView.
 * AddSharedFloats first looks by hash for an equal accessor it made earlier, then tries to
 * lengthen its last view, and only then starts a new one. The indexes returned are positions in
 * the model's lists, so entries must not be removed or reordered while they are in use.
 */
#include "gltf/model_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    default:
      return 1;
  }
}

// The smallest and largest value of each component, which glTF asks of
// positions and animation times.
void SetBounds(const float* values, size_t count, int components, tinygltf::Accessor* accessor) {
  // Starting from the infinities lets the first value replace both. With no values they would
  // stay, so callers ask for bounds only when count is above 0.
  accessor->minValues.assign(components, std::numeric_limits<double>::infinity());
  accessor->maxValues.assign(components, -std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < count * components; ++i) {
    const size_t c = i % components;
    accessor->minValues[c] = std::min<double>(accessor->minValues[c], values[i]);
    accessor->maxValues[c] = std::max<double>(accessor->maxValues[c], values[i]);
  }
}

// FNV-1a of the bytes, the type and whether bounds are kept.
uint64_t HashOf(const float* values, size_t size, int type, bool withBounds) {
  uint64_t hash = 14695981039346656037u;
  auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211u; };
  const auto* bytes = reinterpret_cast<const unsigned char*>(values);
  for (size_t i = 0; i < size; ++i) mix(bytes[i]);
  mix(static_cast<unsigned char>(type));
  mix(withBounds ? 1 : 0);
  return hash;
}

}  // namespace

// Views name buffer 0 and bytes go to the first buffer, so the model should come without buffers
// of its own.
ModelBuffer::ModelBuffer(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

int ModelBuffer::AddView(const void* data, size_t size, int target) {
  std::vector<unsigned char>& bytes = model_.buffers.front().data;
  // Rounds the end up to a multiple of 4 with zero bytes, 10 becoming 12, before the offset is
  // taken from it.
  bytes.resize((bytes.size() + 3) / 4 * 4);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = bytes.size();
  view.byteLength = size;
  view.target = target;
  const auto* first = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), first, first + size);
  model_.bufferViews.push_back(std::move(view));
  return static_cast<int>(model_.bufferViews.size() - 1);
}

int ModelBuffer::AddFloats(const float* values, size_t count, int type, int target,
                           bool withBounds) {
  const int components = ComponentsOf(type);
  tinygltf::Accessor accessor;
  accessor.bufferView = AddView(values, count * components * sizeof(float), target);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = type;
  accessor.count = count;
  if (withBounds && count > 0) SetBounds(values, count, components, &accessor);
  model_.accessors.push_back(std::move(accessor));
  return static_cast<int>(model_.accessors.size() - 1);
}

int ModelBuffer::AddSharedFloats(const float* values, size_t count, int type, bool withBounds) {
  const int components = ComponentsOf(type);
  const size_t size = count * components * sizeof(float);
  const uint64_t hash = HashOf(values, size, type, withBounds);
  // Equal hashes only suggest equal data, so Holds compares each candidate in full.
  for (auto [at, end] = sharedByHash_.equal_range(hash); at != end; ++at) {
    if (Holds(at->second, values, count, type, withBounds)) return at->second;
  }
  tinygltf::Accessor accessor;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = type;
  accessor.count = count;
  std::vector<unsigned char>& bytes = model_.buffers.front().data;
  tinygltf::BufferView* view = sharedView_ < 0 ? nullptr : &model_.bufferViews[sharedView_];
  // Only a view that ends where the buffer ends can grow: one at 16 with 32 bytes does while the
  // buffer holds 48, but not once another view's bytes follow. No padding is needed, as floats
  // keep the end on a multiple of 4.
  if (view != nullptr && view->byteOffset + view->byteLength == bytes.size()) {
    accessor.bufferView = sharedView_;
    // The length before growth is where the new values begin, so it is read before it is raised
    // below.
    accessor.byteOffset = view->byteLength;
    const auto* first = reinterpret_cast<const unsigned char*>(values);
    bytes.insert(bytes.end(), first, first + size);
    view->byteLength += size;
  } else {
    sharedView_ = accessor.bufferView = AddView(values, size, 0);
  }
  if (withBounds && count > 0) SetBounds(values, count, components, &accessor);
  model_.accessors.push_back(std::move(accessor));
  const int index = static_cast<int>(model_.accessors.size() - 1);
  sharedByHash_.emplace(hash, index);
  return index;
}

bool ModelBuffer::Holds(int index, const float* values, size_t count, int type,
                        bool withBounds) const {
  const tinygltf::Accessor& accessor = model_.accessors[index];
  // Empty minValues mean no bounds, so an accessor differing only in that is not shared.
  if (accessor.type != type || accessor.count != count ||
      accessor.minValues.empty() == (withBounds && count > 0)) {
    return false;
  }
  const tinygltf::BufferView& view = model_.bufferViews[accessor.bufferView];
  const unsigned char* held =
      model_.buffers.front().data.data() + view.byteOffset + accessor.byteOffset;
  // Compares bits, so 0 and -0 count as different and equal NaN patterns as the same.
  return std::memcmp(held, values, count * ComponentsOf(type) * sizeof(float)) == 0;
}

int ModelBuffer::AddIndices(const std::vector<uint32_t>& indices) {
  // An empty list has no largest element to dereference, hence the 0.
  const uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  tinygltf::Accessor accessor;
  accessor.type = TINYGLTF_TYPE_SCALAR;
  accessor.count = indices.size();
  if (largest <= std::numeric_limits<uint16_t>::max()) {
    const std::vector<uint16_t> narrow(indices.begin(), indices.end());
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    accessor.bufferView = AddView(narrow.data(), narrow.size() * sizeof(uint16_t),
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  } else {
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    accessor.bufferView = AddView(indices.data(), indices.size() * sizeof(uint32_t),
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  }
  model_.accessors.push_back(std::move(accessor));
  return static_cast<int>(model_.accessors.size() - 1);
}

void ModelBuffer::DropWhenEmpty() {
  // After the clear there is no first buffer left to add to, so this belongs after the last Add
  // call.
  if (model_.buffers.size() == 1 && model_.buffers.front().data.empty()) model_.buffers.clear();
}
