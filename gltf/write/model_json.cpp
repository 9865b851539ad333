/*
 * Turns a tinygltf model into the JSON text that library would write for it, straight through a
 * JsonWriter instead of a document built first. ModelJson walks the model's arrays and gives each
 * item to its own function, and these share the helpers for extras, extensions, textures and
 * number lists. Members go out in the order of the calls, so a new member has to be put at its
 * sorted place by hand. Whether an empty thing is left out, written as null or written as {}
 * differs from case to case and is part of the result. Buffer data is not written: a buffer
 * appears with its length and, outside a .glb, an empty data URI.
 */
#include "gltf/write/model_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/json_writer.h"

// The members of each object go in the order of their names (byte by
// byte), as the library's document keeps them, and a member is left out
// where the library leaves it out.
namespace {

using tinygltf::Value;

// Also compared with other extensions' names, to find the lights' sorted place among them.
constexpr char kLightsExtension[] = "KHR_lights_punctual";

// Texts and numbers in the forms of the library's JSON library: a text
// escaped as it escapes it (one that is not UTF-8 throws its exception), a
// double in its shortest form that reads back, with ".0" on a whole number,
// and NaN and infinities as null.
std::string LibraryQuoted(std::string_view text) {
  // Plain printable ASCII needs no escaping and is only put in quotes, which spares most names a
  // JSON value of their own. Control characters, quotes, backslashes and bytes from 7F up go to
  // the library, which also checks the UTF-8.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      return nlohmann::json(std::string(text)).dump();
    }
  }
  return "\"" + std::string(text) + "\"";
}

JsonWriter& Double(JsonWriter& json, double value) {
  // JSON has no form for these, and the library's digit routine expects a finite number.
  if (!std::isfinite(value)) return json.Null();
  char digits[64];
  // Returns the end of the digits and writes no NUL, so the length comes from the pointers. The
  // routine is in the library's detail namespace, so a change of its version can affect this call.
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  return json.Raw(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// The library writes a string property up to its first NUL.
std::string_view Text(const std::string& text) { return text.c_str(); }

// An absolute tolerance: 1.0000000000001 still counts as 1, and a factor that close to its default
// is left out.
bool NearlyEqual(double a, double b) { return std::fabs(b - a) < 1e-12; }

bool NearlyEqual(const std::vector<double>& a, const std::vector<double>& b) {
  // An empty list thus differs from a default of three zeros; callers that go on to PutDoubles
  // have it left out there.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!NearlyEqual(a[i], b[i])) return false;
  }
  return true;
}

// A value the library writes at all (binary and null values it drops).
bool Written(const Value& value) {
  return value.Type() != tinygltf::NULL_TYPE && value.Type() != tinygltf::BINARY_TYPE;
}

// An array or object of no written item, which the library writes as null.
bool WrittenAsNull(const Value& value) {
  // An empty array counts as well. One level is enough: an array whose only item is an empty array
  // has a written item, so it comes out as [null].
  if (value.IsArray()) {
    for (size_t i = 0; i < value.ArrayLen(); ++i) {
      if (Written(value.Get(static_cast<int>(i)))) return false;
    }
    return true;
  }
  if (value.IsObject()) {
    for (const auto& [key, item] : value.Get<Value::Object>()) {
      if (Written(item)) return false;
    }
    return true;
  }
  return false;
}

// The value must have passed Written: a null or binary one would end in the default case, which
// reads it as an object.
void PutValue(JsonWriter& json, const Value& value) {
  // Comes before the switch, so an array or object that reaches its case has at least one item,
  // and neither [] nor {} is written below.
  if (WrittenAsNull(value)) {
    json.Null();
    return;
  }
  switch (value.Type()) {
    case tinygltf::REAL_TYPE:
      Double(json, value.Get<double>());
      break;
    case tinygltf::INT_TYPE:
      json.Int(value.Get<int>());
      break;
    case tinygltf::BOOL_TYPE:
      json.Bool(value.Get<bool>());
      break;
    case tinygltf::STRING_TYPE:
      json.String(value.Get<std::string>());
      break;
    case tinygltf::ARRAY_TYPE:
      json.BeginArray();
      for (size_t i = 0; i < value.ArrayLen(); ++i) {
        const Value& item = value.Get(static_cast<int>(i));
        // Dropped items leave no gap: 1, null, 2 becomes [1,2].
        if (Written(item)) PutValue(json, item);
      }
      json.EndArray();
      break;
    // With null and binary values kept out by the callers, only objects are left for this case.
    default:
      json.BeginObject();
      for (const auto& [key, item] : value.Get<Value::Object>()) {
        if (Written(item)) PutValue(json.Key(key), item);
      }
      json.EndObject();
      break;
  }
}

void PutExtras(JsonWriter& json, const Value& extras) {
  // Extras that are an empty object pass Written and come out as "extras": null; only null and
  // binary extras lose the key as well.
  if (Written(extras)) PutValue(json.Key("extras"), extras);
}

// One entry of an extension map: the value, or {} in its place.
void PutExtension(JsonWriter& json, const std::string& name, const Value& value) {
  // Under a name, a value that is dropped or would be null becomes {}, so that an extension
  // without settings still shows up. Under an empty name, a value is written as it is, even as
  // null, and a dropped one leaves nothing.
  if (Written(value) && (name.empty() || !WrittenAsNull(value))) {
    PutValue(json.Key(name), value);
  } else if (!name.empty()) {
    json.Key(name).BeginObject().EndObject();
  }
}

// True exactly where PutExtension writes something, so PutExtensions knows beforehand whether its
// object would be empty. The two conditions must be changed together.
bool PutsEntry(const std::string& name, const Value& value) {
  return !name.empty() || Written(value);
}

// The map, and with lights (the model's own) the lights' extension among
// its entries.
void PutExtensions(JsonWriter& json, const tinygltf::ExtensionMap& extensions,
                   const std::vector<tinygltf::Light>* lights = nullptr);

void PutLight(JsonWriter& json, const tinygltf::Light& light) {
  json.BeginObject();
  if (!light.color.empty()) {
    json.Key("color").BeginArray();
    for (const double c : light.color) Double(json, c);
    json.EndArray();
  }
  PutExtensions(json, light.extensions);
  PutExtras(json, light.extras);
  Double(json.Key("intensity"), light.intensity);
  if (!light.name.empty()) json.Key("name").String(Text(light.name));
  // A range of 0 or less means no limit was set, and KHR_lights_punctual reads a missing range as
  // infinite.
  if (light.range > 0.0) Double(json.Key("range"), light.range);
  // Cone angles belong to spot lights only; for other types the spot member is ignored even when
  // it is filled in.
  if (light.type == "spot") {
    json.Key("spot").BeginObject();
    PutExtensions(json, light.spot.extensions);
    PutExtras(json, light.spot.extras);
    Double(json.Key("innerConeAngle"), light.spot.innerConeAngle);
    Double(json.Key("outerConeAngle"), light.spot.outerConeAngle);
    json.EndObject();
  }
  json.Key("type").String(Text(light.type));
  json.EndObject();
}

void PutLights(JsonWriter& json, const std::vector<tinygltf::Light>& lights) {
  // The extension's object has one member, the array that nodes' light indices count into, so the
  // lights keep the model's order.
  json.Key(kLightsExtension).BeginObject().Key("lights").BeginArray();
  for (const tinygltf::Light& light : lights) PutLight(json, light);
  json.EndArray().EndObject();
}

void PutExtensions(JsonWriter& json, const tinygltf::ExtensionMap& extensions,
                   const std::vector<tinygltf::Light>* lights) {
  // Null lights (from each object but the model itself) and an empty list are treated alike.
  const bool withLights = lights != nullptr && !lights->empty();
  if (extensions.empty() && !withLights) return;
  // Stays false only when the one entry is a dropped value under an empty name. The key is then
  // written with null, unlike an empty map, which loses the key too.
  bool any = withLights;
  for (const auto& [name, value] : extensions) any = any || PutsEntry(name, value);
  json.Key("extensions");
  if (!any) {
    json.Null();
    return;
  }
  json.BeginObject();
  bool lightsPut = !withLights;
  for (const auto& [name, value] : extensions) {
    // The map is sorted, so the lights go before the first name that is not smaller: between
    // KHR_draco_mesh_compression and KHR_materials_unlit, for example. An entry under the lights'
    // own name is skipped, as the model's lights stand in for it and a key must not come twice.
    if (!lightsPut && name >= kLightsExtension) {
      PutLights(json, *lights);
      lightsPut = true;
      if (name == kLightsExtension) continue;
    }
    PutExtension(json, name, value);
  }
  // Reached with lights still waiting when all names sort before theirs, or when the map is empty.
  if (!lightsPut) PutLights(json, *lights);
  json.EndObject();
}

void PutDoubles(JsonWriter& json, const char* key, const std::vector<double>& values) {
  // An empty list means the property isn't set, as with a node's matrix or a mesh's weights, so
  // the key goes too.
  if (values.empty()) return;
  json.Key(key).BeginArray();
  for (const double v : values) Double(json, v);
  json.EndArray();
}

void PutInts(JsonWriter& json, const char* key, const std::vector<int>& values) {
  if (values.empty()) return;
  json.Key(key).BeginArray();
  for (const int v : values) json.Int(v);
  json.EndArray();
}

void PutStrings(JsonWriter& json, const char* key, const std::vector<std::string>& values) {
  // Unlike PutDoubles and PutInts this writes the key even for an empty list, so callers check
  // first.
  json.Key(key).BeginArray();
  for (const std::string& v : values) json.String(Text(v));
  json.EndArray();
}

const char* TypeName(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
      return "VEC2";
    case TINYGLTF_TYPE_VEC3:
      return "VEC3";
    case TINYGLTF_TYPE_VEC4:
      return "VEC4";
    case TINYGLTF_TYPE_MAT2:
      return "MAT2";
    case TINYGLTF_TYPE_MAT3:
      return "MAT3";
    case TINYGLTF_TYPE_MAT4:
      return "MAT4";
    default:
      // An unknown type becomes an empty string; the type member itself is not left out.
      return "";
  }
}

void PutAccessor(JsonWriter& json, const tinygltf::Accessor& accessor) {
  json.BeginObject();
  // A negative index means no view, which glTF reads as elements that are all zeros unless sparse
  // values replace them.
  if (accessor.bufferView >= 0) json.Key("bufferView").Int(accessor.bufferView);
  if (accessor.byteOffset != 0) json.Key("byteOffset").Int(static_cast<int>(accessor.byteOffset));
  json.Key("componentType").Int(accessor.componentType);
  json.Key("count").Int(static_cast<int64_t>(accessor.count));
  PutExtras(json, accessor.extras);
  // Bounds of integer components are written as integers.
  const bool floats = accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                      accessor.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE;
  // The pairs stand in name order, max before min. ModelBuffer leaves both lists empty when no
  // bounds were asked for, and then neither key is written.
  for (const auto& [key, values] :
       {std::pair{"max", &accessor.maxValues}, std::pair{"min", &accessor.minValues}}) {
    if (values->empty()) continue;
    json.Key(key).BeginArray();
    // An index bound of 255 comes out as 255, where Double would write 255.0; a fraction would be
    // cut off.
    for (const double v : *values) floats ? Double(json, v) : json.Int(static_cast<int>(v));
    json.EndArray();
  }
  if (!accessor.name.empty()) json.Key("name").String(Text(accessor.name));
  if (accessor.normalized) json.Key("normalized").Bool(true);
  // Sparse members also go by name: count, indices, values, and within them bufferView before
  // byteOffset.
  if (accessor.sparse.isSparse) {
    const auto& sparse = accessor.sparse;
    json.Key("sparse").BeginObject().Key("count").Int(sparse.count);
    json.Key("indices").BeginObject();
    json.Key("bufferView").Int(sparse.indices.bufferView);
    json.Key("byteOffset").Int(sparse.indices.byteOffset);
    json.Key("componentType").Int(sparse.indices.componentType);
    json.EndObject().Key("values").BeginObject();
    json.Key("bufferView").Int(sparse.values.bufferView);
    json.Key("byteOffset").Int(sparse.values.byteOffset);
    json.EndObject().EndObject();
  }
  json.Key("type").String(TypeName(accessor.type));
  json.EndObject();
}

void PutAnimation(JsonWriter& json, const tinygltf::Animation& animation) {
  json.BeginObject().Key("channels");
  // ModelJson passes only animations with channels, so null for channels is not reached from
  // there; for samplers below it can be.
  if (animation.channels.empty()) json.Null();
  if (!animation.channels.empty()) {
    json.BeginArray();
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      json.BeginObject();
      PutExtensions(json, channel.extensions);
      PutExtras(json, channel.extras);
      json.Key("sampler").Int(channel.sampler);
      json.Key("target").BeginObject();
      // The target's extensions are kept apart from the channel's own, which went out above.
      PutExtensions(json, channel.target_extensions);
      json.Key("node").Int(channel.target_node);
      json.Key("path").String(Text(channel.target_path));
      json.EndObject().EndObject();
    }
    json.EndArray();
  }
  PutExtensions(json, animation.extensions);
  PutExtras(json, animation.extras);
  if (!animation.name.empty()) json.Key("name").String(Text(animation.name));
  json.Key("samplers");
  if (animation.samplers.empty()) json.Null();
  if (!animation.samplers.empty()) {
    json.BeginArray();
    for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
      json.BeginObject();
      PutExtras(json, sampler.extras);
      json.Key("input").Int(sampler.input);
      json.Key("interpolation").String(Text(sampler.interpolation));
      json.Key("output").Int(sampler.output);
      json.EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
}

void PutAsset(JsonWriter& json, const tinygltf::Asset& asset) {
  json.BeginObject();
  if (!asset.copyright.empty()) json.Key("copyright").String(Text(asset.copyright));
  PutExtensions(json, asset.extensions);
  // Keys is empty for anything but an object with members, so the asset's extras are left out
  // where other objects would write a number, a text or null.
  if (!asset.extras.Keys().empty()) PutExtras(json, asset.extras);
  if (!asset.generator.empty()) json.Key("generator").String(Text(asset.generator));
  // The one member glTF requires here, so an unset version is written as 2.0 instead of being
  // dropped.
  json.Key("version").String(asset.version.empty() ? "2.0" : Text(asset.version));
  json.EndObject();
}

void PutBufferView(JsonWriter& json, const tinygltf::BufferView& view) {
  json.BeginObject();
  json.Key("buffer").Int(view.buffer);
  json.Key("byteLength").Int(static_cast<int64_t>(view.byteLength));
  if (view.byteOffset > 0) json.Key("byteOffset").Int(static_cast<int64_t>(view.byteOffset));
  // glTF allows no stride below 4, and 0 stands for tightly packed elements, which is said by
  // leaving the member out.
  if (view.byteStride >= 4) json.Key("byteStride").Int(static_cast<int64_t>(view.byteStride));
  PutExtras(json, view.extras);
  if (!view.name.empty()) json.Key("name").String(Text(view.name));
  // Target 0, which ModelBuffer gives views of images and animation data, has no place in glTF and
  // is left out.
  if (view.target == TINYGLTF_TARGET_ARRAY_BUFFER ||
      view.target == TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER) {
    json.Key("target").Int(view.target);
  }
  json.EndObject();
}

void PutBuffer(JsonWriter& json, const tinygltf::Buffer& buffer, bool inBinaryChunk) {
  json.BeginObject();
  // The size of the data in the model, which is 0 when the bytes are kept in a ModelBuffer;
  // model_file.cpp then looks for that zero. Its patterns have no room for extras or a name
  // between the members, so a buffer with either is not recognised there.
  json.Key("byteLength").Int(static_cast<int64_t>(buffer.data.size()));
  PutExtras(json, buffer.extras);
  if (!buffer.name.empty()) json.Key("name").String(Text(buffer.name));
  // The URI ends where the base64 begins; the .gltf writer fills in the data at this spot. In a
  // .glb the missing URI is what points to the BIN chunk.
  if (!inBinaryChunk) json.Key("uri").String("data:application/octet-stream;base64,");
  json.EndObject();
}

void PutCamera(JsonWriter& json, const tinygltf::Camera& camera) {
  json.BeginObject();
  PutExtensions(json, camera.extensions);
  PutExtras(json, camera.extras);
  if (!camera.name.empty()) json.Key("name").String(Text(camera.name));
  // A type other than these two gets no block of its own, only the type member at the end.
  if (camera.type == "orthographic") {
    const tinygltf::OrthographicCamera& o = camera.orthographic;
    json.Key("orthographic").BeginObject();
    PutExtras(json, o.extras);
    Double(json.Key("xmag"), o.xmag);
    Double(json.Key("ymag"), o.ymag);
    Double(json.Key("zfar"), o.zfar);
    Double(json.Key("znear"), o.znear);
    json.EndObject();
  } else if (camera.type == "perspective") {
    const tinygltf::PerspectiveCamera& p = camera.perspective;
    json.Key("perspective").BeginObject();
    // An aspect ratio of 0 stands for unset, and glTF then has the viewer use that of its canvas.
    if (p.aspectRatio > 0) Double(json.Key("aspectRatio"), p.aspectRatio);
    PutExtras(json, p.extras);
    if (p.yfov > 0) Double(json.Key("yfov"), p.yfov);
    Double(json.Key("zfar"), p.zfar);
    Double(json.Key("znear"), p.znear);
    json.EndObject();
  }
  json.Key("type").String(Text(camera.type));
  json.EndObject();
}

void PutImage(JsonWriter& json, const tinygltf::Image& image) {
  json.BeginObject();
  // An image is either a URI or a view with a MIME type, never both: with a URI set, bufferView
  // and mimeType are ignored. The test comes three times because name order puts other members
  // between.
  if (image.uri.empty()) json.Key("bufferView").Int(image.bufferView);
  PutExtensions(json, image.extensions);
  PutExtras(json, image.extras);
  if (image.uri.empty()) json.Key("mimeType").String(Text(image.mimeType));
  if (!image.name.empty()) json.Key("name").String(Text(image.name));
  if (!image.uri.empty()) json.Key("uri").String(Text(image.uri));
  json.EndObject();
}

// A texture reference; scale and strength are written where they are not 1.
void PutTextureInfo(JsonWriter& json, const char* key, int index, int texCoord,
                    const tinygltf::ExtensionMap& extensions, const Value& extras,
                    const char* factorName = nullptr, double factor = 1.0) {
  // Index -1 is a texture that isn't set, so callers needn't check before the call.
  if (index <= -1) return;
  json.Key(key).BeginObject();
  PutExtensions(json, extensions);
  PutExtras(json, extras);
  json.Key("index").Int(index);
  // Holds for both names that are passed in, scale and strength: each sorts between index and
  // texCoord. Another name would have to sort there too.
  if (factorName != nullptr && !NearlyEqual(factor, 1.0)) Double(json.Key(factorName), factor);
  if (texCoord != 0) json.Key("texCoord").Int(texCoord);
  json.EndObject();
}

void PutTextureInfo(JsonWriter& json, const char* key, const tinygltf::TextureInfo& info) {
  PutTextureInfo(json, key, info.index, info.texCoord, info.extensions, info.extras);
}

// Left out where every member keeps its default.
void PutPbr(JsonWriter& json, const tinygltf::PbrMetallicRoughness& pbr) {
  // An empty factor differs from the default in length but has nothing to write, so it counts as
  // unset.
  const bool colour = !NearlyEqual(pbr.baseColorFactor, {1.0, 1.0, 1.0, 1.0}) &&
                      !pbr.baseColorFactor.empty();
  const bool metallic = !NearlyEqual(pbr.metallicFactor, 1.0);
  const bool roughness = !NearlyEqual(pbr.roughnessFactor, 1.0);
  // Textures, extensions and extras count too: a material with only a base colour texture still
  // gets the object, with just that member in it.
  if (!colour && !metallic && !roughness && pbr.baseColorTexture.index <= -1 &&
      pbr.metallicRoughnessTexture.index <= -1 && pbr.extensions.empty() &&
      !Written(pbr.extras)) {
    return;
  }
  json.Key("pbrMetallicRoughness").BeginObject();
  if (colour) PutDoubles(json, "baseColorFactor", pbr.baseColorFactor);
  PutTextureInfo(json, "baseColorTexture", pbr.baseColorTexture);
  PutExtensions(json, pbr.extensions);
  PutExtras(json, pbr.extras);
  if (metallic) Double(json.Key("metallicFactor"), pbr.metallicFactor);
  PutTextureInfo(json, "metallicRoughnessTexture", pbr.metallicRoughnessTexture);
  if (roughness) Double(json.Key("roughnessFactor"), pbr.roughnessFactor);
  json.EndObject();
}

void PutMaterial(JsonWriter& json, const tinygltf::Material& material) {
  json.BeginObject();
  // Defaults are left out one by one: a cutoff of 0.5, the mode OPAQUE, single-sided, no emission.
  // A reader takes the same values for missing members.
  if (!NearlyEqual(material.alphaCutoff, 0.5)) Double(json.Key("alphaCutoff"), material.alphaCutoff);
  if (material.alphaMode != "OPAQUE") json.Key("alphaMode").String(Text(material.alphaMode));
  if (material.doubleSided) json.Key("doubleSided").Bool(true);
  if (!NearlyEqual(material.emissiveFactor, {0.0, 0.0, 0.0})) {
    PutDoubles(json, "emissiveFactor", material.emissiveFactor);
  }
  PutTextureInfo(json, "emissiveTexture", material.emissiveTexture);
  PutExtensions(json, material.extensions);
  PutExtras(json, material.extras);
  if (!material.name.empty()) json.Key("name").String(Text(material.name));
  const tinygltf::NormalTextureInfo& normal = material.normalTexture;
  // The normal texture has a type of its own for its scale, so it takes the long form of
  // PutTextureInfo, as occlusion does for its strength.
  PutTextureInfo(json, "normalTexture", normal.index, normal.texCoord, normal.extensions,
                 normal.extras, "scale", normal.scale);
  const tinygltf::OcclusionTextureInfo& occlusion = material.occlusionTexture;
  PutTextureInfo(json, "occlusionTexture", occlusion.index, occlusion.texCoord,
                 occlusion.extensions, occlusion.extras, "strength", occlusion.strength);
  PutPbr(json, material.pbrMetallicRoughness);
  json.EndObject();
}

void PutAttributes(JsonWriter& json, const std::map<std::string, int>& attributes) {
  // Also used for morph targets, where an empty one becomes null in the array, so the targets
  // after it keep their positions and the mesh's weights still match.
  if (attributes.empty()) {
    json.Null();
    return;
  }
  json.BeginObject();
  for (const auto& [name, accessor] : attributes) json.Key(name).Int(accessor);
  json.EndObject();
}

void PutMesh(JsonWriter& json, const tinygltf::Mesh& mesh) {
  json.BeginObject();
  PutExtensions(json, mesh.extensions);
  PutExtras(json, mesh.extras);
  if (!mesh.name.empty()) json.Key("name").String(Text(mesh.name));
  json.Key("primitives");
  // The key stays with null when there are no primitives, unlike the weights below, whose key goes
  // with them.
  if (mesh.primitives.empty()) json.Null();
  if (!mesh.primitives.empty()) {
    json.BeginArray();
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
      json.BeginObject();
      PutAttributes(json.Key("attributes"), primitive.attributes);
      PutExtensions(json, primitive.extensions);
      PutExtras(json, primitive.extras);
      if (primitive.indices > -1) json.Key("indices").Int(primitive.indices);
      if (primitive.material > -1) json.Key("material").Int(primitive.material);
      // Written even when it is the default of triangles, while indices and material go only when
      // set.
      json.Key("mode").Int(primitive.mode);
      if (!primitive.targets.empty()) {
        json.Key("targets").BeginArray();
        for (const auto& target : primitive.targets) PutAttributes(json, target);
        json.EndArray();
      }
      json.EndObject();
    }
    json.EndArray();
  }
  PutDoubles(json, "weights", mesh.weights);
  json.EndObject();
}

void PutNode(JsonWriter& json, const tinygltf::Node& node) {
  json.BeginObject();
  if (node.camera != -1) json.Key("camera").Int(node.camera);
  PutInts(json, "children", node.children);
  PutExtensions(json, node.extensions);
  PutExtras(json, node.extras);
  // Matrix, rotation, scale and translation are each written when filled in; choosing between the
  // matrix and the other three is up to whoever fills the node.
  PutDoubles(json, "matrix", node.matrix);
  if (node.mesh != -1) json.Key("mesh").Int(node.mesh);
  if (!node.name.empty()) json.Key("name").String(Text(node.name));
  PutDoubles(json, "rotation", node.rotation);
  PutDoubles(json, "scale", node.scale);
  if (node.skin != -1) json.Key("skin").Int(node.skin);
  PutDoubles(json, "translation", node.translation);
  PutDoubles(json, "weights", node.weights);
  // Each member of a node is optional, so nothing may have been written by now; that is the case
  // this closing call is for. Scenes, skins and textures end the same way.
  json.EndObjectOrNull();
}

void PutSampler(JsonWriter& json, const tinygltf::Sampler& sampler) {
  json.BeginObject();
  PutExtras(json, sampler.extras);
  if (sampler.magFilter != -1) json.Key("magFilter").Int(sampler.magFilter);
  if (sampler.minFilter != -1) json.Key("minFilter").Int(sampler.minFilter);
  // Both wrap modes are written even at their default, so a sampler is never empty and closes with
  // a plain EndObject.
  json.Key("wrapS").Int(sampler.wrapS).Key("wrapT").Int(sampler.wrapT);
  json.EndObject();
}

void PutScene(JsonWriter& json, const tinygltf::Scene& scene) {
  json.BeginObject();
  PutExtensions(json, scene.extensions);
  PutExtras(json, scene.extras);
  if (!scene.name.empty()) json.Key("name").String(Text(scene.name));
  PutInts(json, "nodes", scene.nodes);
  json.EndObjectOrNull();
}

void PutSkin(JsonWriter& json, const tinygltf::Skin& skin) {
  json.BeginObject();
  if (skin.inverseBindMatrices >= 0) json.Key("inverseBindMatrices").Int(skin.inverseBindMatrices);
  PutInts(json, "joints", skin.joints);
  if (!skin.name.empty()) json.Key("name").String(Text(skin.name));
  if (skin.skeleton >= 0) json.Key("skeleton").Int(skin.skeleton);
  json.EndObjectOrNull();
}

void PutTexture(JsonWriter& json, const tinygltf::Texture& texture) {
  json.BeginObject();
  PutExtensions(json, texture.extensions);
  PutExtras(json, texture.extras);
  if (!texture.name.empty()) json.Key("name").String(Text(texture.name));
  if (texture.sampler > -1) json.Key("sampler").Int(texture.sampler);
  if (texture.source > -1) json.Key("source").Int(texture.source);
  json.EndObjectOrNull();
}

// The array under key, left out when there is nothing in it.
template <typename T, typename Put>
void PutArray(JsonWriter& json, const char* key, const std::vector<T>& items, Put put) {
  if (items.empty()) return;
  json.Key(key).BeginArray();
  // One entry for each item, even one with nothing set: the model refers to nodes, views,
  // materials and the like by position, so leaving one out would shift all those after it.
  for (const T& item : items) put(json, item);
  json.EndArray();
}

}  // namespace

std::string ModelJson(const tinygltf::Model& model, bool binary) {
  // The writer quotes by LibraryQuoted, so a text that is not valid UTF-8 ends ModelJson with the
  // library's exception. The layout matters to model_file.cpp, whose patterns are spelled for
  // compact .glb and indented .gltf text.
  JsonWriter json(binary ? JsonWriter::Layout::kCompact : JsonWriter::Layout::kIndented,
                  LibraryQuoted);
  json.BeginObject();
  PutArray(json, "accessors", model.accessors, PutAccessor);
  if (!model.animations.empty()) {
    // Animations without channels are left out: with none left, null.
    const bool any = std::any_of(model.animations.begin(), model.animations.end(),
                                 [](const auto& a) { return !a.channels.empty(); });
    // A model without animations has no key, while one whose animations all lack channels gets the
    // key with null.
    json.Key("animations");
    if (!any) json.Null();
    if (any) {
      json.BeginArray();
      for (const tinygltf::Animation& animation : model.animations) {
        if (!animation.channels.empty()) PutAnimation(json, animation);
      }
      json.EndArray();
    }
  }
  PutAsset(json.Key("asset"), model.asset);
  // Sorting is by byte, and capitals come before small letters, so bufferViews precedes buffers.
  PutArray(json, "bufferViews", model.bufferViews, PutBufferView);
  if (!model.buffers.empty()) {
    json.Key("buffers").BeginArray();
    for (size_t i = 0; i < model.buffers.size(); ++i) {
      // Only the first buffer of a .glb can be the BIN chunk, and only when it names no URI; each
      // other one gets a data URI.
      PutBuffer(json, model.buffers[i], binary && i == 0 && model.buffers[i].uri.empty());
    }
    json.EndArray();
  }
  PutArray(json, "cameras", model.cameras, PutCamera);
  // The lights are passed only here, since they belong to the model as a whole; other objects call
  // without them.
  PutExtensions(json, model.extensions, &model.lights);
  if (!model.extensionsRequired.empty()) {
    PutStrings(json, "extensionsRequired", model.extensionsRequired);
  }
  // A copy, as the model is const. The lights' name is added at the end, and only when it isn't
  // listed yet, because the entries of extensionsUsed must be unique.
  std::vector<std::string> used = model.extensionsUsed;
  if (!model.lights.empty() && std::find(used.begin(), used.end(), kLightsExtension) == used.end()) {
    used.push_back(kLightsExtension);
  }
  if (!used.empty()) PutStrings(json, "extensionsUsed", used);
  PutExtras(json, model.extras);
  PutArray(json, "images", model.images, PutImage);
  PutArray(json, "materials", model.materials, PutMaterial);
  PutArray(json, "meshes", model.meshes, PutMesh);
  PutArray(json, "nodes", model.nodes, PutNode);
  PutArray(json, "samplers", model.samplers, PutSampler);
  // A negative index means that no scene is chosen, and the key is left out.
  if (model.defaultScene > -1) json.Key("scene").Int(model.defaultScene);
  PutArray(json, "scenes", model.scenes, PutScene);
  PutArray(json, "skins", model.skins, PutSkin);
  PutArray(json, "textures", model.textures, PutTexture);
  json.EndObject();
  return std::move(json.text());
}
