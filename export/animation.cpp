// Chan chunks of an export with animation, and the node transforms reduced
// to what the keys leave over.
#include <algorithm>
#include <string>
#include <vector>

#include "format/channel_key.h"
#include "format/channel_plan.h"
#include "base/matrix_parts.h"
#include "export/node_walk.h"
#include "export/writer.h"
#include "host/animation.h"
#include "host/list.h"
#include "host/services.h"

namespace {

// keysBeyond counts the keys that do not fit, not all keys: with 1 beyond the binary form the text
// reads "has 1 key more than the binary form". A null name gives empty quotes.
std::string TooManyKeysMessage(const char* name, int64_t keysBeyond, bool ascii,
                               bool binaryHoldsThem) {
  std::string text = std::string("The animation of \"") + (name ? name : "") + "\" has " +
                     std::to_string(keysBeyond) + (keysBeyond == 1 ? " key" : " keys") +
                     " more than the " + (ascii ? "ASCII" : "binary") +
                     " form of an object file holds.";
  if (binaryHoldsThem) text += " The binary form holds them all.";
  return text + " Nothing was written.";
}

}  // namespace

// Walks the tree with its own stack, each parent before its children, because a child's world
// transform is built from its parent's finished one. A level's parentWorld refers to the parent
// node's matrix, not to a stack entry, so it stays valid when the vector grows. Where it is null,
// the world transform equals the local one.
void CobWriter::PropagateTransforms(HostList* nodes, const Matrix4d* parentWorld) {
  struct Level {
    HostList* nodes;
    int next;
    const Matrix4d* parentWorld;
  };
  std::vector<Level> levels{{nodes, 0, parentWorld}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.nodes == nullptr || level.next >= level.nodes->Count()) {
      levels.pop_back();
      continue;
    }
    auto* node = ListItem<HostKeyframeNode>(level.nodes, level.next++);
    if (node == nullptr) continue;
    // Comes before the world transform, which must be built from the reduced local one.
    ReduceAnimatedTransform(node);
    if (level.parentWorld != nullptr) {
      services_.MatrixProduct(node->LocalTransform(), *level.parentWorld, &node->WorldTransform());
    } else {
      node->WorldTransform() = node->LocalTransform();
    }
    if (HostList* children = node->Children()) {
      // Growing the vector may move its entries, so level must not be used after this.
      levels.push_back({children, 0, &node->WorldTransform()});
    }
  }
}

// Rebuilds the local transform from the parts that have no keys, in the order scale, rotation,
// translation; a part with keys is left at identity, as its channel supplies it. With position
// keys only, a node scaled by 2 and moved to (5, 0, 0) keeps the scale and loses the move. A node
// without keys keeps its matrix untouched.
void CobWriter::ReduceAnimatedTransform(HostKeyframeNode* node) {
  const bool positionKeys = keyframes_->KeyCount(node, kSubTrackPosition) > 0;
  const bool scaleKeys = keyframes_->KeyCount(node, kSubTrackScale) > 0;
  const bool rotationKeys = keyframes_->KeyCount(node, kSubTrackRotation) > 0;
  if (!positionKeys && !scaleKeys && !rotationKeys) return;
  const MatrixParts parts = DecomposeSigned(services_, node->LocalTransform());
  Matrix4d reduced;
  services_.SetIdentity(&reduced);
  if (!scaleKeys) services_.Scale(&reduced, {parts.scale[0], parts.scale[1], parts.scale[2]});
  if (!rotationKeys) {
    Matrix4d rotation;
    services_.RotationToMatrix(
        {{parts.rotation[0], parts.rotation[1], parts.rotation[2], parts.rotation[3]}}, &rotation);
    services_.MultiplyMatrix(&reduced, rotation);
  }
  if (!positionKeys) {
    services_.Translate(&reduced,
                        {parts.translation[0], parts.translation[1], parts.translation[2]});
  }
  node->LocalTransform() = reduced;
}

// Plans a node once and keeps the result, so EveryNodesKeysFit and WriteChannels work from the
// same plan. Key counts that change in between are not noticed.
const std::vector<SubTrackPlan>& CobWriter::ChannelPlans(HostKeyframeNode* node) {
  auto [plans, unplanned] = channelPlans_.try_emplace(node);
  if (unplanned) {
    const auto keyCount = [&](int subTrack) { return keyframes_->KeyCount(node, subTrack); };
    plans->second = PlanChannels(keyCount, ascii_);
  }
  return plans->second;
}

// Must run before anything is written, as its message promises. The walk stops at the first node
// whose keys do not fit, so at most one message appears.
bool CobWriter::EveryNodesKeysFit() {
  return VisitNodes(keyframes_->TopLevelNodes(), [this](HostKeyframeNode* node) {
    const int64_t beyond = UnwrittenKeys(ChannelPlans(node));
    if (beyond == 0) return true;
    const auto keyCount = [&](int subTrack) { return keyframes_->KeyCount(node, subTrack); };
    // Planned directly, because ChannelPlans keeps the plans of the current form.
    const bool binaryHoldsThem = ascii_ && UnwrittenKeys(PlanChannels(keyCount, false)) == 0;
    services_.ReportMessage(
        kSeverityError, TooManyKeysMessage(node->Name(), beyond, ascii_, binaryHoldsThem).c_str());
    return false;
  });
}

void CobWriter::WriteChannels(HostKeyframeNode* node) {
  for (const SubTrackPlan& plan : ChannelPlans(node)) {
    const char* type = "";
    for (const ChannelSlot& slot : kChannelOrder) {
      if (slot.subTrack == plan.subTrack) type = slot.type;
    }
    for (const ChannelChunk& chunk : plan.chunks) WriteChannel(node, plan.subTrack, type, chunk);
  }
}

void CobWriter::WriteChannel(HostKeyframeNode* node, int subTrack, const char* type,
                             const ChannelChunk& chunk) {
  const int32_t id = node->GetId();
  ChunkHeader header;
  BeginChunk(&header, "Chan", kChannelMajor, kChannelMinor, id + chunk.idOffset, id);
  // Keeps the low 16 bits: a count of 40000 would be stored as -25536, which has the same bits.
  const auto fileCount = static_cast<int16_t>(static_cast<uint16_t>(chunk.keyCount));
  if (ascii_) {
    WriteLine(line_.Format("Name %s", kChannelName));
    WriteLine(line_.Format("type %s", type));
    WriteLine(line_.Format("flags %hx frames %hd", static_cast<unsigned short>(kChannelFlags),
                           static_cast<short>(fileCount)));
  } else {
    PutCountedString(kChannelName);
    PutCountedString(type);
    PutInt16(kChannelFlags);
    PutInt16(fileCount);
  }
  // Key numbers run through the whole sub-track, so a later chunk goes on from its own firstKey.
  for (int32_t i = chunk.firstKey; i < chunk.firstKey + chunk.keyCount; ++i) {
    HostKeyRecord key{};
    if (subTrack == kSubTrackPosition) {
      keyframes_->GetPositionKey(node, i, &key);
    } else if (subTrack == kSubTrackScale) {
      keyframes_->GetScaleKey(node, i, &key);
    } else {
      key.value[2] = 1;  // the placeholder rotation (0, 0, 1, 0)
      keyframes_->GetRotationKey(node, i, &key);
    }
    WriteKey(subTrack, key);
  }
  EndChunk(header);
}

void CobWriter::WriteKey(int subTrack, const HostKeyRecord& key) {
  const float frame = keyframes_->TimeToFrame(key.time);
  if (ascii_) {
    WriteLine(FormatChannelKeyLine(subTrack, key, frame, &line_));
    return;
  }
  float floats[kMostKeyFloats];
  PutFloats(floats, ChannelKeyFloats(subTrack, key, frame, floats));
}
