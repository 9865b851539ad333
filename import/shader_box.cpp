// ShBx chunks: the colour shader of a material's shader box. Later writers
// name a texture map only there, so its file name (when the material chunk
// had no texture record) and its placement are taken from it; every other
// shader and parameter is skipped, and a damaged box changes nothing.
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "format/chunk.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "host/material_maps.h"
#include "host/material_properties.h"
#include "host/object.h"
#include "host/stream.h"
#include "import/reader.h"

namespace {

constexpr char kColourClass[] = "color";
constexpr char kTextureShader[] = "caligari texture";
// How the ASCII form names it, after the long name.
constexpr char kTextureShaderShortName[] = "(caligari texture)";
constexpr uint8_t kBinaryColourClass = 0;
// Binary parameter type codes.
constexpr int32_t kFloatType = 3;
constexpr int32_t kBoolType = 6;
constexpr int32_t kColourType = 7;
constexpr int32_t kStringType = 10;
constexpr size_t kTextCapacity = 300;

// What the texture shader says, parameter by parameter.
struct TextureShader {
  std::optional<std::string> fileName;
  std::optional<float> placement[4];  // S repeat, T repeat, S offset, T offset
};

constexpr const char* kPlacementNames[4] = {"S repeat", "T repeat", "S offset", "T offset"};
constexpr std::array<int, 4> kPlacementProperties = RepeatsThenOffsets(kTextureMapProperties);

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The text after prefix on the line, or none.
std::optional<std::string_view> After(std::string_view line, std::string_view prefix) {
  if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
  return Trimmed(line.substr(prefix.size()));
}

void TakeFloat(TextureShader* shader, std::string_view name, float value) {
  for (int i = 0; i < 4; ++i) {
    if (name == kPlacementNames[i]) shader->placement[i] = value;
  }
}

// One ASCII parameter line, "name: type value", of the texture shader.
void TakeAsciiParameter(TextureShader* shader, std::string_view line) {
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon);
  const std::string_view typed = Trimmed(line.substr(colon + 2));
  const size_t blank = typed.find(' ');
  if (blank == std::string_view::npos) return;
  const std::string_view type = typed.substr(0, blank);
  std::string_view value = Trimmed(typed.substr(blank + 1));
  if (type == "string" && name == "file name") {
    // Written with or without double quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    shader->fileName = std::string(value);
  } else if (type == "float") {
    float number = 0;
    if (ScanLine(std::string(value).c_str(), "%g", &number) == 1) TakeFloat(shader, name, number);
  }
}

// The parameters of an ASCII box's colour shader when it is the texture
// shader; lines that are not parameters are skipped.
bool ReadAsciiTextureShader(HostStream& stream, int64_t end, TextureShader* shader) {
  std::string line;
  bool colour = false;
  bool texture = false;
  while (stream.Tell() < end && ReadWholeLine(stream, &line)) {
    const std::string_view text = line;
    if (auto shaderClass = After(text, "Shader class:")) {
      colour = *shaderClass == kColourClass;
      texture = false;
    } else if (auto name = After(text, "Shader name:")) {
      texture = colour && name->ends_with(kTextureShaderShortName);
    } else if (texture) {
      TakeAsciiParameter(shader, text);
    }
  }
  return true;
}

// The parameters of a binary box's first shader when it is the colour
// class's texture shader; false when it is not, or the box is damaged.
bool ReadBinaryTextureShader(HostStream& stream, int64_t end, TextureShader* shader) {
  uint8_t shaderClass = 0xFF;
  char text[kTextCapacity];
  if (stream.Read(&shaderClass, 1) != 1 || shaderClass != kBinaryColourClass) return false;
  ReadCountedString(stream, text, sizeof text);
  if (std::strcmp(text, kTextureShader) != 0) return false;
  int32_t count = 0;
  if (stream.ReadInt32(&count) == 0 || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    char name[kTextCapacity];
    ReadCountedString(stream, name, sizeof name);
    int32_t type = 0;
    stream.ReadInt32(&type);
    float value[3] = {};
    switch (type) {
      case kFloatType:
        stream.Read(value, sizeof(float));
        TakeFloat(shader, name, value[0]);
        break;
      case kBoolType:
        stream.Read(value, sizeof(int32_t));
        break;
      case kColourType:
        stream.Read(value, sizeof value);
        break;
      case kStringType:
        ReadCountedString(stream, text, sizeof text);
        if (std::strcmp(name, "file name") == 0) shader->fileName = text;
        break;
      default:
        return false;  // a type no box holds: the box is damaged
    }
    // A box that runs past its chunk is damaged too.
    if (stream.Tell() > end || (stream.AtEnd() && i + 1 < count)) return false;
  }
  return true;
}

}  // namespace

int CobReader::ReadShaderBox(const ChunkHeader& header) {
  auto owner = chunkMaterials_.find(header.parentId);
  if (owner == chunkMaterials_.end()) return 0;
  TextureShader shader;
  const bool read = ascii_ ? ReadAsciiTextureShader(stream_, header.End(), &shader)
                           : ReadBinaryTextureShader(stream_, header.End(), &shader);
  if (!read) return 0;
  HostMaterial* material = owner->second.material;
  if (shader.fileName && !owner->second.textureRecord) {
    SetMaterialText(*material, kTextureMapProperties.file, *shader.fileName);
  }
  for (int i = 0; i < 4; ++i) {
    if (!shader.placement[i]) continue;
    SetMaterialFloat(*material, kPlacementProperties[i], *shader.placement[i]);
  }
  return 1;
}
