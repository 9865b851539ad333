/*
 * Builds small scenes in memory, writes them as glTF, reads the result back through tinygltf and
 * checks the node tree: names, parents, transforms, and which node holds a mesh. Objects are given
 * world transforms in the files' z-up axes, while glTF nodes hold transforms relative to their
 * parent, so many checks multiply a node's chain back up and compare it with the object's own
 * matrix. Tests that look at the writer's notes or at binary output call WriteGltfFile and
 * ReadBack separately; the others use WriteAndRead. The later tests cover what cannot be written
 * plainly: shear, very deep trees, parent cycles, and transforms that are not finite or exceed
 * float range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/gltf/support/gltf_test_support.h"

namespace {

// One face in the plane z = 0, its corners counter-clockwise seen from +z, so its normal is the
// files' +z. The axes test relies on that when it expects normals along glTF's +y.
const TestMesh kTriangle = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}}}};

// Names come in the order of the node's children, so comparing the result checks sibling order
// too. The at() calls throw on an index outside the model, which fails the test instead of reading
// past the nodes.
std::vector<std::string> ChildNames(const tinygltf::Model& model, int node) {
  std::vector<std::string> names;
  for (int child : model.nodes.at(node).children) names.push_back(model.nodes.at(child).name);
  return names;
}

TEST(GltfNodes, WithZUpRootFollowTheObjectTreeUnderARootThatTurnsZUpToYUp) {
  RefScene scene;
  RefObject* group = AddGroup(scene, "Group");
  AddPolyhedron(scene, "Leg", kTriangle, group);
  RefObject* inner = AddGroup(scene, "Inner", group);
  AddPolyhedron(scene, "Foot", kTriangle, inner);
  AddGroup(scene, "Alone");
  GltfOptions options;
  options.name = "spider";
  options.zUpRoot = true;
  const tinygltf::Model model = WriteAndRead(scene, options);
  ASSERT_EQ(model.scenes.size(), 1u);
  EXPECT_EQ(model.scenes[0].nodes, std::vector<int>{0});
  const tinygltf::Node& root = model.nodes.at(0);
  EXPECT_EQ(root.name, "spider");
  ASSERT_EQ(root.rotation.size(), 4u);
  // Minus a quarter turn about x: the half angle is -45 degrees, so x is sin(-45) = -0.7071 and w
  // is cos(-45) = 0.7071. The opposite sign of x would turn the files' up to glTF's down.
  EXPECT_NEAR(root.rotation[0], -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(root.rotation[3], std::sqrt(0.5), 1e-12);
  EXPECT_EQ(ChildNames(model, 0), (std::vector<std::string>{"Group", "Alone"}));
  EXPECT_EQ(ChildNames(model, NodeNamed(model, "Group")),
            (std::vector<std::string>{"Leg", "Inner"}));
  EXPECT_EQ(ChildNames(model, NodeNamed(model, "Inner")), std::vector<std::string>{"Foot"});
  // The root and the five objects. Both polyhedra use the same triangle, yet each is expected to
  // have a mesh of its own, hence two meshes below.
  EXPECT_EQ(model.nodes.size(), 6u);
  EXPECT_GE(model.nodes.at(NodeNamed(model, "Foot")).mesh, 0);
  EXPECT_EQ(model.nodes.at(NodeNamed(model, "Group")).mesh, -1);
  EXPECT_EQ(model.meshes.size(), 2u);

  // Z up in the files is y up in glTF: (0, 0, 1) lands on (0, 1, 0).
  const Matrix4d turn = LocalMatrix(root);
  const Vec3f up = refmath::TransformPoint(turn, {0, 0, 1});
  EXPECT_NEAR(up.y, 1, 1e-6);
  EXPECT_NEAR(up.z, 0, 1e-6);
}

// The files' (x, y, z) is glTF's (x, z, -y), worked out by hand: a node
// stretched by (1, 2, 3), turned a quarter about the files' z and moved by
// (1, 2, 3) is stretched by (1, 3, 2), turned a quarter about glTF's y and
// moved by (1, 3, -2); the triangle in the files' xy plane lies in glTF's
// xz plane, facing up, glTF's +y.
TEST(GltfNodes, InGltfsOwnAxesEveryNodeVertexAndNormalIsTurnedZUpToYUp) {
  for (const bool rootNode : {false, true}) {
    SCOPED_TRACE(rootNode ? "--root-node" : "no root");
    RefScene scene;
    RefObject* tall = AddPolyhedron(scene, "Tall", kTriangle);
    Matrix4d stretch = refmath::Identity();
    stretch.at(1, 1) = 2;
    stretch.at(2, 2) = 3;
    // Points are row vectors, multiplied from the left, so the left factor acts first: stretch,
    // then turn and move. Swapped, the stretch would act along the world's axes after the turn and
    // would scale the offset as well.
    tall->SetTransform(refmath::Product(stretch, Placement(1, 90, {1, 2, 3})));
    GltfOptions options;
    options.name = "tall scene";
    options.rootNode = rootNode;
    const tinygltf::Model model = WriteAndRead(scene, options);
    ASSERT_EQ(model.nodes.size(), rootNode ? 2u : 1u);
    const int node = NodeNamed(model, "Tall");
    if (rootNode) {
      const tinygltf::Node& root = model.nodes.at(model.scenes.at(0).nodes.at(0));
      EXPECT_EQ(root.name, "tall scene");
      // The root carries no transform because the nodes and vertices below it are already turned;
      // a turn here would be applied twice.
      EXPECT_TRUE(root.translation.empty() && root.rotation.empty() && root.scale.empty());
      EXPECT_EQ(root.children, std::vector<int>{node});
    } else {
      EXPECT_EQ(model.scenes.at(0).nodes, std::vector<int>{node});
    }
    const tinygltf::Node& made = model.nodes.at(node);
    ASSERT_EQ(made.translation.size(), 3u);
    EXPECT_NEAR(made.translation[0], 1, 1e-6);
    EXPECT_NEAR(made.translation[1], 3, 1e-6);
    EXPECT_NEAR(made.translation[2], -2, 1e-6);
    ASSERT_EQ(made.scale.size(), 3u);
    EXPECT_NEAR(made.scale[0], 1, 1e-6);
    EXPECT_NEAR(made.scale[1], 3, 1e-6);
    EXPECT_NEAR(made.scale[2], 2, 1e-6);
    ASSERT_EQ(made.rotation.size(), 4u);
    const double sign = made.rotation[3] < 0 ? -1 : 1;  // q and -q turn alike
    const double wanted[4] = {0, std::sqrt(0.5), 0, std::sqrt(0.5)};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(sign * made.rotation[c], wanted[c], 1e-6) << c;
    const tinygltf::Primitive& primitive = model.meshes.at(made.mesh).primitives.at(0);
    const std::vector<float> positions = Floats(model, primitive.attributes.at("POSITION"));
    const std::vector<float> normals = Floats(model, primitive.attributes.at("NORMAL"));
    // The triangle's corners after (x, y, z) becomes (x, z, -y): (0, 1, 0) turns into (0, 0, -1).
    // The comparison below is exact, and a -0 from negating y still equals 0.
    const std::vector<float> corners = {0, 0, 0, 1, 0, 0, 0, 0, -1};
    ASSERT_EQ(positions.size(), 9u);
    for (size_t v = 0; v < 3; ++v) {
      // Whatever order the corners are written in, each is one of the three.
      bool found = false;
      for (size_t w = 0; w < 3; ++w) {
        found = found || std::equal(corners.begin() + 3 * w, corners.begin() + 3 * w + 3,
                                    positions.begin() + 3 * v);
      }
      EXPECT_TRUE(found) << positions[3 * v] << " " << positions[3 * v + 1] << " "
                         << positions[3 * v + 2];
      EXPECT_EQ(normals[3 * v + 1], 1);
    }
    // A point p of the mesh, glTF's p C, lands where p W C does: where the
    // one turned root put it.
    ExpectMatricesNear(refmath::Product(FilesToGltfAxes(), GltfWorld(model, node)),
                       FilesWorldInGltfAxes(tall->Transform()));
  }
}

TEST(GltfNodes, TransformsAreRelativeToTheParentAndComposeToTheWorldOnes) {
  RefScene scene;
  RefObject* body = AddGroup(scene, "Body");
  body->SetTransform(Placement(2, 30, {1, 2, 3}));
  RefObject* leg = AddPolyhedron(scene, "Leg", kTriangle, body);
  // SetTransform takes a world transform, so the wanted relative one is multiplied by the body's.
  // The writer must recover the left factor: scale 0.5 and offset (4, 0, 1), which is (4, 1, 0) in
  // glTF's axes.
  leg->SetTransform(refmath::Product(Placement(0.5f, -75, {4, 0, 1}), body->Transform()));
  RefObject* mirrored = AddPolyhedron(scene, "Mirrored", kTriangle, leg);
  Matrix4d flip = Placement(1, 10, {0, 0, -2});
  // Negating the first row mirrors the object along its own x axis. The leg above it is scaled
  // evenly, so the relative transform has a reflection but no shear and still fits one node; hence
  // three nodes for three objects.
  flip.at(0, 0) = -flip.at(0, 0);
  flip.at(0, 1) = -flip.at(0, 1);
  mirrored->SetTransform(flip);
  const tinygltf::Model model = WriteAndRead(scene);
  EXPECT_EQ(model.nodes.size(), 3u);
  for (RefObject* object : {body, leg, mirrored}) {
    SCOPED_TRACE(object->name());
    ExpectMatricesNear(WorldInFilesAxes(model, NodeNamed(model, object->name())),
                       object->Transform());
  }
  const tinygltf::Node& relative = model.nodes.at(NodeNamed(model, "Leg"));
  ASSERT_EQ(relative.scale.size(), 3u);
  EXPECT_NEAR(relative.scale[0], 0.5, 1e-6);
  EXPECT_NEAR(relative.translation[0], 4, 1e-5);
  EXPECT_NEAR(relative.translation[1], 1, 1e-5);  // the files' z is glTF's y
}

TEST(GltfNodes, ShearGoesIntoASecondNodeThatHoldsTheMeshAndTheChildren) {
  RefScene scene;
  RefObject* stretched = AddStretchedGroup(scene);
  // Turned inside a parent stretched along y: relative to it, sheared.
  RefObject* turned = AddPolyhedron(scene, "Turned", kTriangle, stretched);
  // A 45 degree turn seen from a parent stretched along one axis is no longer a translation,
  // rotation and scale, which is all that one such node can express.
  turned->SetTransform(Placement(1, 45, {1, 0, 0}));
  RefObject* child = AddGroup(scene, "Child", turned);
  child->SetTransform(Placement(1, 45, {1, 1, 0}));
  const tinygltf::Model model = WriteAndRead(scene);
  // The stretched group, two nodes for Turned and one for Child. Child has the same 45 degree turn
  // as Turned, so relative to it only an offset remains and no second node is needed.
  ASSERT_EQ(model.nodes.size(), 4u);
  const int outer = NodeNamed(model, "Turned");
  ASSERT_EQ(model.nodes[outer].children.size(), 1u);
  const int inner = model.nodes[outer].children[0];
  EXPECT_EQ(model.nodes[inner].name, "Turned");
  EXPECT_GE(model.nodes[inner].mesh, 0);
  EXPECT_EQ(model.nodes[outer].mesh, -1);
  // The child must hang from the inner node: under the outer one it would miss part of Turned's
  // transform and land in the wrong place.
  EXPECT_EQ(ChildNames(model, inner), std::vector<std::string>{"Child"});
  ExpectMatricesNear(WorldInFilesAxes(model, inner), turned->Transform());
  ExpectMatricesNear(WorldInFilesAxes(model, NodeNamed(model, "Child")), child->Transform());
}

TEST(GltfNodes, AChainOfAHundredThousandGroupsIsWrittenWithoutDeepCalls) {
  RefScene scene;
  constexpr int kDepth = 100000;
  HostObject* parent = nullptr;
  // Each group becomes the parent of the next, starting from null for the top one. A writer that
  // called itself once per level could run out of stack here.
  for (int i = 0; i < kDepth; ++i) parent = AddGroup(scene, "G", parent);
  AddPolyhedron(scene, "Tip", kTriangle, parent);
  GltfOptions options;
  options.binary = true;
  options.name = "deep";
  const GltfFile file = WriteGltfFile(scene, options);
  const tinygltf::Model model = ReadBack(file, true);
  ASSERT_EQ(model.nodes.size(), kDepth + 1u);
  // Parents come before their children, so node i has i + 1 as its only child. ASSERT stops at the
  // first mismatch instead of reporting up to a hundred thousand.
  for (int i = 0; i < kDepth; ++i) ASSERT_EQ(model.nodes[i].children, std::vector<int>{i + 1});
  EXPECT_EQ(model.nodes.back().name, "Tip");
}

TEST(GltfNodes, ObjectsInAParentCycleStillFormATree) {
  RefScene scene;
  RefObject* a = AddGroup(scene, "A");
  RefObject* b = AddGroup(scene, "B", a);
  // Now A is under B and B under A, so neither is a top object. The expected tree drops A's link
  // to B and keeps B's to A, with each object written once.
  a->SetParent(b);
  const tinygltf::Model model = WriteAndRead(scene);
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.scenes.at(0).nodes, std::vector<int>{NodeNamed(model, "A")});
  EXPECT_EQ(ChildNames(model, NodeNamed(model, "A")), std::vector<std::string>{"B"});
}

TEST(GltfNodes, NamesAreUtf8AndAnUnreadableTransformIsTheParents) {
  RefScene scene;
  // Windows-1252 bytes: 0xe9 is U+00E9, and 0x80 is the euro sign, U+20AC, which takes three bytes
  // in UTF-8. Read as Latin-1, 0x80 would be a control character instead.
  RefObject* parent = AddGroup(scene, "Caf\xe9 \x80");
  parent->SetTransform(Placement(1, 0, {5, 0, 0}));
  RefObject* broken = AddGroup(scene, "Broken", parent);
  Matrix4d bad = refmath::Identity();
  // Row 3 holds the translation, so a single NaN in the x offset is enough to make the whole
  // transform unusable.
  bad.at(3, 0) = std::nan("");
  broken->SetTransform(bad);
  GltfOptions options;
  options.name = "scene";
  const GltfFile file = WriteGltfFile(scene, options);
  EXPECT_EQ(file.notes, std::vector<std::string>{
                            "1 object(s) without a finite transform placed as their parent"});
  const tinygltf::Model model = ReadBack(file, false);
  EXPECT_EQ(model.nodes.at(0).name, "Caf\xc3\xa9 \xe2\x82\xac");
  const tinygltf::Node& placed = model.nodes.at(NodeNamed(model, "Broken"));
  // Absent properties mean identity in glTF, which puts the node exactly where its parent is.
  EXPECT_TRUE(placed.translation.empty() && placed.rotation.empty() && placed.scale.empty());
}

TEST(GltfNodes, ATransformBeyondFloatRangeRelativeToItsParentIsTheParents) {
  for (const bool sheared : {false, true}) {
    SCOPED_TRACE(sheared);
    RefScene scene;
    RefObject* flat = AddGroup(scene, "Flat");
    Matrix4d thin = refmath::Identity();
    // A double holds 1e-40, but undoing it takes a factor of 1e40, and the largest float is about
    // 3.4e38.
    thin.at(0, 0) = 1e-40;
    flat->SetTransform(thin);
    // Relative to the parent, 1e40 times as wide: beyond float range.
    RefObject* child = AddGroup(scene, "Child", flat);
    // With the 30 degree turn the relative transform is sheared as well, so the fallback is also
    // tried where a second node would otherwise be needed.
    child->SetTransform(Placement(1, sheared ? 30 : 0, {5, 0, 0}));
    RefObject* grandchild = AddGroup(scene, "Grandchild", child);
    // Relative to Child's own transform this would be a modest scale of 2 and a small offset. It
    // is counted in the note because Child was placed at Flat, and from there it is out of range
    // too.
    grandchild->SetTransform(Placement(2, 0, {0, 1, 0}));
    GltfOptions options;
    options.name = "scene";
    const GltfFile file = WriteGltfFile(scene, options);
    EXPECT_EQ(file.notes,
              std::vector<std::string>{"2 object(s) whose transform relative to their parent's is "
                                       "beyond float range placed as their parent"});
    const tinygltf::Model model = ReadBack(file, false);
    for (const char* name : {"Child", "Grandchild"}) {
      const tinygltf::Node& placed = model.nodes.at(NodeNamed(model, name));
      EXPECT_TRUE(placed.translation.empty() && placed.rotation.empty() && placed.scale.empty())
          << name;
    }
    // One node per object in both rounds: a transform that is given up leaves no extra shear node
    // behind.
    EXPECT_EQ(model.nodes.size(), 3u);
  }
}

}  // namespace
