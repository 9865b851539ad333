#include "import/reader.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "base/module.h"
#include "base/settings.h"
#include "format/chunk.h"
#include "format/chunk_types.h"
#include "format/text.h"
#include "host/animation.h"
#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"

namespace {

using ChunkReader = int (CobReader::*)(const ChunkHeader& header);

struct ChunkReaderRow {
  char type[5];
  ChunkReader read;
  // Read only when the user asked for animation.
  bool animationOnly;
};

// First match decides; "END " ends the loop before this table is consulted,
// and types not listed are skipped.
constexpr ChunkReaderRow kChunkReaders[] = {
    {"Grou", &CobReader::ReadGroup},      {"Mbal", &CobReader::ReadGroup},
    {"Nurb", &CobReader::ReadGroup},      {"NMes", &CobReader::ReadPolyhedron},
    {"PolH", &CobReader::ReadPolyhedron}, {"Lght", &CobReader::ReadLight},
    {"Came", &CobReader::ReadCamera},     {"Mat1", &CobReader::ReadMaterial},
    {"Scen", &CobReader::MarkSceneFile},  {"Hidn", &CobReader::ReadHidden},
    {"Vews", &CobReader::ReadViews},      {"ROpt", &CobReader::ReadRenderOptions},
    {"Bone", &CobReader::ReadBone},       {"Chan", &CobReader::ReadChannel, true},
    {"ShBx", &CobReader::ReadShaderBox},
};

constexpr bool ReadersMatchImportedTypes() {
  if (std::size(kChunkReaders) != kImportedChunkTypes.size()) return false;
  for (size_t i = 0; i < kImportedChunkTypes.size(); ++i) {
    if (kImportedChunkTypes[i] != std::string_view(kChunkReaders[i].type, 4)) return false;
  }
  return true;
}
static_assert(ReadersMatchImportedTypes(), "format/chunk_types.h lists the chunks read here");

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
// Document view angles: 212 and 21 degrees, then 0.
const float kViewAngles[3] = {212.0f * kDegreesToRadians, 21.0f * kDegreesToRadians, 0.0f};
constexpr intptr_t kAsciiForm = 1;
constexpr intptr_t kBinaryForm = 2;
constexpr char kObjectDocumentName[] = "Caligari Object";
constexpr char kSceneDocumentName[] = "Caligari Scene";
constexpr char kFileReadError[] = "File read error.";
constexpr char kLineEndsChanged[] =
    "The file's line ends were changed after it was written; its chunk sizes were corrected.";
constexpr int kHiddenProperty = 223;
constexpr int kAnimationChanged = 3;

AxisRecord* RecordOf(const HostObject* object) {
  return static_cast<AxisRecord*>(object->PluginSlot());
}

// Where each object stands in the walk of BreakParentCycles.
enum class WalkMark { kOnPath, kDone };

// Clears, in each parent cycle, the link of the member latest in linkOrder
// (the list positions of the objects whose links the file set). Each object
// is walked past once.
void BreakParentCycles(HostList& objects,
                       const std::unordered_map<const HostObject*, int>& linkOrder) {
  std::unordered_map<const HostObject*, WalkMark> marks;
  std::vector<HostObject*> path;
  for (int i = 0; i < objects.Count(); ++i) {
    path.clear();
    HostObject* at = ListItem<HostObject>(&objects, i);
    while (at != nullptr && marks.emplace(at, WalkMark::kOnPath).second) {
      path.push_back(at);
      at = at->Parent();
    }
    if (at != nullptr && marks[at] == WalkMark::kOnPath) {
      // The walk came back to itself: the objects from at on form a cycle.
      HostObject* latest = nullptr;
      int latestOrder = -1;
      for (auto member = std::find(path.begin(), path.end(), at); member != path.end(); ++member) {
        auto found = linkOrder.find(*member);
        if (found != linkOrder.end() && found->second > latestOrder) {
          latest = *member;
          latestOrder = found->second;
        }
      }
      if (latest != nullptr) latest->SetParent(nullptr);
    }
    for (HostObject* walked : path) marks[walked] = WalkMark::kDone;
  }
}

}  // namespace

CobReader::CobReader(HostServices& services, HostStream& stream, HostScene& scene)
    : services_(services),
      stream_(stream),
      scene_(scene),
      readAnimation_(services.GetIntSetting(kPluginId, kSettingReadAnim, kDefaultReadAnim) != 0) {}

int CobReader::CheckHeader() { return CheckFileHeader(stream_, services_, &ascii_); }

int CobReader::ReadFile() {
  scene_.SetProperty(kDocViewAngles, reinterpret_cast<intptr_t>(kViewAngles));
  scene_.SetProperty(kDocForm, ascii_ ? kAsciiForm : kBinaryForm);

  sceneFile_ = false;
  bool reachedEnd = false;
  ChunkHeader header;
  while (ReadChunkHeader(stream_, ascii_, &header)) {
    if (header.IsType("END ")) {
      reachedEnd = true;
      break;
    }
    if (ascii_) CorrectShiftedSize(&header);
    DispatchChunk(header);
    // Whatever the reader consumed, the next chunk starts where this one's
    // size says, unless an ASCII size is evidently short.
    SkipToNextChunk(stream_, ascii_, header, stream_.Tell());
  }

  scene_.SetProperty(
      kDocName, reinterpret_cast<intptr_t>(sceneFile_ ? kSceneDocumentName : kObjectDocumentName));
  if (!reachedEnd) services_.ReportMessage(kSeverityError, kFileReadError);
  RunFinishingPasses();
  return 1;
}

void CobReader::CorrectShiftedSize(ChunkHeader* header) {
  const ShiftedChunkEnd end = FindShiftedChunkEnd(stream_, *header);
  if (end.position < 0) return;
  header->size = static_cast<int32_t>(end.position - header->dataStart);
  if (end.lineEnds && !reportedLineEnds_) {
    services_.ReportMessage(kSeverityWarning, kLineEndsChanged);
    reportedLineEnds_ = true;
  }
}

int CobReader::MarkSceneFile(const ChunkHeader&) {
  sceneFile_ = true;
  return 1;
}

void CobReader::DispatchChunk(const ChunkHeader& header) {
  for (const ChunkReaderRow& row : kChunkReaders) {
    if (!header.IsType(row.type)) continue;
    if (!row.animationOnly || readAnimation_) (this->*row.read)(header);
    return;
  }
}

HostObject* CobReader::FindParentObject(uint32_t parentId) const {
  if (parentId == 0) return nullptr;
  return static_cast<HostObject*>(scene_.Objects()->FindById(static_cast<int32_t>(parentId)));
}

AxisRecord* CobReader::AttachAxisRecord(HostObject* object, uint32_t parentId) {
  auto* record = new AxisRecord{};
  record->parentId = parentId;
  object->SetPluginSlot(record);
  return record;
}

bool CobReader::ReadLine() { return ReadWholeLine(stream_, &line_); }

void CobReader::LinkParents() {
  // Every link the file names is made first, in list order; then each cycle
  // loses the link that was made last, which is the one that, made in list
  // order, would have closed it.
  HostList* objects = scene_.Objects();
  std::unordered_map<const HostObject*, int> linkOrder;
  for (int i = 0; i < objects->Count(); ++i) {
    auto* object = ListItem<HostObject>(objects, i);
    const AxisRecord* record = RecordOf(object);
    if (record == nullptr || record->parentId == 0) continue;
    object->SetParent(FindParentObject(record->parentId));
    linkOrder[object] = i;
  }
  BreakParentCycles(*objects, linkOrder);
}

// The passes need the whole file and run in this order: polyhedra (face
// materials, texture coordinates), parent links, duplicate cameras of scene
// files, material joining, animation keys, and last the release of every
// record the other passes read.
void CobReader::RunFinishingPasses() {
  HostList* meshes = scene_.Meshes();
  for (int i = 0; i < meshes->Count(); ++i) {
    auto* polyhedron = ListItem<HostObject>(meshes, i);
    ResolveFaceMaterials(polyhedron);
    NegateTextureV(polyhedron);
  }
  LinkParents();
  if (sceneFile_) RemoveDuplicateCameras();
  if (services_.GetIntSetting(kPluginId, kSettingJoinMaterials, kDefaultJoinMaterials) != 0) {
    scene_.JoinEqualMaterials();
  }
  HostAnimation* animation = scene_.GetAnimation(0);
  if (animation != nullptr) {
    KeyPass pass{*animation, services_};
    scene_.ForEachObject(nullptr, kAllObjectKinds, &ApplyTransformToKeys, &pass);
  }
  scene_.ForEachObject(nullptr, kAllObjectKinds, &ReleaseAxisRecord, animation);
  if (animation != nullptr) {
    animation->SetFrameRate(frameRate_);
    animation->Notify(kAnimationChanged);
  }
}

int ReleaseAxisRecord(HostObject* object, void*) {
  AxisRecord* record = RecordOf(object);
  if (record != nullptr) {
    if (record->hidden != 0 && object->Kind() == kKindPolyhedron) {
      object->SetProperty(kHiddenProperty, 1);
    }
    delete record;
  }
  object->SetPluginSlot(nullptr);
  return 1;
}
