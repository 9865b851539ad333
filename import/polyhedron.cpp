// Object chunks: the name, axes and Transform blocks every object body
// begins with, groups, bones, polyhedra and hidden flags.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "format/chunk.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"
#include "import/chunk_limit.h"
#include "import/mesh_body.h"
#include "import/reader.h"

namespace {

constexpr char kNoName[] = "NoName";
constexpr char kNameWord[] = "Name";
constexpr size_t kNameCapacity = 256;
constexpr size_t kDisplayNameCapacity = 128;
constexpr int kStatusProgress = 2;

// Bits of a Hidn value and the object properties they clear.
struct HiddenBit {
  int bit;
  int property;
};
constexpr HiddenBit kHiddenProperties[] = {{0x8, 100}, {0x80, 101}, {0x100, 102}};
constexpr int kHiddenRecordBit = 0x800;

// The file stores texture v upwards from the bottom of the map.
void FlipTextureV(HostMesh& mesh) {
  float* uv = mesh.TextureVertices();
  const int32_t count = mesh.TextureVertexCount();
  for (int32_t i = 0; uv != nullptr && i < count; ++i) uv[2 * i + 1] = 1.0f - uv[2 * i + 1];
}

// The text after the word "Name" on an ASCII name line, with the blanks
// around it dropped; empty when the line is no name line. A ",n" suffix
// stays part of the name, and a name with blanks inside comes back whole
// rather than cut at its first blank.
std::string NameOnLine(const char* line) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const char* at = line;
  while (blank(*at)) ++at;
  if (std::strncmp(at, kNameWord, sizeof kNameWord - 1) != 0) return {};
  at += sizeof kNameWord - 1;
  while (blank(*at)) ++at;
  const char* end = at + std::strlen(at);
  while (end > at && blank(end[-1])) --end;
  return std::string(at, end);
}

}  // namespace

int CobReader::ReadName(HostObject* object) {
  std::string name;
  int counter = 0;
  if (ascii_) {
    if (ReadLine()) name = NameOnLine(line());
  } else {
    int16_t rawCounter = 0;
    stream_.ReadInt16(&rawCounter);
    counter = static_cast<uint16_t>(rawCounter);
    char text[kNameCapacity] = {};
    ReadCountedString(stream_, text, sizeof text);
    name = text;
  }
  if (name.empty()) name = kNoName;
  if (counter == 0) return object->SetName(name.c_str());
  LineFormatter full;
  full.Format("%s,%d", name.c_str(), counter);
  return object->SetName(full.data());
}

int CobReader::ReadAxes(Matrix4d* axes) {
  // centre, x axis, y axis, z axis
  float rows[4][3] = {};
  if (ascii_) {
    static constexpr const char* kFormats[4] = {"center %g %g %g", "x axis %g %g %g",
                                                "y axis %g %g %g", "z axis %g %g %g"};
    for (int row = 0; row < 4; ++row) {
      if (ReadLine()) {
        ScanLine(line(), kFormats[row], &rows[row][0], &rows[row][1], &rows[row][2]);
      }
    }
  } else {
    stream_.Read(rows, sizeof rows);
  }
  services_.SetIdentity(axes);
  for (int axis = 0; axis < 3; ++axis) {
    for (int c = 0; c < 3; ++c) axes->at(axis, c) = rows[axis + 1][c];
  }
  for (int c = 0; c < 3; ++c) axes->at(3, c) = rows[0][c];
  return 1;
}

int CobReader::ReadTransform(HostObject* object) {
  float file[4][4] = {};
  if (ascii_) {
    if (!ReadLine() || !EqualsNoCase(line(), "Transform")) return 0;
    for (auto& row : file) {
      if (ReadLine()) ScanLine(line(), "%f %f %f %f", &row[0], &row[1], &row[2], &row[3]);
    }
  } else {
    stream_.Read(file, 3 * sizeof file[0]);
    file[3][3] = 1.0f;
  }
  // The file holds the transpose: its translation is the fourth column.
  Matrix4d transform;
  for (int i = 0; i < 4; ++i) {
    for (int r = 0; r < 4; ++r) transform.at(i, r) = file[r][i];
  }
  object->SetTransform(transform);
  return 1;
}

void CobReader::ReadObjectBlocks(HostObject* object, const ChunkHeader& header) {
  object->SetId(header.id);
  ReadName(object);
  AxisRecord* record = AttachAxisRecord(object, static_cast<uint32_t>(header.parentId));
  ReadAxes(&record->axes);
  ReadTransform(object);
}

// Groups and bones have the same body: the object blocks alone.
int CobReader::ReadGroup(const ChunkHeader& header) {
  HostObject* object = header.IsType("Bone") ? scene_.CreateBone() : scene_.CreateMesh();
  if (object == nullptr) return 0;
  ReadObjectBlocks(object, header);
  return 1;
}

int CobReader::ReadBone(const ChunkHeader& header) { return ReadGroup(header); }

int CobReader::ReadPolyhedron(const ChunkHeader& header) {
  HostObject* polyhedron = scene_.CreateMesh();
  if (polyhedron == nullptr) return 0;
  polyhedron->SetId(header.id);
  ReadName(polyhedron);

  char progress[kDisplayNameCapacity] = {};
  if (polyhedron->GetName(progress, sizeof progress) > 0) {
    polyhedron->GetDisplayName(progress, sizeof progress);
  } else {
    std::snprintf(progress, sizeof progress, "%d", static_cast<int>(header.id));
  }
  services_.SetStatusText(kStatusProgress, progress);

  AxisRecord* record = AttachAxisRecord(polyhedron, static_cast<uint32_t>(header.parentId));
  ReadAxes(&record->axes);
  ReadTransform(polyhedron);

  HostMesh* mesh = polyhedron->Mesh();
  if (mesh == nullptr) return 0;
  const bool complete = ReadMeshBody(stream_, ascii_, ReadableChunkEnd(stream_, header), *mesh);
  // Also after a cut body, so that the texture vertices read end up where
  // those of a whole body do.
  FlipTextureV(*mesh);
  return complete ? 1 : 0;
}

int CobReader::ReadHidden(const ChunkHeader& header) {
  short value = 0;
  if (ascii_) {
    long long scanned = 0;
    if (ReadLine()) ScanLine(line(), "Hidden %lld", &scanned);
    value = LowBits16(scanned);
  } else {
    int16_t raw = 0;
    stream_.ReadInt16(&raw);
    value = raw;
  }
  HostObject* target = FindParentObject(static_cast<uint32_t>(header.parentId));
  if (target == nullptr) return 1;
  for (const HiddenBit& hidden : kHiddenProperties) {
    if (value & hidden.bit) target->SetProperty(hidden.property, 0);
  }
  if (value & kHiddenRecordBit) {
    auto* record = static_cast<AxisRecord*>(target->PluginSlot());
    if (record != nullptr) record->hidden = 1;
  }
  return 1;
}

int CobReader::NegateTextureV(HostObject* polyhedron) {
  HostMesh* mesh = polyhedron->Mesh();
  if (mesh == nullptr) return 0;
  float* uv = mesh->TextureVertices();
  const int32_t count = mesh->TextureVertexCount();
  for (int32_t i = 0; uv != nullptr && i < count; ++i) uv[2 * i + 1] = -uv[2 * i + 1];
  return count;
}
