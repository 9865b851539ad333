// The model's JSON written as a stream is the text tinygltf writes for the
// same model, for every member the library writes, left out or defaulted.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "gltf/write/model_json.h"

namespace {

using tinygltf::Value;

// tinygltf's text of the model: a .glb's JSON chunk without its padding,
// a .gltf's text without its line end.
std::string TinygltfJson(const tinygltf::Model& model, bool binary) {
  tinygltf::TinyGLTF gltf;
  gltf.SetImageWriter(nullptr, nullptr);
  std::ostringstream out;
  EXPECT_TRUE(gltf.WriteGltfSceneToStream(&model, out, !binary, binary));
  std::string text = out.str();
  // Indented text ends in one line feed, which is cut off here.
  if (!binary) return text.substr(0, text.size() - 1);
  uint32_t length = 0;
  // A .glb has a 12-byte header, then the JSON chunk's length in bytes 12 to 15, lowest byte
  // first, its type in 16 to 19 and the text from 20. Going from the highest byte down, 2C 01 00
  // 00 gives 300. The cast keeps a byte above 127 from turning negative and spoiling the sum.
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(text[12 + i]);
  text = text.substr(20, length);
  // The chunk is filled up with spaces to a multiple of four. JSON text ends in a brace, so
  // cutting trailing spaces loses nothing of it.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Value::Object is a sorted map, so the order in which members are listed is lost: "Upper" comes
// before "a", capitals sorting first.
Value ObjectOf(std::initializer_list<std::pair<const std::string, Value>> members) {
  return Value(Value::Object(members));
}

// Extras and extensions of every kind the library writes, and those it
// writes as null or as {}.
Value Extras() {
  // A whole number, an empty list, a null, a negative zero and a string, since each kind takes its
  // own path to text.
  Value::Array nested = {Value(1), Value(Value::Array{}), Value(), Value(-0.0), Value("x")};
  return ObjectOf({{"b", Value(true)},
                   {"a", Value(0.1)},
                   {"empty", Value(Value::Object{})},
                   {"list", Value(nested)},
                   {"none", Value()},
                   {"Upper", Value(std::string("t\"ab\\\t\x01\xC3\xA9"))}});
}

// An object, an empty object, a null and a list, so the handling of extensions that are not filled
// objects is compared as well.
tinygltf::ExtensionMap Extensions() {
  return {{"EXT_a", ObjectOf({{"k", Value(2)}})},
          {"EXT_empty", Value(Value::Object{})},
          {"EXT_null", Value()},
          {"EXT_list", Value(Value::Array{Value(1.5)})}};
}

// A model holding every kind of element, each with its optional members
// set (full) or left at their defaults.
tinygltf::Model EveryMember(bool full) {
  tinygltf::Model m;
  m.asset.version = full ? "2.0" : "";
  if (full) {
    m.asset.generator = "cobtool";
    m.asset.copyright = "\xC2\xA9 here";
    m.asset.extras = Extras();
    m.asset.extensions = Extensions();
    m.extras = Extras();
    m.extensions = Extensions();
    m.extensionsUsed = {"EXT_a"};
    m.extensionsRequired = {"EXT_a"};
    m.defaultScene = 0;
  }
  tinygltf::Accessor floats;
  floats.bufferView = full ? 1 : -1;
  floats.byteOffset = full ? 8 : 0;
  floats.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  floats.count = 3;
  floats.type = TINYGLTF_TYPE_VEC3;
  if (full) {
    // 1e-7 and 1e21 are of sizes usually written with an exponent, and JSON has no number for NaN,
    // so the two writers must agree on how to put each.
    floats.minValues = {-1.5, 0, 1e-7};
    floats.maxValues = {1e21, 3, std::numeric_limits<double>::quiet_NaN()};
    floats.name = "floats";
    floats.normalized = true;
    floats.extras = Extras();
    floats.sparse.isSparse = true;
    floats.sparse.count = 2;
    floats.sparse.indices.bufferView = 1;
    floats.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    floats.sparse.values.bufferView = 2;
  }
  // A copy, so the name, extras and sparse part of the full accessor are written for an integer
  // type too.
  tinygltf::Accessor ints = floats;
  ints.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  ints.type = TINYGLTF_TYPE_SCALAR;
  // A fraction as the bound of an integer accessor, which both must render alike.
  if (full) ints.minValues = {2.7}, ints.maxValues = {70000};
  m.accessors = {floats, ints};

  tinygltf::Animation animation;
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = full ? 0 : -1;
  channel.target_path = "rotation";
  tinygltf::AnimationSampler sampler;
  sampler.input = 0;
  sampler.output = 1;
  sampler.interpolation = "CUBICSPLINE";
  if (full) {
    animation.name = "Take";
    animation.extras = Extras();
    animation.extensions = Extensions();
    channel.extras = Extras();
    channel.extensions = Extensions();
    channel.target_extensions = Extensions();
    sampler.extras = Extras();
  }
  animation.channels = {channel};
  animation.samplers = {sampler};
  m.animations = {animation, tinygltf::Animation()};  // one without channels

  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteLength = 12;
  if (full) {
    view.byteOffset = 4;
    view.byteStride = 12;
    view.target = TINYGLTF_TARGET_ARRAY_BUFFER;
    view.name = "view";
    view.extras = Extras();
  }
  m.bufferViews = {view};
  tinygltf::Buffer buffer;
  if (full) buffer.name = "data", buffer.extras = Extras();
  // The same buffer twice, so that the list has more than one entry.
  m.buffers = {buffer, buffer};

  tinygltf::Camera perspective;
  perspective.type = "perspective";
  // Zero stands for a value not given; znear is set in both settings.
  perspective.perspective.zfar = full ? 100 : 0;
  perspective.perspective.znear = 0.01;
  perspective.perspective.yfov = full ? 0.8 : 0;
  perspective.perspective.aspectRatio = full ? 1.5 : 0;
  tinygltf::Camera orthographic;
  orthographic.type = "orthographic";
  orthographic.orthographic.xmag = 2;
  orthographic.orthographic.ymag = 3;
  orthographic.orthographic.zfar = 10;
  orthographic.orthographic.znear = 0.1;
  if (full) {
    perspective.name = "lens";
    perspective.extras = Extras();
    perspective.extensions = Extensions();
    perspective.perspective.extras = Extras();
    orthographic.orthographic.extras = Extras();
  }
  m.cameras = {perspective, orthographic};

  tinygltf::Image referred;
  // The uri is already percent-encoded and must not be encoded a second time.
  referred.uri = "wood%20grain.bmp";
  tinygltf::Image held;
  // Held in a buffer view, where the image before it is named by uri: the two ways glTF has of
  // giving an image.
  held.bufferView = 0;
  held.mimeType = "image/png";
  if (full) {
    held.name = "held";
    held.extras = Extras();
    held.extensions = Extensions();
  }
  m.images = {referred, held};

  // Stays untouched in both settings, so even the full model has one material with nothing but
  // defaults.
  tinygltf::Material plain;
  tinygltf::Material material;
  if (full) {
    material.name = "Mat";
    material.alphaCutoff = 0.25;
    material.alphaMode = "MASK";
    material.doubleSided = true;
    material.emissiveFactor = {0.5, 0, 0};
    material.emissiveTexture.index = 0;
    material.emissiveTexture.texCoord = 1;
    material.normalTexture.index = 0;
    material.normalTexture.scale = 0.5;
    material.occlusionTexture.index = 0;
    material.occlusionTexture.strength = 0.25;
    material.occlusionTexture.extras = Extras();
    material.extensions = Extensions();
    material.extras = Extras();
    auto& pbr = material.pbrMetallicRoughness;
    pbr.baseColorFactor = {0.2, 0.4, 0.6, 1};
    pbr.metallicFactor = 0;
    pbr.roughnessFactor = 0.5;
    pbr.baseColorTexture.index = 0;
    pbr.baseColorTexture.extensions = Extensions();
    pbr.metallicRoughnessTexture.index = 0;
    pbr.extras = Extras();
  } else {
    material.pbrMetallicRoughness.roughnessFactor = 1 + 1e-13;  // as good as 1
    // An empty colour, unlike the default of four ones, which the plain material keeps.
    material.pbrMetallicRoughness.baseColorFactor.clear();
  }
  m.materials = {plain, material};

  tinygltf::Primitive primitive;
  primitive.attributes = {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}};
  if (full) {
    primitive.indices = 1;
    primitive.material = 0;
    // The second target is empty and must still keep its place in the list.
    primitive.targets = {{{"POSITION", 0}}, {}};
    primitive.extras = Extras();
    primitive.extensions = Extensions();
  }
  tinygltf::Mesh mesh;
  // Here and in the lists below, a default element stands beside the filled one, so an element
  // with nothing to write is covered in the full model too.
  mesh.primitives = {primitive, tinygltf::Primitive()};
  if (full) {
    mesh.name = "Grid";
    mesh.weights = {0.5};
    mesh.extras = Extras();
    mesh.extensions = Extensions();
  }
  m.meshes = {mesh, tinygltf::Mesh()};

  tinygltf::Node node;
  if (full) {
    node.name = "Node \"1\"";
    node.camera = 0;
    node.mesh = 0;
    node.skin = 0;
    node.children = {1};
    node.translation = {1, 2, 3};
    // Needs all sixteen digits to read back as the same double, so shorter printing would show.
    node.rotation = {0, 0, 0.7071067811865476, 0.7071067811865476};
    node.scale = {1, 1, -1};
    // glTF has a node use either a matrix or the three separate parts; both are set here so that
    // the text of each is compared.
    node.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    node.weights = {0.25};
    node.extras = Extras();
    node.extensions = {{"KHR_lights_punctual", ObjectOf({{"light", Value(0)}})}};
  }
  m.nodes = {node, tinygltf::Node()};

  tinygltf::Sampler textureSampler;
  if (full) textureSampler.magFilter = 9729, textureSampler.minFilter = 9987;
  m.samplers = {textureSampler};
  tinygltf::Scene scene;
  if (full) scene.name = "Scene", scene.nodes = {0}, scene.extras = Extras();
  m.scenes = {scene};
  tinygltf::Skin skin;
  if (full) skin.name = "skin", skin.joints = {1}, skin.skeleton = 1, skin.inverseBindMatrices = 0;
  m.skins = {skin};
  tinygltf::Texture texture;
  if (full) texture.name = "t", texture.sampler = 0, texture.source = 1;
  m.textures = {texture};

  if (full) {
    // The spot light sets its members, the point light only its type, which leaves its colour,
    // intensity and range at their defaults.
    tinygltf::Light spot;
    spot.type = "spot";
    spot.name = "Spot";
    spot.color = {1, 0.5, 0};
    spot.intensity = 12.5;
    spot.range = 20;
    spot.spot.innerConeAngle = 0.1;
    spot.spot.outerConeAngle = 0.7;
    spot.extras = Extras();
    tinygltf::Light point;
    point.type = "point";
    m.lights = {spot, point};
  }
  return m;
}

TEST(ModelJson, IsTheTextTinygltfWritesForTheSameModel) {
  struct Case {
    const char* name;
    std::function<tinygltf::Model()> make;
  } cases[] = {
      {"every member set", [] { return EveryMember(true); }},
      {"every member at its default", [] { return EveryMember(false); }},
      {"an empty model", [] { return tinygltf::Model(); }},
      {"only animations without channels",
       [] {
         tinygltf::Model m;
         m.animations.resize(2);
         return m;
       }},
      {"lights beside the model's own extensions, one of them named as theirs",
       [] {
         tinygltf::Model m = EveryMember(true);
         // The lights are written under this same extension name, so the case fixes which entry
         // wins. The one after it sorts last, so the order of the names is compared too.
         m.extensions["KHR_lights_punctual"] = Value(3);
         m.extensions["ZZZ_last"] = Value(Value::Object{});
         m.extensionsUsed.push_back("KHR_lights_punctual");
         return m;
       }},
  };
  for (const Case& c : cases) {
    for (const bool binary : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (binary ? ", .glb" : ", .gltf"));
      // Makes the model afresh for each form, so nothing carries over from one pass to the next.
      const tinygltf::Model model = c.make();
      const std::string written = ModelJson(model, binary), expected = TinygltfJson(model, binary);
      // The form of mismatch with both ends stops at the shorter text, so texts of unequal length
      // are no trouble; differs is then the shorter length.
      const size_t differs = std::mismatch(written.begin(), written.end(), expected.begin(),
                                           expected.end()).first - written.begin();
      // Two long texts are hard to compare by eye, so the message also shows 200 bytes starting 80
      // before the first difference: for a difference at byte 300, bytes 220 to 419.
      EXPECT_EQ(written, expected) << "from byte " << differs << ": "
                                   << written.substr(differs > 80 ? differs - 80 : 0, 200);
    }
  }
}

TEST(ModelJson, RefusesTextThatIsNoUtf8AsTinygltfDoes) {
  tinygltf::Model model;
  tinygltf::Node node;
  // \xC3 opens a two-byte character, but "(" cannot be its second byte, so the name is not valid
  // UTF-8.
  node.name = "bad \xC3(";
  model.nodes = {node};
  // Both must throw: a writer that passed the bytes through or replaced them would differ from
  // tinygltf without any text to compare.
  EXPECT_THROW(TinygltfJson(model, true), std::exception);
  EXPECT_THROW(ModelJson(model, true), std::exception);
}

}  // namespace
