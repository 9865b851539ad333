// Grou, PolH, Hidn and Unit chunks and the blocks object chunks begin with.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "export/steady_nan.h"
#include "export/writer.h"
#include "host/animation.h"
#include "host/list.h"
#include "host/object.h"
#include "host/services.h"
#include "host/stream.h"

namespace {

constexpr int16_t kGroupMajor = 0, kGroupMinor = 1;
constexpr int16_t kPolyhedronMajor = 0, kPolyhedronMinor = 4;
constexpr int16_t kSmallChunkMajor = 0, kSmallChunkMinor = 1;

constexpr int32_t kUnitOffset = 1;
constexpr int32_t kHiddenOffset = 2;
constexpr int32_t kDummyOffset = 13;

constexpr int16_t kUnitsValue = 2;
constexpr uint8_t kFileHoleFlag = 8;
// What the import takes off a texture vertex's v, and the export adds back.
constexpr float kTextureVShift = 1.0f;
constexpr int16_t kHiddenVisible = 0x8;
constexpr int16_t kHiddenSecond = 0x80;
constexpr int16_t kHiddenThird = 0x100;
constexpr int kVisibleProperty = 100;
constexpr int kSecondProperty = 101;
constexpr int kThirdProperty = 102;

// The binary face head counts corners in 16 bits; both forms keep to it.
constexpr int32_t kMaxFaceCorners = 65535;
constexpr char kFaceLeftOut[] =
    "A face with more than 65535 corners cannot be written and was left out.";

static_assert(sizeof(Vec3f) == 3 * sizeof(float), "Vec3f is three floats");

Vec3f Sum(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

CobWriter::Recentring CobWriter::ComputeRecentring(const HostObject& object) const {
  float box[6] = {};
  object.GetBoundingBox(box, 1);
  Recentring result{};
  // A flat or missing box keeps the axis where it is.
  if (box[3] > box[0]) {
    result.centre = {(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f};
  }
  Vec3f mappedCentre{}, mappedOrigin{};
  object.TransformPoint(result.centre, &mappedCentre, 1);
  object.TransformPoint(Vec3f{0, 0, 0}, &mappedOrigin, 1);
  result.translation = {mappedCentre.x - mappedOrigin.x, mappedCentre.y - mappedOrigin.y,
                        mappedCentre.z - mappedOrigin.z};
  return result;
}

void CobWriter::WriteObjectBlocks(HostKeyframeNode* node, const char* name,
                                  const Recentring* recentring) {
  WriteName(name);
  WriteAxes(node, recentring ? &recentring->centre : nullptr);
  WriteTransform(node->WorldTransform(), recentring ? &recentring->translation : nullptr);
}

void CobWriter::WriteName(const char* text) {
  if (ascii_) {
    WriteLine(line_.Format("Name %s", text ? text : ""));
  } else {
    PutInt16(0);  // the duplicate counter
    PutCountedString(text);
  }
}

void CobWriter::WriteAxes(HostKeyframeNode* node, const Vec3f* centre) {
  const Matrix4d& world = node->WorldTransform();
  Vec3f mappedCentre{};
  if (centre) {
    Vec3f inWorld{};
    services_.TransformPoint(world, *centre, &inWorld);
    services_.TransformPoint(globalTransform_, inWorld, &mappedCentre);
  } else {
    services_.TransformPoint(world, Vec3f{0, 0, 0}, &mappedCentre);
  }
  Vec3f x{}, y{}, z{};
  services_.TransformVector(world, Vec3f{1, 0, 0}, &x);
  services_.TransformVector(world, Vec3f{0, 1, 0}, &y);
  services_.TransformVector(world, Vec3f{0, 0, 1}, &z);
  WriteAxesBlock(SteadyNaN(mappedCentre), SteadyNaN(x), SteadyNaN(y), SteadyNaN(z));
}

void CobWriter::WriteAxesBlock(const Vec3f& centre, const Vec3f& x, const Vec3f& y,
                               const Vec3f& z) {
  if (ascii_) {
    WriteLine(line_.Format("center %g %g %g", centre.x, centre.y, centre.z));
    WriteLine(line_.Format("x axis %g %g %g", x.x, x.y, x.z));
    WriteLine(line_.Format("y axis %g %g %g", y.x, y.y, y.z));
    WriteLine(line_.Format("z axis %g %g %g", z.x, z.y, z.z));
  } else {
    for (const Vec3f* v : {&centre, &x, &y, &z}) PutFloats(&v->x, 3);
  }
}

void CobWriter::WriteTransform(const Matrix4d& matrix, const Vec3f* translation) {
  Matrix4d combined = matrix;
  if (translation) services_.Translate(&combined, *translation);
  services_.MultiplyMatrix(&combined, globalTransform_);
  // The file holds the transpose: the translation in the fourth column.
  float file[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      file[4 * r + c] = SteadyNaN(static_cast<float>(combined.at(c, r)));
    }
  }
  if (ascii_) {
    WriteLine("Transform");
    for (int r = 0; r < 4; ++r) {
      const float* row = file + 4 * r;
      WriteLine(line_.Format("%f %f %f %f", row[0], row[1], row[2], row[3]));
    }
  } else {
    PutFloats(file, 12);
  }
}

void CobWriter::WriteGroup(HostKeyframeNode* node) {
  ChunkHeader header;
  BeginChunk(&header, "Grou", kGroupMajor, kGroupMinor, node->GetId(), node->ParentId());
  HostObject* object = node->Object();
  if (moveAxis_ && object) {
    const Recentring recentring = ComputeRecentring(*object);
    WriteObjectBlocks(node, node->Name(), &recentring);
  } else {
    WriteObjectBlocks(node, node->Name(), nullptr);
  }
  EndChunk(header);
}

void CobWriter::WritePolyhedron(HostKeyframeNode* node, HostMesh* mesh, int32_t parentId) {
  // A mesh without face materials is still written: its faces carry
  // material number 0 and no material chunk follows.
  HostList* materials = mesh->GetMaterialList(0);
  const int materialCount = materials ? materials->Count() : 0;
  for (int i = 0; i < materialCount; ++i) {
    if (auto* material = ListItem<HostMaterial>(materials, i)) {
      material->SetExportNumber(i);
    }
  }

  const int32_t id = node->GetId();
  ChunkHeader header;
  BeginChunk(&header, "PolH", kPolyhedronMajor, kPolyhedronMinor, id, parentId);
  HostObject* object = node->Object();
  if (moveAxis_ && object) {
    const Recentring recentring = ComputeRecentring(*object);
    WriteObjectBlocks(node, node->Name(), &recentring);
    const Vec3f offset{-recentring.centre.x, -recentring.centre.y, -recentring.centre.z};
    WriteVertices(mesh, &offset);
  } else {
    WriteObjectBlocks(node, node->Name(), nullptr);
    WriteVertices(mesh, nullptr);
  }
  WriteTextureVertices(mesh);
  WriteFaces(mesh);
  EndChunk(header);

  for (int i = 0; i < materialCount; ++i) {
    if (auto* material = ListItem<HostMaterial>(materials, i)) {
      WriteMaterial(i, material, mesh, id);
    }
  }
  if (materials) materials->Release();
}

void CobWriter::WriteVertices(HostMesh* mesh, const Vec3f* offset) {
  const int32_t count = mesh->VertexCount();
  const Vec3f* vertices = mesh->Vertices();
  const auto vertex = [vertices, offset](size_t i) {
    return offset ? SteadyNaN(Sum(vertices[i], *offset)) : vertices[i];
  };
  if (!ascii_) {
    PutInt32(count);
    if (offset == nullptr) {
      // A mesh without vertices may hand out no array at all.
      if (count > 0) PutFloats(&vertices->x, 3 * static_cast<size_t>(count));
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      const Vec3f v = vertex(static_cast<size_t>(i));
      PutFloats(&v.x, 3);
    }
    return;
  }
  WriteLine(line_.Format("World Vertices %ld", static_cast<long>(count)));
  WriteRecordLines(
      static_cast<size_t>(count), [](size_t) { return kRecordCapacity + 1; },
      [&](size_t i, char* out) {
        const Vec3f v = vertex(i);
        return EndLine(record_.FormatFloats(out, &v.x, 3));
      });
}

// The import holds a file's (u, v) as (u, v - 1); writing v + 1 gives the
// file back its own coordinates, so a file read and written again keeps them
// instead of moving down one repeat on every pass.
void CobWriter::WriteTextureVertices(HostMesh* mesh) {
  const int32_t count = mesh->TextureVertexCount();
  const float* uv = mesh->TextureVertices();
  const auto fileUv = [uv](size_t i) {
    return std::array<float, 2>{uv[2 * i], uv[2 * i + 1] + kTextureVShift};
  };
  if (!ascii_) {
    PutInt32(count);
    for (int32_t i = 0; i < count; ++i) PutFloats(fileUv(static_cast<size_t>(i)).data(), 2);
    return;
  }
  WriteLine(line_.Format("Texture Vertices %ld", static_cast<long>(count)));
  WriteRecordLines(
      static_cast<size_t>(count), [](size_t) { return kRecordCapacity + 1; },
      [&](size_t i, char* out) { return EndLine(record_.FormatFloats(out, fileUv(i).data(), 2)); });
}

CobWriter::FaceRecord CobWriter::FaceOf(HostMesh* mesh, int32_t face) {
  FaceRecord record;
  record.corners = mesh->FaceVertexCount(face);
  record.hole = (mesh->FaceFlags(face) & kFaceHoleFlag) != 0;
  const MaterialSlot slot = mesh->FaceMaterial(face);
  // A face without a material takes the polyhedron's first one.
  record.material = slot >= kFirstMaterialSlot
                        ? reinterpret_cast<const HostMaterial*>(slot)->ExportNumber()
                        : 0;
  if (record.corners > 0) {
    record.vertices = mesh->FaceVertices(face);
    record.textureIndices = mesh->FaceTextureIndices(face);
  }
  return record;
}

// The most bytes a face's ASCII lines take: the head, and its pairs of two
// numbers of eleven characters at most.
size_t CobWriter::AsciiFaceBound(const FaceRecord& face) {
  return kRecordCapacity + 1 + 26 * static_cast<size_t>(face.corners) + 1;
}

// Pairs go out reversed; the import reverses them back.
char* CobWriter::FormatAsciiFace(const FaceRecord& face, char* out) {
  out = EndLine(RecordFormatter::FormatFaceHead(out, face.corners, face.hole ? kFileHoleFlag : 0,
                                                static_cast<short>(face.material)));
  // However many pairs, they make one line. A face without corners has none:
  // an empty line would be read back as the next face's head.
  if (face.corners == 0) return out;
  for (int32_t k = 0; k < face.corners; ++k) {
    const int32_t at = face.corners - 1 - k;
    if (k > 0) *out++ = ' ';
    out = RecordFormatter::FormatPair(out, face.vertices[at],
                                      face.textureIndices ? face.textureIndices[at] : 0);
  }
  return EndLine(out);
}

void CobWriter::PutBinaryFace(const FaceRecord& face) {
  const auto n = static_cast<uint16_t>(face.corners);
  char* out = Room(5 + 8 * static_cast<size_t>(n));
  *out++ = static_cast<char>(face.hole ? kFileHoleFlag : 0);
  out = StoreLittleEndian(out, n);
  if (!face.hole) out = StoreLittleEndian(out, static_cast<uint16_t>(face.material));
  for (int32_t k = 0; k < face.corners; ++k) {
    const int32_t at = face.corners - 1 - k;
    out = StoreLittleEndian(out, static_cast<uint32_t>(face.vertices[at]));
    out = StoreLittleEndian(
        out, static_cast<uint32_t>(face.textureIndices ? face.textureIndices[at] : 0));
  }
  Commit(out);
}

void CobWriter::WriteFaces(HostMesh* mesh) {
  const int32_t count = mesh->FaceCount();
  // Faces too large for the format's 16-bit corner count are left out, and
  // the count says so; the common mesh has none and needs no list.
  const bool tooLarge = mesh->GetMaxFaceVertexCount() > kMaxFaceCorners;
  std::vector<int32_t> kept;
  if (tooLarge) {
    for (int32_t face = 0; face < count; ++face) {
      if (mesh->FaceVertexCount(face) <= kMaxFaceCorners) kept.push_back(face);
    }
    services_.ReportMessage(kSeverityWarning, kFaceLeftOut);
  }
  const size_t written = tooLarge ? kept.size() : static_cast<size_t>(count);
  auto faceAt = [&](size_t i) {
    return FaceOf(mesh, tooLarge ? kept[i] : static_cast<int32_t>(i));
  };
  if (!ascii_) {
    PutInt32(static_cast<int32_t>(written));
    for (size_t i = 0; i < written; ++i) PutBinaryFace(faceAt(i));
    return;
  }
  WriteLine(line_.Format("Faces %ld", static_cast<long>(written)));
  // The host is asked on this thread, as the faces are gathered; only the
  // formatting runs on others.
  faces_.resize(std::min(written, kRecordBatch));
  WriteRecordLines(
      written,
      [&](size_t i) {
        FaceRecord& face = faces_[i % kRecordBatch];
        face = faceAt(i);
        return AsciiFaceBound(face);
      },
      [&](size_t i, char* out) { return FormatAsciiFace(faces_[i % kRecordBatch], out); });
}

void CobWriter::WriteDummyPolyhedron(HostKeyframeNode* node) {
  const int32_t id = node->GetId() + kDummyOffset;
  ChunkHeader header;
  BeginChunk(&header, "PolH", kPolyhedronMajor, kPolyhedronMinor, id, node->GetId());
  const std::string name = std::string("dummy.") + (node->Name() ? node->Name() : "");
  WriteObjectBlocks(node, name.c_str(), nullptr);

  static constexpr float kTriangle[9] = {0, 0, 1, 0, 1, 1, 0, 0, 0};
  if (ascii_) {
    WriteLine(line_.Format("World Vertices %ld", 3L));
    for (int i = 0; i < 3; ++i) {
      const float* v = kTriangle + 3 * i;
      WriteLine(line_.Format("%f %f %f", v[0], v[1], v[2]));
    }
    WriteLine(line_.Format("Texture Vertices %ld", 0L));
    WriteLine("Faces 1");
    WriteLine(line_.Format("Face verts 3 flags %d mat %hd", 0, static_cast<short>(0)));
    WriteLine(line_.Format("<%ld,%ld> <%ld,%ld> <%ld,%ld>", 0L, 0L, 1L, 0L, 2L, 0L));
  } else {
    PutInt32(3);
    PutFloats(kTriangle, 9);
    PutInt32(0);  // texture vertices
    PutInt32(1);  // faces
    PutByte(0);
    PutInt16(3);
    PutInt16(0);
    for (int32_t vertex = 0; vertex < 3; ++vertex) {
      PutInt32(vertex);
      PutInt32(1);
    }
  }
  EndChunk(header);
  WriteHiddenChunk(id, kFileHoleFlag);
}

void CobWriter::WriteHiddenFlags(HostKeyframeNode* node) {
  // An object that lacks a property counts as having it at 0.
  const HostObject* object = node->Object();
  auto property = [object](int id) { return object ? object->GetProperty(id, 0) : 0; };
  int16_t value = 0;
  if (property(kVisibleProperty) == 0) value |= kHiddenVisible;
  if (property(kSecondProperty) == 0) value |= kHiddenSecond;
  if (property(kThirdProperty) == 0) value |= kHiddenThird;
  WriteHiddenChunk(node->GetId(), value);
}

void CobWriter::WriteHiddenChunk(int32_t chunkId, int16_t value) {
  WriteValueChunk("Hidn", chunkId + kHiddenOffset, chunkId, "Hidden", value);
}

void CobWriter::WriteUnit(HostKeyframeNode* node) {
  const int32_t id = node->GetId();
  WriteValueChunk("Unit", id + kUnitOffset, id, "Units", kUnitsValue);
}

void CobWriter::WriteValueChunk(const char* type, int32_t id, int32_t parentId, const char* label,
                                int16_t value) {
  ChunkHeader header;
  BeginChunk(&header, type, kSmallChunkMajor, kSmallChunkMinor, id, parentId);
  if (ascii_) {
    WriteLine(line_.Format("%s %hd", label, value));
  } else {
    PutInt16(value);
  }
  EndChunk(header);
}
