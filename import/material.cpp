// Mat1 chunks: materials with their texture and bump maps, and the faces
// that take them.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "format/chunk.h"
#include "format/text.h"
#include "host/material_maps.h"
#include "host/material_properties.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/stream.h"
#include "import/reader.h"

namespace {

// DecodeBinaryRecord uses bytes 0 to 28 only. The other eight are still read, so that the stream
// ends up just past the record.
constexpr int kBinaryRecordSize = 37;
// Binary map sub-record tags: 't' ':', 'b' ':', and 'e' ':' (read, dropped).
constexpr int16_t kTextureTag = 14964;
// Each tag is ':' (58) times 256 plus the letter, so 58 * 256 + 98 = 14946 for 'b'.
constexpr int16_t kBumpTag = 14946;
constexpr int16_t kDroppedTag = 14949;
// Binary map names of this length or more are skipped, not set.
constexpr size_t kMapNameCapacity = 300;
// From this minor version, ASCII map names carry a leading number.
constexpr int kNumberedNamesMinor = 6;
// Some writers put a diffuse factor, which no material property takes,
// between the binary record and its maps, under the same chunk version as
// writers that do not.
constexpr int kDiffuseFactorSize = 4;
constexpr uint8_t kSmoothFacetAngle = 180;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr float kMaxFactor = 2.0f;

// There is no value for flat: a record with shader 'f', or with an unknown one, keeps the shading
// its new material came with.
enum Shading : intptr_t { kShadingPhong = 2, kShadingMetal = 3 };

// Both file forms are brought into this one form before MakeMaterial sees them. The zero defaults
// stand for whatever an ASCII line fails to give.
struct MaterialRecord {
  uint16_t number = 0;
  char shader = 0;
  uint8_t facetAngle = 0;  // whole degrees
  float colour[3] = {};
  float alpha = 0;
  float ka = 0;
  float ks = 0;
};

// What a scene without any material gives its faces: mid grey, phong.
constexpr MaterialRecord kDefaultMaterial{0, 'p', 30, {0.5f, 0.5f, 0.5f}, 1.0f, 0.1f, 0.5f};

// Copied byte by byte because the floats of a record start at odd offsets such as 5, where a
// direct float access would be misaligned.
float LoadFloat(const uint8_t* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

MaterialRecord DecodeBinaryRecord(const uint8_t* raw) {
  MaterialRecord record;
  record.number = LoadLittleEndian<uint16_t>(raw);
  record.shader = static_cast<char>(raw[2]);
  // An 's' in byte 3 overrides the angle in byte 4; with any other kind that byte is the angle in
  // degrees.
  record.facetAngle = raw[3] == 's' ? kSmoothFacetAngle : raw[4];
  for (int i = 0; i < 3; ++i) record.colour[i] = LoadFloat(raw + 5 + 4 * i);
  record.alpha = LoadFloat(raw + 17);
  record.ka = LoadFloat(raw + 21);
  record.ks = LoadFloat(raw + 25);
  return record;
}

// Gives the same letters the binary record stores, so MakeMaterial needs one set of tests. An
// unknown word gives 0, which sets no shading.
char ShaderLetter(const char* word) {
  if (EqualsNoCase(word, "flat")) return 'f';
  if (EqualsNoCase(word, "phong")) return 'p';
  if (EqualsNoCase(word, "metal")) return 'm';
  return 0;
}

// "smooth" gives 180 and "auto30" gives 30; a word of neither form gives 0.
uint8_t FacetAngle(const char* word) {
  if (EqualsNoCase(word, "smooth")) return kSmoothFacetAngle;
  long long angle = 0;
  if (word[0] == 'a' && ScanLine(word, "auto%lld", &angle) == 1) {
    return static_cast<uint8_t>(LowBits16(angle));
  }
  return 0;
}

// Not at least 0 (NaN too) gives 0.
float ClampFactor(float value) {
  // Negated because NaN fails every ordered comparison: a plain value < 0 test would let it
  // through, and std::min would then return it.
  if (!(value >= 0.0f)) return 0.0f;
  return std::min(value, kMaxFactor);
}

void SetScaledColour(HostMaterial& material, int property, const float (&rgb)[3], float factor) {
  const float scaled[3] = {rgb[0] * factor, rgb[1] * factor, rgb[2] * factor};
  SetMaterialColour(material, property, scaled);
}

// Takes the record by value, so clamping the factors leaves the caller's copy alone. Returns null
// when the scene creates no material.
HostMaterial* MakeMaterial(HostScene& scene, MaterialRecord record) {
  HostMaterial* material = scene.CreateMaterial();
  if (material == nullptr) return nullptr;
  material->SetId(record.number);
  SetMaterialFloat(*material, kMatAlpha, record.alpha);
  SetMaterialFloat(*material, kMatFacetAngle,
                   static_cast<float>(record.facetAngle * kDegreesToRadians));
  if (record.shader == 'p') SetMaterialShading(*material, kShadingPhong);
  if (record.shader == 'm') SetMaterialShading(*material, kShadingMetal);
  record.ka = ClampFactor(record.ka);
  record.ks = ClampFactor(record.ks);
  SetMaterialColour(*material, kMatColour, record.colour);
  SetScaledColour(*material, kMatAmbient, record.colour, record.ka);
  SetScaledColour(*material, kMatSpecular, record.colour, record.ks);
  return material;
}

// The file name of an ASCII map head line, after its head word.
void SetAsciiMapName(HostMaterial* material, int property, const char* rest, int minor) {
  std::string_view name = SkipBlanks(rest);
  // A head line without a name leaves the map's file property unset.
  if (name.empty()) return;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // With minor version 6, "8wood.tga" is set as "wood.tga"; with 5 it is kept whole.
  if (minor >= kNumberedNamesMinor) {
    while (!name.empty() && name.front() >= '0' && name.front() <= '9') {
      name.remove_prefix(1);
    }
  }
  SetMaterialText(*material, property, std::string(name));
}

// The fields stand in file order, offsets before repeats. ReadBinaryPlacement fills them by
// position, so reordering them would swap the values.
struct MapPlacement {
  float offsetS = 0;
  float offsetT = 0;
  float repeatsS = 0;
  float repeatsT = 0;
};

void SetPlacement(HostMaterial* material, const MaterialMapProperties& map,
                  const MapPlacement& at) {
  SetMaterialFloat(*material, map.repeatS, at.repeatsS);
  SetMaterialFloat(*material, map.repeatT, at.repeatsT);
  SetMaterialFloat(*material, map.offsetS, at.offsetS);
  SetMaterialFloat(*material, map.offsetT, at.offsetT);
}

MapPlacement ReadBinaryPlacement(HostStream& stream) {
  float raw[4] = {};
  stream.Read(raw, sizeof raw);
  return {raw[0], raw[1], raw[2], raw[3]};
}

bool IsMapTag(int16_t tag) { return tag == kTextureTag || tag == kBumpTag || tag == kDroppedTag; }

// Where no map tag follows the record but one follows a diffuse factor,
// moves past the factor; otherwise leaves the position as it was.
void SkipDiffuseFactor(HostStream& stream, int64_t end) {
  const int64_t record = stream.Tell();
  const int64_t afterFactor = record + kDiffuseFactorSize;
  int16_t tag = 0;
  // The tests run in order and each read moves the stream. With the record ending at 100, a tag at
  // 100 means no factor; otherwise a tag at 104 means bytes 100 to 103 are one. The first test
  // keeps the second tag within the chunk.
  if (afterFactor + 2 <= end && stream.ReadInt16(&tag) != 0 && !IsMapTag(tag) &&
      stream.Seek(afterFactor, kSeekFromStart) == afterFactor && stream.ReadInt16(&tag) != 0 &&
      IsMapTag(tag)) {
    stream.Seek(afterFactor, kSeekFromStart);
    return;
  }
  // Every other outcome, a failed read included, comes here to undo the reads, since
  // ReadMaterial's loop expects to start on a tag.
  stream.Seek(record, kSeekFromStart);
}

// One binary map sub-record after its tag.
void ReadBinaryMap(HostStream& stream, HostMaterial* material, int16_t tag) {
  uint8_t flags = 0;
  stream.Read(&flags, 1);
  int16_t rawLength = 0;
  stream.ReadInt16(&rawLength);
  // The length is unsigned in use: a stored -1 becomes 65535 and takes the skipping branch instead
  // of being a negative size.
  const size_t length = static_cast<uint16_t>(rawLength);
  if (length >= kMapNameCapacity) {
    // Only the name is passed over. The placement behind it is still read below, which keeps the
    // stream in step with the next tag.
    stream.Seek(static_cast<int64_t>(length), kSeekFromCurrent);
  } else {
    char name[kMapNameCapacity];
    const int32_t got = stream.Read(name, static_cast<int32_t>(length));
    // The terminator goes after the bytes really read, and a negative result counts as none. The
    // longest name, 299 bytes, puts it in the last element.
    name[std::max(got, 0)] = '\0';
    if (tag == kTextureTag) SetMaterialText(*material, kTextureMapProperties.file, name);
    if (tag == kBumpTag) SetMaterialText(*material, kBumpMapProperties.file, name);
  }
  // The values follow the name in the file, so they are read after it. A dropped map has none
  // read, and its next tag is expected right after its name.
  if (tag == kTextureTag)
    SetPlacement(material, kTextureMapProperties, ReadBinaryPlacement(stream));
  if (tag == kBumpTag) {
    // Must come before the amplitude, which lies behind the four placement floats in the file.
    const MapPlacement placement = ReadBinaryPlacement(stream);
    float amplitude = 0;
    stream.Read(&amplitude, sizeof amplitude);
    SetPlacement(material, kBumpMapProperties, placement);
    SetMaterialFloat(*material, kBumpMapProperties.amplitude, amplitude);
  }
}

}  // namespace

// Returns 1 once the material is made and registered. It returns 0, registering nothing, when one
// of the four ASCII lines is missing or the scene creates no material. Maps that are absent or cut
// short do not make it fail.
int CobReader::ReadMaterial(const ChunkHeader& header) {
  MaterialRecord record;
  if (ascii_) {
    long long number = 0;
    std::string shaderWord;
    std::string facetWord;
    // Scanned only because they stand on the alpha line; neither value reaches the material.
    float exponent = 0;
    float refraction = 0;
    if (!ReadLine()) return 0;
    ScanLine(line(), "mat# %lld", &number);
    if (!ReadLine()) return 0;
    // A word may be as long as its line.
    shaderWord.assign(line_.size() + 1, '\0');
    facetWord.assign(line_.size() + 1, '\0');
    ScanLine(line(), "shader: %s  facet: %s", shaderWord.data(), facetWord.data());
    if (!ReadLine()) return 0;
    ScanLine(line(), "rgb %g,%g,%g", &record.colour[0], &record.colour[1], &record.colour[2]);
    if (!ReadLine()) return 0;
    ScanLine(line(), "alpha %g  ka %g  ks %g  exp %g  ior %g", &record.alpha, &record.ka,
             &record.ks, &exponent, &refraction);
    record.number = static_cast<uint16_t>(LowBits16(number));
    record.shader = ShaderLetter(shaderWord.c_str());
    record.facetAngle = FacetAngle(facetWord.c_str());
  } else {
    // Zeroed first, so that a short read leaves zeros in the fields it did not reach.
    uint8_t raw[kBinaryRecordSize] = {};
    stream_.Read(raw, kBinaryRecordSize);
    record = DecodeBinaryRecord(raw);
  }
  HostMaterial* material = MakeMaterial(scene_, record);
  if (material == nullptr) return 0;

  const int64_t end = header.End();
  bool textureRecord = false;
  if (!ascii_) SkipDiffuseFactor(stream_, end);
  while (stream_.Tell() < end && !stream_.AtEnd()) {
    if (!ascii_) {
      // Stays 0 when the read fails, which is no map tag and so ends the loop.
      int16_t tag = 0;
      stream_.ReadInt16(&tag);
      if (!IsMapTag(tag)) break;
      // Set by the tag alone, so it also holds for a texture whose name was too long to set.
      textureRecord = textureRecord || tag == kTextureTag;
      ReadBinaryMap(stream_, material, tag);
      continue;
    }
    if (!ReadLine()) break;
    if (StartsWithNoCase(line(), "texture:")) {
      textureRecord = true;
      SetAsciiMapName(material, kTextureMapProperties.file, line() + 8, header.minor);
      MapPlacement at;
      short flags = 0;
      // The placement is set only when all five values scan, so a partly readable line changes
      // nothing. The line is used up either way.
      if (ReadLine() && ScanLine(line(), "offset %g,%g  repeats %g,%g  flags %hd", &at.offsetS,
                                 &at.offsetT, &at.repeatsS, &at.repeatsT, &flags) == 5) {
        SetPlacement(material, kTextureMapProperties, at);
      }
    } else if (StartsWithNoCase(line(), "bump:")) {
      SetAsciiMapName(material, kBumpMapProperties.file, line() + 5, header.minor);
      MapPlacement at;
      float amplitude = 0;
      short flags = 0;
      if (ReadLine() &&
          ScanLine(line(), "offset %g,%g  repeats %g,%g  amp %g  flags %hd", &at.offsetS,
                   &at.offsetT, &at.repeatsS, &at.repeatsT, &amplitude, &flags) == 6) {
        SetPlacement(material, kBumpMapProperties, at);
        SetMaterialFloat(*material, kBumpMapProperties.amplitude, amplitude);
      }
    }
  }

  chunkMaterials_[header.id] = {material, textureRecord};
  HostObject* parent = FindParentObject(static_cast<uint32_t>(header.parentId));
  HostMesh* mesh =
      parent != nullptr && parent->Kind() == kKindPolyhedron ? parent->Mesh() : nullptr;
  // Material numbers are kept per mesh, so two meshes may each have their own number 1. Within one
  // mesh the first material to claim a number keeps it, and later ones are ignored here.
  if (mesh != nullptr) materialsByNumber_[mesh].try_emplace(record.number, material);
  return 1;
}

// Replaces the file's material numbers in the faces with material pointers, both held in the same
// slot type. It must run after the mesh's material chunks have been read, because it uses up their
// entry in materialsByNumber_.
void CobReader::ResolveFaceMaterials(HostObject* polyhedron) {
  HostMesh* mesh = polyhedron->Mesh();
  if (mesh == nullptr) return;
  // Slots by bare number, 0 where no chunk named it: a face costs no look-up.
  std::vector<MaterialSlot> named;
  if (const auto found = materialsByNumber_.find(mesh); found != materialsByNumber_.end()) {
    for (const auto& [number, material] : found->second) {
      // Grows the table to reach the number: materials 0 and 5 give six slots, with 1 to 4 left at
      // 0. Record numbers are 16 bits wide, which bounds it at 65536.
      if (named.size() <= number) named.resize(size_t{number} + 1, 0);
      named[number] = reinterpret_cast<MaterialSlot>(material);
    }
    materialsByNumber_.erase(found);
  }
  MaterialSlot fallback = 0;
  bool fallbackSought = false;
  const int32_t faces = mesh->FaceCount();
  for (int32_t face = 0; face < faces; ++face) {
    MaterialSlot& faceMaterial = mesh->FaceMaterial(face);
    // Values from kFirstMaterialSlot up are taken as materials already resolved; only those below
    // it are file numbers to look up.
    if (faceMaterial >= kFirstMaterialSlot) continue;
    if (faceMaterial < named.size() && named[faceMaterial] != 0) {
      faceMaterial = named[faceMaterial];
      continue;
    }
    // Sought at the first face that needs it, so a mesh whose faces all resolve adds no default
    // material. The separate flag keeps a failed search from being repeated for each face.
    if (!fallbackSought) {
      fallbackSought = true;
      HostList* materials = scene_.Materials();
      // Prefers the material with id 0, then the scene's first one, and makes the default only
      // when the list gives neither.
      HostItem* item = materials->FindById(0);
      if (item == nullptr) item = materials->Item(0);
      HostMaterial* material = item != nullptr ? static_cast<HostMaterial*>(item)
                                               : MakeMaterial(scene_, kDefaultMaterial);
      fallback = reinterpret_cast<MaterialSlot>(material);
    }
    // Without a material to fall back on the face keeps its number.
    if (fallback != 0) faceMaterial = fallback;
  }
}
