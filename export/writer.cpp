#include "export/writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "format/counted_string.h"
#include "host/animation.h"
#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"
#include "base/module.h"
#include "base/settings.h"

namespace {

constexpr char kKeyframeModuleName[] = "KFSAVE";
constexpr uint32_t kFirstOptionWord = 0x30005400;
constexpr uint32_t kFirstOptionAlways = 0x100;
constexpr uint32_t kFirstOptionWithoutAnimation = 0x2000;
constexpr uint32_t kSecondOptionBits = 2;
constexpr uint32_t kThirdOptionBits = 0x40;
constexpr int32_t kKeyframeNumber = 40;

constexpr float kScaleFallback = 20.0f;
constexpr float kScaleMinimum = 1.0f;
constexpr float kScaleMaximum = 200.0f;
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
// Output is gathered and handed to the stream in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

}  // namespace

CobWriter::CobWriter(HostServices& services, HostScene& scene, HostStream& stream, bool asciiForm)
    : services_(services), scene_(scene), stream_(stream), ascii_(asciiForm) {
  bytes_.reserve(2 * kFlushSize);
  services_.SetIdentity(&globalTransform_);
  animation_ = services_.GetIntSetting(kPluginId, kSettingAnimEnable, kDefaultAnimEnable) != 0;
  // Keys carry the animated objects' placement, so their axes stay put.
  if (!animation_) {
    moveAxis_ = services_.GetIntSetting(kPluginId, kSettingMoveAxis, kDefaultMoveAxis) != 0;
  }
  if (!animation_ && services_.GetIntSetting(kPluginId, kSettingRescale, kDefaultRescale) != 0) {
    float scale = services_.GetFloatSetting(kPluginId, kSettingScaleValue, kDefaultScaleValue);
    // Written so that a NaN fails the test as well.
    if (!(scale >= kScaleMinimum) || scale > kScaleMaximum) {
      scale = kScaleFallback;
    }
    scene_.ComputeRescaleMatrix(&globalTransform_, scale * kPercentToSize, 1);
  }
}

CobWriter::~CobWriter() {
  for (HostReleasable* data : exportData_) {
    if (data) data->Release();
  }
  if (keyframes_) keyframes_->Release();
}

int CobWriter::SetUpKeyframes() {
  keyframes_ = services_.FindModule(kKeyframeModuleName);
  if (!keyframes_) return 0;
  keyframes_->SetScene(&scene_);
  uint32_t& first = keyframes_->OptionWord(0);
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
  if (animation_) PropagateTransforms(topLevel, nullptr);
  return 1;
}

int CobWriter::WriteFile() {
  if (SetUpKeyframes() == 0) return 0;
  WriteFileHeader(stream_, ascii_);

  if (HostReleasable* query = scene_.QueryExportData()) {
    exportData_[0] = scene_.OpenExportData(query, kExportDataCode);
    if (exportData_[0]) {
      exportData_[1] = services_.CreateBuffer(kExportBufferSize);
      scene_.WriteExportData(exportData_, &stream_, kPluginId, kExportDataFlag);
    }
    query->Release();
  }

  WriteTree(keyframes_->TopLevelNodes());

  ChunkHeader end;
  BeginChunk(&end, "END ", 1, 0, 0, 0);
  EndChunk(end);
  return 1;
}

void CobWriter::WriteTree(HostList* nodes) {
  // Depth first without recursion, so that no depth of the tree can run the
  // thread out of stack: each level keeps its list and the next index there.
  struct Level {
    HostList* nodes;
    int next;
  };
  std::vector<Level> levels;
  if (nodes) levels.push_back({nodes, 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.nodes->Count()) {
      levels.pop_back();
      continue;
    }
    auto* node = ListItem<HostKeyframeNode>(level.nodes, level.next++);
    if (!node) continue;
    WriteNode(node);
    if (HostList* children = node->Children()) levels.push_back({children, 0});
  }
}

void CobWriter::WriteNode(HostKeyframeNode* node) {
  const uint32_t kind = node->KindBits();
  const bool group =
      (kind & (HostKeyframeNode::kNodeGroup | HostKeyframeNode::kNodeGroupAlso)) != 0;
  HostObject* object = node->Object();
  if (group) WriteGroup(node);
  if (kind & HostKeyframeNode::kNodePolyhedron) {
    if (object) {
      MeshLockRequest request;
      std::memset(&request, 0, sizeof request);
      request.size = kMeshLockSize;
      request.mode = kMeshLockMode;
      request.mask = kMeshLockMask;
      request.flags = kMeshLockFlags;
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
    if (group && children && children->Count() == 1) {
      WriteDummyPolyhedron(node);
    }
  }
}

void CobWriter::WriteLine(const char* text) {
  // A line end inside a name or file name would end its record early and
  // shift every line after it, or vanish on reading; it goes out as a space.
  const size_t start = bytes_.size();
  bytes_.append(text);
  std::replace_if(
      bytes_.begin() + static_cast<std::ptrdiff_t>(start), bytes_.end(),
      [](char c) { return c == kLineTerminator || c == '\r'; }, ' ');
  bytes_.push_back(kLineTerminator);
  FlushIfFull();
}

void CobWriter::PutByte(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

void CobWriter::PutInt16(int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  const char le[2] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  bytes_.append(le, 2);
}

void CobWriter::PutInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const char le[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                      static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
  bytes_.append(le, 4);
}

void CobWriter::PutFloats(const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    PutInt32(static_cast<int32_t>(bits));
  }
  FlushIfFull();
}

void CobWriter::PutCountedString(const char* text) {
  Flush();
  WriteCountedString(stream_, text);
}

void CobWriter::FlushIfFull() {
  if (!chunkOpen_ && bytes_.size() >= kFlushSize) Flush();
}

void CobWriter::Flush() {
  if (bytes_.empty()) return;
  stream_.Write(bytes_.data(), static_cast<int32_t>(bytes_.size()));
  bytes_.clear();
}

void CobWriter::BeginChunk(ChunkHeader* header, const char* type, int16_t major, int16_t minor,
                           int32_t id, int32_t parentId) {
  Flush();
  header->Set(type, major, minor, id, parentId);
  if (ascii_) {
    // The header line goes out with the body, once the size is known: a
    // body of 99,999,999 bytes or more needs more than the eight digits
    // that could be patched in afterwards.
    chunkOpen_ = true;
    return;
  }
  ::BeginChunk(stream_, ascii_, header);
}

void CobWriter::EndChunk(const ChunkHeader& header) {
  if (ascii_) {
    chunkOpen_ = false;
    // The size counts from the header line's line feed.
    LineFormatter headerLine;
    FormatChunkHeaderLine(header, static_cast<long>(bytes_.size() + 1), &headerLine);
    stream_.Write(headerLine.data(), static_cast<int32_t>(headerLine.size()));
    stream_.Write(&kLineTerminator, 1);
    Flush();
    return;
  }
  Flush();
  ::EndChunk(stream_, ascii_, header);
}
