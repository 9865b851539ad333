/*
 * Writes one scene to the stream as a file header, the scene's export data if it has any, the
 * chunks of each node visited and a closing END chunk. SetUpKeyframes must succeed first, because
 * the node tree comes from the module it finds. Formatted text and fields collect in out_ through
 * Room and Commit; chunk code flushes them before it asks for the stream position, so positions
 * and sizes count every byte. An ASCII chunk gets its size once its body is out, and a node with a
 * size too long for its header is rewound and written again.
 */
#include "export/writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/module.h"
#include "common/worker_threads.h"
#include "base/settings.h"
#include "export/node_walk.h"
#include "format/counted_string.h"
#include "host/animation.h"
#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"

namespace {

constexpr char kKeyframeModuleName[] = "KFSAVE";
constexpr uint32_t kFirstOptionWord = 0x30005400;
constexpr uint32_t kFirstOptionAlways = 0x100;
constexpr uint32_t kFirstOptionWithoutAnimation = 0x2000;
constexpr uint32_t kSecondOptionBits = 2;
constexpr uint32_t kThirdOptionBits = 0x40;
constexpr int32_t kKeyframeNumber = 40;

constexpr float kScaleFallback = 20.0f;
// Percent of the workplace to host units.
constexpr float kPercentToSize = 0.18f;

constexpr int kExportDataCode = 3;
constexpr int32_t kExportBufferSize = 0x8000;
constexpr int kExportDataFlag = 16;

constexpr uint32_t kMeshLockSize = 44;
constexpr uint32_t kMeshLockMode = 1;
constexpr uint32_t kMeshLockMask = 0xFFFF;
constexpr uint32_t kMeshLockFlags = 145;

constexpr char kLineTerminator = '\n';
// Output is formatted and handed to the stream in pieces of this size, which
// holds the lines of any face.
constexpr size_t kOutputSize = size_t{2} << 20;
// Fewer records than this are formatted faster on one thread.
constexpr size_t kRecordsPerPiece = 8192;
// The largest ASCII chunk size the header's eight digits hold.
constexpr long kMostEightDigitSize = 99999999;

}  // namespace

CobWriter::CobWriter(HostServices& services, HostScene& scene, HostStream& stream, bool asciiForm)
    : services_(services),
      scene_(scene),
      stream_(stream),
      ascii_(asciiForm),
      // Left unset: a small file touches only the pages it takes.
      out_(new char[kOutputSize]) {
  // The identity stays in force when animation is on or rescaling is off.
  services_.SetIdentity(&globalTransform_);
  animation_ = services_.GetIntSetting(kPluginId, kSettingAnimEnable, kDefaultAnimEnable) != 0;
  // Keys carry the animated objects' placement, so their axes stay put.
  if (!animation_) {
    moveAxis_ = services_.GetIntSetting(kPluginId, kSettingMoveAxis, kDefaultMoveAxis) != 0;
  }
  if (!animation_ && services_.GetIntSetting(kPluginId, kSettingRescale, kDefaultRescale) != 0) {
    float scale = services_.GetFloatSetting(kPluginId, kSettingScaleValue, kDefaultScaleValue);
    // Written so that a NaN fails the test as well.
    if (!(scale >= kLeastScaleValue) || scale > kGreatestScaleValue) {
      // A value outside the range is not clamped to the nearer bound: it becomes 20, which gives
      // 20 * 0.18 = 3.6 as the size passed on below.
      scale = kScaleFallback;
    }
    scene_.ComputeRescaleMatrix(&globalTransform_, scale * kPercentToSize, 1);
  }
}

CobWriter::~CobWriter() {
  for (HostReleasable* data : exportData_) {
    if (data) data->Release();
  }
  // Set as soon as the module is found, so this also covers a SetUpKeyframes that failed at a
  // later step.
  if (keyframes_) keyframes_->Release();
}

int CobWriter::SetUpKeyframes() {
  keyframes_ = services_.FindModule(kKeyframeModuleName);
  if (!keyframes_) return 0;
  keyframes_->SetScene(&scene_);
  uint32_t& first = keyframes_->OptionWord(0);
  // This word is assigned whole, dropping what the module held, while the other two only gain
  // bits. It ends as 0x30005500 with animation and 0x30007500 without.
  first = kFirstOptionWord;
  first |= kFirstOptionAlways;
  if (!animation_) first |= kFirstOptionWithoutAnimation;
  keyframes_->OptionWord(1) |= kSecondOptionBits;
  keyframes_->SetSettingsId(kPluginId);
  keyframes_->SetNumber(kKeyframeNumber);
  keyframes_->OptionWord(2) |= kThirdOptionBits;
  if (keyframes_->Prepare() == 0) return 0;
  HostList* topLevel = keyframes_->TopLevelNodes();
  if (!topLevel) return 0;
  // Runs once, before any node is written, so both passes of WriteNode see the same reduced
  // transforms.
  if (animation_) PropagateTransforms(topLevel, nullptr);
  return 1;
}

int CobWriter::WriteFile() {
  if (SetUpKeyframes() == 0) return 0;
  // A file that would lose keys is not begun.
  if (animation_ && !EveryNodesKeysFit()) return 0;
  WriteFileHeader(stream_, ascii_);

  if (HostReleasable* query = scene_.QueryExportData()) {
    // The opened data stays in exportData_ until the destructor releases it; only the query is
    // released here.
    exportData_[0] = scene_.OpenExportData(query, kExportDataCode);
    if (exportData_[0]) {
      exportData_[1] = services_.CreateBuffer(kExportBufferSize);
      scene_.WriteExportData(exportData_, &stream_, kPluginId, kExportDataFlag);
    }
    query->Release();
  }

  WriteTree(keyframes_->TopLevelNodes());

  ChunkHeader end;
  // knownSize_ is empty again by now, so END takes the ordinary path even after a node that was
  // written twice.
  BeginChunk(&end, "END ", 1, 0, 0, 0);
  EndChunk(end);
  Flush();
  return 1;
}

void CobWriter::WriteTree(HostList* nodes) {
  VisitNodes(nodes, [this](HostKeyframeNode* node) {
    WriteNode(node);
    return true;
  });
}

void CobWriter::WriteNode(HostKeyframeNode* node) {
  // Buffered bytes must be out before Tell, or start would lie ahead of the node's first chunk and
  // the rewind would land in the wrong place.
  Flush();
  const int64_t start = stream_.Tell();
  chunkSizes_.clear();
  sizeOutgrown_ = false;
  WriteNodeChunks(node);
  if (!sizeOutgrown_) return;
  // The header line of a chunk of 99,999,999 bytes or more is longer than
  // the one written: the node's chunks go out again, their sizes known.
  Flush();
  // The second pass must produce the same chunks in the same order, since sizes are matched by
  // position alone. Bodies keep their length and only header lines grow, so the new output covers
  // all of the old.
  stream_.Seek(start, kSeekFromStart);
  knownSize_ = 0;
  WriteNodeChunks(node);
  knownSize_.reset();
}

void CobWriter::WriteNodeChunks(HostKeyframeNode* node) {
  const uint32_t kind = node->KindBits();
  const bool group =
      (kind & (HostKeyframeNode::kNodeGroup | HostKeyframeNode::kNodeGroupAlso)) != 0;
  HostObject* object = node->Object();
  if (group) WriteGroup(node);
  // The group and polyhedron bits are tested separately, so a node with both gets both sets of
  // chunks.
  if (kind & HostKeyframeNode::kNodePolyhedron) {
    if (object) {
      MeshLockRequest request;
      std::memset(&request, 0, sizeof request);
      request.size = kMeshLockSize;
      request.mode = kMeshLockMode;
      request.mask = kMeshLockMask;
      request.flags = kMeshLockFlags;
      // Without a lock the polyhedron is left out, but the hidden flags below are still written.
      // Each successful lock is paired with one unlock, after the mesh has been used.
      if (object->LockMesh(&request) != 0) {
        WritePolyhedron(node, reinterpret_cast<HostMesh*>(request.mesh), node->ParentId());
        object->UnlockMesh(&request);
      }
    }
    WriteHiddenFlags(node);
  }
  if (object) WriteUnit(node);
  if (animation_) {
    WriteChannels(node);
    HostList* children = node->Children();
    // Only an animated group with exactly one child gets the placeholder; none or two children
    // give none.
    if (group && children && children->Count() == 1) {
      WriteDummyPolyhedron(node);
    }
  }
}

// Count must not exceed kOutputSize, as a flush frees no more than that. Nothing is reserved until
// Commit, and the next Room or Flush may reuse the space, so the pointer must not be kept across
// either.
char* CobWriter::Room(size_t count) {
  if (kOutputSize - used_ < count) Flush();
  return out_.get() + used_;
}

void CobWriter::Flush() {
  if (used_ == 0) return;
  stream_.Write(out_.get(), static_cast<int32_t>(used_));
  used_ = 0;
}

void CobWriter::WriteLine(const char* text) {
  // A line end inside a name or file name would end its record early and
  // shift every line after it, or vanish on reading; it goes out as a space.
  // A line of any length goes out in pieces.
  for (size_t left = std::strlen(text); left > 0;) {
    char* at = Room(1);
    // Measured after Room, which may just have emptied the buffer; at least one byte is free, so
    // every turn makes progress.
    const size_t piece = std::min(left, kOutputSize - used_);
    std::replace_copy_if(
        text, text + piece, at, [](char c) { return c == kLineTerminator || c == '\r'; }, ' ');
    Commit(at + piece);
    text += piece;
    left -= piece;
  }
  char* end = Room(1);
  *end++ = kLineTerminator;
  Commit(end);
}

void CobWriter::PutByte(uint8_t value) {
  char* at = Room(1);
  *at++ = static_cast<char>(value);
  Commit(at);
}

void CobWriter::PutInt16(int16_t value) {
  Commit(StoreLittleEndian(Room(2), static_cast<uint16_t>(value)));
}

void CobWriter::PutInt32(int32_t value) {
  Commit(StoreLittleEndian(Room(4), static_cast<uint32_t>(value)));
}

void CobWriter::PutFloats(const float* values, size_t count) {
  while (count > 0) {
    char* at = Room(4);
    // Room(4) guarantees at least one float fits, and only whole floats are taken, so none is
    // split between two pieces.
    const size_t fits = std::min(count, (kOutputSize - used_) / 4);
    for (size_t i = 0; i < fits; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &values[i], sizeof bits);
      at = StoreLittleEndian(at, bits);
    }
    Commit(at);
    values += fits;
    count -= fits;
  }
}

// With 70,000 records the batches are 65,536 and 4,464. A batch of one piece goes through out_; a
// larger one is formatted in recordText_ and bypasses it.
void CobWriter::WriteRecordLines(size_t count, const std::function<size_t(size_t)>& bound,
                                 const std::function<char*(size_t, char*)>& format) {
  for (size_t start = 0; start < count; start += kRecordBatch) {
    const size_t batch = std::min(kRecordBatch, count - start);
    const size_t pieces = recordWorkers_.PiecesFor(batch, kRecordsPerPiece);
    if (pieces == 1) {
      for (size_t i = start; i < start + batch; ++i) Commit(format(i, Room(bound(i))));
      continue;
    }
    recordStarts_.resize(batch + 1);
    recordStarts_[0] = 0;
    // Running totals of the bounds give each record its offset: bounds of 10, 20 and 15 make 0,
    // 10, 30 and 45, the last being the room the batch needs.
    for (size_t i = 0; i < batch; ++i) recordStarts_[i + 1] = recordStarts_[i] + bound(start + i);
    if (recordTextSize_ < recordStarts_[batch]) {
      // Left unset: only what the lines take is ever touched.
      recordText_.reset(new char[recordStarts_[batch]]);
      recordTextSize_ = recordStarts_[batch];
    }
    pieceText_.assign(pieces, {0, 0});
    // The batch and minimum must match those given to PiecesFor, which sized pieceText_. Each
    // piece packs its lines from its first record's offset and stores only its own entry, so
    // threads share no output bytes; slack is left at a piece's end.
    recordWorkers_.RunRanges(batch, kRecordsPerPiece, [&](size_t piece, size_t first, size_t last) {
      char* const begin = recordText_.get() + recordStarts_[first];
      char* end = begin;
      for (size_t i = first; i < last; ++i) end = format(start + i, end);
      pieceText_[piece] = {recordStarts_[first], static_cast<size_t>(end - begin)};
    });
    // Lines still in out_ come before this batch and must reach the stream first.
    Flush();
    for (const auto& [at, length] : pieceText_) {
      stream_.Write(recordText_.get() + at, static_cast<int32_t>(length));
    }
  }
}

void CobWriter::PutCountedString(const char* text) {
  Flush();
  WriteCountedString(stream_, text);
}

void CobWriter::BeginChunk(ChunkHeader* header, const char* type, int16_t major, int16_t minor,
                           int32_t id, int32_t parentId) {
  Flush();
  header->Set(type, major, minor, id, parentId);
  if (ascii_ && knownSize_ && *knownSize_ < chunkSizes_.size()) {
    LineFormatter line;
    // Sizes are stored as chunks end but taken as they begin, so the two orders agree only while
    // no chunk is opened inside another.
    FormatChunkHeaderLine(*header, chunkSizes_[(*knownSize_)++], &line);
    ::WriteLine(stream_, line.data(), line.size());
    header->dataStart = stream_.Tell();
    return;
  }
  ::BeginChunk(stream_, ascii_, header);
}

void CobWriter::EndChunk(const ChunkHeader& header) {
  Flush();
  if (!ascii_) {
    ::EndChunk(stream_, ascii_, header);
    return;
  }
  if (knownSize_) return;
  // The size counts from the header line's line feed.
  const long size = static_cast<long>(stream_.Tell() - header.dataStart + 1);
  // Stored even when too large, so the second pass finds an entry for each chunk. A body of 120
  // bytes is stored as 121.
  chunkSizes_.push_back(size);
  if (size > kMostEightDigitSize) {
    sizeOutgrown_ = true;
  } else {
    ::EndChunk(stream_, ascii_, header);
  }
}
