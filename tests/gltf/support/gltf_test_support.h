// Scenes built straight in the reference host, written as glTF and read
// back through tinygltf's own reader.
#pragma once

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gltf/common/affine.h"
#include "gltf/write/gltf_writer.h"
#include "host/material_properties.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"
#include "tests/support/motion_reference.h"

struct TestFace {
  std::vector<int32_t> vertices;
  std::vector<int32_t> textures;  // empty: none
  HostMaterial* material = nullptr;
  bool hole = false;
};

struct TestMesh {
  std::vector<Vec3f> vertices;
  std::vector<std::array<float, 2>> textureVertices;  // as the host holds them
  std::vector<TestFace> faces;
};

inline RefObject* AddPolyhedron(RefScene& scene, const std::string& name, const TestMesh& m,
                                HostObject* parent = nullptr) {
  auto* object = static_cast<RefObject*>(scene.CreateMesh());
  object->SetName(name.c_str());
  object->SetParent(parent);
  if (parent != nullptr) object->SetTransform(parent->Transform());
  HostMesh& mesh = *object->Mesh();
  mesh.SetVertexCount(static_cast<int32_t>(m.vertices.size()), 1);
  std::copy(m.vertices.begin(), m.vertices.end(), mesh.Vertices());
  mesh.SetTextureVertexCount(static_cast<int32_t>(m.textureVertices.size()), 1);
  for (size_t t = 0; t < m.textureVertices.size(); ++t) {
    mesh.TextureVertices()[2 * t] = m.textureVertices[t][0];
    mesh.TextureVertices()[2 * t + 1] = m.textureVertices[t][1];
  }
  mesh.SetFaceCount(static_cast<int32_t>(m.faces.size()), -1, 1);
  if (!m.textureVertices.empty()) mesh.EnableFaceTextureIndices(1, 1);
  mesh.AllocFaceFlags();
  mesh.AllocFaceMaterials();
  for (size_t f = 0; f < m.faces.size(); ++f) {
    const TestFace& face = m.faces[f];
    const auto i = static_cast<int32_t>(f);
    mesh.SetFaceVertexCount(i, static_cast<int32_t>(face.vertices.size()));
    std::copy(face.vertices.begin(), face.vertices.end(), mesh.FaceVertices(i));
    if (!face.textures.empty()) {
      std::copy(face.textures.begin(), face.textures.end(), mesh.FaceTextureIndices(i));
    }
    mesh.FaceFlags(i) = kFaceVisibleFlags | (face.hole ? kFaceHoleFlag : 0);
    mesh.FaceMaterial(i) = reinterpret_cast<MaterialSlot>(face.material);
  }
  return object;
}

inline RefObject* AddGroup(RefScene& scene, const std::string& name, HostObject* parent = nullptr) {
  auto* group = static_cast<RefObject*>(scene.CreateMesh());
  group->SetName(name.c_str());
  group->SetParent(parent);
  return group;
}

// A group stretched threefold along y: a turned child is sheared relative
// to it.
inline RefObject* AddStretchedGroup(RefScene& scene) {
  RefObject* stretched = AddGroup(scene, "Stretched");
  Matrix4d tall = refmath::Identity();
  tall.at(1, 1) = 3;
  stretched->SetTransform(tall);
  return stretched;
}

inline HostMaterial* AddMaterial(RefScene& scene, std::array<float, 3> colour,
                                 float facetDegrees = 30) {
  HostMaterial* material = scene.CreateMaterial();
  SetMaterialColour(*material, kMatColour, colour);
  SetMaterialFloat(*material, kMatAlpha, 1);
  SetMaterialFloat(*material, kMatFacetAngle, facetDegrees * 0.017453292f);
  return material;
}

// A transform that scales, turns about z and moves, in the host's form.
inline Matrix4d Placement(float scale, float degreesAboutZ, Vec3f move) {
  const double a = degreesAboutZ * 0.017453292519943295;
  Matrix4d m = refmath::Identity();
  m.at(0, 0) = scale * std::cos(a);
  m.at(0, 1) = scale * std::sin(a);
  m.at(1, 0) = -scale * std::sin(a);
  m.at(1, 1) = scale * std::cos(a);
  m.at(2, 2) = scale;
  m.at(3, 0) = move.x;
  m.at(3, 1) = move.y;
  m.at(3, 2) = move.z;
  return m;
}

// What WriteGltf wrote and said.
struct GltfFile {
  std::string bytes;
  std::vector<std::string> notes;
  std::vector<std::string> referencedImages;
};

inline GltfFile WriteGltfFile(RefScene& scene, const GltfOptions& options) {
  std::ostringstream out;
  const GltfReport report = WriteGltf(scene, options, out);
  EXPECT_TRUE(report.written);
  return {out.str(), report.notes, report.referencedImages};
}

// The file written, read back by tinygltf (with its own checks passed).
inline tinygltf::Model ReadBack(const GltfFile& file, bool binary) {
  tinygltf::Model model;
  tinygltf::TinyGLTF reader;
  std::string error, warning;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
  reader.SetImageLoader([](tinygltf::Image*, int, std::string*, std::string*, int, int,
                           const unsigned char*, int, void*) { return true; },
                        nullptr);
  const bool read =
      binary ? reader.LoadBinaryFromMemory(&model, &error, &warning, bytes,
                                           static_cast<unsigned int>(file.bytes.size()))
             : reader.LoadASCIIFromString(&model, &error, &warning, file.bytes.data(),
                                          static_cast<unsigned int>(file.bytes.size()), "");
  EXPECT_TRUE(read) << error;
  EXPECT_EQ(error, "");
  return model;
}

inline tinygltf::Model WriteAndRead(RefScene& scene, GltfOptions options = {}) {
  if (options.name.empty()) options.name = "scene";
  return ReadBack(WriteGltfFile(scene, options), options.binary);
}

// Values of a float accessor, all components in a row.
inline std::vector<float> Floats(const tinygltf::Model& model, int accessorIndex) {
  const tinygltf::Accessor& accessor = model.accessors.at(accessorIndex);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const unsigned char* data =
      model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  const size_t components = tinygltf::GetNumComponentsInType(accessor.type);
  std::vector<float> values(accessor.count * components);
  std::memcpy(values.data(), data, values.size() * sizeof(float));
  return values;
}

// An animation sampler as read back: its interpolation, and its input's
// times and output's values (all components in a row).
struct SampledChannel {
  std::string interpolation;
  std::vector<float> times, values;
};

inline SampledChannel SamplesOf(const tinygltf::Model& model,
                                const tinygltf::AnimationSampler& sampler) {
  return {sampler.interpolation, Floats(model, sampler.input), Floats(model, sampler.output)};
}

// The samples of the one animation's channel that moves node's path (the
// glTF name: "translation", "rotation", "scale"); a failure when none does.
inline SampledChannel ChannelOf(const tinygltf::Model& model, int node, const std::string& path) {
  EXPECT_EQ(model.animations.size(), 1u);
  if (model.animations.empty()) return {};
  for (const tinygltf::AnimationChannel& channel : model.animations[0].channels) {
    if (channel.target_node != node || channel.target_path != path) continue;
    return SamplesOf(model, model.animations[0].samplers.at(channel.sampler));
  }
  ADD_FAILURE() << "no " << path << " channel on node " << node;
  return {};
}

inline std::vector<uint32_t> Indices(const tinygltf::Model& model, int accessorIndex) {
  const tinygltf::Accessor& accessor = model.accessors.at(accessorIndex);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const unsigned char* data =
      model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<uint32_t> indices(accessor.count);
  for (size_t i = 0; i < accessor.count; ++i) {
    if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      uint16_t value;
      std::memcpy(&value, data + 2 * i, 2);
      indices[i] = value;
    } else {
      std::memcpy(&indices[i], data + 4 * i, 4);
    }
  }
  return indices;
}

inline int NodeNamed(const tinygltf::Model& model, const std::string& name) {
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    if (model.nodes[i].name == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no node " << name;
  return -1;
}

inline int ParentOf(const tinygltf::Model& model, int node) {
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    for (int child : model.nodes[i].children) {
      if (child == node) return static_cast<int>(i);
    }
  }
  return -1;
}

// The node's own transform, in the host's form, as the tests' own
// reference works it out.
inline Matrix4d LocalMatrix(const tinygltf::Node& node) {
  Trs trs;
  std::copy(node.translation.begin(), node.translation.end(), trs.translation.begin());
  std::copy(node.rotation.begin(), node.rotation.end(), trs.rotation.begin());
  std::copy(node.scale.begin(), node.scale.end(), trs.scale.begin());
  return reference::TrsMatrix(trs.translation, trs.rotation, trs.scale);
}

// The files' axes as glTF's, (x, y, z) -> (x, z, -y), and back, typed
// out by hand as row-vector matrices.
inline Matrix4d FilesToGltfAxes() {
  return {{1, 0, 0, 0, /**/ 0, 0, -1, 0, /**/ 0, 1, 0, 0, /**/ 0, 0, 0, 1}};
}
inline Matrix4d GltfToFilesAxes() {
  return {{1, 0, 0, 0, /**/ 0, 0, 1, 0, /**/ 0, -1, 0, 0, /**/ 0, 0, 0, 1}};
}

// Whether the file is of the --z-up-root layout: one scene node that only
// turns Z up to Y up, the files' data beneath it.
inline bool HasZUpRoot(const tinygltf::Model& model) {
  if (model.scenes.empty() || model.scenes[0].nodes.size() != 1) return false;
  const tinygltf::Node& root = model.nodes.at(model.scenes[0].nodes[0]);
  return root.mesh < 0 && root.translation.empty() && root.scale.empty() &&
         root.rotation.size() == 4 && std::abs(root.rotation[0] + std::sqrt(0.5)) < 1e-12 &&
         root.rotation[1] == 0 && root.rotation[2] == 0 &&
         std::abs(root.rotation[3] - std::sqrt(0.5)) < 1e-12;
}

// A world transform as glTF composes it, in the files' axes: below a
// --z-up-root root, or turned back from glTF's own axes.
inline Matrix4d InFilesAxes(const tinygltf::Model& model, const Matrix4d& gltfWorld,
                            const Matrix4d& belowRoot) {
  if (HasZUpRoot(model)) return belowRoot;
  return refmath::Product(refmath::Product(FilesToGltfAxes(), gltfWorld), GltfToFilesAxes());
}

// The node's world transform as glTF composes it, in glTF's axes.
inline Matrix4d GltfWorld(const tinygltf::Model& model, int node) {
  Matrix4d world = refmath::Identity();
  for (int at = node; at >= 0; at = ParentOf(model, at)) {
    world = refmath::Product(world, LocalMatrix(model.nodes[at]));
  }
  return world;
}

// A world transform of the files turned into glTF's axes, as every layout
// turns the world.
inline Matrix4d FilesWorldInGltfAxes(const Matrix4d& files) {
  return refmath::Product(files, FilesToGltfAxes());
}

// The node's world transform in the files' space (whichever layout).
inline Matrix4d WorldInFilesAxes(const tinygltf::Model& model, int node) {
  Matrix4d world = refmath::Identity(), belowRoot = refmath::Identity();
  const int root = HasZUpRoot(model) ? model.scenes[0].nodes[0] : -1;
  for (int at = node; at >= 0; at = ParentOf(model, at)) {
    world = refmath::Product(world, LocalMatrix(model.nodes[at]));
    if (at != root) belowRoot = world;
  }
  return InFilesAxes(model, world, belowRoot);
}

inline void ExpectMatricesNear(const Matrix4d& a, const Matrix4d& b, double tolerance = 1e-5) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Where a transform takes a direction, as a unit vector.
inline Vec3f DirectionBy(const Matrix4d& transform, Vec3f direction) {
  const Vec3f d = refmath::TransformVector(transform, direction);
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / length, d.y / length, d.z / length};
}

inline void ExpectSameDirection(Vec3f a, Vec3f b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}
