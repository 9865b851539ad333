// A converted object file imported again through the plug-in, and what the
// tests read from it: the user's objects (the import's scaffolding passed
// over), their world vertices and faces.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/material_properties.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tools/cobtool/files/executable_path.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"

inline SceneImport ImportedThroughPlugin(const std::string& path) {
  SceneImport import;
  std::string errors;
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(PluginPathBeside(ExecutablePath("")), &errors);
  EXPECT_TRUE(host && ImportFile(*host, path, &import, &errors)) << errors;
  return import;
}

inline bool IsScaffolding(ObjectRole role) {
  return role == ObjectRole::kAxis || role == ObjectRole::kPlaceholder;
}

// The nearest ancestor that is the user's; null for none.
inline const RefObject* UserParent(const SceneRoles& roles, const RefObject& object) {
  for (auto* up = static_cast<const RefObject*>(object.Parent()); up != nullptr;
       up = static_cast<const RefObject*>(up->Parent())) {
    if (!IsScaffolding(roles.Of(up))) return up;
  }
  return nullptr;
}

// The user's objects that an object file holds (not lights nor cameras),
// by name: the parent's name ("" at the top) each.
inline std::map<std::string, std::string> Hierarchy(RefScene& scene) {
  const SceneRoles roles(scene);
  std::map<std::string, std::string> parents;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (IsScaffolding(roles.Of(object)) || object->Kind() == kKindLight ||
        object->Kind() == kKindCamera) {
      continue;
    }
    const RefObject* parent = UserParent(roles, *object);
    parents[object->name()] = parent ? parent->name() : "";
  }
  return parents;
}

inline RefObject* ObjectNamed(RefScene& scene, const std::string& name) {
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (object->name() == name) return object;
  }
  ADD_FAILURE() << "no object " << name;
  return nullptr;
}

using Position = std::array<double, 3>;

// The vertices in world space, or in the object's own with world false.
inline std::vector<Position> WorldVertices(RefObject& object, bool world = true) {
  std::vector<Position> points;
  RefMesh& mesh = *object.mesh();
  const Matrix4d placed = world ? object.Transform() : refmath::Identity();
  for (int32_t v = 0; v < mesh.VertexCount(); ++v) {
    const Vec3f p = refmath::TransformPoint(placed, mesh.Vertices()[v]);
    points.push_back({p.x, p.y, p.z});
  }
  return points;
}

// Every point of a has one within tolerance in b, and the other way round.
inline void ExpectSamePoints(const std::vector<Position>& a, const std::vector<Position>& b,
                             double tolerance, const std::string& what) {
  const auto near = [&](const Position& p, const std::vector<Position>& in) {
    for (const Position& q : in) {
      if (std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance &&
          std::abs(p[2] - q[2]) <= tolerance) {
        return true;
      }
    }
    return false;
  };
  int missing = 0;
  for (const Position& p : a) missing += near(p, b) ? 0 : 1;
  for (const Position& p : b) missing += near(p, a) ? 0 : 1;
  EXPECT_EQ(missing, 0) << what;
}

// The faces' area (in world space, or the object's own with world false)
// summed by the colour of their material.
inline std::map<std::array<long, 3>, double> AreaByMaterial(RefScene& scene, RefObject& object,
                                                            bool world = true) {
  std::map<std::array<long, 3>, double> areas;
  RefMesh& mesh = *object.mesh();
  const Matrix4d placed = world ? object.Transform() : refmath::Identity();
  for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
    if (mesh.FaceFlags(f) & kFaceHoleFlag) continue;
    std::array<long, 3> key = {-1, -1, -1};
    if (const HostMaterial* material = scene.FindMaterial(mesh.FaceMaterial(f))) {
      const MaterialColour colour =
          MaterialColourOf(*material, kMatColour).value_or(MaterialColour{});
      for (int c = 0; c < 3; ++c) key[c] = std::lround(colour[c] * 1000);
    }
    const int32_t* corners = mesh.FaceVertices(f);
    const Vec3f a = refmath::TransformPoint(placed, mesh.Vertices()[corners[0]]);
    double area[3] = {0, 0, 0};
    for (int32_t c = 1; c + 1 < mesh.FaceVertexCount(f); ++c) {
      const Vec3f b = refmath::TransformPoint(placed, mesh.Vertices()[corners[c]]);
      const Vec3f d = refmath::TransformPoint(placed, mesh.Vertices()[corners[c + 1]]);
      const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
      const double v[3] = {double(d.x) - a.x, double(d.y) - a.y, double(d.z) - a.z};
      area[0] += u[1] * v[2] - u[2] * v[1];
      area[1] += u[2] * v[0] - u[0] * v[2];
      area[2] += u[0] * v[1] - u[1] * v[0];
    }
    areas[key] += std::sqrt(area[0] * area[0] + area[1] * area[1] + area[2] * area[2]) / 2;
  }
  return areas;
}
