/*
 * Builds small object files in memory, imports them and checks the resulting host objects, meshes
 * and messages. A CobPolyhedron or CobObjectBlocks describes an object, CobBuilder writes it as a
 * chunk, and Import turns the finished text into a scene that the assertions walk by index. Tests
 * on PolyhedronForms run once for the ASCII form and once for the binary form, so one description
 * must give the same result in both. The plain ImportPolyhedron tests each build a single form,
 * mostly ASCII with hand-written lines. The form is chosen before the first chunk is added, and
 * text() is taken last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/writer.h"
#include "tests/support/cob_builder.h"
#include "tests/support/file_forms.h"
#include "tests/support/import_support.h"

namespace {

// A textured triangle whose corners name vertices 0, 1, 2 and texture
// vertices 3, 4, 5 in file order.
CobPolyhedron Triangle() {
  CobPolyhedron p;
  p.blocks.name = "Tri";
  p.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The first three entries go unused, so at each corner the vertex number and the texture number
  // differ. A reader that mixed up the two lists would give 2, 1, 0 where 5, 4, 3 is expected.
  p.textureVertices = {{0, 0}, {0, 0}, {0, 0}, {0.25f, 0.75f}, {1, 0}, {0, 1}};
  CobFace face;
  face.material = 3;
  face.pairs = {{0, 3}, {1, 4}, {2, 5}};
  p.faces = {face};
  return p;
}

// The file holds one polyhedron with id 7 and parent 0, followed by the end chunk. A builder on
// which ascii() is not called writes the binary form.
std::string File(bool ascii, const CobPolyhedron& p) {
  CobBuilder file;
  if (ascii) file.ascii();
  return file.polyhedron(7, 0, p).end().text();
}

// An ASCII triangle polyhedron (id 7) whose face section is written as the
// lines given, after a "Faces" count of faceCount.
CobBuilder& AsciiFaceLines(CobBuilder& file, long faceCount, std::vector<std::string> lines) {
  // The callback captures copies, so it does not depend on the arguments still being alive when
  // the builder runs it.
  return file.ascii().chunk("PolH", 0, 4, 7, 0, [faceCount, lines](CobBody& b) {
    CobPolyhedron head = Triangle();
    // With no faces of its own the body stops after the count line, and the raw lines below stand
    // where the faces would be. The count is set by hand because the empty list would not match
    // them.
    head.faces.clear();
    head.faceCount = faceCount;
    WritePolyhedronBody(b, head);
    for (const std::string& line : lines) b.line(line);
  });
}

// The parameter is true for ASCII and false for binary.
class PolyhedronForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, PolyhedronForms, ::testing::Values(true, false), FormName);

// The importer turns each face's corner order round, vertices and texture vertices together, so
// the pairs stay matched: file order (0,3) (1,4) (2,5) comes out as (2,5) (1,4) (0,3).
TEST_P(PolyhedronForms, ReadsVerticesFacesAndReversedCorners) {
  auto imported = Import(File(GetParam(), Triangle()));
  ASSERT_TRUE(imported->messages().empty());
  HostMesh* mesh = imported->mesh(0);
  ASSERT_EQ(mesh->VertexCount(), 3);
  EXPECT_EQ(mesh->Vertices()[1].x, 1.0f);
  EXPECT_EQ(mesh->Vertices()[2].y, 1.0f);
  ASSERT_EQ(mesh->FaceCount(), 1);
  EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(FaceTexturesOf(mesh, 0), (std::vector<int32_t>{5, 4, 3}));
  EXPECT_EQ(mesh->FaceFlags(0), kFaceVisibleFlags);
  EXPECT_EQ(imported->object(0)->GetId(), 7);
}

TEST_P(PolyhedronForms, EndsTextureVerticesAtVMinusOne) {
  auto imported = Import(File(GetParam(), Triangle()));
  // The array holds two floats for each texture vertex, so vertex 3 starts at index 6. Its u stays
  // 0.25 while v is lowered by one: 0.75 - 1 = -0.25.
  const float* uv = imported->mesh(0)->TextureVertices();
  EXPECT_FLOAT_EQ(uv[6], 0.25f);
  EXPECT_FLOAT_EQ(uv[7], -0.25f);
}

// The face's pairs still name texture vertices 3, 4 and 5 here. With an empty texture list the
// mesh must answer null for the face's texture indices, while the vertex half of the pairs is read
// and reversed as usual.
TEST_P(PolyhedronForms, GivesNoTextureIndicesWithoutTextureVertices) {
  CobPolyhedron p = Triangle();
  p.textureVertices.clear();
  auto imported = Import(File(GetParam(), p));
  HostMesh* mesh = imported->mesh(0);
  EXPECT_EQ(mesh->FaceTextureIndices(0), nullptr);
  EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{2, 1, 0}));
}

TEST_P(PolyhedronForms, NamesObjectsWithTheirDuplicateCounter) {
  struct Case {
    std::string name;
    uint16_t duplicate;
    std::string expected;
  };
  // A counter of 0 adds nothing to the name, while 2 turns "Cube" into "Cube,2". The name with a
  // space has to survive whole, which in ASCII means reading on to the end of the line.
  for (const Case& c : {Case{"Cube", 2, "Cube,2"}, Case{"Cube", 0, "Cube"},
                        Case{"", 0, "NoName"}, Case{"Left Arm", 0, "Left Arm"}}) {
    CobObjectBlocks blocks;
    blocks.name = c.name;
    blocks.duplicate = c.duplicate;
    CobBuilder file;
    if (GetParam()) file.ascii();
    auto imported = Import(file.group(1, 0, blocks).end().text());
    char name[64] = {};
    imported->object(0)->GetName(name, sizeof name);
    EXPECT_EQ(std::string(name), c.expected) << c.name << "," << c.duplicate;
  }
}

TEST_P(PolyhedronForms, StoresTheTransposedTransform) {
  CobObjectBlocks blocks;
  // The file keeps the translation 5, 6, 7 in the last column; the host keeps it in the last row,
  // so element (0, 3) of the file is read back at (3, 0).
  const float rows[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
  std::memcpy(blocks.transform, rows, sizeof rows);
  CobBuilder file;
  if (GetParam()) file.ascii();
  auto imported = Import(file.group(1, 0, blocks).end().text());
  const Matrix4d& m = imported->object(0)->Transform();
  EXPECT_EQ(m.at(3, 0), 5.0);
  EXPECT_EQ(m.at(3, 1), 6.0);
  EXPECT_EQ(m.at(3, 2), 7.0);
  EXPECT_EQ(m.at(3, 3), 1.0);
  // A matrix copied without transposing would have 5 here.
  EXPECT_EQ(m.at(0, 3), 0.0);
}

TEST_P(PolyhedronForms, MakesObjectsByChunkType) {
  CobBuilder file;
  if (GetParam()) file.ascii();
  CobObjectBlocks blocks;
  // Chunks of the types Grou, Mbal and Nurb carry no faces in this test and all become polyhedron
  // objects; the bone chunk alone gives another kind.
  file.group(1, 0, blocks, "Grou").group(2, 1, blocks, "Mbal").group(3, 1, blocks, "Nurb");
  file.bone(4, 1, blocks).polyhedron(5, 4, Triangle(), "NMes").polyhedron(6, 0, Triangle());
  auto imported = Import(file.end().text());
  struct Expected {
    uint16_t kind;
    int32_t faces;
    int parentIndex;  // -1: none
  };
  // The builder names parents by id and this table by scene index. Object 5 has parent id 4, which
  // is index 3, and parent id 0 means no parent, written here as -1.
  const Expected expected[] = {{kKindPolyhedron, 0, -1}, {kKindPolyhedron, 0, 0},
                               {kKindPolyhedron, 0, 0},  {kKindBone, 0, 0},
                               {kKindPolyhedron, 1, 3},  {kKindPolyhedron, 1, -1}};
  ASSERT_EQ(imported->objectCount(), 6);
  for (int i = 0; i < 6; ++i) {
    HostObject* object = imported->object(i);
    EXPECT_EQ(object->GetId(), i + 1);
    EXPECT_EQ(object->Kind(), expected[i].kind) << i;
    // An object without a mesh counts as having zero faces, so the table does not say which
    // objects own an empty mesh and which own none.
    const int32_t faces = object->Mesh() != nullptr ? object->Mesh()->FaceCount() : 0;
    EXPECT_EQ(faces, expected[i].faces) << i;
    HostObject* parent =
        expected[i].parentIndex < 0 ? nullptr : imported->object(expected[i].parentIndex);
    EXPECT_EQ(object->Parent(), parent) << i;
  }
}

TEST_P(PolyhedronForms, MakesHolesFromHoleLinesAndTheHoleFlag) {
  CobPolyhedron p = Triangle();
  // The two faces mark a hole in different ways: one by its own kind of line or record, the other
  // as an ordinary face with flag 8. Both must end with the same host flags.
  CobFace holeLine = p.faces[0];
  holeLine.holeLine = true;
  CobFace flaggedHole = p.faces[0];
  flaggedHole.flags = 8;
  p.faces = {holeLine, flaggedHole};
  auto imported = Import(File(GetParam(), p));
  HostMesh* mesh = imported->mesh(0);
  EXPECT_EQ(mesh->FaceFlags(0), kFaceVisibleFlags | kFaceHoleFlag);
  EXPECT_EQ(mesh->FaceFlags(1), kFaceVisibleFlags | kFaceHoleFlag);
  // The second face's corners also show that reading the first hole left the reader at the right
  // place.
  EXPECT_EQ(FaceVerticesOf(mesh, 1), (std::vector<int32_t>{2, 1, 0}));
}

// Corner numbers are not checked against the lists: with vertices 0 to 2 and texture vertices 0 to
// 5, the numbers 99, -5 and 700 go into the mesh unchanged and without a message. Code that uses
// face indices from an imported mesh must therefore check them itself.
TEST_P(PolyhedronForms, StoresCornersNamingMissingVerticesAsRead) {
  CobPolyhedron p = Triangle();
  p.faces[0].pairs = {{0, 3}, {99, 4}, {-5, 700}};
  auto imported = Import(File(GetParam(), p));
  EXPECT_TRUE(imported->messages().empty());
  EXPECT_EQ(FaceVerticesOf(imported->mesh(0), 0), (std::vector<int32_t>{-5, 99, 0}));
  EXPECT_EQ(FaceTexturesOf(imported->mesh(0), 0), (std::vector<int32_t>{700, 4, 3}));
}

// Joining materials, the export and a second import all meet such corners.
TEST_P(PolyhedronForms, CarriesCornersNamingMissingVerticesThroughExportAndBack) {
  CobPolyhedron p = Triangle();
  p.faces[0].pairs = {{0, 3}, {99, 4}, {-5, 700}};
  CobBuilder file;
  if (GetParam()) file.ascii();
  // The material's number 3 equals the face's material number and its parent is the polyhedron, so
  // the face has a material to be joined with before the export.
  file.polyhedron(7, 0, p).material(8, 7, CobMaterial{.number = 3}).end();
  auto imported = Import(file.text());
  MemoryStream exported;
  CobWriter writer(imported->services, imported->scene, exported, GetParam());
  ASSERT_EQ(writer.WriteFile(), 1);
  // The import reverses corners, so the export has to reverse them back. Otherwise this second
  // import would give 0, 99, -5 instead of the order checked below.
  auto again = Import(exported.text());
  EXPECT_TRUE(again->messages().empty());
  EXPECT_EQ(FaceVerticesOf(again->mesh(0), 0), (std::vector<int32_t>{-5, 99, 0}));
  EXPECT_EQ(FaceTexturesOf(again->mesh(0), 0), (std::vector<int32_t>{700, 4, 3}));
}

// Counts far beyond what the chunk holds must not reach the host as
// allocations; the polyhedron keeps what was there and the next chunk is read.
TEST_P(PolyhedronForms, CutsCountsToWhatTheChunkHolds) {
  // Each case overstates one count and leaves the others unset, so the remaining counts are
  // written as they really are.
  struct Case {
    const char* what;
    std::optional<long> vertices, textureVertices, faces, corners;
  };
  const Case cases[] = {
      {"vertices", 2000000000L, {}, {}, {}},
      {"texture vertices", {}, 2000000000L, {}, {}},
      {"faces", {}, {}, 2000000000L, {}},
      {"corners", {}, {}, {}, 65535L},
  };
  for (const Case& c : cases) {
    CobPolyhedron p = Triangle();
    p.vertexCount = c.vertices;
    p.textureVertexCount = c.textureVertices;
    p.faceCount = c.faces;
    p.faces[0].vertexCount = c.corners;
    CobBuilder file;
    if (GetParam()) file.ascii();
    // The group after the polyhedron shows that a bad count does not make the reader run past the
    // end of its chunk: it must still be found as the second object, with id 8.
    file.polyhedron(7, 0, p).group(8, 0, CobObjectBlocks{}).end();
    auto imported = Import(file.text());
    ASSERT_EQ(imported->objectCount(), 2) << c.what;
    EXPECT_EQ(imported->object(1)->GetId(), 8) << c.what;
    EXPECT_TRUE(imported->messages().empty()) << c.what;
    HostMesh* mesh = imported->mesh(0);
    // The triangle has 3 vertices, 6 texture vertices and 1 face, but with an inflated count the
    // data that follows a list may be taken for more entries. The test therefore sets a loose
    // upper bound instead of exact numbers.
    EXPECT_LE(mesh->VertexCount(), 50) << c.what;
    EXPECT_LE(mesh->TextureVertexCount(), 50) << c.what;
    EXPECT_LE(mesh->FaceCount(), 50) << c.what;
    for (int32_t f = 0; f < mesh->FaceCount(); ++f) {
      EXPECT_LE(mesh->FaceVertexCount(f), 50) << c.what;
    }
  }
}

// Here the chunk's size is as false as its count, so a limit taken from the size field would still
// allow two thousand million vertices. The count has to be held to the bytes really left in the
// file.
TEST_P(PolyhedronForms, CutsCountsToWhatACutFileHolds) {
  // The size field promises far more than the file has.
  CobPolyhedron p = Triangle();
  p.vertexCount = 2000000000L;
  CobBuilder file;
  if (GetParam()) file.ascii();
  // No end chunk follows, so the file stops right after the polyhedron's own bytes. The importer
  // reports one read error and still leaves the object in the scene.
  file.polyhedron(7, 0, p).sizeField(2000000000L);
  auto imported = Import(file.text());
  EXPECT_EQ(imported->messages(), std::vector<std::string>{"File read error."});
  EXPECT_LE(imported->mesh(0)->VertexCount(), 50);
}

// The second pair, <2,1>, breaks after its comma, so a pair must be read across the line end and
// not line by line. Vertex 3 does not exist in the triangle and is kept as read.
TEST(ImportPolyhedron, ReadsPairsSplitAcrossLines) {
  CobBuilder file;
  AsciiFaceLines(file, 1, {"Face verts 3 flags 0 mat 0", "<1,0> <2,", "1> <3,2>"});
  auto imported = Import(file.end().text());
  EXPECT_EQ(FaceVerticesOf(imported->mesh(0), 0), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(FaceTexturesOf(imported->mesh(0), 0), (std::vector<int32_t>{2, 1, 0}));
}

TEST(ImportPolyhedron, ReadsFacesOfThousandsOfCornersOnOneLine) {
  CobPolyhedron p;
  constexpr int kCorners = 5000;
  for (int i = 0; i < kCorners; ++i) p.vertices.push_back({float(i), 0, 0});
  // All corners share one texture vertex, so only the vertex numbers tell them apart.
  p.textureVertices = {{0, 0}};
  CobFace big;
  for (int i = 0; i < kCorners; ++i) big.pairs.emplace_back(i, 0);
  // A short face after the long one shows that the reader found the next head line.
  CobFace after;
  after.pairs = {{7, 0}, {8, 0}, {9, 0}};
  p.faces = {big, after};
  auto imported = Import(CobBuilder().ascii().polyhedron(7, 0, p).end().text());
  ASSERT_TRUE(imported->messages().empty());
  HostMesh* mesh = imported->mesh(0);
  ASSERT_EQ(mesh->FaceVertexCount(0), kCorners);
  const std::vector<int32_t> corners = FaceVerticesOf(mesh, 0);
  // Corners come out reversed, so index 4999 holds vertex 0 and index 0 holds vertex 4999.
  for (int k = 0; k < kCorners; ++k) ASSERT_EQ(corners[kCorners - 1 - k], k);
  EXPECT_EQ(FaceVerticesOf(mesh, 1), (std::vector<int32_t>{9, 8, 7}));
}

// Once a face has the number of pairs its head promised, the rest of that line is skipped, however
// long it is. If <5,5> or the <6,6> behind 600 spaces were left over, the reader would meet it
// where the second face's head should be.
TEST(ImportPolyhedron, DropsTextAfterTheLastPairOfAFace) {
  CobBuilder file;
  AsciiFaceLines(file, 2,
                 {"Face verts 2 flags 0 mat 0", "<1,0> <2,1> <5,5> " + std::string(600, ' ') + "<6,6>",
                  "Face verts 1 flags 0 mat 1", "<0,0>"});
  auto imported = Import(file.end().text());
  HostMesh* mesh = imported->mesh(0);
  EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(FaceVerticesOf(mesh, 1), (std::vector<int32_t>{0}));
}

// A "Hole" line has no material field, so its face falls to material number 0. A "Face" line with
// flag 8 is a hole too but keeps the number it gives, here 3.
TEST(ImportPolyhedron, KeepsTheMaterialOfAFlaggedHoleOnly) {
  CobBuilder file;
  AsciiFaceLines(file, 2, {"Hole verts 1", "<0,0>", "Face verts 1 flags 8 mat 3", "<1,1>"});
  file.material(20, 7, CobMaterial{.number = 3});
  file.material(21, 7, CobMaterial{.number = 0, .colour = {0, 1, 0}});
  auto imported = Import(file.end().text());
  HostMesh* mesh = imported->mesh(0);
  // Number 0 is green, number 3 white.
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 0), kMatColour).value_or(MaterialColour{})[0],
            0.0f);
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 1), kMatColour).value_or(MaterialColour{})[0],
            1.0f);
}

// In the binary form a flagged hole has a shorter head than a plain face. Reading a full head for
// the first face would start the second one at the wrong byte, and its flags and corners would no
// longer match.
TEST(ImportPolyhedron, GivesBinaryHolesAThreeByteHead) {
  CobPolyhedron p = Triangle();
  p.faces[0].flags = 8;
  CobFace second = p.faces[0];
  // Flag value 1 does not make a hole, so this face must get the plain visible flags.
  second.flags = 1;
  second.material = 0;
  p.faces.push_back(second);
  const std::string binary = CobBuilder().polyhedron(7, 0, p).end().text();
  auto imported = Import(binary);
  HostMesh* mesh = imported->mesh(0);
  ASSERT_EQ(mesh->FaceCount(), 2);
  EXPECT_EQ(mesh->FaceFlags(0), kFaceVisibleFlags | kFaceHoleFlag);
  EXPECT_EQ(mesh->FaceFlags(1), kFaceVisibleFlags);
  EXPECT_EQ(FaceVerticesOf(mesh, 1), (std::vector<int32_t>{2, 1, 0}));
}

// The word is matched without regard to case but must be the whole line. When "Transform 1" is
// refused, the four rows after it are not applied and the translation stays 0.
TEST(ImportPolyhedron, AcceptsTheTransformWordInAnyCaseAndNothingElse) {
  struct Case {
    const char* word;
    bool accepted;
  };
  for (const Case& c : {Case{"transform", true}, Case{"TRANSFORM", true},
                        Case{"Transform 1", false}}) {
    CobBuilder file;
    // Capturing c by reference works because the file is built and its text taken within the same
    // pass of the loop.
    file.ascii().chunk("Grou", 0, 1, 1, 0, [&c](CobBody& b) {
      b.line("Name G").line("center 0 0 0").line("x axis 1 0 0");
      b.line("y axis 0 1 0").line("z axis 0 0 1");
      b.line(c.word).line("1 0 0 5").line("0 1 0 0").line("0 0 1 0").line("0 0 0 1");
    });
    auto imported = Import(file.end().text());
    EXPECT_EQ(imported->object(0)->Transform().at(3, 0), c.accepted ? 5.0 : 0.0) << c.word;
  }
}

// A name of 300 characters must be consumed to its line end. If part of it stayed behind, the
// transform, vertices and faces after it would be looked for on the wrong lines.
TEST(ImportPolyhedron, ReadsAnOverlongNameLineWholeAndTheBlocksAfterIt) {
  CobPolyhedron p = Triangle();
  p.blocks.name = std::string(300, 'n');
  const float rows[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
  std::memcpy(p.blocks.transform, rows, sizeof rows);
  auto imported = Import(File(true, p));
  char name[400] = {};
  imported->object(0)->GetName(name, sizeof name);
  EXPECT_EQ(std::string(name), std::string(300, 'n'));
  EXPECT_EQ(imported->object(0)->Transform().at(3, 0), 5.0);
  EXPECT_EQ(imported->mesh(0)->VertexCount(), 3);
  EXPECT_EQ(imported->mesh(0)->FaceCount(), 1);
}

TEST_P(PolyhedronForms, AppliesHiddenBits) {
  // A marker that says the property must keep its default; it is not itself an expected value.
  constexpr intptr_t kUnchanged = -1;
  struct Case {
    int16_t value;
    intptr_t expected[4];  // properties 100, 101, 102, 223
  };
  const int properties[4] = {100, 101, 102, 223};
  // 0x888 has the bits 0x8, 0x80 and 0x800 set and changes three of the four properties. 0x100 is
  // a single bit and clears property 102 alone.
  for (const Case& c : {Case{0x888, {0, 0, kUnchanged, 1}},
                        Case{0x100, {kUnchanged, kUnchanged, 0, kUnchanged}}}) {
    CobBuilder file;
    if (GetParam()) file.ascii();
    file.polyhedron(7, 0, Triangle()).hidden(9, 7, c.value).end();
    auto imported = Import(file.text());
    // A fresh mesh supplies the default values, so they are not written down here. It is made
    // after the import, when index 0 already belongs to the imported object.
    HostObject* untouched = imported->scene.CreateMesh();
    for (int i = 0; i < 4; ++i) {
      const intptr_t expected = c.expected[i] == kUnchanged
                                    ? untouched->GetProperty(properties[i], 7)
                                    : c.expected[i];
      EXPECT_EQ(imported->object(0)->GetProperty(properties[i], 7), expected)
          << c.value << " property " << properties[i];
    }
  }
}

// One chunk has parent 0 and the other parent 55, which no object has. Both are passed over
// without a message and without making an object.
TEST(ImportPolyhedron, IgnoresHiddenBitsForNoObject) {
  auto imported = Import(CobBuilder().hidden(9, 0, 0x888).hidden(9, 55, 0x888).end().text());
  EXPECT_EQ(imported->objectCount(), 0);
  EXPECT_TRUE(imported->messages().empty());
}

TEST_P(PolyhedronForms, ShowsTheObjectNameAsProgress) {
  auto imported = Import(File(GetParam(), Triangle()));
  // The object's name is the third status text, so two others come before it. A progress text
  // added earlier in the import would move this index, and at() throws if there are fewer than
  // three.
  EXPECT_EQ(imported->services.statusTexts().at(2), "Tri");
}

}  // namespace
