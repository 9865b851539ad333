// Mat1 chunks with their texture and bump sub-records, and ShBx shader boxes.
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "export/writer.h"
#include "format/counted_string.h"
#include "host/material_maps.h"
#include "host/material_properties.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"

namespace {

constexpr int16_t kMaterialMajor = 0, kMaterialMinor = 5;
constexpr int16_t kShaderBoxMajor = 0, kShaderBoxMinor = 1;

constexpr int kSceneSmoothingAngle = 21;  // radians
constexpr int kMeshSmoothingAngle = 300;  // radians, used when not negative
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kInversePi = 0.3183098861837907;
constexpr int32_t kSmoothAngle = 180;

// The colour is brightened by 10/9 on the way out; ka and ks are the
// ambient and specular means relative to the written colour's mean.
constexpr float kColourBoost = 1.1111112f;
constexpr float kOneThird = 0.33333334f;
constexpr float kDefaultFactor = 0.1f;

// The low byte is 't' (116) and the high byte ':' (58): 58 * 256 + 116 = 14964.
constexpr int16_t kTextureTag = 14964;  // 't' ':'
constexpr int16_t kBumpTag = 14946;     // 'b' ':'
constexpr int16_t kMapFlags = 2;

constexpr size_t kMaterialTextCapacity = 260;

constexpr int32_t kFloatType = 3;
constexpr int32_t kBoolType = 6;
constexpr int32_t kColourType = 7;
constexpr int32_t kStringType = 10;

// Truncation toward zero that stays defined for every float: values
// outside the 32-bit range (and NaN) give 0.
int32_t Truncate(double value) {
  // Written as a negated range test so that NaN, which fails both comparisons, also returns 0. The
  // lower bound lets -2147483648.5 through, as it truncates to the smallest 32-bit value.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<int32_t>(value);
}

// A whole number of degrees, truncated toward zero. The float radians of a
// whole angle may lie a hair below it (40 degrees comes back as
// 39.9999988), which plain truncation would turn into one degree less on
// every read and write; such a hair is taken as the whole angle.
constexpr double kWholeDegreeTolerance = 1e-3;
int32_t WholeDegrees(double degrees) {
  // copysign moves the value away from zero on either side, so -39.9999988 becomes -40 just as
  // 39.9999988 becomes 40, while 39.5 still gives 39.
  return Truncate(degrees + std::copysign(kWholeDegreeTolerance, degrees));
}

// A map's placement in the record's order: offset s, offset t, repeats s,
// repeats t; a part the material does not have is the plain placement's
// (no offset, one repeat). Written as the material holds it, since the
// reader takes the placement from this record and nowhere else.
std::array<float, 4> MapPlacement(const HostMaterial& material, const MaterialMapProperties& ids) {
  return {MaterialFloat(material, ids.offsetS).value_or(0),
          MaterialFloat(material, ids.offsetT).value_or(0),
          MaterialFloat(material, ids.repeatS).value_or(1),
          MaterialFloat(material, ids.repeatT).value_or(1)};
}

// A colour component as the files of trueSpace write it: "%g", with ".0"
// after a whole number, which some readers need to take the line.
std::string ColourComponent(float value) {
  LineFormatter text;
  std::string written = text.Format("%g", value);
  // Nothing but digits and minus signs means a whole number: 1 becomes 1.0, while 0.5 and 1e-05
  // stay as they are.
  if (written.find_first_not_of("-0123456789") == std::string::npos) written += ".0";
  return written;
}

// Black where the material has no such colour.
MaterialColour ColourOrBlack(const HostMaterial& material, int property) {
  return MaterialColourOf(material, property).value_or(MaterialColour{});
}

float Mean(const MaterialColour& colour) { return (colour[0] + colour[1] + colour[2]) * kOneThird; }

float ClampUnit(float value) {
  // The negated test also turns NaN into 0.
  if (!(value >= 0)) return 0;
  return value > 1 ? 1 : value;
}

// Values with no case of their own count as phong. The words must differ in their first letter,
// since the binary form stores only that letter.
const char* ShadingWord(intptr_t shading) {
  switch (shading) {
    case 0:
      return "flat";
    case 3:
      return "metal";
    default:
      return "phong";
  }
}

// The low 8 bits of the component times 255, as the ASCII box shows it.
int ColourByte(float component) { return static_cast<int>(Truncate(component * 255.0f) & 0xFF); }

// The map's own file name wins over the material's text property.
std::string MapFileName(const HostMaterialMap* map, const std::optional<std::string>& property) {
  // A map whose file has no name gives an empty name here, even when the text property holds one.
  if (map && map->file) return map->file->fileName ? map->file->fileName : "";
  return property.value_or("");
}

enum class ParameterKind { kFloat, kBool, kColour, kString };

// kind decides which field is read: value for floats and bools, colour or text for the rest. The
// pointers are borrowed and must outlive the loop that writes them.
struct ShaderParameter {
  const char* name;
  ParameterKind kind;
  float value = 0;                // float and bool
  const float* colour = nullptr;  // three floats
  const char* text = nullptr;
};

// The ASCII form writes className, longName and shortName, the binary form classCode and
// shortName.
struct Shader {
  uint8_t classCode;
  const char* className;
  const char* longName;
  const char* shortName;
  const ShaderParameter* parameters;
  int parameterCount;
};

}  // namespace

// Writes one Mat1 chunk, with the texture and bump records inside it, and then the material's
// shader box as a chunk of its own. number is the place in the mesh's material list, which
// WritePolyhedron has also given the material as its export number, so that faces can refer to it.
// material and mesh must not be null.
void CobWriter::WriteMaterial(int32_t number, HostMaterial* material, HostMesh* mesh,
                              int32_t polyhedronId) {
  const int32_t id = material->GetId();
  ChunkHeader header;
  BeginChunk(&header, "Mat1", kMaterialMajor, kMaterialMinor, id, polyhedronId);

  const char* shading = ShadingWord(MaterialShading(*material));

  float sceneAngle = 0;
  // Without a scene angle, -1 radian stands in: about -57.3 degrees, truncated to -57.
  int32_t angle = scene_.GetProperty(kSceneSmoothingAngle, &sceneAngle, sizeof sceneAngle)
                      ? WholeDegrees(sceneAngle * kDegreesPerRadian)
                      : WholeDegrees(-1 * kDegreesPerRadian);
  float meshAngle = 0;
  // The mesh's own angle replaces the scene's: 0.5236 radians become 30 degrees. The comparison
  // also turns down NaN.
  if (mesh->GetProperty(kMeshSmoothingAngle, &meshAngle, sizeof meshAngle) && meshAngle >= 0) {
    angle = WholeDegrees(meshAngle * 180 * kInversePi);
  }
  // An angle of pi radians comes out as 180 and is written as smooth in place of an automatic
  // angle.
  const bool smooth = angle == kSmoothAngle;

  const MaterialColour ambient = ColourOrBlack(*material, kMatAmbient);
  MaterialColour colour = ColourOrBlack(*material, kMatColour);
  const MaterialColour specular = ColourOrBlack(*material, kMatSpecular);
  for (float& c : colour) c *= kColourBoost;
  float largest = colour[0];
  if (colour[1] > largest) largest = colour[1];
  if (colour[2] > largest) largest = colour[2];
  // Dividing all three by the largest keeps their ratios, where clamping alone would shift the
  // hue: (0.99, 0.45, 0) is boosted to (1.1, 0.5, 0) and written as about (1, 0.4545, 0).
  if (largest > 1) {
    for (float& c : colour) c /= largest;
  }
  // The division has already seen to the upper bound; what is left to catch is a negative
  // component.
  services_.ClampVector(colour.data(), 0, 1);

  float ka = kDefaultFactor, ks = kDefaultFactor;
  // Taken after the boost and the scaling, so that the factors are relative to the colour the file
  // carries: grey 0.45 is written as 0.5, and an ambient grey of 0.2 then gives ka 0.4.
  const float mean = Mean(colour);
  // A black colour would mean dividing by zero, so both factors keep their default of 0.1.
  if (mean != 0) {
    ks = Mean(specular) / mean;
    ka = Mean(ambient) / mean;
  }
  ks = ClampUnit(ks);
  ka = ClampUnit(ka);
  const float alpha = MaterialFloat(*material, kMatAlpha).value_or(0);

  if (ascii_) {
    WriteLine(line_.Format("mat# %d", static_cast<int>(number)));
    if (smooth) {
      WriteLine(line_.Format("shader: %s  facet: smooth", shading));
    } else {
      WriteLine(line_.Format("shader: %s  facet: auto%d", shading, static_cast<int>(angle)));
    }
    WriteLine(line_.Format("rgb %s,%s,%s", ColourComponent(colour[0]).c_str(),
                           ColourComponent(colour[1]).c_str(), ColourComponent(colour[2]).c_str()));
    WriteLine(line_.Format("alpha %g  ka %g  ks %g  exp %g  ior %g", alpha, ka, ks, 0.0, 1.0));
  } else {
    // The binary form keeps the low 16 bits of the number, then one letter for the shading: f, m
    // or p.
    PutInt16(static_cast<int16_t>(static_cast<uint16_t>(number)));
    PutByte(static_cast<uint8_t>(shading[0]));
    PutByte(smooth ? 's' : 'a');
    // Low byte only: the fallback of -57 is stored as 199. It is written for smooth materials too,
    // as 180, so the record keeps its length.
    PutByte(static_cast<uint8_t>(angle & 0xFF));
    PutFloats(colour.data(), 3);
    const float factors[5] = {alpha, ka, ks, 0, 1};
    PutFloats(factors, 5);
  }

  std::string textureName;
  const bool texture = WriteTextureRecord(material, &textureName);
  WriteBumpRecord(material);
  EndChunk(header);

  // A null name, not an empty one, tells the shader box that there is no texture, so a texture
  // with an empty name still gets the texture map shader.
  WriteShaderBox(material, id, texture ? textureName.c_str() : nullptr);
}

// Returns whether a record was written; *name is set only then. A text property or a map in use is
// enough, so a map in use with neither file nor text is written with an empty name.
bool CobWriter::WriteTextureRecord(HostMaterial* material, std::string* name) {
  const std::optional<std::string> text =
      MaterialText(*material, kTextureMapProperties.file, kMaterialTextCapacity);
  const HostMaterialMap* map = material->GetMap(0);
  if (!(map && map->inUse) && !text) return false;
  *name = MapFileName(map, text);
  const std::array<float, 4> placement = MapPlacement(*material, kTextureMapProperties);
  if (ascii_) {
    WriteLine(line_.Format("texture: %s", name->c_str()));
    WriteLine(line_.Format("offset %g,%g  repeats %g,%g  flags %hd", placement[0], placement[1],
                           placement[2], placement[3], kMapFlags));
  } else {
    PutInt16(kTextureTag);
    PutByte(static_cast<uint8_t>(kMapFlags));
    PutCountedString(name->c_str());
    PutFloats(placement.data(), 4);
  }
  return true;
}

void CobWriter::WriteBumpRecord(HostMaterial* material) {
  const std::optional<std::string> text =
      MaterialText(*material, kBumpMapProperties.file, kMaterialTextCapacity);
  const HostMaterialMap* map = material->GetMap(1);
  // Unlike the texture record, this one goes by whether the map has a file, not by its inUse mark.
  if (!text && !(map && map->file)) return;
  const std::string name = MapFileName(map, text);
  const float amplitude = MaterialFloat(*material, kBumpMapProperties.amplitude).value_or(0);
  const std::array<float, 4> placement = MapPlacement(*material, kBumpMapProperties);
  if (ascii_) {
    WriteLine(line_.Format("bump: %s", name.c_str()));
    WriteLine(line_.Format("offset %g,%g  repeats %g,%g amp %g flags %hd", placement[0],
                           placement[1], placement[2], placement[3], amplitude, kMapFlags));
  } else {
    PutInt16(kBumpTag);
    PutByte(static_cast<uint8_t>(kMapFlags));
    PutCountedString(name.c_str());
    PutFloats(placement.data(), 4);
    PutFloats(&amplitude, 1);
  }
}

// Writes four shaders in a fixed order: colour, transparency, reflectance, displacement. The
// parameters are first laid out in tables shared by both forms, then one loop writes them by kind.
// A null textureName selects the plain colour shader.
void CobWriter::WriteShaderBox(HostMaterial* material, int32_t materialId,
                               const char* textureName) {
  ChunkHeader header;
  // The box is numbered one above its material and names the material as its parent.
  BeginChunk(&header, "ShBx", kShaderBoxMajor, kShaderBoxMinor, materialId + 1, materialId);

  // The colours as the host holds them, without the brightening of Mat1.
  const MaterialColour colour = ColourOrBlack(*material, kMatColour);
  const MaterialColour specular = ColourOrBlack(*material, kMatSpecular);
  auto value = [material](int property) { return MaterialFloat(*material, property).value_or(0); };

  // Built even without a texture, when its text pointer is null; the choice in shaders then leaves
  // this table unused.
  const ShaderParameter textureColour[] = {
      {"file name", ParameterKind::kString, 0, nullptr, textureName},
      {"S repeat", ParameterKind::kFloat, value(kMatTextureRepeatS)},
      {"T repeat", ParameterKind::kFloat, value(kMatTextureRepeatT)},
      {"S offset", ParameterKind::kFloat, value(kMatTextureOffsetS)},
      {"T offset", ParameterKind::kFloat, value(kMatTextureOffsetT)},
      {"animate", ParameterKind::kBool, 0},
      {"filter", ParameterKind::kBool, 1},
  };
  const ShaderParameter plainColour[] = {
      {"colour", ParameterKind::kColour, 0, colour.data()},
  };
  const ShaderParameter transparency[] = {
      {"alpha", ParameterKind::kFloat, value(kMatAlpha)},
  };
  const ShaderParameter reflectance[] = {
      {"ambient factor", ParameterKind::kFloat, 0.1f},
      {"diffuse factor", ParameterKind::kFloat, 0.75f},
      {"specular factor", ParameterKind::kFloat, 0.5f},
      {"exponent", ParameterKind::kFloat, value(kMatExponent)},
      {"specular colour", ParameterKind::kColour, 0, specular.data()},
      {"transmission factor", ParameterKind::kFloat, 0},
      {"mirror factor", ParameterKind::kFloat, value(kMatMirror)},
      {"refraction", ParameterKind::kFloat, value(kMatRefraction)},
  };
  // The counts 7, 1, 1 and 8 are the lengths of the tables above and must change with them, as
  // nothing else marks a table's end.
  const Shader shaders[] = {
      textureName ? Shader{0, "color", "texture map", "caligari texture", textureColour, 7}
                  : Shader{0, "color", "plain color", "plain", plainColour, 1},
      {1, "transparency", "plain transparency", "c_alpha", transparency, 1},
      {2, "reflectance", "caligari phong", "caligari phong", reflectance, 8},
      {3, "displacement", "none", "none", nullptr, 0},
  };

  for (const Shader& shader : shaders) {
    if (ascii_) {
      WriteLine(line_.Format("Shader class: %s", shader.className));
      WriteLine(line_.Format("Shader name: \"%s\" (%s)", shader.longName, shader.shortName));
      WriteLine(line_.Format("Number of parameters: %d", shader.parameterCount));
    } else {
      PutByte(shader.classCode);
      PutCountedString(shader.shortName);
      PutInt32(shader.parameterCount);
    }
    for (int i = 0; i < shader.parameterCount; ++i) {
      const ShaderParameter& p = shader.parameters[i];
      switch (p.kind) {
        case ParameterKind::kFloat:
          if (ascii_) {
            WriteLine(line_.Format("%s: float %g", p.name, p.value));
          } else {
            WriteFloatParameter(p.name, p.value);
          }
          break;
        case ParameterKind::kBool:
          if (ascii_) {
            WriteLine(line_.Format("%s: bool %d", p.name, static_cast<int>(p.value)));
          } else {
            WriteBoolParameter(p.name, static_cast<int32_t>(p.value));
          }
          break;
        case ParameterKind::kColour:
          if (ascii_) {
            WriteLine(line_.Format("%s: color (%d, %d, %d)", p.name, ColourByte(p.colour[0]),
                                   ColourByte(p.colour[1]), ColourByte(p.colour[2])));
          } else {
            WriteColourParameter(p.name, p.colour);
          }
          break;
        case ParameterKind::kString:
          if (ascii_) {
            WriteLine(line_.Format("%s: string %s", p.name, p.text));
          } else {
            PutCountedString(p.name);
            PutInt32(kStringType);
            PutCountedString(p.text);
          }
          break;
      }
    }
  }
  EndChunk(header);
}

// A binary parameter is its name, its type code and then its value. The colour and bool methods
// and the string case in WriteShaderBox keep the same order.
void CobWriter::WriteFloatParameter(const char* name, float value) {
  PutCountedString(name);
  PutInt32(kFloatType);
  PutFloats(&value, 1);
}

void CobWriter::WriteColourParameter(const char* name, const float* colour) {
  PutCountedString(name);
  PutInt32(kColourType);
  PutFloats(colour, 3);
}

void CobWriter::WriteBoolParameter(const char* name, int32_t value) {
  PutCountedString(name);
  PutInt32(kBoolType);
  PutInt32(value);
}
