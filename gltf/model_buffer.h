// The one buffer of a glTF model and the views and accessors into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <tiny_gltf.h>

class ModelBuffer {
 public:
  // Adds the model's buffer; the model must outlive this.
  explicit ModelBuffer(tinygltf::Model& model);
  ModelBuffer(const ModelBuffer&) = delete;
  ModelBuffer& operator=(const ModelBuffer&) = delete;

  // A view of the bytes, placed on a 4-byte boundary; target 0 for none
  // (images, animation data). Returns the view's index.
  int AddView(const void* data, size_t size, int target);
  // An accessor of count float elements of type (TINYGLTF_TYPE_SCALAR,
  // _VEC2, ...), with its bounds when withBounds. Returns its index.
  int AddFloats(const float* values, size_t count, int type, int target, bool withBounds);
  // An index accessor, 16-bit when every index fits.
  int AddIndices(const std::vector<uint32_t>& indices);
  // An accessor of float data with no target (animation samples): one
  // whose type, bounds and values an earlier one of these has is that one,
  // and those added one after another share one view. Returns its index.
  int AddSharedFloats(const float* values, size_t count, int type, bool withBounds);

  // Drops the buffer again when nothing was put into it.
  void DropWhenEmpty();

 private:
  // The accessor at index when it holds these values of that type.
  bool Holds(int index, const float* values, size_t count, int type, bool withBounds) const;

  tinygltf::Model& model_;
  int sharedView_ = -1;  // the view AddSharedFloats extends while nothing follows it
  std::unordered_multimap<uint64_t, int> sharedByHash_;  // accessors of AddSharedFloats
};
