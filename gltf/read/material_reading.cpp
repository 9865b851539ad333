#include "gltf/read/material_reading.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/windows1252_text.h"
#include "host/material_properties.h"
#include "refhost/ref_scene.h"

namespace {

constexpr char kTextureTransform[] = "KHR_texture_transform";
constexpr char kSpecularGlossiness[] = "KHR_materials_pbrSpecularGlossiness";
constexpr char kKeptColour[] = "materialColour";
constexpr intptr_t kShadingPhong = 2, kShadingMetal = 3;
// The files' ambient factor a material gets when nothing says otherwise.
constexpr float kAmbientFactor = 0.1f;
constexpr size_t kLongestImageName = 64;

// glTF's factors are linear; the files hold colours as the screen shows them.
float Screen(double linear) {
  const double c = std::isfinite(linear) ? std::clamp(linear, 0.0, 1.0) : 0.0;
  return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

double MeanOf(const float (&colour)[3]) {
  return (static_cast<double>(colour[0]) + colour[1] + colour[2]) / 3;
}

double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// An object's member; a null value when it is no object or lacks one.
const tinygltf::Value& Member(const tinygltf::Value& object, const char* member) {
  static const tinygltf::Value kNone;
  return object.IsObject() ? object.Get(member) : kNone;
}

double NumberOr(const tinygltf::Value& value, double fallback) {
  return value.IsNumber() ? Finite(value.GetNumberAsDouble(), fallback) : fallback;
}

// The numbers of an extension's array member, fallback where it holds
// fewer or other things.
std::vector<double> Numbers(const tinygltf::Value& object, const char* member,
                            std::vector<double> fallback) {
  const tinygltf::Value& value = Member(object, member);
  if (!value.IsArray() || value.ArrayLen() != fallback.size()) return fallback;
  for (size_t c = 0; c < fallback.size(); ++c) {
    fallback[c] = NumberOr(value.Get(static_cast<int>(c)), fallback[c]);
  }
  return fallback;
}

const tinygltf::Value* SpecularGlossinessOf(const tinygltf::Material& material) {
  const auto found = material.extensions.find(kSpecularGlossiness);
  return found != material.extensions.end() && found->second.IsObject() ? &found->second : nullptr;
}

// What a material's model gives the host: the colour's linear factor, how
// glossy it is (1 - roughness) and the hue of its highlight (empty: the
// colour's).
struct Reflectance {
  std::vector<double> factor;
  double glossiness = 0;
  std::vector<double> specular;
  bool metal = false;
};

Reflectance ReflectanceOf(const tinygltf::Material& material) {
  Reflectance made;
  if (const tinygltf::Value* glossy = SpecularGlossinessOf(material)) {
    made.factor = Numbers(*glossy, "diffuseFactor", {1, 1, 1, 1});
    made.glossiness = std::clamp(NumberOr(Member(*glossy, "glossinessFactor"), 1), 0.0, 1.0);
    made.specular = Numbers(*glossy, "specularFactor", {1, 1, 1});
    return made;
  }
  const tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
  made.factor = pbr.baseColorFactor;
  made.factor.resize(4, 1.0);
  made.glossiness = 1 - std::clamp(Finite(pbr.roughnessFactor, 1), 0.0, 1.0);
  made.metal = Finite(pbr.metallicFactor, 1) >= 0.5;
  return made;
}

// The number pair of an extension's member; fallback when it holds none.
std::pair<double, double> Pair(const tinygltf::Value& object, const char* member,
                               std::pair<double, double> fallback) {
  const tinygltf::Value& value = Member(object, member);
  if (!value.IsArray() || value.ArrayLen() != 2 || !value.Get(0).IsNumber() ||
      !value.Get(1).IsNumber()) {
    return fallback;
  }
  return {Finite(value.Get(0).GetNumberAsDouble(), fallback.first),
          Finite(value.Get(1).GetNumberAsDouble(), fallback.second)};
}

// The writer's textured materials show their image untinted and keep
// their own colour in their extras (screen values, 0 to 1): that is the
// colour when it is there.
void KeptColour(const tinygltf::Material& material, float (&colour)[3]) {
  if (!material.extras.IsObject()) return;
  const tinygltf::Value& kept = material.extras.Get(kKeptColour);
  if (!kept.IsArray() || kept.ArrayLen() != 3) return;
  float read[3];
  for (int c = 0; c < 3; ++c) {
    const tinygltf::Value& value = kept.Get(c);
    const double number = value.IsNumber() ? value.GetNumberAsDouble() : -1;
    if (!(number >= 0 && number <= 1)) return;
    read[c] = static_cast<float>(number);
  }
  std::copy(read, read + 3, colour);
}

std::string ExtensionOf(const tinygltf::Image& image) {
  const std::vector<unsigned char>& bytes = image.image;
  if (image.mimeType == "image/jpeg" ||
      (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)) {
    return ".jpg";
  }
  if (image.mimeType == "image/png" || (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P'))
    return ".png";
  return ".img";
}

// The last part of a URI's path, percent-decoded.
std::string FileNameOfUri(const std::string& uri) {
  std::string decoded;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      decoded.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(uri[i]);
    }
  }
  const size_t slash = decoded.find_last_of("/\\");
  return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

// The stem of a plain file name (UTF-8): the name's last part without its
// extension or leading dots, letters and digits (any outside ASCII too)
// and ". _ - ( )" kept and anything else '_', at most kLongestImageName
// bytes of whole characters.
std::string SafeStem(const std::string& name) {
  const std::string utf8 = Utf8Text(name);
  std::string stem;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // C1 controls (U+0080 to U+009F) are no letters either.
    if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      stem.push_back('_');
      ++i;
    } else if (byte >= 0x80 || std::isalnum(byte) || byte == '_' || byte == '-' || byte == '(' ||
               byte == ')' || byte == '.' || byte == '/' || byte == '\\') {
      stem.push_back(utf8[i]);
    } else {
      stem.push_back('_');
    }
  }
  if (const size_t slash = stem.find_last_of("/\\"); slash != std::string::npos) {
    stem.erase(0, slash + 1);
  }
  while (!stem.empty() && stem.front() == '.') stem.erase(stem.begin());
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  if (stem.size() > kLongestImageName) {
    size_t cut = kLongestImageName;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string MaterialExtensionLeftOut(const std::string& extension) {
  return "the material extension " + extension + " is left out";
}

ColourTexture ColourTextureOf(const tinygltf::Material& material) {
  ColourTexture texture;
  if (const tinygltf::Value* glossy = SpecularGlossinessOf(material)) {
    const tinygltf::Value& diffuse = Member(*glossy, "diffuseTexture");
    if (!Member(diffuse, "index").IsInt()) return texture;
    texture.index = Member(diffuse, "index").GetNumberAsInt();
    if (Member(diffuse, "texCoord").IsInt()) {
      texture.texCoord = Member(diffuse, "texCoord").GetNumberAsInt();
    }
    const tinygltf::Value& transform = Member(Member(diffuse, "extensions"), kTextureTransform);
    if (transform.IsObject()) texture.transform = &transform;
    return texture;
  }
  const tinygltf::TextureInfo& base = material.pbrMetallicRoughness.baseColorTexture;
  texture.index = base.index;
  texture.texCoord = base.texCoord;
  if (auto transform = base.extensions.find(kTextureTransform);
      transform != base.extensions.end()) {
    texture.transform = &transform->second;
  }
  return texture;
}

std::string TextureNameOf(const std::string& fileName) {
  const Windows1252Text text = Windows1252FromUtf8(fileName);
  return text.approximated ? fileName : text.text;
}

MaterialReader::MaterialReader(const tinygltf::Model& model, const std::vector<int>& imageOwners,
                               uint64_t imageBytes, RefScene& scene,
                               const std::string& imageStem, bool images, ReadNotes& notes)
    : model_(model),
      imageOwners_(imageOwners),
      imageBytesLeft_(imageBytes),
      scene_(scene),
      imageStem_(SafeStem(imageStem)),
      withImages_(images),
      notes_(notes) {
  if (imageStem_.empty()) imageStem_ = "image";
}

MaterialSlot MaterialReader::SlotFor(int material, float facetAngle) {
  auto [at, added] = slots_.emplace(std::make_pair(material, facetAngle), 0);
  if (added) at->second = reinterpret_cast<MaterialSlot>(Made(material, facetAngle));
  return at->second;
}

int MaterialReader::TextureCoordinateSet(int material) const {
  if (material < 0) return 0;
  const ColourTexture texture = ColourTextureOf(model_.materials[material]);
  if (texture.index < 0) return 0;
  if (texture.transform != nullptr && Member(*texture.transform, "texCoord").IsInt()) {
    return Member(*texture.transform, "texCoord").GetNumberAsInt();
  }
  return texture.texCoord;
}

bool MaterialReader::Textured(int material) const {
  return material >= 0 && ColourTextureOf(model_.materials[material]).index >= 0;
}

HostMaterial* MaterialReader::Made(int index, float facetAngle) {
  // A primitive without a material is drawn with glTF's default one; it
  // is made here too, to carry the polyhedron's facet angle.
  static const tinygltf::Material kDefault;
  const tinygltf::Material& material = index < 0 ? kDefault : model_.materials[index];
  const Reflectance reflectance = ReflectanceOf(material);
  const ColourTexture texture = ColourTextureOf(material);
  HostMaterial* made = scene_.CreateMaterial();
  const std::vector<double>& factor = reflectance.factor;
  float colour[3] = {Screen(factor[0]), Screen(factor[1]), Screen(factor[2])};
  if (texture.index >= 0) KeptColour(material, colour);
  SetMaterialColour(*made, kMatColour, colour);
  const float ambient[3] = {colour[0] * kAmbientFactor, colour[1] * kAmbientFactor,
                            colour[2] * kAmbientFactor};
  SetMaterialColour(*made, kMatAmbient, ambient);
  // The writer's roughness is 1 - ks, ks the specular colour's mean over
  // the colour's: the highlight's mean is the glossiness times the
  // colour's, in the highlight's own hue where the model gives one.
  const double strength = reflectance.glossiness * MeanOf(colour);
  float hue[3] = {colour[0], colour[1], colour[2]};
  if (!reflectance.specular.empty()) {
    for (int c = 0; c < 3; ++c) hue[c] = Screen(reflectance.specular[c]);
  }
  const double hueMean = MeanOf(hue);
  float specular[3];
  for (int c = 0; c < 3; ++c) {
    specular[c] = static_cast<float>(hueMean > 0 ? hue[c] * strength / hueMean : strength);
  }
  SetMaterialColour(*made, kMatSpecular, specular);
  SetMaterialShading(*made, reflectance.metal ? kShadingMetal : kShadingPhong);
  float alpha = 1;
  if (material.alphaMode == "BLEND")
    alpha = static_cast<float>(std::clamp(Finite(factor[3], 1), 0.0, 1.0));
  if (material.alphaMode == "MASK") notes_.Say("alpha masks (alphaMode MASK) are read as opaque");
  SetMaterialFloat(*made, kMatAlpha, alpha);
  SetMaterialFloat(*made, kMatFacetAngle, facetAngle);
  SayLeftOut(material);

  if (texture.index < 0 || !withImages_) return made;
  const std::string file = TextureFileOf(texture.index);
  if (file.empty()) return made;
  SetMaterialText(*made, kMatTextureFile, file);
  // The writer's scale is (repeats s, repeats t) and its offset
  // (offset s, 1 - repeats t - offset t); without a transform the image
  // lies once across the texture coordinates.
  static const tinygltf::Value kNoTransform;
  const tinygltf::Value& transform = texture.transform ? *texture.transform : kNoTransform;
  const auto [repeatS, repeatT] = Pair(transform, "scale", {1, 1});
  const auto [offsetU, offsetV] = Pair(transform, "offset", {0, 0});
  SetMaterialFloat(*made, kMatTextureRepeatS, static_cast<float>(repeatS));
  SetMaterialFloat(*made, kMatTextureRepeatT, static_cast<float>(repeatT));
  SetMaterialFloat(*made, kMatTextureOffsetS, static_cast<float>(offsetU));
  SetMaterialFloat(*made, kMatTextureOffsetT, static_cast<float>(1 - repeatT - offsetV));
  if (NumberOr(Member(transform, "rotation"), 0) != 0) {
    notes_.Say("texture rotations (KHR_texture_transform rotation) are left out");
  }
  return made;
}

void MaterialReader::SayLeftOut(const tinygltf::Material& material) {
  if (material.normalTexture.index >= 0) notes_.Say("normal maps are left out");
  if (material.occlusionTexture.index >= 0) notes_.Say("occlusion maps are left out");
  if (material.emissiveTexture.index >= 0) notes_.Say("emissive maps are left out");
  if (material.pbrMetallicRoughness.metallicRoughnessTexture.index >= 0) {
    notes_.Say("metallic-roughness maps are left out");
  }
  const std::vector<double>& emissive = material.emissiveFactor;
  if (std::any_of(emissive.begin(), emissive.end(), [](double c) { return c != 0; })) {
    notes_.Say("emissive colours are left out");
  }
  for (const auto& [name, value] : material.extensions) {
    if (name != kSpecularGlossiness) notes_.Say(MaterialExtensionLeftOut(name));
  }
}

std::string MaterialReader::TextureFileOf(int texture) {
  const int source = model_.textures[texture].source;
  if (source < 0) {
    notes_.Say("textures without a PNG or JPEG image are left out");
    return {};
  }
  const int owner = imageOwners_[source];
  auto [at, added] = imageNames_.emplace(owner, std::string());
  if (added) at->second = ImageFileOf(owner);
  return at->second;
}

std::string MaterialReader::ImageFileOf(int index) {
  const tinygltf::Image& image = model_.images[index];
  const bool dataUri = image.uri.rfind("data:", 0) == 0;
  const std::string named = !image.uri.empty() && !dataUri ? FileNameOfUri(image.uri) : image.name;
  std::vector<unsigned char> bytes = image.image;
  if (image.bufferView >= 0) {
    const tinygltf::BufferView& view = model_.bufferViews[image.bufferView];
    const std::vector<unsigned char>& buffer = model_.buffers[view.buffer].data;
    bytes.assign(buffer.begin() + static_cast<std::ptrdiff_t>(view.byteOffset),
                 buffer.begin() + static_cast<std::ptrdiff_t>(view.byteOffset + view.byteLength));
  }
  if (bytes.empty()) {
    // An image the file names but does not hold, nor has beside it.
    const std::string file = Windows1252FromUtf8(named).text;
    notes_.Say("image " + named + " is not beside the glTF file; the material names it");
    return file;
  }
  if (bytes.size() > imageBytesLeft_) {
    notes_.Say("images beyond as many bytes as the file and the files it names hold are left out");
    return {};
  }
  imageBytesLeft_ -= bytes.size();
  // Named after the output too, so that the images of two files
  // converted into one folder never take each other's place.
  const std::string stem = SafeStem(named);
  const std::string file = FreeName(
      imageStem_ + "_" + (stem.empty() ? std::to_string(index) : stem), ExtensionOf(image));
  images_.push_back({file, std::move(bytes)});
  return TextureNameOf(file);
}

std::string MaterialReader::FreeName(std::string stem, const std::string& extension) {
  const auto taken = [&](const std::string& name) {
    return std::any_of(images_.begin(), images_.end(), [&](const ImageFile& image) {
      return Lower(image.fileName) == Lower(name);
    });
  };
  std::string name = stem + extension;
  for (int n = 2; taken(name); ++n) name = stem + "_" + std::to_string(n) + extension;
  return name;
}
