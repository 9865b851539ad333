// ASCII numbers beyond 32 bits read alike in both builds, whose C libraries'
// long differ in width: ids, flags and numbers keep their low bits; a size,
// count or corner index outside its field is no size, count or index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/import_support.h"

namespace {

// An ASCII chunk: its header line up to "Size", then the body lines; the
// size is counted as the format does.
std::string AsciiChunk(const std::string& head, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) body += line + "\n";
  char size[16];
  // The size is the body's bytes plus one, in eight digits: the body "Hidden 4294969352" has 17
  // characters and a newline, so its size is 00000019.
  std::snprintf(size, sizeof size, "%08d", static_cast<int>(body.size() + 1));
  return head + " Size " + size + "\n" + body;
}

// The object lines that come before a chunk's own data: name, centre, axes and an identity
// transform. They serve alone as the body of a group and, through Blocks, as the start of a
// polyhedron.
const std::vector<std::string> kBlocks = {
    "Name Object", "center 0 0 0", "x axis 1 0 0", "y axis 0 1 0", "z axis 0 0 1",
    "Transform",   "1 0 0 0",      "0 1 0 0",      "0 0 1 0",      "0 0 0 1"};

// Takes the body by value, so the insertion in front changes only the copy.
std::vector<std::string> Blocks(std::vector<std::string> body) {
  body.insert(body.begin(), kBlocks.begin(), kBlocks.end());
  return body;
}

std::string AsciiFile(const std::string& chunks) {
  // The closing chunk has an empty body, so by the same count its size is 1.
  return CobBuilder::StandardHeader(true) + chunks + "END  V1.00 Id 0 Parent 0 Size 00000001\n";
}

TEST(ImportNumberRange, IdsBeyondThirtyOneBitsKeepTheirThirtyTwoBits) {
  const std::string file = AsciiFile(AsciiChunk("Grou V0.01 Id 3000000000 Parent 0", kBlocks) +
                                     AsciiChunk("Grou V0.01 Id 7 Parent 3000000000", kBlocks) +
                                     AsciiChunk("Grou V0.01 Id 8 Parent 7295854468608", kBlocks) +
                                     AsciiChunk("Grou V0.01 Id 9 Parent -1294967296", kBlocks));
  auto imported = Import(file);
  EXPECT_TRUE(imported->messages().empty());
  ASSERT_EQ(imported->objectCount(), 4);
  HostObject* top = imported->object(0);
  // 3000000000 is above 2147483647, so a signed 32-bit id holds it as -1294967296; the cast
  // compares the bits as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(top->GetId()), 3000000000u);
  EXPECT_EQ(imported->object(1)->Parent(), top);
  // 7295854468608 is 1698 * 2^32 + 3000000000.
  EXPECT_EQ(imported->object(2)->Parent(), top);
  // -1294967296 + 2^32 is 3000000000, so the negative parent names the same object.
  EXPECT_EQ(imported->object(3)->Parent(), top);
}

TEST(ImportNumberRange, ASizeBeyondItsFieldEndsTheChunksAsUnreadable) {
  // 4294967306 is 2^32 + 10 and would pass for 10 if cut to its low bits, 2147483648 is one above
  // the signed 32-bit range, and the last is too large even for 64 bits. The group before the bad
  // header is kept.
  for (const char* size : {"4294967306", "2147483648", "99999999999999999999"}) {
    const std::string file = AsciiFile(AsciiChunk("Grou V0.01 Id 1 Parent 0", kBlocks) +
                                       "Grou V0.01 Id 2 Parent 0 Size " + size + "\n");
    auto imported = Import(file);
    EXPECT_EQ(imported->messages(), std::vector<std::string>{"File read error."}) << size;
    EXPECT_EQ(imported->objectCount(), 1) << size;
  }
}

TEST(ImportNumberRange, CountsBeyondTheirFieldAreNoCounts) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
    int32_t vertices;
    int32_t faces;
  };
  // Cut to their low bits these counts would look right: 4294967299 is 2^32 + 3, 4294967297 is
  // 2^32 + 1, and -65533 is 3 in 16 bits. What was read before the bad count stays: the vertices
  // when a face count fails, and the first face when the second one's corner count does.
  const Case cases[] = {
      {"vertex count", {"World Vertices 4294967299", "0 0 0", "1 0 0", "0 1 0"}, 0, 0},
      {"face count",
       {"World Vertices 3", "0 0 0", "1 0 0", "0 1 0", "Texture Vertices 0", "Faces 4294967297",
        "Face verts 3 flags 0 mat 0", "<0,0> <1,0> <2,0>"},
       3,
       0},
      {"corner count",
       {"World Vertices 3", "0 0 0", "1 0 0", "0 1 0", "Texture Vertices 0", "Faces 2",
        "Face verts 3 flags 0 mat 0", "<0,0> <1,0> <2,0>", "Face verts 4294967299 flags 0 mat 0",
        "<0,0> <1,0> <2,0>"},
       3,
       1},
      {"16-bit corner count",
       {"World Vertices 3", "0 0 0", "1 0 0", "0 1 0", "Texture Vertices 0", "Faces 1",
        "Face verts -65533 flags 0 mat 0", "<0,0> <1,0> <2,0>"},
       3,
       0},
  };
  for (const Case& c : cases) {
    auto imported = Import(AsciiFile(AsciiChunk("PolH V0.04 Id 1 Parent 0", Blocks(c.body))));
    ASSERT_EQ(imported->objectCount(), 1) << c.what;
    EXPECT_EQ(imported->mesh(0)->VertexCount(), c.vertices) << c.what;
    EXPECT_EQ(imported->mesh(0)->FaceCount(), c.faces) << c.what;
  }
}

TEST(ImportNumberRange, CornerIndicesBeyondThirtyTwoBitsNameNoVertex) {
  // Cut to 32 bits, 4294967296 would name vertex 0 and -2147483649 would become 2147483647; both
  // must give -1 instead. 2147483647 itself fits and is kept, though the mesh has only three
  // vertices, and the oversized texture index beside it does not disturb it.
  auto imported = Import(AsciiFile(
      AsciiChunk("PolH V0.04 Id 1 Parent 0",
                 Blocks({"World Vertices 3", "0 0 0", "1 0 0", "0 1 0", "Texture Vertices 0",
                         "Faces 1", "Face verts 3 flags 4294967304 mat 4294967297",
                         "<4294967296,0> <-2147483649,0> <2147483647,99999999999>"}))));
  ASSERT_EQ(imported->objectCount(), 1);
  HostMesh* mesh = imported->mesh(0);
  ASSERT_EQ(mesh->FaceCount(), 1);
  // Pairs are listed reversed in the file.
  EXPECT_EQ(FaceVerticesOf(mesh, 0), (std::vector<int32_t>{2147483647, -1, -1}));
  // Flags 2^32 + 8: the hole bit of the low bits.
  EXPECT_NE(mesh->FaceFlags(0) & kFaceHoleFlag, 0u);
}

TEST(ImportNumberRange, FlagsAndNumbersKeepTheirLowBits) {
  // Number fields differ in width: the face's mat 65537 is 2^16 + 1 and keeps 16 bits, while mat#
  // 4294967297 is 2^32 + 1. Both come out as 1, which is why the face finds this material.
  const std::string file = AsciiFile(
      AsciiChunk("PolH V0.04 Id 1 Parent 0",
                 Blocks({"World Vertices 3", "0 0 0", "1 0 0", "0 1 0", "Texture Vertices 0",
                         "Faces 1", "Face verts 3 flags 0 mat 65537", "<0,0> <1,0> <2,0>"})) +
      AsciiChunk("Hidn V0.01 Id 3 Parent 1", {"Hidden 4294969352"}) +
      AsciiChunk("Mat1 V0.05 Id 2 Parent 1",
                 {"mat# 4294967297", "shader: phong  facet: auto4294967326", "rgb 1,0,0",
                  "alpha 1  ka 0.1  ks 0.5  exp 0  ior 1"}));
  auto imported = Import(file);
  ASSERT_EQ(imported->materialCount(), 1);
  HostMaterial* material = imported->material(0);
  EXPECT_EQ(material->GetId(), 1);
  // auto 2^32 + 30: thirty degrees.
  EXPECT_FLOAT_EQ(MaterialFloat(*material, kMatFacetAngle).value_or(0), 0.5235988f);
  EXPECT_EQ(FaceMaterialOf(imported->mesh(0), 0), material);
  // Hidden 2^32 + 0x808: the record bit 0x800 and bit 8.
  EXPECT_EQ(imported->object(0)->GetProperty(223, 0), 1);
  // The default of -1 tells a property set to 0 from one that was not set.
  EXPECT_EQ(imported->object(0)->GetProperty(100, -1), 0);
}

}  // namespace
