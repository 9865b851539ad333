// Runs one import of a file held in memory on a fresh reference host, and
// gives the tests short ways to look at what the host received.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/list.h"
#include "host/material_properties.h"
#include "host/object.h"
#include "import/reader.h"
#include "refhost/refhost.h"

struct ImportedScene {
  explicit ImportedScene(const std::string& file) : stream(file) {
    CobReader reader(services, stream, scene);
    headerAccepted = reader.CheckHeader() != 0;
    if (headerAccepted) reader.ReadFile();
  }

  HostObject* object(int index) {
    return ListItem<HostObject>(scene.Objects(), index);
  }
  int objectCount() { return scene.Objects()->Count(); }
  // The mesh of the index-th object of the mesh list.
  HostMesh* mesh(int index) {
    return ListItem<HostObject>(scene.Meshes(), index)->Mesh();
  }
  int materialCount() { return scene.Materials()->Count(); }
  HostMaterial* material(int index) {
    return ListItem<HostMaterial>(scene.Materials(), index);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& message : services.messages()) texts.push_back(message.text);
    return texts;
  }

  RefServices services;
  MemoryStream stream;
  RefScene scene;
  bool headerAccepted = false;
};

inline std::unique_ptr<ImportedScene> Import(const std::string& file) {
  return std::make_unique<ImportedScene>(file);
}

// The material a face ended with (null while it holds a bare number).
inline HostMaterial* FaceMaterialOf(HostMesh* mesh, int32_t face) {
  const MaterialSlot slot = mesh->FaceMaterial(face);
  return slot < kFirstMaterialSlot ? nullptr : reinterpret_cast<HostMaterial*>(slot);
}

inline std::vector<int32_t> FaceVerticesOf(HostMesh* mesh, int32_t face) {
  const int32_t* at = mesh->FaceVertices(face);
  return std::vector<int32_t>(at, at + mesh->FaceVertexCount(face));
}
inline std::vector<int32_t> FaceTexturesOf(HostMesh* mesh, int32_t face) {
  const int32_t* at = mesh->FaceTextureIndices(face);
  if (at == nullptr) return {};
  return std::vector<int32_t>(at, at + mesh->FaceVertexCount(face));
}

// Longer than any text the reference host keeps, so a test sees a text cut
// short by the import, not by its own buffer.
constexpr size_t kTestTextCapacity = 300;

inline std::string NameOf(const HostObject* object) {
  char name[512] = {};
  object->GetName(name, sizeof name);
  return name;
}

// Where two files part: empty when they are the same bytes, else the offset
// of the first byte that differs and the two sizes (files are too long to
// print whole).
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "differ at byte " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ")";
}
