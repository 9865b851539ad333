/*
 * Turns a glTF node tree into host objects, depth first. Build asks Roots for the top-level nodes;
 * Roots also settles zUpNodes_, on which LocalOf, the pointing matrices and the mesh reading
 * depend, so it has to run first. Place then takes one visit at a time: it composes the node's
 * world matrix, folds in nodes the writer split off, has Create make the object and hands back the
 * children as further visits. Matrices act on row vectors, so Product(a, b) applies a first and a
 * child's matrix stands left of its parent's.
 */
#include "gltf/read/node_objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gltf/common/y_up.h"
#include "gltf/read/animation_reading.h"
#include "common/windows1252_text.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_scene.h"

namespace {

constexpr char kLightsExtension[] = "KHR_lights_punctual";
constexpr double kHalfSqrt2 = 0.70710678118654752;
// How near a lone root's turn must be to the writer's to be taken for it.
constexpr double kTurnTolerance = 1e-6;
// How the host points the lights and cameras it makes.
constexpr Vec3f kHostLook = {0, 0, 1};
constexpr Vec3f kHostUp = {0, 1, 0};

int LightOf(const tinygltf::Node& node) {
  const auto found = node.extensions.find(kLightsExtension);
  if (found == node.extensions.end()) return -1;
  return found->second.Get("light").GetNumberAsInt();
}

bool HasContent(const tinygltf::Node& node) {
  return node.mesh >= 0 || node.camera >= 0 || LightOf(node) >= 0;
}

// A node that only turns: no matrix, translation or scale.
bool OnlyTurns(const tinygltf::Node& node) {
  return node.matrix.empty() && node.translation.empty() && node.scale.empty();
}

// The host keeps transforms in floats.
bool FloatFinite(double value) {
  // Infinity fails this comparison and so does NaN, which compares false with everything; a test
  // for being greater than the limit would let NaN through.
  return std::abs(value) <= double{std::numeric_limits<float>::max()};
}

bool AllFloatFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), FloatFinite);
}

bool AllFloatFinite(const Matrix4d& matrix) {
  return std::all_of(std::begin(matrix.m), std::end(matrix.m), FloatFinite);
}

// A direction turned by a pointing, at unit length.
Vec3f Along(const Matrix4d& turn, const Vec3f& direction) {
  const Vec3f v = refmath::TransformVector(turn, direction);
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length > 0) || !std::isfinite(length)) return direction;
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

NodeObjects::NodeObjects(const tinygltf::Model& model, RefScene& scene, MaterialReader& materials,
                         const AnimationChannels& animation, ReadNotes& notes,
                         uint64_t trianglesLeft)
    : parent_(model.nodes.size(), -1),
      model_(model),
      scene_(scene),
      animation_(animation),
      notes_(notes),
      meshes_(model, materials, notes, trianglesLeft) {
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    for (int child : model.nodes[n].children) parent_[child] = static_cast<int>(n);
  }
}

// The result is in glTF's own axes whatever zUpNodes_ says; LocalOf does the turning. A full
// matrix takes precedence over the separate parts, and a part the node lacks keeps the default of
// Trs.
Trs NodeObjects::RestOf(int index) const {
  const tinygltf::Node& node = model_.nodes[index];
  if (node.matrix.size() == 16) {
    Matrix4d m;
    for (int i = 0; i < 16; ++i) m.m[i] = node.matrix[i];
    return HostTrs(m);
  }
  Trs trs;
  if (node.translation.size() == 3) {
    trs.translation = {node.translation[0], node.translation[1], node.translation[2]};
  }
  if (node.rotation.size() == 4) {
    const float q[4] = {static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                        static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])};
    trs.rotation = NormalisedRotation(q);
    // A unit quaternion of the file keeps its doubles.
    double length = 0;
    for (double c : node.rotation) length += c * c;
    // length is the squared length here. (0, 0, 0.6, 0.8) gives 0.36 + 0.64 = 1 and is kept in
    // doubles; (0, 0, 0.6, 0.81) gives 1.0161 and stays as NormalisedRotation made it from floats.
    if (std::abs(length - 1) < 1e-12) {
      trs.rotation = {node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]};
    }
  }
  if (node.scale.size() == 3) trs.scale = {node.scale[0], node.scale[1], node.scale[2]};
  return trs;
}

bool NodeObjects::LocalOf(int index, Matrix4d* local, std::string* error) const {
  const tinygltf::Node& node = model_.nodes[index];
  if (!AllFloatFinite(node.matrix) || !AllFloatFinite(node.translation) ||
      !AllFloatFinite(node.rotation) || !AllFloatFinite(node.scale)) {
    *error = "node " + std::to_string(index) +
             "'s transform holds a number that is not finite or beyond float range";
    return false;
  }
  // A matrix is taken as it stands instead of through RestOf, since a translation, rotation and
  // scale cannot hold the shear it may have.
  if (node.matrix.size() == 16) {
    // glTF's column-major column-vector matrix, read in order, is the
    // host's row-vector one.
    for (int i = 0; i < 16; ++i) local->m[i] = node.matrix[i];
  } else {
    *local = MatrixOfTrs(RestOf(index));
  }
  if (zUpNodes_) *local = ZUpOf(*local);
  return true;
}

// Takes the default scene, else the first, else the nodes without a parent. A lone root is dropped
// only when its quaternion matches (-0.7071, 0, 0, 0.7071) component by component; the negated
// quaternion is the same rotation but is treated as an ordinary root.
std::vector<int> NodeObjects::Roots(Matrix4d* above) {
  *above = refmath::Identity();
  std::vector<int> roots;
  const int scene =
      model_.defaultScene >= 0 ? model_.defaultScene : (model_.scenes.empty() ? -1 : 0);
  if (scene >= 0) {
    roots = model_.scenes[scene].nodes;
  } else {
    for (size_t n = 0; n < model_.nodes.size(); ++n) {
      if (parent_[n] < 0) roots.push_back(static_cast<int>(n));
    }
  }
  if (roots.size() != 1) return roots;
  const tinygltf::Node& root = model_.nodes[roots[0]];
  if (HasContent(root) || !OnlyTurns(root) || root.rotation.size() != 4 ||
      animation_.Animates(roots[0])) {
    return roots;
  }
  const double writerTurn[4] = {-kHalfSqrt2, 0, 0, kHalfSqrt2};
  for (int c = 0; c < 4; ++c) {
    if (std::abs(root.rotation[c] - writerTurn[c]) > kTurnTolerance) return roots;
  }
  // From here on LocalOf leaves transforms unturned. The root's turn followed by ZUpTurn comes out
  // near the identity, and above keeps whatever small difference the tolerance let through.
  zUpNodes_ = false;
  *above = refmath::Product(MatrixOfTrs(RestOf(roots[0])), ZUpTurn());
  return root.children;
}

bool NodeObjects::Build(std::string* error) {
  Matrix4d above;
  const std::vector<int> roots = Roots(&above);
  const Matrix4d hostPointing = LensRotation(kHostLook, kHostUp);
  pointing_ = zUpNodes_ ? refmath::Product(YUpTurn(), hostPointing) : hostPointing;
  refmath::Invert(pointing_, &unpointing_);
  unpointingKeys_ = ExchangeOf(unpointing_);
  std::vector<Visit> pending;
  // The stack gives back its last entry first, so roots and children are pushed in reverse to be
  // placed in file order, a parent before its children. Roots 4 and 7, with 5 and 6 under 4, are
  // placed as 4, 5, 6, 7.
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
    pending.push_back({*root, nullptr, above, above});
  }
  // Depth first without recursion: a file may nest its nodes deeply.
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    std::vector<Visit> next;
    if (!Place(visit, &next, error)) return false;
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }
  return true;
}

// Two shapes qualify: a childless lens with the light or camera, or an empty lens whose single
// child has it. The nodes folded away may not be animated, as their keys would have no object to
// move; outer itself may be.
int NodeObjects::PointingNode(const tinygltf::Node& outer, int child) const {
  const tinygltf::Node& lens = model_.nodes[child];
  if (HasContent(outer) || lens.name != outer.name || lens.mesh >= 0 ||
      animation_.Animates(child)) {
    return -1;
  }
  if (lens.children.empty()) return lens.camera >= 0 || LightOf(lens) >= 0 ? child : -1;
  // A pointing with shear (a camera's zoom undone) is two nodes again.
  if (lens.children.size() != 1 || HasContent(lens)) return -1;
  const int inner = lens.children[0];
  const tinygltf::Node& held = model_.nodes[inner];
  const bool carries = held.mesh < 0 && (held.camera >= 0 || LightOf(held) >= 0);
  return carries && held.name == outer.name && held.children.empty() && !animation_.Animates(inner)
             ? inner
             : -1;
}

bool NodeObjects::Place(const Visit& visit, std::vector<Visit>* next, std::string* error) {
  const tinygltf::Node& node = model_.nodes[visit.node];
  Matrix4d local;
  if (!LocalOf(visit.node, &local, error)) return false;
  Matrix4d world = refmath::Product(local, visit.parentWorld);
  int content = visit.node;
  std::vector<int> children = node.children;
  Matrix4d pointing = refmath::Identity();
  const bool animated = animation_.Animates(visit.node);
  const int lens = children.empty() ? -1 : PointingNode(node, children[0]);
  if (lens >= 0) {
    content = lens;
    // Climbs from the lens to the node, innermost step first: with node 3 above 4 and 4 above the
    // lens 5, pointing becomes the transform of 5 times that of 4. It stays out of world and ends
    // up in the object's directions instead.
    for (int at = lens; at != visit.node; at = ParentOf(at)) {
      Matrix4d step;
      if (!LocalOf(at, &step, error)) return false;
      pointing = refmath::Product(pointing, step);
    }
    children.erase(children.begin());
  } else if (children.size() == 1 && !HasContent(node) && !animated &&
             model_.nodes[children[0]].name == node.name && OnlyTurns(model_.nodes[children[0]]) &&
             !animation_.Animates(children[0])) {
    // The pair becomes one object: the inner turn applies before the outer transform, and the
    // inner node's children become the object's. Neither may be animated, as the keys of one half
    // would not describe the joined transform.
    content = children[0];
    Matrix4d inner;
    if (!LocalOf(content, &inner, error)) return false;
    world = refmath::Product(inner, world);
    children = model_.nodes[content].children;
  }
  // The local transforms passed this test one by one, but their product can still overflow: scales
  // of 1e30 in a parent and its child make 1e60, past the float limit of about 3.4e38.
  if (!AllFloatFinite(world)) {
    *error = "node " + std::to_string(visit.node) +
             "'s transform in the scene (its own after its parents') is beyond float range";
    return false;
  }
  RefObject* object = Create(model_.nodes[content], error);
  if (object == nullptr) return false;
  const bool pointed = object->Kind() == kKindLight || object->Kind() == kKindCamera;
  // A light or camera of its own node points as the host's own do, the
  // node's transform being the object's after that pointing.
  const bool ownPointing = pointed && lens < 0;
  const Matrix4d placedWorld = ownPointing ? refmath::Product(unpointing_, world) : world;
  // The host turns a light's or camera's directions by the object's
  // rotation alone: they are the pointed ones in the world, turned back.
  Matrix4d unturn = refmath::Identity();
  refmath::Invert(RigidPart(world), &unturn);
  // When world equals its rigid part, the last two factors cancel and this is pointing itself.
  // Scale or shear in world bends the direction as well, which the object's rotation alone would
  // miss.
  const Matrix4d lensTurn = refmath::Product(refmath::Product(pointing, world), unturn);
  // glTF points them along its -z, +y up: in the files' axes when turned.
  const Vec3f look = ownPointing ? kHostLook : zUpNodes_ ? Vec3f{0, 1, 0} : Vec3f{0, 0, -1};
  const Vec3f up = ownPointing ? kHostUp : zUpNodes_ ? Vec3f{0, 0, 1} : Vec3f{0, 1, 0};
  if (object->Kind() == kKindLight) {
    object->LightFields()->direction = ownPointing ? look : Along(lensTurn, look);
  } else if (object->Kind() == kKindCamera) {
    object->SetLookDirection(ownPointing ? look : Along(lensTurn, look), 0);
    object->SetUpDirection(ownPointing ? up : Along(lensTurn, up), 0);
  }
  object->SetParent(visit.parent);
  object->SetTransform(placedWorld);
  if (node.skin >= 0) notes_.Say("skins are left out; skinned meshes stand as modelled");
  if (animated) {
    // The keys are those of visit.node even when the light or camera came from a lens beneath it,
    // since a node that was folded in is never an animated one.
    moved_.push_back(
        {object, visit.node, visit.keysAbove, ownPointing ? unpointingKeys_ : std::nullopt});
  }
  // Children's keys are relative to this node, the object's after its
  // pointing.
  const Matrix4d childrensAbove = ownPointing ? pointing_ : refmath::Identity();
  // world is passed on, not placedWorld, because a child's transform is relative to the node as
  // the file has it; childrensAbove makes up the difference for the child's keys.
  for (int child : children) next->push_back({child, object, world, childrensAbove});
  return true;
}

std::string NodeObjects::NameOf(const tinygltf::Node& node, const char* fallback) {
  std::string name = node.name;
  if (name.empty() && node.mesh >= 0) name = model_.meshes[node.mesh].name;
  if (name.empty()) return fallback;
  const Windows1252Text text = Windows1252FromUtf8(name);
  if (text.approximated) {
    notes_.Say(
        "names with characters the files' 8-bit text (Windows-1252) lacks are written "
        "with the nearest it has");
  }
  return text.text;
}

// Makes one object per node: a mesh wins over a light, and a light over a camera. Null means that
// the mesh could not be read, and it ends the build.
RefObject* NodeObjects::Create(const tinygltf::Node& node, std::string* error) {
  RefObject* object = nullptr;
  const int light = LightOf(node);
  if (node.mesh >= 0) {
    if (node.camera >= 0 || light >= 0)
      notes_.Say("lights and cameras of nodes with a mesh are left out");
    object = static_cast<RefObject*>(scene_.CreateMesh());
    object->SetName(NameOf(node, "Mesh").c_str());
    if (!meshes_.Read(node.mesh, zUpNodes_, *object->Mesh(), error)) {
      return nullptr;
    }
  } else if (light >= 0) {
    object = static_cast<RefObject*>(scene_.CreateLight());
    object->SetName(NameOf(node, "Light").c_str());
    const tinygltf::Light& made = model_.lights[light];
    HostLightFields& fields = *object->LightFields();
    fields.kind = made.type == "spot"          ? kLightSpot
                  : made.type == "directional" ? kLightInfinite
                                               : kLightLocal;
    std::vector<double> colour = made.color;
    // Missing components become 1, so a light without a colour is white; entries past the third
    // are dropped.
    colour.resize(3, 1.0);
    for (int c = 0; c < 3; ++c) fields.colour[c] = static_cast<float>(colour[c]);
    fields.intensity = static_cast<float>(made.intensity);
    if (fields.kind == kLightSpot) {
      fields.coneAngle = static_cast<float>(made.spot.outerConeAngle);
      fields.innerAngle = static_cast<float>(made.spot.innerConeAngle);
    }
  } else if (node.camera >= 0) {
    object = static_cast<RefObject*>(scene_.CreateCamera());
    object->SetName(NameOf(node, "Camera").c_str());
    const tinygltf::Camera& camera = model_.cameras[node.camera];
    if (camera.type == "perspective") {
      object->SetViewAngle(static_cast<float>(camera.perspective.yfov));
    } else {
      notes_.Say("orthographic cameras keep the host's view angle");
    }
  } else {
    // A group is a mesh object that is given no geometry.
    object = static_cast<RefObject*>(scene_.CreateMesh());
    object->SetName(NameOf(node, "Group").c_str());
  }
  return object;
}
