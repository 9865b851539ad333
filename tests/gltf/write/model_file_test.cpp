// The file written from the buffer's pieces has the bytes tinygltf writes
// for the same model with all its data in the buffer.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "gltf/write/model_buffer.h"
#include "gltf/write/model_file.h"

namespace {

// Rising values from -3 in equal steps: Ramp(9, 1) is -3 to 5. As neighbours differ, data written
// at a wrong offset changes the bytes.
std::vector<float> Ramp(size_t count, float step) {
  std::vector<float> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<float>(i) * step - 3;
  return values;
}

// A model of a mesh, an embedded image, shared and repeated animation
// data (small, and large enough to wait in the temporary file) and an
// empty view: views large (pieces of their own) and small (sharing
// pieces), of lengths that need padding.
void BuildModel(tinygltf::Model* model, ModelBuffer* buffer) {
  model->asset.version = "2.0";
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = buffer->AddFloats(Ramp(3 * 30000, 0.25f), TINYGLTF_TYPE_VEC3,
                                                       TINYGLTF_TARGET_ARRAY_BUFFER, true);
  const std::vector<float> normals = Ramp(3 * 5, 0.5f);
  primitive.attributes["NORMAL"] =
      buffer->AddFloats(normals.data(), 5, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
  // Seven indices here and 70001 below make no whole number of triangles. That does not matter, as
  // the files are compared byte for byte and never drawn.
  const std::vector<uint32_t> few = {0, 1, 2, 2, 1, 3, 4};
  primitive.indices = buffer->AddIndices(few);
  std::vector<uint32_t> many(70001);
  // Runs from 0 to 70000, past the 65535 that 16 bits can hold.
  std::iota(many.begin(), many.end(), 0u);
  // Copies the attributes, so both primitives name the same accessors and differ in their indices
  // alone.
  tinygltf::Primitive large = primitive;
  large.indices = buffer->AddIndices(std::move(many));
  tinygltf::Mesh mesh;
  mesh.primitives = {primitive, large};
  model->meshes.push_back(mesh);

  const unsigned char image[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  tinygltf::Image png;
  png.mimeType = "image/png";
  // Seven bytes, not a multiple of four, so whatever follows needs padding first.
  png.bufferView = buffer->AddView(image, sizeof image, 0);
  model->images.push_back(png);

  const std::vector<float> times = {0, 0.5f, 1};
  const std::vector<float> moves = Ramp(9, 1);
  const int input = buffer->AddSharedFloats(times.data(), 3, TINYGLTF_TYPE_SCALAR, true);
  const int output = buffer->AddSharedFloats(moves.data(), 3, TINYGLTF_TYPE_VEC3, false);
  // Equal data must give back the accessor already made, not a second one.
  EXPECT_EQ(buffer->AddSharedFloats(times.data(), 3, TINYGLTF_TYPE_SCALAR, true), input);
  buffer->AddView(nullptr, 0, 0);
  buffer->AddFloats(Ramp(20000, 1), TINYGLTF_TYPE_SCALAR, 0, false);
  // Two vectors out of the middle of moves, the values 0 to 5, asked for after a large view has
  // been added in between.
  const int later = buffer->AddSharedFloats(moves.data() + 3, 2, TINYGLTF_TYPE_VEC3, false);
  const std::vector<float> longTimes = Ramp(20000, 0.5f);
  const int longInput = buffer->AddSharedFloats(longTimes.data(), 20000, TINYGLTF_TYPE_SCALAR, true);
  EXPECT_EQ(buffer->AddSharedFloats(longTimes.data(), 20000, TINYGLTF_TYPE_SCALAR, true),
            longInput);
  // Differs from longTimes in its last value alone, so a match judged by length or by the first
  // values would wrongly share the accessor.
  std::vector<float> otherTimes = longTimes;
  otherTimes.back() += 1;
  EXPECT_NE(buffer->AddSharedFloats(otherTimes.data(), 20000, TINYGLTF_TYPE_SCALAR, true),
            longInput);
  tinygltf::Animation animation;
  // Both samplers use the same times and differ in their values, so one accessor is referred to
  // twice.
  for (const int values : {output, later}) {
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.output = values;
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
  }
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = 0;
  channel.target_path = "translation";
  animation.channels = {channel};
  model->animations.push_back(animation);
  tinygltf::Node node;
  node.mesh = 0;
  model->nodes.push_back(node);
}

// The error text is shown only when writing fails. The test goes on after that, and the caller's
// comparison then fails as well.
std::string Streamed(const tinygltf::Model& model, const ModelBuffer& buffer, bool binary) {
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(WriteModelFile(model, buffer, binary, out, &error)) << error;
  return out.str();
}

// tinygltf's own file of the model, its buffer holding the data.
std::string Serialised(tinygltf::Model model, const ModelBuffer& buffer, bool binary) {
  if (!model.buffers.empty()) {
    std::vector<unsigned char>& data = model.buffers.front().data;
    // Appends the pieces in the order they arrive; the size check below catches one left out or
    // given twice.
    buffer.WriteBytes([&data](const unsigned char* bytes, size_t size) {
      data.insert(data.end(), bytes, bytes + size);
      return true;
    });
    EXPECT_EQ(data.size(), buffer.byteLength());
  }
  tinygltf::TinyGLTF gltf;
  // Without an image writer tinygltf has no callback through which to encode or store images
  // itself.
  gltf.SetImageWriter(nullptr, nullptr);
  std::ostringstream out;
  // The last two arguments are pretty printing and binary: a .gltf is indented, a .glb is not.
  EXPECT_TRUE(gltf.WriteGltfSceneToStream(&model, out, !binary, binary));
  return out.str();
}

TEST(ModelFile, HoldsTheBytesTinygltfWritesForTheModelWithItsData) {
  for (const bool withData : {true, false}) {
    tinygltf::Model model;
    // The buffer is built on this model, so the model is declared first and outlives it.
    ModelBuffer buffer(model);
    if (withData) BuildModel(&model, &buffer);
    // Comes before both writers, so they see the same list of buffers: none at all when nothing
    // was added.
    buffer.DropWhenEmpty();
    EXPECT_EQ(model.buffers.empty(), !withData);
    // One buffer serves both forms and both writers, four readings in all, so reading must leave
    // its data in place.
    for (const bool binary : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << (withData ? "with data, " : "without data, ") << (binary ? ".glb" : ".gltf"));
      EXPECT_EQ(Streamed(model, buffer, binary), Serialised(model, buffer, binary));
    }
  }
}

}  // namespace
