/*
 * Lays a model's arrays one after another at growing offsets, with a view for each stretch of
 * bytes and accessors over the views. Small data is copied into a shared piece, while an array of
 * 64 KiB or more normally becomes a piece of its own and moves to the temporary file. size_ is
 * both the length so far and the place of the next byte; it only grows, so pieces_ stays sorted by
 * offset, which SameBytesAt's search and WriteBytes' walk both need. WriteBytes hands out what is
 * there when it is called, so all adding comes first.
 */
#include "gltf/write/model_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Views of fewer bytes share pieces, so that many small ones (animation
// data) cost no allocation each.
constexpr size_t kOwnPieceBytes = 64 * 1024;

// Also the most that is held in memory when a spilled piece is read back.
constexpr size_t kWrittenAtOnce = 1 << 20;

// Rounds up: 5 gives 8 / 4 * 4 = 8, and 8 gives 11 / 4 * 4 = 8, so an aligned offset stays where
// it is.
size_t OnFourBytes(size_t offset) { return (offset + 3) / 4 * 4; }

bool FitsShorts(const std::vector<uint32_t>& indices) {
  // An empty list has no largest element to look at, so it is settled first.
  return indices.empty() ||
         *std::max_element(indices.begin(), indices.end()) <= std::numeric_limits<uint16_t>::max();
}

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
  // Starting from the reversed infinities lets the first element set both bounds. With no elements
  // the infinities would stay, so callers check the count first.
  accessor->minValues.assign(components, std::numeric_limits<double>::infinity());
  accessor->maxValues.assign(components, -std::numeric_limits<double>::infinity());
  for (size_t i = 0; i < count * components; ++i) {
    // Elements lie one after another: of VEC3 values, number 4 is component 1 of the second
    // element.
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
  // The same bytes under another type or without bounds need an accessor of their own, so both go
  // into the key. Holds still compares everything, as different data can share a hash.
  mix(static_cast<unsigned char>(type));
  mix(withBounds ? 1 : 0);
  return hash;
}

}  // namespace

// NewView names buffer 0 in each view, so the model must have no buffers before this one.
ModelBuffer::ModelBuffer(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

const unsigned char* ModelBuffer::DataOf(const Bytes& bytes) {
  return std::visit([](const auto& v) { return reinterpret_cast<const unsigned char*>(v.data()); },
                    bytes);
}

size_t ModelBuffer::SizeOf(const Bytes& bytes) {
  return std::visit([](const auto& v) { return v.size() * sizeof(v[0]); }, bytes);
}

void ModelBuffer::Append(const void* data, size_t size) {
  if (size == 0) return;
  Piece* last = pieces_.empty() ? nullptr : &pieces_.back();
  auto* bytes = last != nullptr && last->shared
                    ? std::get_if<std::vector<unsigned char>>(&last->bytes)
                    : nullptr;
  // Only a shared piece may grow. After a piece of its own, or at the start, a new shared one
  // begins at size_, which the caller has already aligned.
  if (bytes == nullptr) {
    pieces_.push_back({size_, std::vector<unsigned char>(), true});
    last = &pieces_.back();
    bytes = &std::get<std::vector<unsigned char>>(last->bytes);
  }
  // With 6 bytes in a piece at offset 0 and size_ moved on to 8, this adds two zeros, so the new
  // data starts at byte 8 of the piece as its view says.
  bytes->resize(size_ - last->offset);  // with zeros for the padding before
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + size);
  size_ += size;
}

int ModelBuffer::NewView(size_t offset, size_t size, int target) {
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = offset;
  view.byteLength = size;
  view.target = target;
  model_.bufferViews.push_back(std::move(view));
  return static_cast<int>(model_.bufferViews.size() - 1);
}

int ModelBuffer::AddView(const void* data, size_t size, int target) {
  // AddPiece sends smaller arrays back here by the same limit, so the two never call each other in
  // a circle.
  if (size >= kOwnPieceBytes) {
    const auto* first = static_cast<const unsigned char*>(data);
    return AddPiece(std::vector<unsigned char>(first, first + size), target);
  }
  size_ = OnFourBytes(size_);
  const size_t offset = size_;
  Append(data, size);
  return NewView(offset, size, target);
}

int ModelBuffer::AddPiece(Bytes bytes, int target) {
  const size_t size = SizeOf(bytes);
  if (size < kOwnPieceBytes) return AddView(DataOf(bytes), size, target);
  size_ = OnFourBytes(size_);
  const size_t offset = size_;
  pieces_.push_back({offset, std::move(bytes), false});
  Spill(&pieces_.back());
  size_ += size;
  return NewView(offset, size, target);
}

int ModelBuffer::AddAccessor(tinygltf::Accessor accessor) {
  model_.accessors.push_back(std::move(accessor));
  return static_cast<int>(model_.accessors.size() - 1);
}

int ModelBuffer::AddFloats(const float* values, size_t count, int type, int target,
                           bool withBounds) {
  return AddFloats(std::vector<float>(values, values + count * ComponentsOf(type)), type, target,
                   withBounds);
}

int ModelBuffer::AddFloats(std::vector<float>&& values, int type, int target, bool withBounds) {
  const int components = ComponentsOf(type);
  tinygltf::Accessor accessor;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = type;
  // Whole elements only: 7 floats of VEC3 count as 2 elements, and the resize below cuts the
  // seventh off so that the view's length agrees.
  accessor.count = values.size() / components;
  if (withBounds && accessor.count > 0) {
    SetBounds(values.data(), accessor.count, components, &accessor);
  }
  values.resize(accessor.count * components);
  // Moves the values away, so the bounds have to be taken before.
  accessor.bufferView = AddPiece(std::move(values), target);
  return AddAccessor(std::move(accessor));
}

int ModelBuffer::AddSharedFloats(const float* values, size_t count, int type, bool withBounds) {
  const int components = ComponentsOf(type);
  const size_t size = count * components * sizeof(float);
  const uint64_t hash = HashOf(values, size, type, withBounds);
  // An equal hash only makes a candidate; Holds decides by the values themselves.
  for (auto [at, end] = sharedByHash_.equal_range(hash); at != end; ++at) {
    if (Holds(at->second, values, count, type, withBounds)) return at->second;
  }
  tinygltf::Accessor accessor;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = type;
  accessor.count = count;
  tinygltf::BufferView* view = sharedView_ < 0 ? nullptr : &model_.bufferViews[sharedView_];
  // The view can grow only while it ends where the buffer ends. A view at 100 of 40 bytes with
  // size_ 140 takes 24 more bytes as an accessor at byteOffset 40 and becomes 64 long. Floats are
  // 4 bytes wide, so no padding is needed between.
  if (view != nullptr && view->byteOffset + view->byteLength == size_) {
    accessor.bufferView = sharedView_;
    accessor.byteOffset = view->byteLength;
    Append(values, size);
    view->byteLength += size;
  } else {
    sharedView_ = accessor.bufferView = AddView(values, size, 0);
  }
  if (withBounds && count > 0) SetBounds(values, count, components, &accessor);
  const int index = AddAccessor(std::move(accessor));
  sharedByHash_.emplace(hash, index);
  return index;
}

void ModelBuffer::Spill(Piece* piece) {
  if (noSpill_) return;
  // Opened for the first large piece. A failure is remembered in noSpill_, so that later pieces
  // don't try again.
  if (spill_ == nullptr) {
    spill_ = SpillFile::Open();
    noSpill_ = spill_ == nullptr;
    if (noSpill_) return;
  }
  const size_t size = SizeOf(piece->bytes);
  // A piece has the same offset in the file as in the buffer. When the write fails, spilled stays
  // 0 and the bytes stay in memory, which is how readers tell the two cases apart.
  if (!spill_->WriteAt(static_cast<int64_t>(piece->offset), DataOf(piece->bytes), size)) return;
  piece->spilled = size;
  piece->bytes = std::vector<unsigned char>();
}

bool ModelBuffer::SameBytesAt(size_t offset, const void* data, size_t size) const {
  // Finds the first piece that begins after offset; the one before it holds the bytes. With pieces
  // at 0, 100 and 300, offset 140 finds 300 and steps back to 100, where the comparison starts 40
  // bytes in.
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                [](size_t at, const Piece& piece) { return at < piece.offset; });
  if (after == pieces_.begin()) return false;
  const Piece& piece = *(after - 1);
  if (piece.spilled == 0) {
    return std::memcmp(DataOf(piece.bytes) + (offset - piece.offset), data, size) == 0;
  }
  std::vector<unsigned char> held(size);
  // A failed read counts as different, which costs a second copy of the values but never a wrong
  // match.
  return spill_->ReadAt(static_cast<int64_t>(offset), held.data(), size) &&
         std::memcmp(held.data(), data, size) == 0;
}

bool ModelBuffer::Holds(int index, const float* values, size_t count, int type,
                        bool withBounds) const {
  const tinygltf::Accessor& accessor = model_.accessors[index];
  // An accessor of no elements never has bounds, so withBounds matters only when count is above 0.
  if (accessor.type != type || accessor.count != count ||
      accessor.minValues.empty() == (withBounds && count > 0)) {
    return false;
  }
  if (count == 0) return true;
  const tinygltf::BufferView& view = model_.bufferViews[accessor.bufferView];
  return SameBytesAt(view.byteOffset + accessor.byteOffset, values,
                     count * ComponentsOf(type) * sizeof(float));
}

int ModelBuffer::AddIndices(const std::vector<uint32_t>& indices) {
  if (FitsShorts(indices)) return AddShortIndices(indices);
  return AddIndices(std::vector<uint32_t>(indices));
}

int ModelBuffer::AddIndices(std::vector<uint32_t>&& indices) {
  if (FitsShorts(indices)) {
    const int accessor = AddShortIndices(indices);
    indices = {};
    return accessor;
  }
  tinygltf::Accessor accessor;
  accessor.type = TINYGLTF_TYPE_SCALAR;
  accessor.count = indices.size();
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  accessor.bufferView = AddPiece(std::move(indices), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  return AddAccessor(std::move(accessor));
}

// Narrows without a check: callers must have asked FitsShorts first.
int ModelBuffer::AddShortIndices(const std::vector<uint32_t>& indices) {
  tinygltf::Accessor accessor;
  accessor.type = TINYGLTF_TYPE_SCALAR;
  accessor.count = indices.size();
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  accessor.bufferView = AddPiece(std::vector<uint16_t>(indices.begin(), indices.end()),
                                 TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  return AddAccessor(std::move(accessor));
}

void ModelBuffer::DropWhenEmpty() {
  if (model_.buffers.size() == 1 && size_ == 0) model_.buffers.clear();
}

bool ModelBuffer::WriteBytes(
    const std::function<bool(const unsigned char* data, size_t size)>& write) const {
  static const unsigned char kZeros[16] = {};
  size_t at = 0;
  const auto zerosTo = [&](size_t end) {
    // The step repeats the size just written, as at has not moved yet when it is worked out.
    for (; at < end; at += std::min(end - at, sizeof kZeros)) {
      if (!write(kZeros, std::min(end - at, sizeof kZeros))) return false;
    }
    return true;
  };
  std::vector<unsigned char> read;  // of spilled pieces, a part at a time
  for (const Piece& piece : pieces_) {
    if (!zerosTo(piece.offset)) return false;
    const size_t size = piece.spilled > 0 ? piece.spilled : SizeOf(piece.bytes);
    // A system writes a file fastest in pieces that stay in the caches.
    for (size_t done = 0; done < size; done += kWrittenAtOnce) {
      const size_t part = std::min(size - done, kWrittenAtOnce);
      if (piece.spilled > 0) {
        read.resize(part);
        if (!spill_->ReadAt(static_cast<int64_t>(piece.offset + done), read.data(), part) ||
            !write(read.data(), part)) {
          return false;
        }
      } else if (!write(DataOf(piece.bytes) + done, part)) {
        return false;
      }
    }
    at += size;
  }
  // An empty view can align size_ without adding bytes, so zeros may be due after the last piece
  // too.
  return zerosTo(size_);
}
