// What an import left in a host scene, gathered through the host
// interfaces the way cobtool info shows it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/object.h"
#include "refhost/ref_animation.h"
#include "refhost/scaffolding.h"

class HostScene;
class RefScene;

using Colour = std::array<float, 3>;

// A texture or bump map: each part present when the material has it.
struct MapView {
  std::optional<std::string> file;
  std::optional<float> offset[2];   // s, t
  std::optional<float> repeats[2];  // s, t
  std::optional<float> amplitude;   // bump only
};

struct MaterialView {
  int32_t id = 0;
  intptr_t shading = 0;
  std::optional<Colour> colour, ambient, specular;
  std::optional<float> alpha, facetAngle, mirror, exponent, refraction;
  std::optional<MapView> texture, bump;  // present when any part is
};

struct LightView {
  HostLightFields fields = {};
  bool shadows = false;  // the object's shadow bit
};

struct ObjectView {
  // The object's place in the tree-order list, and its parent's; several
  // objects an import makes share id 0, so only these name a parent for sure.
  int index = 0;
  std::optional<int> parentIndex;  // none at the top
  int32_t id = 0;                  // as the file gave it
  std::optional<int32_t> parentId;
  std::string name;
  ObjectRole role = ObjectRole::kOther;
  Matrix4d transform = {};
  std::optional<LightView> light;  // lights only
  std::optional<float> viewAngle;  // cameras only, radians
  HostMesh* mesh = nullptr;        // polyhedra only
  int32_t vertices = 0;
  int32_t textureVertices = 0;
  int32_t faces = 0;
  int32_t holes = 0;
  // Indices into the scene's materials, in the order the faces first use them.
  std::vector<int> materials;
  // Face corners that name a vertex or texture vertex the mesh lacks.
  int64_t badCorners = 0;
  // The object's key sub-tracks; null when it has none.
  const RefObjectTracks* tracks = nullptr;
};

// An object's key sub-tracks under the names cobtool shows, in the order
// it lists them.
struct TrackName {
  int subTrack;
  const char* name;
};
inline constexpr TrackName kTrackNames[] = {
    {kSubTrackPosition, "position"}, {kSubTrackRotation, "rotation"}, {kSubTrackScale, "scale"}};

// Indices of the scene's materials by their face-slot value.
class MaterialIndex {
 public:
  explicit MaterialIndex(HostScene& scene);
  // The index of the material in a face slot; none for a bare material
  // number or a material the scene's list does not hold.
  std::optional<int> Find(MaterialSlot slot) const;
  // How many materials the scene's list holds.
  size_t size() const { return count_; }

 private:
  std::unordered_map<MaterialSlot, int> indices_;
  size_t count_ = 0;
};

// "local", "spot", "infinite" or "unknown".
const char* LightTypeName(int32_t kind);

// Every object of the scene, parents before their children (see
// RefScene::ObjectsInTreeOrder).
std::vector<ObjectView> ViewObjects(RefScene& scene, const MaterialIndex& materials);
// Every material of the scene's material list, in list order.
std::vector<MaterialView> ViewMaterials(HostScene& scene);
