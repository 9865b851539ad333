/*
 * Builds small scene files in memory, imports them and checks the host materials that result:
 * shading, facet angle, colours, maps, and which material each face is given. A test adds chunks
 * to a CobBuilder, as a rule closes it with end(), hands text() to Import and reads the scene back
 * through the helpers. Tests on the MaterialForms fixture run in ASCII and in binary through
 * InForm, while the plain tests stay with one form. Two values decide who gets a material: the
 * parent id of its chunk names the polyhedron, and its number is matched against the numbers on
 * the faces.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"
#include "tests/support/file_forms.h"
#include "tests/support/import_support.h"

namespace {

// A polyhedron (id 7) with one face per material number given.
CobPolyhedron FacesWithMaterials(const std::vector<uint16_t>& numbers) {
  CobPolyhedron p;
  p.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // All faces share the same three corners, so only the number tells them apart, and face i
  // carries numbers[i]: {1, 0, 1} puts number 1 on faces 0 and 2. No id is set here; callers pass
  // it to polyhedron().
  for (uint16_t number : numbers) {
    CobFace face;
    face.material = number;
    face.pairs = {{0, 0}, {1, 0}, {2, 0}};
    p.faces.push_back(face);
  }
  return p;
}

// Returns the builder it was given, so that calls chain. Callers pick the form before the first
// chunk and may then go on adding chunks to the file directly.
CobBuilder& InForm(CobBuilder& file, bool ascii) {
  return ascii ? file.ascii() : file.binary();
}

// An ASCII Mat1 chunk (id 1, no parent): a white phong record, then lines.
CobBuilder& AsciiMaterialLines(CobBuilder& file, int minor, std::vector<std::string> lines) {
  std::vector<std::string> body = {"mat# 0", "shader: phong  facet: auto30", "rgb 1,1,1",
                                   "alpha 1  ka 0.1  ks 0.5  exp 0  ior 1"};
  // The extra lines follow the complete record, which is where the map lines belong. The file is
  // left open, so the caller still has to call end().
  body.insert(body.end(), lines.begin(), lines.end());
  return file.ascii().lineChunk("Mat1", 0, minor, 1, 0, body);
}

// The parameter is true for ASCII and false for binary, as InForm takes it.
class MaterialForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, MaterialForms, ::testing::Values(true, false), FormName);

TEST_P(MaterialForms, SetsTheRecordsPropertiesWithClampedFactors) {
  // ks 3 lies above the range and must come out as a specular of 1. The ambient colour is the
  // colour times ka: 0.5 * 0.25 = 0.125. The facet angle goes in as degrees and comes out in
  // radians, 30 becoming 0.5235988.
  CobMaterial m{.number = 2, .shader = 'p', .facet = 'a', .facetAngle = 30,
                .colour = {0.5f, 0.5f, 0.5f}, .alpha = 0, .ka = 0.25f, .ks = 3};
  CobBuilder file;
  auto imported = Import(InForm(file, GetParam()).material(1, 0, m).end().text());
  ASSERT_EQ(imported->materialCount(), 1);
  HostMaterial* material = imported->material(0);
  // The host id is the record's number 2, not the chunk id 1.
  EXPECT_EQ(material->GetId(), 2);
  EXPECT_EQ(MaterialFloat(*material, kMatAlpha).value_or(0), 0.0f);
  EXPECT_FLOAT_EQ(MaterialFloat(*material, kMatFacetAngle).value_or(0), 0.5235988f);
  EXPECT_EQ(MaterialShading(*material), 2);
  EXPECT_EQ(MaterialColourOf(*material, kMatColour).value_or(MaterialColour{})[2], 0.5f);
  EXPECT_EQ(MaterialColourOf(*material, kMatAmbient).value_or(MaterialColour{})[0], 0.125f);
  EXPECT_EQ(MaterialColourOf(*material, kMatSpecular).value_or(MaterialColour{})[1], 1.0f);
}

TEST_P(MaterialForms, TakesShadingFromTheShaderLetter) {
  struct Case {
    char shader;
    intptr_t shading;  // -1: not set
  };
  // The letter 'f' must leave the shading alone, so its -1 is only a mark in this table and is
  // swapped for what a fresh material answers.
  for (const Case& c : {Case{'p', 2}, Case{'m', 3}, Case{'f', -1}}) {
    CobBuilder file;
    auto imported =
        Import(InForm(file, GetParam()).material(1, 0, CobMaterial{.shader = c.shader}).end().text());
    // A material never given a shading answers what the host starts with.
    const intptr_t unset = MaterialShading(*imported->scene.CreateMaterial());
    EXPECT_EQ(MaterialShading(*imported->material(0)), c.shading == -1 ? unset : c.shading)
        << c.shader;
  }
}

// The facet angle byte runs to 255 degrees, and smooth reads as the 180
// degrees the export writes for it.
TEST_P(MaterialForms, ReadsFacetAnglesUnsignedAndSmoothAsHalfATurn) {
  struct Case {
    char facet;
    uint8_t angle;
    float radians;
  };
  // 150 and 255 do not fit a signed byte: 150 would turn into -106 degrees. Read unsigned, 255
  // degrees are 4.4505896 radians.
  for (const Case& c : {Case{'a', 150, 2.6179938f}, Case{'a', 255, 4.4505896f},
                        Case{'s', 180, 3.1415927f}, Case{'f', 0, 0.0f}}) {
    CobBuilder file;
    CobMaterial m{.facet = c.facet, .facetAngle = c.angle};
    auto imported = Import(InForm(file, GetParam()).material(1, 0, m).end().text());
    // The cast makes a failure print the angle as a number instead of a character.
    EXPECT_FLOAT_EQ(MaterialFloat(*imported->material(0), kMatFacetAngle).value_or(0), c.radians)
        << c.facet << int(c.angle);
  }
}

TEST(ImportMaterial, ReadsShaderAndFacetWordsInAnyCase) {
  CobBuilder file;
  file.ascii().lineChunk("Mat1", 0, 5, 1, 0,
                         {"mat# 0", "shader: PHONG  facet: auto45", "rgb 1,0,0",
                          "alpha 0  ka 0.1  ks 0.5  exp 0  ior 1"});
  auto imported = Import(file.end().text());
  HostMaterial* material = imported->material(0);
  // PHONG gives the same shading as the letter 'p' in the binary record. The degrees follow the
  // word auto without a space, and 45 of them are 0.7853982 radians.
  EXPECT_EQ(MaterialShading(*material), 2);
  EXPECT_FLOAT_EQ(MaterialFloat(*material, kMatFacetAngle).value_or(0), 0.7853982f);
}

TEST_P(MaterialForms, ClampsANegativeAmbientFactorToZero) {
  CobBuilder file;
  // With a white colour the ambient channels equal the factor itself, so a ka that was not clamped
  // would show as -1.
  CobMaterial m{.colour = {1, 1, 1}, .ka = -1};
  auto imported = Import(InForm(file, GetParam()).material(1, 0, m).end().text());
  const MaterialColour ambient =
      MaterialColourOf(*imported->material(0), kMatAmbient).value_or(MaterialColour{});
  EXPECT_EQ(ambient[0], 0.0f);
  EXPECT_EQ(ambient[2], 0.0f);
}

TEST(ImportMaterial, MakesNoMaterialFromACutAsciiRecord) {
  CobBuilder file;
  // The lines for the colour and the factors are absent and no end() follows, so the text runs out
  // inside the record. A record cut like this must not leave a half-filled material behind.
  file.ascii().lineChunk("Mat1", 0, 5, 1, 0, {"mat# 0", "shader: phong  facet: auto30"});
  auto imported = Import(file.text());
  EXPECT_EQ(imported->materialCount(), 0);
}

TEST_P(MaterialForms, ReadsTextureAndBumpMaps) {
  CobMaterial m;
  // The 'e' map is dropped, yet it has to be read past to reach the bump map behind it. The
  // placement values differ between the two kept maps, so a value that lands in the wrong property
  // is noticed, and all are exact in a float, which allows EXPECT_EQ.
  m.maps = {CobMap{.kind = 't', .name = "wood.bmp", .offset = {0.5f, 0.25f}, .repeats = {2, 3}},
            CobMap{.kind = 'e', .name = "dropped.bmp"},
            CobMap{.kind = 'b', .name = "bump.bmp", .offset = {0.125f, 0.75f},
                   .repeats = {4, 5}, .amplitude = 0.5f}};
  CobBuilder file;
  auto imported = Import(InForm(file, GetParam()).material(1, 0, m).end().text());
  HostMaterial* material = imported->material(0);
  EXPECT_EQ(MaterialText(*material, kMatTextureFile, kTestTextCapacity), "wood.bmp");
  EXPECT_EQ(MaterialFloat(*material, kMatTextureRepeatS).value_or(0), 2.0f);
  EXPECT_EQ(MaterialFloat(*material, kMatTextureRepeatT).value_or(0), 3.0f);
  EXPECT_EQ(MaterialFloat(*material, kMatTextureOffsetS).value_or(0), 0.5f);
  EXPECT_EQ(MaterialFloat(*material, kMatTextureOffsetT).value_or(0), 0.25f);
  EXPECT_EQ(MaterialText(*material, kMatBumpFile, kTestTextCapacity), "bump.bmp");
  EXPECT_EQ(MaterialFloat(*material, kMatBumpRepeatS).value_or(0), 4.0f);
  EXPECT_EQ(MaterialFloat(*material, kMatBumpRepeatT).value_or(0), 5.0f);
  EXPECT_EQ(MaterialFloat(*material, kMatBumpOffsetS).value_or(0), 0.125f);
  EXPECT_EQ(MaterialFloat(*material, kMatBumpOffsetT).value_or(0), 0.75f);
  EXPECT_EQ(MaterialFloat(*material, kMatBumpAmplitude).value_or(0), 0.5f);
}

TEST_P(MaterialForms, ReadsVersionEightMapsWithAndWithoutADiffuseFactor) {
  for (const std::optional<float> diffuse : {std::optional<float>(0.6f), std::optional<float>()}) {
    CobMaterial m;
    m.diffuse = diffuse;
    m.maps = {CobMap{.kind = 't', .name = "wood.bmp", .repeats = {2, 3}},
              CobMap{.kind = 'b', .name = "bump.bmp", .amplitude = 0.5f}};
    CobBuilder file;
    // The last argument is the minor version of the chunk. The maps must read the same whether or
    // not the record holds the diffuse factor, and neither form may cause a message.
    auto imported = Import(InForm(file, GetParam()).material(1, 0, m, 8).end().text());
    HostMaterial* material = imported->material(0);
    EXPECT_EQ(MaterialText(*material, kMatTextureFile, kTestTextCapacity), "wood.bmp")
        << diffuse.has_value();
    EXPECT_EQ(MaterialFloat(*material, kMatTextureRepeatT).value_or(0), 3.0f)
        << diffuse.has_value();
    EXPECT_EQ(MaterialFloat(*material, kMatBumpAmplitude).value_or(0), 0.5f) << diffuse.has_value();
    EXPECT_TRUE(imported->messages().empty());
  }
}

TEST(ImportMaterial, TrimsAsciiMapNamesAndTheirNumberFromVersionSix) {
  struct Case {
    int minor;
    const char* line;
    const char* name;
  };
  for (const Case& c : {Case{6, "texture:   12wood.bmp  ", "wood.bmp"},
                        Case{5, "texture:   12wood.bmp  ", "12wood.bmp"},
                        Case{5, "TEXTURE:\tstone.bmp", "stone.bmp"},
                        Case{5, "texture:     ", "<none>"}}) {
    CobBuilder file;
    AsciiMaterialLines(file, c.minor, {c.line, "offset 0,0  repeats 2,2  flags 2"});
    auto imported = Import(file.end().text());
    HostMaterial* material = imported->material(0);
    EXPECT_EQ(MaterialText(*material, kMatTextureFile, kTestTextCapacity).value_or("<none>"),
              c.name)
        << c.line;
    // The placement line is still read when the name before it was blank.
    EXPECT_EQ(MaterialFloat(*material, kMatTextureRepeatS).value_or(0), 2.0f) << c.line;
  }
}

TEST(ImportMaterial, ReadsAnOverlongMapLineWholeAndThePlacementAfterIt) {
  CobBuilder file;
  // 259 characters: the longest file name a host keeps.
  AsciiMaterialLines(file, 5, {"texture: " + std::string(259, 'x'), "offset 0,0  repeats 2,3  flags 2"});
  auto imported = Import(file.end().text());
  EXPECT_EQ(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity),
            std::string(259, 'x'));
  // The name line is 9 + 259 = 268 characters long. Were it read only in part, its tail would be
  // taken for the placement line and the 3 would be lost.
  EXPECT_EQ(MaterialFloat(*imported->material(0), kMatTextureRepeatT).value_or(0), 3.0f);
}

TEST(ImportMaterial, SetsNoPlacementFromAnIncompletePlacementLine) {
  CobBuilder file;
  // The placement line lacks its flags, so even the repeats it does give are not set; the file
  // name from the line before stays.
  AsciiMaterialLines(file, 5, {"texture: a.bmp", "offset 0,0  repeats 2,2"});
  auto imported = Import(file.end().text());
  EXPECT_EQ(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity), "a.bmp");
  EXPECT_FALSE(MaterialFloat(*imported->material(0), kMatTextureRepeatS).has_value());
}

TEST(ImportMaterial, SkipsOverlongBinaryNamesButReadsTheirPlacement) {
  CobMaterial m;
  // 300 characters are more than the 259 a host keeps, so no name is set. The name's bytes must
  // still be skipped in full, or the repeats 6 and 7 would be read from the wrong place.
  m.maps = {CobMap{.kind = 't', .name = std::string(300, 'x'), .repeats = {6, 7}}};
  auto imported = Import(CobBuilder().material(1, 0, m).end().text());
  EXPECT_FALSE(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity));
  EXPECT_EQ(MaterialFloat(*imported->material(0), kMatTextureRepeatS).value_or(0), 6.0f);
  EXPECT_EQ(MaterialFloat(*imported->material(0), kMatTextureRepeatT).value_or(0), 7.0f);
}

TEST(ImportMaterial, EndsBinarySubRecordsAtAnUnknownTag) {
  CobBuilder file;
  file.chunk("Mat1", 0, 5, 1, 0, [](CobBody& b) {
    WriteMaterialBody(b, CobMaterial{});
    // A tag the reader does not know ends the list without a message. The texture map after it
    // would set late.bmp if reading went on.
    b.raw("x:");
    b.raw("t:").u8(2).counted("late.bmp").f32(0).f32(0).f32(1).f32(1);
  });
  auto imported = Import(file.end().text());
  EXPECT_FALSE(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity));
  EXPECT_TRUE(imported->messages().empty());
}

TEST_P(MaterialForms, GivesFacesTheMaterialOfTheirNumber) {
  CobBuilder file;
  InForm(file, GetParam()).polyhedron(7, 0, FacesWithMaterials({1, 0, 1}));
  file.material(10, 7, CobMaterial{.number = 0, .colour = {1, 0, 0}});
  file.material(11, 7, CobMaterial{.number = 1, .colour = {0, 1, 0}});
  // A second material with number 1 takes no face.
  file.material(12, 7, CobMaterial{.number = 1, .colour = {0, 0, 1}});
  auto imported = Import(file.end().text());
  HostMesh* mesh = imported->mesh(0);
  // Face 0 has number 1 and must be green from chunk 11; the blue of chunk 12 would give 0 here.
  // Face 1 has number 0 and is red.
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 0), kMatColour).value_or(MaterialColour{})[1],
            1.0f);
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 1), kMatColour).value_or(MaterialColour{})[0],
            1.0f);
  // Compares pointers: faces with the same number share one material object, not two equal ones.
  EXPECT_EQ(FaceMaterialOf(mesh, 2), FaceMaterialOf(mesh, 0));
}

TEST_P(MaterialForms, GivesEachPolyhedronItsOwnMaterialsWhateverTheOrderOfTheChunks) {
  CobBuilder file;
  InForm(file, GetParam()).polyhedron(7, 0, FacesWithMaterials({2, 0, 2, 1}));
  file.polyhedron(8, 0, FacesWithMaterials({1, 2}));
  // Materials of the two polyhedra interleaved, one number twice.
  file.material(10, 7, CobMaterial{.number = 2, .colour = {1, 0, 0}});
  file.material(11, 8, CobMaterial{.number = 2, .colour = {0, 1, 0}});
  file.material(12, 7, CobMaterial{.number = 2, .colour = {0, 0, 1}});
  file.material(13, 7, CobMaterial{.number = 1, .colour = {1, 1, 0}});
  file.material(14, 8, CobMaterial{.number = 1, .colour = {0, 1, 1}});
  auto imported = Import(file.end().text());
  // The null check lets a face without a material fail the comparison instead of crashing the
  // test. The copy into a vector compares and prints all three channels at once.
  auto colour = [&](int mesh, int32_t face) {
    const HostMaterial* material = FaceMaterialOf(imported->mesh(mesh), face);
    const MaterialColour rgb =
        material ? MaterialColourOf(*material, kMatColour).value_or(MaterialColour{})
                 : MaterialColour{};
    return std::vector<float>(rgb.begin(), rgb.end());
  };
  using Rgb = std::vector<float>;
  // Number 2 means red from chunk 10 in the first mesh, not the later blue of chunk 12, but green
  // from chunk 11 in the second. Number 1 likewise is yellow in one and cyan in the other.
  EXPECT_EQ(colour(0, 0), (Rgb{1, 0, 0}));
  EXPECT_EQ(colour(0, 2), (Rgb{1, 0, 0}));
  EXPECT_EQ(colour(0, 3), (Rgb{1, 1, 0}));
  EXPECT_EQ(colour(1, 0), (Rgb{0, 1, 1}));
  EXPECT_EQ(colour(1, 1), (Rgb{0, 1, 0}));
}

TEST_P(MaterialForms, GivesUnclaimedNumbersTheMaterialNumberedZero) {
  CobBuilder file;
  InForm(file, GetParam()).polyhedron(7, 0, FacesWithMaterials({7, 1}));
  file.material(11, 7, CobMaterial{.number = 1, .colour = {0, 1, 0}});
  // Its parent id is 0: it takes no face, but stands as number 0.
  file.material(10, 0, CobMaterial{.number = 0, .colour = {1, 0, 0}});
  auto imported = Import(file.end().text());
  HostMesh* mesh = imported->mesh(0);
  // No material has number 7, so face 0 falls back to number 0. That material comes second in the
  // file, so a fallback to the first one would give green and fail.
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 0), kMatColour).value_or(MaterialColour{})[0],
            1.0f);
  EXPECT_EQ(MaterialColourOf(*FaceMaterialOf(mesh, 1), kMatColour).value_or(MaterialColour{})[1],
            1.0f);
}

TEST_P(MaterialForms, GivesFacesTheFirstMaterialWhenNoneIsNumberedZero) {
  CobBuilder file;
  InForm(file, GetParam()).polyhedron(7, 0, FacesWithMaterials({0}));
  // Number 4 with parent 0 matches neither the face's number nor its polyhedron, and no material
  // is numbered 0, so the first material of the scene is what remains.
  file.material(11, 0, CobMaterial{.number = 4, .colour = {0, 1, 0}});
  auto imported = Import(file.end().text());
  EXPECT_EQ(FaceMaterialOf(imported->mesh(0), 0), imported->material(0));
}

TEST_P(MaterialForms, MakesAMidGreyPhongMaterialWhenTheSceneHasNone) {
  CobBuilder file;
  InForm(file, GetParam()).polyhedron(7, 0, FacesWithMaterials({0, 5}));
  auto imported = Import(file.end().text());
  // Numbers 0 and 5 are both unclaimed, yet only one material is made and both faces share it.
  ASSERT_EQ(imported->materialCount(), 1);
  HostMesh* mesh = imported->mesh(0);
  HostMaterial* fallback = FaceMaterialOf(mesh, 0);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(FaceMaterialOf(mesh, 1), fallback);
  EXPECT_EQ(MaterialColourOf(*fallback, kMatColour).value_or(MaterialColour{})[1], 0.5f);
  EXPECT_EQ(MaterialShading(*fallback), 2);
}

// The grey fallback is made only for faces that need it; a group has none, so the scene stays
// without materials.
TEST(ImportMaterial, MakesNoMaterialForAGroupWithoutFaces) {
  auto imported = Import(CobBuilder().group(1, 0, CobObjectBlocks{}).end().text());
  EXPECT_EQ(imported->materialCount(), 0);
}

}  // namespace
