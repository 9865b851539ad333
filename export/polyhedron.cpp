// Grou, PolH, Hidn and Unit chunks and the blocks object chunks begin with.
#include <charconv>
#include <cstring>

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

void AppendNumber(std::string* text, long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text->append(digits, result.ptr);
}

// " <v,t>" with the blank before every pair but the first.
void AppendPair(std::string* text, long vertex, long textureVertex) {
  if (!text->empty()) text->push_back(' ');
  text->push_back('<');
  AppendNumber(text, vertex);
  text->push_back(',');
  AppendNumber(text, textureVertex);
  text->push_back('>');
}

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
  WriteAxesBlock(mappedCentre, x, y, z);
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
      file[4 * r + c] = static_cast<float>(combined.at(c, r));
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
  if (ascii_) {
    WriteLine(line_.Format("World Vertices %ld", static_cast<long>(count)));
  } else {
    PutInt32(count);
  }
  for (int32_t i = 0; i < count; ++i) {
    const Vec3f v = offset ? Sum(vertices[i], *offset) : vertices[i];
    if (ascii_) {
      WriteLine(line_.Format("%f %f %f", v.x, v.y, v.z));
    } else {
      PutFloats(&v.x, 3);
    }
  }
}

// The import holds a file's (u, v) as (u, v - 1); writing v + 1 gives the
// file back its own coordinates, so a file read and written again keeps them
// instead of moving down one repeat on every pass.
void CobWriter::WriteTextureVertices(HostMesh* mesh) {
  const int32_t count = mesh->TextureVertexCount();
  const float* uv = mesh->TextureVertices();
  if (ascii_) {
    WriteLine(line_.Format("Texture Vertices %ld", static_cast<long>(count)));
  } else {
    PutInt32(count);
  }
  for (int32_t i = 0; i < count; ++i) {
    const float fileUv[2] = {uv[2 * i], uv[2 * i + 1] + kTextureVShift};
    if (ascii_) {
      WriteLine(line_.Format("%f %f", fileUv[0], fileUv[1]));
    } else {
      PutFloats(fileUv, 2);
    }
  }
}

void CobWriter::WriteFaces(HostMesh* mesh) {
  const int32_t count = mesh->FaceCount();
  int32_t written = 0;
  for (int32_t face = 0; face < count; ++face) {
    if (mesh->FaceVertexCount(face) <= kMaxFaceCorners) ++written;
  }
  if (written < count) services_.ReportMessage(kSeverityWarning, kFaceLeftOut);
  if (ascii_) {
    WriteLine(line_.Format("Faces %ld", static_cast<long>(written)));
  } else {
    PutInt32(written);
  }
  for (int32_t face = 0; face < count; ++face) {
    const int32_t n = mesh->FaceVertexCount(face);
    if (n > kMaxFaceCorners) continue;
    const bool hole = (mesh->FaceFlags(face) & kFaceHoleFlag) != 0;
    const MaterialSlot slot = mesh->FaceMaterial(face);
    // A face without a material takes the polyhedron's first one.
    const int32_t material = slot >= kFirstMaterialSlot
                                 ? reinterpret_cast<const HostMaterial*>(slot)->ExportNumber()
                                 : 0;
    const int32_t* vertices = n > 0 ? mesh->FaceVertices(face) : nullptr;
    const int32_t* textureIndices = n > 0 ? mesh->FaceTextureIndices(face) : nullptr;

    // Pairs go out reversed; the import reverses them back.
    if (ascii_) {
      WriteLine(line_.Format("Face verts %d flags %d mat %hd", static_cast<int>(n),
                             hole ? kFileHoleFlag : 0, static_cast<short>(material)));
      pairText_.clear();
      for (int32_t k = 0; k < n; ++k) {
        const int32_t at = n - 1 - k;
        AppendPair(&pairText_, vertices[at], textureIndices ? textureIndices[at] : 0);
      }
      // However many pairs, they make one line. A face without corners has
      // none: an empty line would be read back as the next face's head.
      if (n > 0) WriteLine(pairText_.c_str());
    } else {
      PutByte(hole ? kFileHoleFlag : 0);
      PutInt16(static_cast<int16_t>(static_cast<uint16_t>(n)));
      if (!hole) PutInt16(static_cast<int16_t>(static_cast<uint16_t>(material)));
      for (int32_t k = 0; k < n; ++k) {
        const int32_t at = n - 1 - k;
        PutInt32(vertices[at]);
        PutInt32(textureIndices ? textureIndices[at] : 0);
      }
      FlushIfFull();
    }
  }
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
