/*
 * Decodes glTF accessors into plain arrays of floats or indices. AccessorInBounds has to accept an
 * accessor before AccessorFloats or AccessorIndices is called on it, because those two follow its
 * view and buffer numbers and offsets without checking them again. Both read through
 * ForEachComponent, which finds each component's bytes, and Component, which turns them into a
 * number. AccessorFloats then writes any sparse substitutions over the result.
 */
#include "gltf/read/accessor_data.h"

#include <algorithm>
#include <cstring>

namespace {

// The stride between elements a view gives; the element's size without one.
uint64_t StrideOf(const tinygltf::Model& model, const tinygltf::Accessor& accessor) {
  const uint64_t element = static_cast<uint64_t>(ComponentsOf(accessor.type)) *
                           static_cast<uint64_t>(ComponentBytes(accessor.componentType));
  if (accessor.bufferView < 0) return element;
  // A byteStride of 0 means the elements are packed: for three floats the stride is then 12.
  const size_t stride = model.bufferViews[accessor.bufferView].byteStride;
  return stride == 0 ? element : stride;
}

bool ViewInBounds(const tinygltf::Model& model, int index, std::string* error) {
  if (!InRange(index, model.bufferViews.size())) {
    *error = "buffer view " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[index];
  if (!InRange(view.buffer, model.buffers.size())) {
    *error = "buffer view " + std::to_string(index) + " names buffer " +
             std::to_string(view.buffer) + ", which does not exist";
    return false;
  }
  const uint64_t size = model.buffers[view.buffer].data.size();
  // The offset is tested first, so the subtraction cannot wrap below zero, and no sum is formed
  // that could overflow. In a buffer of 100 bytes an offset of 60 leaves at most 40 for the
  // length.
  if (view.byteOffset > size || view.byteLength > size - view.byteOffset) {
    *error = "buffer view " + std::to_string(index) + " runs past the end of buffer " +
             std::to_string(view.buffer) + " (" + std::to_string(view.byteOffset) + " + " +
             std::to_string(view.byteLength) + " bytes of " + std::to_string(size) + ")";
    return false;
  }
  return true;
}

// Whether count elements of element bytes each, stride apart from offset,
// fit in a view of length bytes.
bool Fits(uint64_t offset, uint64_t count, uint64_t stride, uint64_t element, uint64_t length) {
  // No elements need no room, but the offset still has to lie within the view.
  if (count == 0) return offset <= length;
  if (offset > length || element > length - offset) return false;
  // The last element needs only its own bytes, not a whole stride, so count - 1 strides plus one
  // element must fit. With length 100, offset 4, and element and stride 12, (100 - 4 - 12) / 12 =
  // 7, so up to 8 elements pass. Dividing avoids the overflow that multiplying a huge count could
  // cause.
  return (count - 1) <= (length - offset - element) / std::max<uint64_t>(stride, 1);
}

// A double holds each value of these types exactly, 32-bit integers included, so an index can be
// cast back without loss. The normalized flag has no effect on floats and 32-bit integers.
double Component(const unsigned char* at, int componentType, bool normalized) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float value;
      // Copied rather than read through a cast pointer, as the bytes may not be aligned for the
      // type.
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return normalized ? *at / 255.0 : *at;
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto value = static_cast<int8_t>(*at);
      // The signed range reaches one step further down than up: -128 / 127 is about -1.008 and is
      // held at -1.
      return normalized ? std::max(value / 127.0, -1.0) : value;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t value;
      std::memcpy(&value, at, sizeof value);
      return normalized ? value / 65535.0 : value;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t value;
      std::memcpy(&value, at, sizeof value);
      return normalized ? std::max(value / 32767.0, -1.0) : value;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    default:
      return 0;
  }
}

// Calls take(element, component, at) for every component the accessor's
// view holds.
template <typename Take>
void ForEachComponent(const tinygltf::Model& model, const tinygltf::Accessor& accessor, Take take) {
  // Without a view take is never called, so the zeros the callers fill their arrays with stand as
  // the values.
  if (accessor.bufferView < 0) return;
  const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
  const unsigned char* base =
      model.buffers[view.buffer].data.data() + view.byteOffset + accessor.byteOffset;
  const uint64_t stride = StrideOf(model, accessor);
  const int components = ComponentsOf(accessor.type);
  const int bytes = ComponentBytes(accessor.componentType);
  for (size_t e = 0; e < accessor.count; ++e) {
    for (int c = 0; c < components; ++c) take(e, c, base + e * stride + c * bytes);
  }
}

}  // namespace

// The 0 for an unknown type makes the element size 0, which AccessorInBounds refuses.
int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
    case TINYGLTF_TYPE_MAT2:
      return 4;
    case TINYGLTF_TYPE_MAT3:
      return 9;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// As in ComponentsOf, 0 marks a value not known here; AccessorInBounds also relies on it to refuse
// sparse index types.
int ComponentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// The checks build on one another: the accessor exists, its element has a size, its view lies in a
// buffer, and only then is the room measured. On failure error says what is wrong; on success it
// is left untouched.
bool AccessorInBounds(const tinygltf::Model& model, int index, uint64_t limit, std::string* error) {
  const std::string name = "accessor " + std::to_string(index);
  if (!InRange(index, model.accessors.size())) {
    *error = name + " does not exist";
    return false;
  }
  const tinygltf::Accessor& accessor = model.accessors[index];
  const uint64_t element = static_cast<uint64_t>(ComponentsOf(accessor.type)) *
                           static_cast<uint64_t>(ComponentBytes(accessor.componentType));
  if (element == 0) {
    *error = name + " has no type or component type glTF defines";
    return false;
  }
  if (accessor.bufferView < 0) {
    // Without a view no bytes back the count, so only the caller's limit keeps a small file from
    // asking for a huge array.
    if (accessor.count > limit) {
      *error = name + " claims " + std::to_string(accessor.count) +
               " elements, more than the file holds";
      return false;
    }
  } else {
    if (!ViewInBounds(model, accessor.bufferView, error)) {
      *error = name + ": " + *error;
      return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.byteStride != 0 && view.byteStride < element) {
      *error = name + "'s elements are wider than the stride of buffer view " +
               std::to_string(accessor.bufferView);
      return false;
    }
    if (!Fits(accessor.byteOffset, accessor.count, StrideOf(model, accessor), element,
              view.byteLength)) {
      *error = name + " claims " + std::to_string(accessor.count) + " elements from offset " +
               std::to_string(accessor.byteOffset) + ", more than buffer view " +
               std::to_string(accessor.bufferView) + " holds";
      return false;
    }
  }
  if (!accessor.sparse.isSparse) return true;
  const auto& sparse = accessor.sparse;
  const uint64_t indexBytes = ComponentBytes(sparse.indices.componentType);
  // Indices must be of an unsigned type, and there cannot be more substitutions than elements. The
  // sign of count is tested before the cast, which would turn -1 into a huge number.
  if (sparse.count < 0 || static_cast<uint64_t>(sparse.count) > accessor.count || indexBytes == 0 ||
      sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
      sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
      sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_SHORT) {
    *error = name + "'s sparse substitutions are not as glTF defines them";
    return false;
  }
  // Substitution indices and values each name a view and offset but share one count, so both go
  // through the same check. They are packed, hence bytes serves as both stride and element size.
  struct Part {
    int view, offset;
    uint64_t bytes;
  };
  for (const Part& part : {Part{sparse.indices.bufferView, sparse.indices.byteOffset, indexBytes},
                           Part{sparse.values.bufferView, sparse.values.byteOffset, element}}) {
    if (!ViewInBounds(model, part.view, error)) {
      *error = name + "'s sparse substitutions: " + *error;
      return false;
    }
    if (part.offset < 0 ||
        !Fits(static_cast<uint64_t>(part.offset), static_cast<uint64_t>(sparse.count), part.bytes,
              part.bytes, model.bufferViews[part.view].byteLength)) {
      *error = name + " claims more sparse substitutions than buffer view " +
               std::to_string(part.view) + " holds";
      return false;
    }
  }
  return true;
}

std::vector<float> AccessorFloats(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors[index];
  const int components = ComponentsOf(accessor.type);
  std::vector<float> values(accessor.count * components, 0.0f);
  ForEachComponent(model, accessor, [&](size_t e, int c, const unsigned char* at) {
    values[e * components + c] =
        static_cast<float>(Component(at, accessor.componentType, accessor.normalized));
  });
  if (!accessor.sparse.isSparse) return values;
  const auto& sparse = accessor.sparse;
  const tinygltf::BufferView& indexView = model.bufferViews[sparse.indices.bufferView];
  const tinygltf::BufferView& valueView = model.bufferViews[sparse.values.bufferView];
  const unsigned char* indices = model.buffers[indexView.buffer].data.data() +
                                 indexView.byteOffset + sparse.indices.byteOffset;
  const unsigned char* substitutes =
      model.buffers[valueView.buffer].data.data() + valueView.byteOffset + sparse.values.byteOffset;
  const int indexBytes = ComponentBytes(sparse.indices.componentType);
  const int bytes = ComponentBytes(accessor.componentType);
  for (int s = 0; s < sparse.count; ++s) {
    // AccessorInBounds does not look at the index values themselves, so they are compared with the
    // count here, before anything is written.
    const auto element = static_cast<uint64_t>(
        Component(indices + s * indexBytes, sparse.indices.componentType, false));
    if (element >= accessor.count) continue;  // past the end: nothing to put there
    for (int c = 0; c < components; ++c) {
      // Substitutes are counted in components from the start: with three floats an element, s = 2
      // and c = 1 read at (2 * 3 + 1) * 4 = 28 bytes.
      values[element * components + c] = static_cast<float>(
          Component(substitutes + (static_cast<size_t>(s) * components + c) * bytes,
                    accessor.componentType, accessor.normalized));
    }
  }
  return values;
}

std::vector<uint32_t> AccessorIndices(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors[index];
  std::vector<uint32_t> values(accessor.count, 0);
  ForEachComponent(model, accessor, [&](size_t e, int, const unsigned char* at) {
    // The accessor's normalized flag is ignored: an index byte of 255 has to stay 255, not become
    // 1.
    values[e] = static_cast<uint32_t>(Component(at, accessor.componentType, false));
  });
  return values;
}
