/*
 * Flattens a scene's objects and materials into plain lists of views. A MaterialIndex made from
 * the same scene comes first, since ViewObjects uses it to turn the material slots of mesh faces
 * into positions in the material list, and ViewMaterials lists its views in that same order.
 * Object views point at the scene's own meshes and tracks rather than copying them, so the scene
 * must outlive them.
 */
#include "tools/cobtool/hosting/scene_view.h"

#include "host/list.h"
#include "host/material_maps.h"
#include "host/material_properties.h"
#include "host/scene.h"
#include "refhost/ref_object.h"
#include "refhost/ref_scene.h"

namespace {

// Longer than any name or file name a host keeps (259 characters).
constexpr size_t kTextCapacity = 1024;

std::string ObjectName(const HostObject& object) {
  // Zeroed, so the name reads as empty if nothing is written to it.
  char name[kTextCapacity] = {};
  object.GetName(name, sizeof name);
  return name;
}

std::optional<MapView> ViewMap(const HostMaterial& material, const MaterialMapProperties& ids) {
  MapView map;
  map.file = MaterialText(material, ids.file, kTextCapacity);
  map.offset[0] = MaterialFloat(material, ids.offsetS);
  map.offset[1] = MaterialFloat(material, ids.offsetT);
  map.repeats[0] = MaterialFloat(material, ids.repeatS);
  map.repeats[1] = MaterialFloat(material, ids.repeatT);
  // An id of 0 marks a kind of map that has no amplitude, so none is asked for.
  if (ids.amplitude) map.amplitude = MaterialFloat(material, ids.amplitude);
  const bool any = map.file || map.offset[0] || map.offset[1] || map.repeats[0] || map.repeats[1] ||
                   map.amplitude;
  // A material with none of the map's properties has no map, which differs from a map with some
  // fields missing.
  if (!any) return std::nullopt;
  return map;
}

// The corners with an index outside its array: the vertex index, and the
// texture index where the mesh has them. Taken unsigned, a negative index
// is beyond every count, so the walk has no branch and vectorises.
int64_t CountBadCorners(const RefMesh& mesh) {
  const LargeArray<int32_t>& corners = mesh.corners();
  const LargeArray<int32_t>& textures = mesh.textureIndices();
  const auto vertices = static_cast<uint32_t>(mesh.VertexCount());
  int64_t bad = 0;
  // Without texture indices the vertex index alone decides.
  if (textures.empty()) {
    for (int32_t vertex : corners) bad += static_cast<uint32_t>(vertex) >= vertices ? 1 : 0;
    return bad;
  }
  const auto textureVertices = static_cast<uint32_t>(mesh.TextureVertexCount());
  // A corner with both indices out of range counts once, as 1 | 1 is 1. The walk reads textures at
  // each corner's position, so a texture index array that is not empty must be as long as the
  // corners.
  for (size_t k = 0; k < corners.size(); ++k) {
    // Either index out of its array, without a branch between the two.
    bad += static_cast<int>(static_cast<uint32_t>(corners[k]) >= vertices) |
           static_cast<int>(static_cast<uint32_t>(textures[k]) >= textureVertices);
  }
  return bad;
}

// Walks the stored arrays, not the mesh's calls per face: a mesh of
// millions of faces is counted in a few milliseconds.
void ViewMesh(RefMesh& mesh, const MaterialIndex& materials, ObjectView* view) {
  // Holes and materials are added to what the view already has, so it must be a fresh one.
  view->mesh = &mesh;
  view->vertices = mesh.VertexCount();
  view->textureVertices = mesh.TextureVertexCount();
  view->faces = mesh.FaceCount();
  for (uint32_t flags : mesh.faceFlags()) {
    if (flags & kFaceHoleFlag) ++view->holes;
  }
  ForEachDistinctSlot(mesh.faceMaterials(), [&](MaterialSlot slot) {
    // A slot that names no material of the scene's list is left out, so the view's materials can
    // be fewer than the distinct slots of its faces.
    if (const std::optional<int> material = materials.Find(slot)) {
      view->materials.push_back(*material);
    }
  });
  view->badCorners = CountBadCorners(mesh);
}

}  // namespace

MaterialIndex::MaterialIndex(HostScene& scene) {
  const HostList* list = scene.Materials();
  count_ = static_cast<size_t>(list->Count());
  for (int i = 0; i < list->Count(); ++i) {
    auto* material = static_cast<HostMaterial*>(list->Item(i));
    // A face's slot holds its material's address as a number, so the address is the key and the
    // list position the value. For a material listed twice emplace keeps the first position, while
    // count_ still counts both.
    indices_.emplace(reinterpret_cast<MaterialSlot>(material), i);
  }
}

std::optional<int> MaterialIndex::Find(MaterialSlot slot) const {
  // Bare numbers are never looked up: they are no addresses.
  if (slot < kFirstMaterialSlot) return std::nullopt;
  const auto found = indices_.find(slot);
  if (found == indices_.end()) return std::nullopt;
  return found->second;
}

const char* LightTypeName(int32_t kind) {
  switch (kind) {
    case kLightLocal:
      return "local";
    case kLightSpot:
      return "spot";
    case kLightInfinite:
      return "infinite";
    default:
      return "unknown";
  }
}

std::vector<ObjectView> ViewObjects(RefScene& scene, const MaterialIndex& materials) {
  const SceneRoles roles(scene);
  const std::vector<RefObject*> order = scene.ObjectsInTreeOrder();
  std::unordered_map<const HostObject*, int> indices;
  // The positions are gathered before any view is made, so a parent is found wherever it stands in
  // the order.
  for (size_t i = 0; i < order.size(); ++i) indices.emplace(order[i], static_cast<int>(i));
  const RefAnimation* animation = scene.animation();
  std::vector<ObjectView> views;
  views.reserve(order.size());
  for (RefObject* object : order) {
    ObjectView view;
    // Each object adds exactly one view, so this is the object's position in order and agrees with
    // the numbers in indices.
    view.index = static_cast<int>(views.size());
    if (const HostObject* parent = object->Parent()) {
      // The id is set for any parent, the index only for one that is itself among the listed
      // objects.
      view.parentId = parent->GetId();
      const auto found = indices.find(parent);
      if (found != indices.end()) view.parentIndex = found->second;
    }
    if (animation) view.tracks = animation->FindTracks(object);
    view.id = object->GetId();
    view.name = ObjectName(*object);
    view.role = roles.Of(object);
    view.transform = object->Transform();
    if (RefMesh* mesh = object->mesh()) ViewMesh(*mesh, materials, &view);
    if (const HostLightFields* light = object->LightFields()) {
      // Whether a light casts shadows is kept in the object's flags, not in its light fields, so
      // the view joins the two.
      view.light = LightView{*light, (object->Flags() & kShadowFlag) != 0};
    }
    if (object->Kind() == kKindCamera) view.viewAngle = object->GetViewAngle();
    views.push_back(std::move(view));
  }
  return views;
}

// One view for each list entry, none skipped: the numbers in ObjectView's materials index this
// result directly.
std::vector<MaterialView> ViewMaterials(HostScene& scene) {
  std::vector<MaterialView> views;
  const HostList* list = scene.Materials();
  for (int i = 0; i < list->Count(); ++i) {
    const auto* material = ListItem<HostMaterial>(list, i);
    MaterialView view;
    view.id = material->GetId();
    view.shading = MaterialShading(*material);
    view.colour = MaterialColourOf(*material, kMatColour);
    view.ambient = MaterialColourOf(*material, kMatAmbient);
    view.specular = MaterialColourOf(*material, kMatSpecular);
    view.alpha = MaterialFloat(*material, kMatAlpha);
    view.facetAngle = MaterialFloat(*material, kMatFacetAngle);
    view.mirror = MaterialFloat(*material, kMatMirror);
    view.exponent = MaterialFloat(*material, kMatExponent);
    view.refraction = MaterialFloat(*material, kMatRefraction);
    view.texture = ViewMap(*material, kTextureMapProperties);
    view.bump = ViewMap(*material, kBumpMapProperties);
    views.push_back(std::move(view));
  }
  return views;
}
