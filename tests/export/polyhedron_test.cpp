/*
 * Checks the chunks the exporter writes for polyhedra, groups, units and hidden flags, down to the
 * byte, in the ASCII and the binary form. Tests build a scene in an ExportHost, hang a mesh on a
 * keyframe node and then take one of two routes. Chunks runs a single CobWriter method, and its
 * output is compared with what CobBuilder renders from a hand-written description. Export writes a
 * whole file, which is searched for text or read back with Import to show that a reader gets the
 * same faces. Settings such as MoveAxis and Rescale are stored in the host's services before the
 * writer runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/export_fixture.h"
#include "tests/support/import_support.h"

namespace {

using namespace std::string_literals;

// The chunks as CobBuilder renders them, without the file header.
std::string Rendered(CobBuilder& chunks, bool ascii) {
  return (ascii ? chunks.ascii() : chunks.binary())
      .text()
      .substr(CobBuilder::kHeaderSize);
}

// Resets the matrix to identity first: in a flat array of 16 the diagonal sits at 0, 5, 10 and 15,
// the multiples of 5. The host keeps the translation in row 3, while the file shows it as the last
// column of each row, so the expected blocks look transposed beside this.
void SetTranslation(HostObject* object, Vec3f t) {
  Matrix4d& m = object->Transform();
  for (int i = 0; i < 16; ++i) m.m[i] = i % 5 == 0 ? 1 : 0;
  m.at(3, 0) = t.x;
  m.at(3, 1) = t.y;
  m.at(3, 2) = t.z;
}

// Name, axes and Transform blocks of an unrotated object at t whose axes
// block shows centre.
void ObjectBlocks(CobBody& b, const std::string& name, Vec3f centre, Vec3f t) {
  // The two forms do not carry the same blocks. ASCII prints the axes block with %g and the
  // transform with %f, so 1 appears as "1" in one and "1.000000" in the other, and it ends with
  // the constant fourth row.
  if (b.ascii()) {
    b.line("Name " + name)
        .linef("center %g %g %g", centre.x, centre.y, centre.z)
        .line("x axis 1 0 0")
        .line("y axis 0 1 0")
        .line("z axis 0 0 1")
        .line("Transform")
        .linef("1.000000 0.000000 0.000000 %f", t.x)
        .linef("0.000000 1.000000 0.000000 %f", t.y)
        .linef("0.000000 0.000000 1.000000 %f", t.z)
        .line("0.000000 0.000000 0.000000 1.000000");
    return;
  }
  // The binary name is a 16-bit zero followed by the counted string. Next come twelve floats for
  // the centre and the three axes.
  b.i16(0).counted(name);
  for (float f : {centre.x, centre.y, centre.z, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f,
                  0.f, 0.f, 1.f}) {
    b.f32(f);
  }
  // Binary stores three rows of four floats with the translation at the end of each row. The
  // fourth row, always 0 0 0 1 in ASCII, is not stored.
  for (float f : {1.f, 0.f, 0.f, t.x, 0.f, 1.f, 0.f, t.y, 0.f, 0.f, 1.f, t.z}) {
    b.f32(f);
  }
}

// Each flag bit is set when its property is zero: 100 gives 0x8, 101 gives 0x80 and 102 gives
// 0x100, so three zeros give 0x188. Any nonzero value counts as on, which is why 5, 7 and 9 give 0
// just as three ones do.
TEST(ExportPolyhedron, WritesHiddenFlagsFromTheObjectProperties) {
  const struct {
    int p100, p101, p102;
    int16_t value;
  } cases[] = {{1, 1, 1, 0},    {0, 1, 1, 0x8},   {1, 0, 1, 0x80},
               {1, 1, 0, 0x100}, {0, 0, 0, 0x188}, {5, 7, 9, 0}};
  for (const auto& c : cases) {
    for (const bool ascii : {true, false}) {
      ExportHost host;
      HostObject* object = AddMesh(host.scene, {}, {}, {});
      object->SetProperty(100, c.p100);
      object->SetProperty(101, c.p101);
      object->SetProperty(102, c.p102);
      TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "P", object);
      CobBuilder expected;
      // The chunk hangs under its node, with the node's id plus 2 as its own: node 16 gives id 18,
      // parent 16.
      expected.chunk("Hidn", 0, 1, 18, 16, [&](CobBody& b) {
        if (b.ascii()) {
          b.linef("Hidden %d", c.value);
        } else {
          b.i16(c.value);
        }
      });
      EXPECT_EQ(host.Chunks(ascii, [&](CobWriter& w) { w.WriteHiddenFlags(&node); }),
                Rendered(expected, ascii))
          << c.value << " ascii " << ascii;
    }
  }
}

// The unit chunk takes the node's id plus 1, here 33 (0x21) under parent 32. The sizes differ by
// form: binary counts the two bytes of its 16-bit value, while ASCII states 9 for a body line of
// eight characters including its newline.
TEST(ExportPolyhedron, WritesUnitBytes) {
  ExportHost host;
  TestNode& node = host.AddNode(32, nullptr, HostKeyframeNode::kNodeGroup, "G");
  EXPECT_EQ(host.Chunks(true, [&](CobWriter& w) { w.WriteUnit(&node); }),
            "Unit V0.01 Id 33 Parent 32 Size 00000009\nUnits 2\n");
  // Integers are little-endian: type, two 16-bit version numbers, then id, parent and size in 32
  // bits each. The s suffix is needed because the bytes hold zeros, at which a plain C string
  // would end.
  EXPECT_EQ(host.Chunks(false, [&](CobWriter& w) { w.WriteUnit(&node); }),
            "Unit\x00\x00\x01\x00\x21\x00\x00\x00\x20\x00\x00\x00\x02\x00\x00\x00"
            "\x02\x00"s);
}

TEST(ExportPolyhedron, WritesASmallPolyhedronWithAHoleFace) {
  for (const bool ascii : {true, false}) {
    ExportHost host;
    HostMaterial* material = AddMaterial(host.scene, {1, 0, 0});
    // The v values -1, -1 and 0 come out as 0, 0 and 1 in the file, since the export adds one.
    // Corners are written last to first, so the hole face with vertices 1 3 2 and texture indices
    // 1 2 0 becomes <2,0> <3,2> <1,1>.
    HostObject* object = AddMesh(
        host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        // The host holds v one below the file's.
        {0, -1, 1, -1, 0, 0},
        {{{0, 1, 2}, {0, 1, 2}, false, material},
         {{1, 3, 2}, {1, 2, 0}, true, material}});
    SetTranslation(object, {1, 2, 3});
    TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Quad", object);
    node.WorldTransform() = object->Transform();

    CobBuilder expected;
    expected.chunk("PolH", 0, 4, 16, 7, [](CobBody& b) {
      ObjectBlocks(b, "Quad", {1, 2, 3}, {1, 2, 3});
      if (b.ascii()) {
        b.line("World Vertices 4")
            .line("0.000000 0.000000 0.000000")
            .line("1.000000 0.000000 0.000000")
            .line("0.000000 1.000000 0.000000")
            .line("1.000000 1.000000 0.000000")
            .line("Texture Vertices 3")
            .line("0.000000 0.000000")
            .line("1.000000 0.000000")
            .line("0.000000 1.000000")
            .line("Faces 2")
            .line("Face verts 3 flags 0 mat 0")
            .line("<2,2> <1,1> <0,0>")
            .line("Face verts 3 flags 8 mat 0")
            .line("<2,0> <3,2> <1,1>");
        return;
      }
      b.i32(4);
      for (float f : {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}) b.f32(f);
      b.i32(3);
      for (float f : {0, 0, 1, 0, 0, 1}) b.f32(f);
      b.i32(2);
      // A plain face is a flag byte, a 16-bit corner count, a 16-bit material number and then
      // pairs of 32-bit vertex and texture indices.
      b.u8(0).i16(3).i16(0).i32(2).i32(2).i32(1).i32(1).i32(0).i32(0);
      // With flag 8 for a hole, the binary head has no material number and the pairs follow the
      // count at once. The ASCII head keeps "mat 0" for the same face, so the two forms cannot
      // share one layout.
      b.u8(8).i16(3).i32(2).i32(0).i32(3).i32(2).i32(1).i32(1);
    });
    const std::string polyhedron = Rendered(expected, ascii);
    const std::string written = host.Chunks(ascii, [&](CobWriter& w) {
      w.WritePolyhedron(&node, object->Mesh(), 7);
    });
    // WritePolyhedron goes on to write the material chunks, so only the front of the output is
    // compared. The length is asserted first because substr throws when its start lies beyond the
    // end of the string.
    ASSERT_GE(written.size(), polyhedron.size() + 4) << ascii;
    EXPECT_EQ(written.substr(0, polyhedron.size()), polyhedron) << ascii;
    EXPECT_EQ(written.substr(polyhedron.size(), 4), "Mat1");
  }
}

// The PolH chunk's face section, as written in the ASCII form.
std::string AsciiFaces(ExportHost& host, HostObject* object) {
  // The node added here stays in the host, so a test that calls Export afterwards gets this
  // polyhedron in its file too.
  TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "P", object);
  const std::string file = host.Chunks(true, [&](CobWriter& w) {
    w.WritePolyhedron(&node, object->Mesh(), 0);
  });
  const size_t faces = file.find("Faces ");
  const size_t end = file.find("Mat1 ");
  // Without a Mat1 chunk, npos serves as the length and substr returns everything from "Faces " to
  // the end.
  return file.substr(faces, end == std::string::npos ? end : end - faces);
}

// The material number follows the order in which the materials were added to the scene, so the
// second face gets mat 1. Its texture indices 3 4 5 are reversed along with its vertices, which
// keeps each pair together: <2,5> <1,4> <0,3>.
TEST(ExportPolyhedron, WritesPairsReversedWithTheMaterialsExportNumber) {
  ExportHost host;
  HostMaterial* first = AddMaterial(host.scene, {1, 0, 0});
  HostMaterial* second = AddMaterial(host.scene, {0, 1, 0});
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                               {0, 0, 1, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.2f, 0.2f},
                               {{{0, 1, 2}, {0, 0, 0}, false, first},
                                {{0, 1, 2}, {3, 4, 5}, false, second}});
  EXPECT_EQ(AsciiFaces(host, object),
            "Faces 2\n"
            "Face verts 3 flags 0 mat 0\n<2,0> <1,0> <0,0>\n"
            "Face verts 3 flags 0 mat 1\n<2,5> <1,4> <0,3>\n");
}

// All twelve pairs stay on a single line, from corner 11 down to 0, parted by single spaces with
// none before the newline.
TEST(ExportPolyhedron, WritesALongFaceOnOneLine) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  std::vector<Vec3f> vertices;
  std::vector<int32_t> corners;
  for (int i = 0; i < 12; ++i) {
    vertices.push_back({static_cast<float>(i), 0, 0});
    corners.push_back(i);
  }
  HostObject* object =
      AddMesh(host.scene, vertices, {0, 0}, {{corners, std::vector<int32_t>(12, 0), false, material}});
  EXPECT_EQ(AsciiFaces(host, object),
            "Faces 1\nFace verts 12 flags 0 mat 0\n"
            "<11,0> <10,0> <9,0> <8,0> <7,0> <6,0> <5,0> <4,0> <3,0> <2,0> "
            "<1,0> <0,0>\n");
}

// The binary head counts corners in 16 bits: a larger face cannot be
// written in either form and is left out, said once, with a true count.
TEST(ExportPolyhedron, LeavesOutAFaceOfMoreThan65535CornersAndSaysSo) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    ExportHost host;
    HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
    std::vector<int32_t> corners(65536);
    // The corners cycle through vertices 0, 1 and 2, so these faces are unusual only in their
    // corner count.
    for (size_t k = 0; k < corners.size(); ++k) corners[k] = static_cast<int32_t>(k % 3);
    // Dropping one corner leaves 65535, the largest count 16 bits can hold. This face must survive
    // between the two that are left out.
    std::vector<int32_t> largest(corners.begin(), corners.end() - 1);
    HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                                 {{{0, 1, 2}, {}, false, material},
                                  {corners, {}, false, material},
                                  {largest, {}, false, material},
                                  {corners, {}, false, material},
                                  {{2, 1, 0}, {}, false, material}});
    host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Big", object);
    const std::string file = host.Export(ascii);
    // Two faces are too large, yet one message is expected. The size is asserted before the first
    // message is read.
    ASSERT_EQ(host.services.messages().size(), 1u);
    EXPECT_EQ(host.services.messages()[0].severity, kSeverityWarning);
    EXPECT_EQ(host.services.messages()[0].text,
              "A face with more than 65535 corners cannot be written and was left out.");

    const auto imported = Import(file);
    // Reading the file back checks the face count in it: five faces went in and three must come
    // out, in their old order. A count still at five would send the reader looking for faces that
    // are not there.
    EXPECT_TRUE(imported->messages().empty());
    HostMesh* mesh = imported->mesh(0);
    ASSERT_EQ(mesh->FaceCount(), 3);
    EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{0, 1, 2}));
    // Read as a signed 16-bit number the count would be -1, so this also shows that the reader
    // takes it as unsigned.
    EXPECT_EQ(mesh->FaceVertexCount(1), 65535);
    EXPECT_EQ(FaceVerticesOf(mesh, 2), (std::vector<int32_t>{2, 1, 0}));
  }
}

// Both builds write the same bytes: a NaN keeps its sign, in every C library.
TEST(ExportPolyhedron, WritesNonFiniteCoordinatesAlikeInEveryBuild) {
  // MoveAxis is not set, so the vertices are written as the mesh holds them, and the two NaNs in
  // the first one must keep their different signs.
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  HostObject* object = AddMesh(host.scene, {{-nan, nan, 0}, {inf, -inf, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material}});
  host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Odd", object);
  const std::string file = host.Export(true);
  EXPECT_NE(file.find("World Vertices 3\n-nan nan 0.000000\ninf -inf 0.000000\n"), std::string::npos);
}

// Which NaN a computation passes on is the compiler's choice; every NaN the
// export computes (axes, transform, moved vertices) is written as one.
TEST(ExportPolyhedron, WritesEveryComputedNaNAsOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const bool ascii : {true, false}) {
    ExportHost host;
    // Moving the axis makes the export compute new vertex positions, so the NaNs in the file are
    // results and no longer plain copies of the input.
    host.services.SetIntSetting(kPluginId, "MoveAxis", 1);
    HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
    // The x values run from -inf to inf, and adding infinities of opposite sign gives NaN. The
    // negative NaNs in the vertices and in the translation must not show their sign in the result
    // either.
    HostObject* object = AddMesh(host.scene, {{-inf, 0, 0}, {inf, 1, -nan}, {-nan, 0, 1}}, {},
                                 {{{0, 1, 2}, {}, false, material}});
    SetTranslation(object, {-nan, 0, 0});
    host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Odd", object);
    const std::string file = host.Export(ascii);
    if (ascii) {
      EXPECT_NE(file.find("center nan"), std::string::npos) << file;
      EXPECT_EQ(file.find("-nan"), std::string::npos) << file;
    } else {
      // In little-endian order these bytes are the quiet NaN with its sign bit set, 0xFFC00000,
      // and the next line looks for the positive one, 0x7FC00000. The explicit length of 4 is
      // needed because both patterns start with zero bytes.
      EXPECT_EQ(file.find(std::string("\0\0\xc0\xff", 4)), std::string::npos);
      EXPECT_NE(file.find(std::string("\0\0\xc0\x7f", 4)), std::string::npos);
    }
  }
}

TEST(ExportPolyhedron, WritesTextureIndexZeroWithoutTextureIndices) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material}});
  EXPECT_EQ(AsciiFaces(host, object),
            "Faces 1\nFace verts 3 flags 0 mat 0\n<2,0> <1,0> <0,0>\n");
}

// An empty pair line would be read back as the next face's head, so a face
// without corners has none.
TEST(ExportPolyhedron, WritesNoPairLineForAFaceWithoutCorners) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material},
                                {{}, {}, false, material},
                                {{2, 1, 0}, {}, false, material}});
  // The middle face keeps its head, with a count of 0, so the total of three faces stays true and
  // only the pair line is missing.
  EXPECT_EQ(AsciiFaces(host, object),
            "Faces 3\nFace verts 3 flags 0 mat 0\n<2,0> <1,0> <0,0>\n"
            "Face verts 0 flags 0 mat 0\n"
            "Face verts 3 flags 0 mat 0\n<0,0> <1,0> <2,0>\n");

  const auto imported = Import(host.Export(true));
  HostMesh* mesh = imported->mesh(0);
  ASSERT_EQ(mesh->FaceCount(), 3);
  EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(mesh->FaceVertexCount(1), 0);
  EXPECT_EQ(FaceVerticesOf(mesh, 2), (std::vector<int32_t>{2, 1, 0}));
}

// Faces whose corners name vertices the mesh lacks (as a damaged file gives
// them) are written as they are, and a mesh without vertices has no array.
TEST(ExportPolyhedron, WritesFacesOfAMeshWithoutVertices) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {}, {}, {{{0, 1, 2}, {}, false, material}});
  host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "P", object);
  for (const bool ascii : {false, true}) {
    const auto imported = Import(host.Export(ascii));
    ASSERT_EQ(imported->scene.Meshes()->Count(), 1) << ascii;
    HostMesh* mesh = imported->mesh(0);
    EXPECT_EQ(mesh->VertexCount(), 0) << ascii;
    ASSERT_EQ(mesh->FaceCount(), 1) << ascii;
    EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{0, 1, 2})) << ascii;
  }
}

// A face without a material gets the same number as a face using the first material. The two
// cannot be told apart in the file.
TEST(ExportPolyhedron, WritesAFaceWithoutAMaterialAsMaterialZero) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material},
                                {{2, 1, 0}, {}, false, nullptr}});
  EXPECT_EQ(AsciiFaces(host, object),
            "Faces 2\nFace verts 3 flags 0 mat 0\n<2,0> <1,0> <0,0>\n"
            "Face verts 3 flags 0 mat 0\n<0,0> <1,0> <2,0>\n");
}

TEST(ExportPolyhedron, WritesAMeshWithoutMaterialsWithoutMaterialChunks) {
  // A mesh can lack materials in two ways: its faces name none, or it has no material slots at
  // all. Both must give mat 0 on the face and no Mat1 chunk.
  enum Materials { kBareNumbers, kNoFaceMaterials };
  for (const Materials materials : {kBareNumbers, kNoFaceMaterials}) {
    ExportHost host;
    HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                                 {{{0, 1, 2}, {}, false, nullptr}});
    if (materials == kNoFaceMaterials) {
      // The same triangle in a mesh that has no material slots at all.
      object = host.scene.CreateMesh();
      HostMesh* mesh = object->Mesh();
      mesh->SetVertexCount(3, 1);
      mesh->Vertices()[1] = {1, 0, 0};
      mesh->Vertices()[2] = {0, 1, 0};
      mesh->SetFaceCount(1, -1, 1);
      mesh->AllocFaceFlags();
      mesh->SetFaceVertexCount(0, 3);
      for (int32_t k = 0; k < 3; ++k) mesh->FaceVertices(0)[k] = k;
      // Makes sure the mesh really has no material list; otherwise this round would only repeat
      // the other case.
      ASSERT_EQ(mesh->GetMaterialList(0), nullptr);
    }
    TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Bare", object);
    const std::string file = host.Chunks(true, [&](CobWriter& w) {
      w.WritePolyhedron(&node, object->Mesh(), 0);
    });
    // rfind with position 0 matches only at the very start, so this is a test for a prefix. The
    // size is left out of the compared text.
    EXPECT_EQ(file.rfind("PolH V0.04 Id 16 Parent 0 Size ", 0), 0u) << materials;
    EXPECT_NE(file.find("Face verts 3 flags 0 mat 0\n<2,0> <1,0> <0,0>\n"),
              std::string::npos)
        << materials;
    EXPECT_EQ(file.find("Mat1"), std::string::npos) << materials;
  }
}

// The box runs from 2 to 4 on each axis, so its centre is 3 3 3. With the object at 10 0 0 the
// axis lands at 13 3 3, and each vertex loses 3 per coordinate, 2 becoming -1 and 4 becoming 1.
// The mesh therefore keeps its place in the world.
TEST(ExportPolyhedron, MovesTheAxisToTheBoxCentre) {
  for (const bool ascii : {true, false}) {
    ExportHost host;
    host.services.SetIntSetting(kPluginId, "MoveAxis", 1);
    HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
    HostObject* object = AddMesh(host.scene, {{2, 2, 2}, {4, 4, 4}, {2, 4, 2}}, {},
                                 {{{0, 1, 2}, {}, false, material}});
    SetTranslation(object, {10, 0, 0});
    TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Box", object);
    CobBuilder expected;
    expected.chunk("PolH", 0, 4, 16, 0, [](CobBody& b) {
      ObjectBlocks(b, "Box", {13, 3, 3}, {13, 3, 3});
      if (b.ascii()) {
        b.line("World Vertices 3")
            .line("-1.000000 -1.000000 -1.000000")
            .line("1.000000 1.000000 1.000000")
            .line("-1.000000 1.000000 -1.000000");
      } else {
        b.i32(3);
        for (float f : {-1, -1, -1, 1, 1, 1, -1, 1, -1}) b.f32(f);
      }
    });
    const std::string start = Rendered(expected, ascii);
    const std::string written = host.Chunks(ascii, [&](CobWriter& w) {
      w.WritePolyhedron(&node, object->Mesh(), 0);
    });
    // The header's size differs: compare the header line's start and the body.
    const size_t headerSize = ascii ? start.find('\n') + 1 : 20;
    EXPECT_EQ(written.substr(0, 4), "PolH");
    EXPECT_EQ(written.substr(headerSize, start.size() - headerSize),
              start.substr(headerSize))
        << ascii;
  }
}

// All three vertices have x = 5, so the box has no extent on that axis. The setting then has no
// effect at all: the centre stays at 0 0 0, not 5 0.5 0.5, and the vertices are unmoved.
TEST(ExportPolyhedron, KeepsTheAxisOfAFlatBox) {
  ExportHost host;
  host.services.SetIntSetting(kPluginId, "MoveAxis", 1);
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}}, {},
                               {{{0, 1, 2}, {}, false, material}});
  TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Flat", object);
  const std::string file = host.Chunks(true, [&](CobWriter& w) {
    w.WritePolyhedron(&node, object->Mesh(), 0);
  });
  EXPECT_NE(file.find("center 0 0 0\n"), std::string::npos);
  EXPECT_NE(file.find("World Vertices 3\n5.000000 0.000000 0.000000\n"),
            std::string::npos);
}

TEST(ExportPolyhedron, WritesTheDummyPolyhedronOfAGroup) {
  for (const bool ascii : {true, false}) {
    ExportHost host;
    TestNode& node = host.AddNode(32, nullptr, HostKeyframeNode::kNodeGroup, "Arm");
    CobBuilder expected;
    // The dummy takes the group's id plus 13, so 32 gives 45, and hangs under the group. Its own
    // hidden chunk follows the usual rule of plus 2, giving 47 under parent 45.
    expected.chunk("PolH", 0, 4, 45, 32, [](CobBody& b) {
      ObjectBlocks(b, "dummy.Arm", {0, 0, 0}, {0, 0, 0});
      if (b.ascii()) {
        b.line("World Vertices 3")
            .line("0.000000 0.000000 1.000000")
            .line("0.000000 1.000000 1.000000")
            .line("0.000000 0.000000 0.000000")
            .line("Texture Vertices 0")
            .line("Faces 1")
            .line("Face verts 3 flags 0 mat 0")
            .line("<0,0> <1,0> <2,0>");
        return;
      }
      b.i32(3);
      for (float f : {0, 0, 1, 0, 1, 1, 0, 0, 0}) b.f32(f);
      b.i32(0).i32(1);
      // The binary pairs carry texture index 1 where the ASCII pairs carry 0, so one list cannot
      // serve both forms. Unlike the faces of a mesh, these corners run 0 1 2.
      b.u8(0).i16(3).i16(0).i32(0).i32(1).i32(1).i32(1).i32(2).i32(1);
    });
    expected.chunk("Hidn", 0, 1, 47, 45, [](CobBody& b) {
      if (b.ascii()) {
        b.line("Hidden 8");
      } else {
        b.i16(8);
      }
    });
    EXPECT_EQ(host.Chunks(ascii, [&](CobWriter& w) { w.WriteDummyPolyhedron(&node); }),
              Rendered(expected, ascii))
        << ascii;
  }
}

// One node with both kind bits gives two chunks with the same id 16, the group before the
// polyhedron. Hidn (18) and Unit (17) follow, so the chunks are not in the order of their ids.
TEST(ExportPolyhedron, WritesAGroupAndAPolyhedronForBothKindBits) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material}});
  host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron | HostKeyframeNode::kNodeGroup, "Both", object);
  const std::string file = host.Export(true);
  const size_t group = file.find("Grou V0.01 Id 16 Parent 0");
  const size_t polyhedron = file.find("PolH V0.04 Id 16 Parent 0");
  const size_t hidden = file.find("Hidn V0.01 Id 18 Parent 16");
  const size_t unit = file.find("Unit V0.01 Id 17 Parent 16");
  ASSERT_NE(group, std::string::npos);
  ASSERT_NE(polyhedron, std::string::npos);
  EXPECT_LT(group, polyhedron);
  EXPECT_LT(polyhedron, hidden);
  EXPECT_LT(hidden, unit);
}

TEST(ExportPolyhedron, CombinesTheRescaleIntoTheWrittenTransform) {
  ExportHost host;
  host.services.SetIntSetting(kPluginId, "Rescale", 1);  // 20 percent: size 3.6
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  // The scene's largest extent is 10, so everything is scaled by 0.36.
  HostObject* object = AddMesh(host.scene, {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}}, {},
                               {{{0, 1, 2}, {}, false, material}});
  SetTranslation(object, {10, 0, 0});
  TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "P", object);
  const std::string file = host.Chunks(true, [&](CobWriter& w) {
    w.WritePolyhedron(&node, object->Mesh(), 0);
  });
  // The axes block shows the object's own origin; the transform and not
  // the vertices carry the scale.
  EXPECT_NE(file.find("center 10 0 0\n"), std::string::npos);
  // The translation is scaled along with the diagonal, 10 * 0.36 = 3.6, while the second vertex
  // still reads 10. Scaling the vertices as well would apply the factor twice.
  EXPECT_NE(file.find("Transform\n"
                      "0.360000 0.000000 0.000000 3.600000\n"
                      "0.000000 0.360000 0.000000 0.000000\n"
                      "0.000000 0.000000 0.360000 0.000000\n"
                      "0.000000 0.000000 0.000000 1.000000\n"
                      "World Vertices 3\n"
                      "0.000000 0.000000 0.000000\n"
                      "10.000000 0.000000 0.000000\n"),
            std::string::npos)
      << file;
}

// A node without an object gets identity axes and a zero translation, so the 300-character name is
// the only unusual part of the chunk.
TEST(ExportPolyhedron, WritesANameLongerThanTheLineBufferWhole) {
  const std::string name(300, 'n');
  for (const bool ascii : {true, false}) {
    ExportHost host;
    TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodeGroup, name);
    CobBuilder expected;
    expected.chunk("Grou", 0, 1, 16, 0, [&](CobBody& b) {
      ObjectBlocks(b, name, {0, 0, 0}, {0, 0, 0});
    });
    EXPECT_EQ(host.Chunks(ascii, [&](CobWriter& w) { w.WriteGroup(&node); }),
              Rendered(expected, ascii))
        << ascii;
  }
}

}  // namespace

namespace {

TEST(ExportPolyhedron, WritesTheSizeOfAnAsciiChunkOverEightDigitsWhole) {
  ExportHost host;
  // A name of 100000000 characters alone pushes the chunk size past 99999999, the largest number
  // that fits the eight digits of the ASCII size field.
  const std::string name(100000000, 'n');
  host.AddNode(16, nullptr, HostKeyframeNode::kNodeGroup, name);
  MemoryStream out;
  CobWriter writer(host.services, host.scene, out, true);
  ASSERT_EQ(writer.WriteFile(), 1);
  MemoryStream stream(std::vector<uint8_t>(out.bytes()));
  // The chunk reader expects to stand on a chunk header, so the file header is stepped over first.
  stream.Seek(CobBuilder::kHeaderSize, kSeekFromStart);
  ChunkHeader group;
  ASSERT_EQ(ReadChunkHeader(stream, true, &group), 1);
  EXPECT_TRUE(group.IsType("Grou"));
  EXPECT_GT(group.size, 99999999);
  // Skipping trusts the size in the header. If a digit were lost, the stream would not land on the
  // END chunk and the next header would not read as one.
  ASSERT_EQ(SkipChunk(stream, group), 1);
  ChunkHeader end;
  ASSERT_EQ(ReadChunkHeader(stream, true, &end), 1);
  EXPECT_TRUE(end.IsType("END "));
  EXPECT_EQ(end.End(), static_cast<int64_t>(out.bytes().size()));
  // Written twice, it reads as if written once with the size known.
  CobBuilder expected;
  expected.chunk("Grou", 0, 1, 16, 0, [&](CobBody& b) {
    ObjectBlocks(b, name, {0, 0, 0}, {0, 0, 0});
  });
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of a hundred million
  // characters.
  EXPECT_TRUE(out.text() == expected.end().ascii().text());
}

}  // namespace

namespace {

// Floats of every kind the formatter meets: ties of the sixth decimal,
// zeros of both signs, large and tiny magnitudes, infinities and NaN.
float TrickyFloat(std::mt19937& random) {
  switch (random() % 8) {
    case 0: {
      // 0.0078125 is exactly 1/128, so at six decimals it lies halfway between 0.007812 and
      // 0.007813. 1e-40 is below the smallest normal float, and 3.0e38 prints with 39 digits
      // before the point.
      static const float kOdd[] = {0.0f, -0.0f, 0.0078125f, -0.0000005f, 1e-40f, 3.0e38f,
                                   8796093022208.0f, INFINITY, -INFINITY, NAN};
      return kOdd[random() % std::size(kOdd)];
    }
    case 1:
      // Whole numbers from -2048 to 2047 divided by a power of two up to 2^29. Such values are
      // exact in binary, so many have a long decimal tail and some fall exactly on a tie.
      return std::ldexp(static_cast<float>(random() % 4096) - 2048, -static_cast<int>(random() % 30));
    default: {
      // Any bit pattern is tried as a float, copied with memcpy because reading it through a cast
      // pointer is undefined. Infinities, NaNs and magnitudes of 1e12 or more become 1.5; the
      // special values come from the first case instead.
      const uint32_t bits = static_cast<uint32_t>(random());
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return std::isfinite(value) && std::fabs(value) < 1e12f ? value : 1.5f;
    }
  }
}

// Enough records to be formatted in pieces on several threads, each line
// as the C library writes it.
TEST(ExportPolyhedron, WritesALargeMeshAsTheCLibraryFormatsIt) {
  // The fixed seed lets a failing run be repeated with the same values.
  std::mt19937 random(5);
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 0, 0});
  constexpr int kRecords = 70000;
  std::vector<Vec3f> vertices(kRecords);
  std::vector<float> uv(2 * kRecords);
  for (Vec3f& v : vertices) v = {TrickyFloat(random), TrickyFloat(random), TrickyFloat(random)};
  for (float& value : uv) value = TrickyFloat(random);
  std::vector<TestFace> faces(kRecords);
  for (TestFace& face : faces) {
    // About one face in sixteen has no corners, the others three to five, so record lengths vary
    // and heads without a pair line are mixed in.
    const size_t corners = random() % 16 == 0 ? 0 : 3 + random() % 3;
    for (size_t k = 0; k < corners; ++k) {
      // These indices may be negative or far beyond the mesh's vertices. They are only printed, so
      // they exercise signs and lengths up to ten digits.
      face.vertices.push_back(static_cast<int32_t>(random()));
      face.textureIndices.push_back(-static_cast<int32_t>(random() % 1000));
    }
    face.hole = random() % 8 == 0;
    // The scene has a single material, numbered 0, and a face without one is also written as 0.
    // The expected heads can therefore use 0 throughout.
    face.material = random() % 2 ? material : nullptr;
  }
  HostObject* object = AddMesh(host.scene, vertices, uv, faces);
  TestNode& node = host.AddNode(16, nullptr, HostKeyframeNode::kNodePolyhedron, "Big", object);

  CobBuilder expected;
  expected.chunk("PolH", 0, 4, 16, 7, [&](CobBody& b) {
    ObjectBlocks(b, "Big", {0, 0, 0}, {0, 0, 0});
    b.linef("World Vertices %d", kRecords);
    for (const Vec3f& v : vertices) b.linef("%f %f %f", v.x, v.y, v.z);
    b.linef("Texture Vertices %d", kRecords);
    // The one is added in float, since a sum in double could round to a different sixth decimal.
    for (size_t i = 0; i < uv.size(); i += 2) b.linef("%f %f", uv[i], uv[i + 1] + 1.0f);
    b.linef("Faces %d", kRecords);
    for (const TestFace& face : faces) {
      b.linef("Face verts %d flags %d mat %hd", static_cast<int>(face.vertices.size()),
              face.hole ? 8 : 0, static_cast<short>(0));
      std::string pairs;
      // Counts down through an unsigned index: the test sees k before the decrement, so the body
      // runs from the last corner to 0 and not at all for an empty face.
      for (size_t k = face.vertices.size(); k-- > 0;) {
        // The longest pair, two ten-digit negative numbers with brackets, comma and leading space,
        // takes 26 characters, so 40 leave room.
        char pair[40];
        std::snprintf(pair, sizeof pair, "%s<%d,%d>", pairs.empty() ? "" : " ",
                      face.vertices[k], face.textureIndices[k]);
        pairs += pair;
      }
      if (!pairs.empty()) b.line(pairs);
    }
  });
  const std::string chunk = Rendered(expected, true);
  const std::string written =
      host.Chunks(true, [&](CobWriter& w) { w.WritePolyhedron(&node, object->Mesh(), 7); });
  ASSERT_GE(written.size(), chunk.size());
  // Only the front is compared, because material chunks may follow. EXPECT_TRUE keeps a mismatch
  // from printing megabytes of text.
  EXPECT_TRUE(written.compare(0, chunk.size(), chunk) == 0);
}

}  // namespace
