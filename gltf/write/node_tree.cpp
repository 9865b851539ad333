#include "gltf/write/node_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gltf/common/affine.h"
#include "gltf/common/y_up.h"
#include "gltf/write/lights_cameras.h"
#include "refhost/matrix_math.h"
#include "refhost/ref_object.h"

namespace {

// Z-up to Y-up: a quarter turn back about x.
constexpr double kHalfSqrt2 = 0.70710678118654752;
const std::array<double, 4> kZUpToYUp = {-kHalfSqrt2, 0, 0, kHalfSqrt2};

void SetNodeTrs(const Trs& trs, tinygltf::Node* node) {
  if (trs.translation != std::array<double, 3>{0, 0, 0}) {
    node->translation.assign(trs.translation.begin(), trs.translation.end());
  }
  if (trs.rotation != std::array<double, 4>{0, 0, 0, 1}) {
    node->rotation.assign(trs.rotation.begin(), trs.rotation.end());
  }
  if (trs.scale != std::array<double, 3>{1, 1, 1}) {
    node->scale.assign(trs.scale.begin(), trs.scale.end());
  }
}

// Readers hold node transforms as floats.
bool FitsFloats(const Trs& trs) {
  auto fits = [](double value) {
    return std::fabs(value) <= std::numeric_limits<float>::max();  // false for NaN
  };
  return std::all_of(trs.translation.begin(), trs.translation.end(), fits) &&
         std::all_of(trs.rotation.begin(), trs.rotation.end(), fits) &&
         std::all_of(trs.scale.begin(), trs.scale.end(), fits);
}

// Whether the pointed world (lens, then world) keeps the look and up of
// the pointing without the object's scale: its axes are those, each only
// lengthened.
bool KeepsPointing(const Matrix4d& lens, const Matrix4d& world) {
  // The files hold transforms as floats: their rows meet at right angles
  // to float precision only.
  constexpr double kTolerance = 1e-5;
  const Matrix4d pointed = refmath::Product(lens, world);
  const Matrix4d rigid = refmath::Product(lens, RigidPart(world));
  double largest = 0;
  double product[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      product[r][c] = 0;
      for (int k = 0; k < 3; ++k) product[r][c] += pointed.at(r, k) * rigid.at(c, k);
      largest = std::max(largest, std::fabs(product[r][c]));
    }
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const bool fits = r == c ? product[r][c] > kTolerance * largest
                               : std::fabs(product[r][c]) <= kTolerance * largest;
      if (!fits) return false;
    }
  }
  return true;
}

Matrix4d RelativeTo(const Matrix4d& world, const Matrix4d& parentWorld) {
  Matrix4d inverse;
  // A parent that flattens its children cannot be undone: as in the host,
  // the child keeps its world transform.
  if (!refmath::Invert(parentWorld, &inverse)) return world;
  return refmath::Product(world, inverse);
}

}  // namespace

NodeTree::NodeTree(tinygltf::Model& model, const std::string& name, bool zUpRoot, bool rootNode)
    : model_(model), zUpRoot_(zUpRoot) {
  tinygltf::Scene scene;
  scene.name = name;
  model_.scenes.push_back(scene);
  model_.defaultScene = 0;
  if (!zUpRoot && !rootNode) return;
  tinygltf::Node root;
  root.name = name;
  if (zUpRoot) root.rotation.assign(kZUpToYUp.begin(), kZUpToYUp.end());
  root_ = AddNode(std::move(root), -1);
}

int NodeTree::AddNode(tinygltf::Node node, int parent) {
  model_.nodes.push_back(std::move(node));
  const int index = static_cast<int>(model_.nodes.size() - 1);
  std::vector<int>& siblings =
      parent < 0 ? model_.scenes[0].nodes : model_.nodes[parent].children;
  siblings.push_back(index);
  return index;
}

// Transforms are worked out in the files' axes and turned into glTF's as
// they are written.
void NodeTree::SetTrs(const Trs& trs, tinygltf::Node* node) const {
  SetNodeTrs(zUpRoot_ ? trs : YUpOf(trs), node);
}

int NodeTree::AddPlaced(const Matrix4d& world, int parent, const Matrix4d& parentWorld,
                        const std::string& name, bool keyed, int* outermost,
                        Matrix4d* innermostWorld) {
  const Matrix4d local = RelativeTo(world, parentWorld);
  tinygltf::Node node;
  node.name = name;
  std::optional<Trs> exact = keyed ? HostTrs(local) : ExactTrs(local);
  const SplitTransform split = exact ? SplitTransform{} : SplitWithShear(local);
  // A transform relative to a parent that nearly flattens its children can
  // leave float range: the object stands as its parent.
  if (exact ? !FitsFloats(*exact) : !FitsFloats(split.outer)) {
    ++transformsOutOfRange_;
    exact = Trs{};
  }
  if (exact) {
    SetTrs(*exact, &node);
    *outermost = AddNode(std::move(node), parent);
    *innermostWorld = refmath::Product(MatrixOfTrs(*exact), parentWorld);
    return *outermost;
  }
  SetTrs(split.outer, &node);
  *outermost = AddNode(node, parent);
  tinygltf::Node inner;
  inner.name = name;
  Trs innerTrs;
  innerTrs.rotation = split.inner;
  SetTrs(innerTrs, &inner);
  const int innermost = AddNode(std::move(inner), *outermost);
  *innermostWorld = refmath::Product(MatrixOfTrs(innerTrs),
                                     refmath::Product(MatrixOfTrs(split.outer), parentWorld));
  return innermost;
}

const ObjectNodes& NodeTree::Add(RefObject& object, const std::string& name, const NodeForm& form) {
  RefObject& placedAs = form.foldedAxis != nullptr ? *form.foldedAxis : object;
  int parent = root_;
  Matrix4d parentWorld = refmath::Identity();
  auto found = placed_.find(static_cast<const RefObject*>(placedAs.Parent()));
  if (placedAs.Parent() != nullptr && found != placed_.end()) {
    parent = found->second.nodes.content;
    parentWorld = found->second.contentWorld;
  }
  Matrix4d world = placedAs.Transform();
  if (!IsFinite(world)) {
    ++unreadableTransforms_;
    world = parentWorld;
  }
  // The axis object's keys move the object where it stands on it.
  const Matrix4d offset = form.offsetOnAxis.value_or(refmath::Identity());
  const Matrix4d objectWorld = refmath::Product(offset, world);
  const bool pointed = !form.bare && (object.Kind() == kKindLight || object.Kind() == kKindCamera);
  // The pointing turns glTF's own view to the object's: in glTF's axes,
  // that view is turned from them before the node's transform is.
  const Matrix4d lens = !pointed   ? refmath::Identity()
                        : zUpRoot_ ? LensOf(object)
                                   : refmath::Product(YUpTurn(), LensOf(object));
  // Keys must take the pointing exactly; a node beneath would take it too.
  const Matrix4d before = refmath::Product(lens, offset);
  const std::optional<KeyFold> pointedFold =
      pointed && form.keyed ? FoldOf(before, form.uniformScaleKeys) : std::nullopt;
  const bool folded = pointed && !zUpRoot_ && !form.parentOfShown && (!form.keyed || pointedFold) &&
                      KeepsPointing(lens, objectWorld);
  Placed placed;
  placed.nodes.content =
      AddPlaced(refmath::Product(folded ? before : offset, world), parent, parentWorld, name,
                form.keyed, &placed.nodes.node, &placed.contentWorld);
  KeyedNode keyed;
  keyed.node = placed.nodes.node;
  if (folded) {
    placed.nodes.lens = placed.nodes.content;
    keyed.fold = pointedFold;
  } else if (form.offsetOnAxis && form.keyed) {
    keyed.fold = FoldOf(offset, form.uniformScaleKeys);
  }
  if (pointed && !folded) {
    const Matrix4d pointedWorld = refmath::Product(lens, RigidPart(objectWorld));
    int outermost = -1;
    Matrix4d lensWorld;
    placed.nodes.lens = AddPlaced(pointedWorld, placed.nodes.content, placed.contentWorld, name,
                                  false, &outermost, &lensWorld);
  }
  keyedNodes_[&placedAs] = keyed;
  return placed_.emplace(&object, placed).first->second.nodes;
}
