// Chan chunks: rotation, position and scale channels become keys on an axis
// object inserted above the channel's owner. Once the file is read, the key
// pass folds every imported object's rest transform into its keys.
#include <cstring>
#include <string>
#include <string_view>

#include "base/matrix_parts.h"
#include "format/chunk.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "host/animation.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"
#include "import/chunk_limit.h"
#include "import/reader.h"

namespace {

enum ChannelKind : int {
  kChannelSkipped = 0,
  kChannelRotation = 1,
  kChannelPosition = 2,
  kChannelScale = 3,
};

struct ChannelType {
  const char* name;
  ChannelKind kind;
};

// A binary channel of minor version 4 or lower gives its type as a code:
// the position of its name here, counted from 1.
constexpr ChannelType ChannelTypes[] = {
    {"Look", kChannelSkipped},       {"Rotate", kChannelRotation},
    {"Move", kChannelPosition},      {"Scale", kChannelScale},
    {"Deform", kChannelSkipped},     {"MatRect", kChannelSkipped},
    {"LightColor", kChannelSkipped}, {"Fog", kChannelSkipped},
    {"GlobalEnv", kChannelSkipped},  {"Background", kChannelSkipped},
    {"Raytrace", kChannelSkipped},   {"PluginFilter", kChannelSkipped},
    {"Nail", kChannelSkipped},       {"Joint", kChannelSkipped},
    {"Vertex", kChannelSkipped},     {"Invisible", kChannelSkipped},
    {"ShaderBox", kChannelSkipped},
};
constexpr int16_t kLastCodedMinor = 4;

// How a kind's key value is written: in ASCII the word before the values,
// in binary where each value sits after the time, acc and t, c, b fields.
struct KeyLayout {
  const char* valueWord;
  int values;
  int valueBytes;
  int valueStride;
};
constexpr KeyLayout kLayouts[] = {
    {"", 0, 0, 0},
    {"orientation", 4, 16, 4},
    {"position", 3, 12, 4},
    // Three rows of four floats with x, y and z on the diagonal.
    {"size", 3, 48, 20},
};
constexpr int kTimeAccBytes = 8;
constexpr int kTensionContinuityBiasBytes = 12;
constexpr int kLargestRecord =
    kTimeAccBytes + kTensionContinuityBiasBytes + kLayouts[kChannelScale].valueBytes;

constexpr size_t kTextCapacity = 256;
constexpr char kAxisPrefix[] = "Axis.";
// Said of a position or scale sub-track that the file gave keys.
constexpr uint32_t kKeyedTrackFlag = 0x20000;
// Every rotation the host is asked to fill starts as this.
constexpr Rotation4f kPrefilledRotation = {{0, 0, 1, 0}};

AxisRecord* RecordOf(const HostObject* object) {
  return static_cast<AxisRecord*>(object->PluginSlot());
}

// One key as the file holds it, a rotation in file order (w, x, y, z).
// What a line leaves out keeps the neutral value of its kind.
struct FileKey {
  float time = 0;
  float tension = 0;
  float continuity = 0;
  float bias = 0;
  float value[4] = {0, 0, 0, 0};
};

FileKey NeutralKey(ChannelKind kind) {
  FileKey key;
  if (kind == kChannelRotation) key.value[0] = 1;
  if (kind == kChannelScale) key.value[0] = key.value[1] = key.value[2] = 1;
  return key;
}

bool NamesMatch(std::string_view word, const char* name) {
  return word.size() == std::strlen(name) && StartsWithNoCase(word.data(), name);
}

ChannelKind KindOfName(std::string_view name) {
  for (const ChannelType& type : ChannelTypes) {
    if (NamesMatch(name, type.name)) return type.kind;
  }
  return kChannelSkipped;
}

ChannelKind KindOfCode(int16_t code) {
  constexpr int kTypes = sizeof ChannelTypes / sizeof ChannelTypes[0];
  return code >= 1 && code <= kTypes ? ChannelTypes[code - 1].kind : kChannelSkipped;
}

// The blank-separated words of a line, one after another.
class Words {
 public:
  explicit Words(const char* line) : at_(line) {}

  // False after the last word.
  bool Next(std::string_view* word) {
    while (IsBlank(*at_)) ++at_;
    if (*at_ == '\0') return false;
    const char* start = at_;
    while (*at_ != '\0' && !IsBlank(*at_)) ++at_;
    *word = std::string_view(start, static_cast<size_t>(at_ - start));
    return true;
  }

  // The next word as a number; false, and the word left for Next, when it
  // is none.
  bool Number(float* value) {
    const char* before = at_;
    std::string_view word;
    char text[64];
    if (Next(&word) && word.size() < sizeof text) {
      word.copy(text, word.size());
      text[word.size()] = '\0';
      if (ScanLine(text, "%g", value) == 1) return true;
    }
    at_ = before;
    return false;
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  }

  const char* at_;
};

// The word after "type" on an ASCII type line; empty when there is none.
std::string_view TypeOnLine(const char* line) {
  Words words(line);
  std::string_view word;
  if (!words.Next(&word) || word != "type" || !words.Next(&word)) return {};
  return word;
}

// Takes the fields of a key line by their words, so that lines without
// "t", "c" and "b" (as later releases write rotation keys) read as well.
// False when the line is no key line at all.
bool ParseKeyLine(const char* line, ChannelKind kind, FileKey* key) {
  Words words(line);
  std::string_view word;
  if (!words.Next(&word) || word != "time") return false;
  words.Number(&key->time);
  const KeyLayout& layout = kLayouts[kind];
  float acc = 0;
  while (words.Next(&word)) {
    if (word == "acc") {
      words.Number(&acc);
    } else if (word == "t") {
      words.Number(&key->tension);
    } else if (word == "c") {
      words.Number(&key->continuity);
    } else if (word == "b") {
      words.Number(&key->bias);
    } else if (word == layout.valueWord) {
      for (int i = 0; i < layout.values && words.Number(&key->value[i]); ++i) {
      }
    }
  }
  return true;
}

float LoadFloat(const uint8_t* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

FileKey DecodeBinaryKey(const uint8_t* record, ChannelKind kind, bool withTcb) {
  FileKey key = NeutralKey(kind);
  key.time = LoadFloat(record);
  const uint8_t* at = record + kTimeAccBytes;
  if (withTcb) {
    key.tension = LoadFloat(at);
    key.continuity = LoadFloat(at + 4);
    key.bias = LoadFloat(at + 8);
    at += kTensionContinuityBiasBytes;
  }
  const KeyLayout& layout = kLayouts[kind];
  for (int i = 0; i < layout.values; ++i) key.value[i] = LoadFloat(at + i * layout.valueStride);
  return key;
}

// Adds the key at its time in seconds, the rotation in host order.
void AddKey(HostObjectTracks& tracks, ChannelKind kind, const FileKey& key, float frameRate) {
  const float time = key.time / frameRate;
  HostKey* added = kind == kChannelRotation   ? tracks.AddRotationKey(time)
                   : kind == kChannelPosition ? tracks.AddPositionKey(time)
                                              : tracks.AddScaleKey(time);
  if (added == nullptr) return;
  if (kind == kChannelRotation) {
    added->SetRotation({{key.value[1], key.value[2], key.value[3], key.value[0]}});
  } else {
    added->SetVector(key.value);
  }
  added->Tension() = key.tension;
  added->Continuity() = key.continuity;
  added->Bias() = key.bias;
}

// Where a channel's keys go, and how to read them.
struct KeyTarget {
  HostObjectTracks& tracks;
  ChannelKind kind;
  float frameRate;
};

// Reads up to count key lines; returns how many keys were added. The keys
// end early at the end of the stream or at a line that is no key line (a
// count larger than the chunk's keys), which is left unread.
int ReadAsciiKeys(HostStream& stream, std::string& line, int32_t count, const KeyTarget& target) {
  int added = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t lineStart = stream.Tell();
    if (!ReadWholeLine(stream, &line)) break;
    FileKey key = NeutralKey(target.kind);
    if (!ParseKeyLine(line.c_str(), target.kind, &key)) {
      stream.Seek(lineStart, kSeekFromStart);
      break;
    }
    AddKey(target.tracks, target.kind, key, target.frameRate);
    ++added;
  }
  return added;
}

// Reads the keys that the rest of the chunk holds, at most count; returns
// how many were added. Records without t, c and b (as later releases write
// rotation keys) are recognised by the chunk holding exactly count of them;
// no other kind has such records, so its chunk's size is not asked.
int ReadBinaryKeys(HostStream& stream, const ChunkHeader& header, int32_t count,
                   const KeyTarget& target) {
  const int64_t fullSize =
      kTimeAccBytes + kTensionContinuityBiasBytes + kLayouts[target.kind].valueBytes;
  const int64_t shortSize = fullSize - kTensionContinuityBiasBytes;
  const bool withTcb =
      target.kind != kChannelRotation || header.End() - stream.Tell() != count * shortSize;
  const int64_t recordSize = withTcb ? fullSize : shortSize;
  bool cut = false;
  const int32_t fits =
      CountThatFits(count, ReadableChunkEnd(stream, header) - stream.Tell(), recordSize, &cut);
  uint8_t record[kLargestRecord];
  for (int32_t i = 0; i < fits; ++i) {
    stream.Read(record, static_cast<int32_t>(recordSize));
    AddKey(target.tracks, target.kind, DecodeBinaryKey(record, target.kind, withTcb),
           target.frameRate);
  }
  return fits;
}

// Folds rest into every key of a position or scale sub-track with combine,
// or gives a sub-track without keys one at time 0 holding rest.
template <typename Combine>
void FoldIntoVectorKeys(HostObjectTracks& tracks, int subTrack, const float rest[3],
                        Combine combine) {
  const int count = tracks.KeyCount(subTrack);
  if (count == 0) {
    HostKey* key = subTrack == kSubTrackPosition ? tracks.AddPositionKey(0) : tracks.AddScaleKey(0);
    if (key != nullptr) key->SetVector(rest);
    return;
  }
  for (int i = 0; i < count; ++i) {
    HostKey* key = tracks.KeyAt(subTrack, i);
    if (key == nullptr) continue;
    float value[3];
    key->GetVector(value);
    for (int c = 0; c < 3; ++c) value[c] = combine(value[c], rest[c]);
    key->SetVector(value);
  }
}

// Every rotation key turns first by its own rotation, then by rest.
void FoldIntoRotationKeys(HostObjectTracks& tracks, HostServices& services,
                          const Rotation4f& rest) {
  const int count = tracks.KeyCount(kSubTrackRotation);
  if (count == 0) {
    if (HostKey* key = tracks.AddRotationKey(0)) key->SetRotation(rest);
    return;
  }
  for (int i = 0; i < count; ++i) {
    HostKey* key = tracks.KeyAt(kSubTrackRotation, i);
    if (key == nullptr) continue;
    Rotation4f own = kPrefilledRotation;
    key->GetRotation(&own);
    Rotation4f composed = kPrefilledRotation;
    services.ComposeRotations(&composed, own, rest);
    key->SetRotation(composed);
  }
}

}  // namespace

int CobReader::ReadChannelType(const ChunkHeader& header) {
  char text[kTextCapacity];
  if (ascii_) {
    ReadLine();  // the channel's name
    return ReadLine() ? KindOfName(TypeOnLine(line())) : kChannelSkipped;
  }
  ReadCountedString(stream_, text, sizeof text);  // the channel's name
  if (header.minor <= kLastCodedMinor) {
    int16_t code = 0;
    stream_.ReadInt16(&code);
    return KindOfCode(code);
  }
  ReadCountedString(stream_, text, sizeof text);
  return KindOfName(text);
}

int32_t CobReader::ReadKeyCount() {
  if (ascii_) {
    unsigned long long flags = 0;
    long long count = 0;
    if (!ReadLine() || ScanLine(line(), "flags %llx frames %lld", &flags, &count) != 2) return 0;
    return SixteenBitCount(count);
  }
  int16_t flags = 0, count = 0;
  stream_.ReadInt16(&flags);
  stream_.ReadInt16(&count);
  return static_cast<uint16_t>(count);
}

HostObject* CobReader::AxisObjectOf(HostObject* owner, AxisRecord* record) {
  if (record->axisObject != nullptr) return record->axisObject;
  char name[kTextCapacity] = {};
  constexpr size_t kPrefixLength = sizeof kAxisPrefix - 1;
  std::memcpy(name, kAxisPrefix, kPrefixLength);
  owner->GetName(name + kPrefixLength, sizeof name - kPrefixLength);
  HostObject* axis = scene_.CreateMesh();
  if (axis == nullptr) return nullptr;
  axis->SetName(name);
  axis->SetTransform(record->axes);
  axis->AttributeWord() = owner->AttributeWord();
  owner->SetParent(axis);
  record->axisObject = axis;
  AttachAxisRecord(axis, record->parentId);
  record->parentId = 0;
  return axis;
}

int CobReader::ReadChannel(const ChunkHeader& header) {
  HostObject* owner = FindParentObject(static_cast<uint32_t>(header.parentId));
  // Only the objects of this import have the axes an axis object takes.
  AxisRecord* record = owner != nullptr ? RecordOf(owner) : nullptr;
  if (record == nullptr) return 0;
  const auto kind = static_cast<ChannelKind>(ReadChannelType(header));
  if (kind == kChannelSkipped) return 0;
  HostAnimation* animation = scene_.GetAnimation(1);
  HostObject* axis = animation != nullptr ? AxisObjectOf(owner, record) : nullptr;
  HostObjectTracks* tracks = axis != nullptr ? animation->GetObjectTracks(axis) : nullptr;
  if (tracks == nullptr) return 0;

  const int32_t count = ReadKeyCount();
  const KeyTarget target{*tracks, kind, frameRate_};
  const int added = ascii_ ? ReadAsciiKeys(stream_, line_, count, target)
                           : ReadBinaryKeys(stream_, header, count, target);
  if (added > 0 && kind != kChannelRotation) {
    const int subTrack = kind == kChannelPosition ? kSubTrackPosition : kSubTrackScale;
    tracks->SetTrackFlags(subTrack, tracks->GetTrackFlags(subTrack) | kKeyedTrackFlag);
  }
  return 1;
}

int ApplyTransformToKeys(HostObject* object, void* context) {
  if (RecordOf(object) == nullptr) return 1;
  const KeyPass& pass = *static_cast<const KeyPass*>(context);
  Matrix4d rest = object->Transform();
  if (HostObject* parent = object->Parent()) {
    pass.services.RelativeTransform(object->Transform(), &rest, parent->Transform());
  }
  const MatrixParts parts = DecomposeSigned(pass.services, rest);
  HostObjectTracks* tracks = pass.animation.GetObjectTracks(object);
  if (tracks == nullptr) return 1;
  FoldIntoVectorKeys(*tracks, kSubTrackPosition, parts.translation,
                     [](float key, float restValue) { return key + restValue; });
  FoldIntoRotationKeys(
      *tracks, pass.services,
      {{parts.rotation[0], parts.rotation[1], parts.rotation[2], parts.rotation[3]}});
  FoldIntoVectorKeys(*tracks, kSubTrackScale, parts.scale,
                     [](float key, float restValue) { return key * restValue; });
  return 1;
}
