// The one buffer of a glTF model and the views and accessors into it. The
// bytes are kept as the pieces they were made in and are written from there
// (model_file.h): the buffer is never gathered into one block. A large
// piece goes into an unnamed temporary file as soon as it is added (or,
// where the system gives none, is kept as it was made: a mesh's arrays
// are taken over, not copied), so that a mesh's data is let go once added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/write/spill_file.h"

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
  // The same, taking the values (whole elements of type) over.
  int AddFloats(std::vector<float>&& values, int type, int target, bool withBounds);
  // An index accessor, 16-bit when every index fits.
  int AddIndices(const std::vector<uint32_t>& indices);
  int AddIndices(std::vector<uint32_t>&& indices);
  // An accessor of float data with no target (animation samples): one
  // whose type, bounds and values an earlier one of these has is that one,
  // and those added one after another share one view. Returns its index.
  int AddSharedFloats(const float* values, size_t count, int type, bool withBounds);

  // Drops the buffer again when nothing was put into it.
  void DropWhenEmpty();

  // The buffer's length in bytes.
  size_t byteLength() const { return size_; }
  // Hands the buffer's bytes to write in order, in pieces; stops and
  // returns false when write does, or the temporary file gives back less
  // than it took.
  bool WriteBytes(const std::function<bool(const unsigned char* data, size_t size)>& write) const;

 private:
  using Bytes = std::variant<std::vector<unsigned char>, std::vector<float>, std::vector<uint32_t>,
                             std::vector<uint16_t>>;
  struct Piece {
    size_t offset;
    Bytes bytes;  // none once spilled
    bool shared;  // small views' bytes, copied in one after another
    size_t spilled = 0;  // the size of the bytes put into spill_ at offset
  };
  static const unsigned char* DataOf(const Bytes& bytes);
  static size_t SizeOf(const Bytes& bytes);

  // Puts size bytes at the buffer's end, copied into the last piece when
  // that is one of copied bytes and small pieces are put together.
  void Append(const void* data, size_t size);
  // A view of the bytes taken over, at the next 4-byte boundary.
  int AddPiece(Bytes bytes, int target);
  int NewView(size_t offset, size_t size, int target);
  int AddAccessor(tinygltf::Accessor accessor);
  int AddShortIndices(const std::vector<uint32_t>& indices);
  // Whether the size bytes at offset, which lie within one piece, are data's.
  bool SameBytesAt(size_t offset, const void* data, size_t size) const;
  // Puts the piece's bytes into the temporary file (made on the first
  // call); keeps them where that fails.
  void Spill(Piece* piece);
  // The accessor at index when it holds these values of that type.
  bool Holds(int index, const float* values, size_t count, int type, bool withBounds) const;

  tinygltf::Model& model_;
  std::vector<Piece> pieces_;  // in order of offset; between them zeros (padding)
  size_t size_ = 0;
  int sharedView_ = -1;  // the view AddSharedFloats extends while nothing follows it
  std::unordered_multimap<uint64_t, int> sharedByHash_;  // accessors of AddSharedFloats
  std::unique_ptr<SpillFile> spill_;
  bool noSpill_ = false;  // the system gave no temporary file
};
