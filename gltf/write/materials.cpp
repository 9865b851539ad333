#include "gltf/write/materials.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "host/material_properties.h"
#include "refhost/ref_scene.h"

namespace {

constexpr char kTextureTransform[] = "KHR_texture_transform";
// The member of a textured material's extras that holds its own colour.
constexpr char kKeptColour[] = "materialColour";
constexpr size_t kFileNameCapacity = 4096;

float Clamped(float value, float low, float high) {
  return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

// The files' colours are as the screen shows them; glTF's factors are linear.
double Linear(float screen) {
  const double c = Clamped(screen, 0, 1);
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The property's value, or fallback where the material has none or no number.
float FiniteFloat(const HostMaterial& material, int property, float fallback) {
  const std::optional<float> value = MaterialFloat(material, property);
  return value && std::isfinite(*value) ? *value : fallback;
}

double MeanOf(const MaterialColour& colour, float high) {
  double sum = 0;
  for (const float c : colour) sum += Clamped(c, 0, high);
  return sum / 3;
}

// The files keep a highlight as ks, the specular colour's mean over the
// colour's, from 0 (matte) to 1 (as bright as the colour): roughness is
// 1 - ks, and 1 where the colour is black or there is no highlight.
double RoughnessOf(const HostMaterial& material, const MaterialColour& colour) {
  const std::optional<MaterialColour> specular = MaterialColourOf(material, kMatSpecular);
  const double mean = MeanOf(colour, 1);
  if (!specular || mean == 0) return 1;
  return 1 - std::min(MeanOf(*specular, std::numeric_limits<float>::max()) / mean, 1.0);
}

tinygltf::Value Pair(double a, double b) {
  return tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(a), tinygltf::Value(b)});
}

}  // namespace

ModelMaterials::ModelMaterials(RefScene& scene, tinygltf::Model& model, TextureImages& images)
    : scene_(scene), model_(model), images_(images) {}

int ModelMaterials::IndexOf(MaterialSlot slot) {
  const HostMaterial* material = scene_.FindMaterial(slot);
  if (material == nullptr) return -1;
  auto [at, added] = indices_.emplace(slot, static_cast<int>(model_.materials.size()));
  if (added) model_.materials.push_back(Made(*material));
  return at->second;
}

bool ModelMaterials::Textured(int index) const {
  return index >= 0 && model_.materials[index].pbrMetallicRoughness.baseColorTexture.index >= 0;
}

tinygltf::Material ModelMaterials::Made(const HostMaterial& material) {
  tinygltf::Material made;
  made.name = "Material " + std::to_string(model_.materials.size());
  made.doubleSided = true;  // the files' faces show both sides
  const MaterialColour colour =
      MaterialColourOf(material, kMatColour).value_or(MaterialColour{1, 1, 1});
  const float alpha = Clamped(FiniteFloat(material, kMatAlpha, 1), 0, 1);
  tinygltf::PbrMetallicRoughness& pbr = made.pbrMetallicRoughness;
  pbr.baseColorFactor = {Linear(colour[0]), Linear(colour[1]), Linear(colour[2]), alpha};
  if (alpha < 1) made.alphaMode = "BLEND";
  pbr.metallicFactor = 0;
  pbr.roughnessFactor = RoughnessOf(material, colour);

  const std::optional<std::string> file =
      MaterialText(material, kMatTextureFile, kFileNameCapacity);
  if (!file) return made;
  pbr.baseColorTexture.index = images_.TextureOf(*file);
  if (pbr.baseColorTexture.index < 0) return made;
  // The files' texture map is the surface's colour in place of the
  // material's, not a tint of it; the alpha stays. The colour itself is
  // kept aside, for a reader to give back to the files.
  pbr.baseColorFactor = {1, 1, 1, alpha};
  tinygltf::Value::Array kept;
  for (const float c : colour) kept.emplace_back(static_cast<double>(Clamped(c, 0, 1)));
  made.extras = tinygltf::Value(tinygltf::Value::Object{{kKeptColour, tinygltf::Value(kept)}});
  // The files place a map at s' = s * repeats + offset, t likewise, with t
  // measured from the bottom; glTF's v runs from the top.
  const float repeatS = FiniteFloat(material, kMatTextureRepeatS, 1);
  const float repeatT = FiniteFloat(material, kMatTextureRepeatT, 1);
  const float offsetS = FiniteFloat(material, kMatTextureOffsetS, 0);
  const float offsetT = FiniteFloat(material, kMatTextureOffsetT, 0);
  if (repeatS == 1 && repeatT == 1 && offsetS == 0 && offsetT == 0) return made;
  tinygltf::Value::Object transform;
  transform["scale"] = Pair(repeatS, repeatT);
  transform["offset"] = Pair(offsetS, 1.0 - repeatT - offsetT);
  pbr.baseColorTexture.extensions[kTextureTransform] = tinygltf::Value(transform);
  if (std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(), kTextureTransform) ==
      model_.extensionsUsed.end()) {
    model_.extensionsUsed.push_back(kTextureTransform);
  }
  return made;
}
