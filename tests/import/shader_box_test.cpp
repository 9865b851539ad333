// Shader boxes: the texture map that later writers name only in the colour
// shader of a material's ShBx chunk, in both forms.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/module.h"
#include "host/material_maps.h"
#include "plugin/operations.h"
#include "tests/support/cob_builder.h"
#include "tests/support/file_forms.h"
#include "tests/support/import_support.h"

namespace {

// One parameter described twice: the ASCII form uses asciiText, the binary form uses type with
// value or text. Nothing ties the two together, so whoever changes one must change the other, as
// in "float 2" beside type 3 and value 2.
struct ShaderParameter {
  std::string name;
  std::string asciiText;  // "float 2", "string \"dwarf.jpg\""...
  int32_t type;           // binary type code
  float value = 0;        // float and bool
  std::string text;       // string
};

// A shader box whose colour shader is shaderName with these parameters,
// then the three other shaders as the later writers write them (with their
// Flags lines and fields).
CobBuilder& ShaderBox(CobBuilder& file, long id, long parent, const char* shaderName,
                      const std::vector<ShaderParameter>& parameters) {
  // The capture copies the parameter list but only the pointer of shaderName, so that string must
  // live until the builder has run the callback. The callers pass string literals.
  return file.chunk("ShBx", 0, 4, id, parent, [=](CobBody& b) {
    const bool texture = std::string(shaderName) == "caligari texture";
    if (b.ascii()) {
      b.line("Shader class: color")
          .linef("Shader name: \"%s\" (%s)", texture ? "texture map" : "plain color", shaderName)
          .linef("Number of parameters: %d", static_cast<int>(parameters.size()));
      for (const ShaderParameter& p : parameters) b.line(p.name + ": " + p.asciiText);
      b.line("Flags: 3")
          .line("Shader class: transparency")
          .line("Shader name: \"none\" (none)")
          .line("Number of parameters: 0")
          .line("Flags: 3");
      return;
    }
    // Class byte 0 here and 1 at the end take the place of the "color" and "transparency" lines of
    // the ASCII branch. Names are written with their length, and the parameter count comes before
    // the parameters.
    b.u8(0).counted(shaderName).i32(static_cast<int32_t>(parameters.size()));
    for (const ShaderParameter& p : parameters) {
      b.counted(p.name).i32(p.type);
      // Each type code has its own value layout: 3 is one float, 6 a 32-bit integer, 7 three
      // floats and 10 a counted string. A code with no branch here, such as 99, gets its name and
      // code but no value bytes.
      if (p.type == 3) b.f32(p.value);
      if (p.type == 6) b.i32(static_cast<int32_t>(p.value));
      if (p.type == 7) b.f32(p.value).f32(p.value).f32(p.value);
      if (p.type == 10) b.counted(p.text);
    }
    b.i16(3).u8(1).counted("none").i32(0).i16(3);
  });
}

// asciiName reaches only the ASCII text; the binary form takes its name from the text field. The
// two repeats and two offsets are all different, so values put in the wrong place show up.
std::vector<ShaderParameter> TextureParameters(const std::string& asciiName) {
  return {{"file name", "string " + asciiName, 10, 0, "dwarf.jpg"},
          {"S repeat", "float 2", 3, 2},
          {"T repeat", "float 3", 3, 3},
          {"S offset", "float 0.25", 3, 0.25f},
          {"T offset", "float 0.5", 3, 0.5f},
          {"animate", "bool 0", 6, 0},
          {"filter", "bool 1", 6, 1}};
}

// The shape only gives the material an object to belong to. It has no texture vertices, although
// its pairs name number 0.
CobPolyhedron Triangle() {
  CobPolyhedron p;
  p.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CobFace face;
  face.pairs = {{0, 0}, {1, 0}, {2, 0}};
  p.faces = {face};
  return p;
}

struct Placement {
  float values[4];
  // The comparison is exact. That works because 2, 3, 0.25 and 0.5 have exact float values and
  // pass through either form without rounding.
  bool operator==(const Placement&) const = default;
};
Placement PlacementOf(const HostMaterial* material) {
  Placement p{};
  // The order is S repeat, T repeat, S offset, T offset, as in the values the tests expect. A
  // property that is not set reads as 0, which none of those values is, so a missing one fails the
  // comparison.
  constexpr std::array<int, 4> properties = RepeatsThenOffsets(kTextureMapProperties);
  for (int i = 0; i < 4; ++i) p.values[i] = MaterialFloat(*material, properties[i]).value_or(0);
  return p;
}

class ShaderBoxForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, ShaderBoxForms, ::testing::Values(true, false), FormName);

TEST_P(ShaderBoxForms, TakesTheTextureAndItsPlacementFromTheColourShader) {
  // In ASCII the file name may stand with or without quotes, and the quotes must not become part
  // of the stored name. In binary both passes write the same name.
  for (const char* asciiName : {"\"dwarf.jpg\"", "dwarf.jpg"}) {
    CobBuilder file;
    (GetParam() ? file.ascii() : file.binary()).polyhedron(1, 0, Triangle());
    file.material(2, 1, CobMaterial{}, 8);
    // The links run by id: the box has parent 2, the material, and the material has parent 1, the
    // polyhedron.
    ShaderBox(file, 3, 2, "caligari texture", TextureParameters(asciiName)).end();
    auto imported = Import(file.text());
    EXPECT_TRUE(imported->messages().empty());
    ASSERT_EQ(imported->materialCount(), 1);
    EXPECT_EQ(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity), "dwarf.jpg")
        << asciiName;
    EXPECT_EQ(PlacementOf(imported->material(0)), (Placement{{2, 3, 0.25f, 0.5f}}));
  }
}

// When both name a texture, the file name comes from the material's own record and the repeats and
// offsets from the box: "wood.bmp" stays, placed by 2, 3, 0.25 and 0.5.
TEST_P(ShaderBoxForms, KeepsTheTextureRecordsNameButTakesTheBoxsPlacement) {
  CobMaterial material;
  CobMap texture;
  texture.name = "wood.bmp";
  material.maps = {texture};
  CobBuilder file;
  (GetParam() ? file.ascii() : file.binary()).polyhedron(1, 0, Triangle());
  file.material(2, 1, material);
  ShaderBox(file, 3, 2, "caligari texture", TextureParameters("dwarf.jpg")).end();
  auto imported = Import(file.text());
  ASSERT_EQ(imported->materialCount(), 1);
  EXPECT_EQ(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity), "wood.bmp");
  EXPECT_EQ(PlacementOf(imported->material(0)), (Placement{{2, 3, 0.25f, 0.5f}}));
}

TEST_P(ShaderBoxForms, ChangesNothingForOtherShadersOrADamagedBox) {
  struct Case {
    const char* what;
    const char* shader;
    std::vector<ShaderParameter> parameters;
  };
  std::vector<ShaderParameter> damaged = TextureParameters("dwarf.jpg");
  // The unknown type goes in after the file name, so the name has already been read when the
  // damage is met. The importer must then drop the whole box and not keep the half it understood.
  damaged.insert(damaged.begin() + 1, {"odd", "odd 1", 99, 0});
  // The second case has all the texture's parameters under another shader name, so the shader's
  // name decides and not the parameter names. In ASCII the third case is a texture shader with no
  // parameters at all, hence with no file name to take.
  const Case cases[] = {
      {"plain colour", "plain", {{"colour", "color (255, 0, 0)", 7, 1}}},
      {"another shader named like a texture's parameters", "wood", TextureParameters("dwarf.jpg")},
      {"damaged", "caligari texture", GetParam() ? std::vector<ShaderParameter>{} : damaged},
  };
  for (const Case& c : cases) {
    CobBuilder file;
    (GetParam() ? file.ascii() : file.binary()).polyhedron(1, 0, Triangle());
    file.material(2, 1, CobMaterial{});
    ShaderBox(file, 3, 2, c.shader, c.parameters).end();
    auto imported = Import(file.text());
    EXPECT_TRUE(imported->messages().empty()) << c.what;
    ASSERT_EQ(imported->materialCount(), 1) << c.what;
    // Both values must be absent, not merely zero, so that the material looks as if it had no box.
    EXPECT_FALSE(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity))
        << c.what;
    EXPECT_FALSE(MaterialFloat(*imported->material(0), kMatTextureRepeatS).has_value()) << c.what;
  }
}

// A box under no material chunk gives nobody its texture.
TEST_P(ShaderBoxForms, IgnoresABoxOfNoMaterial) {
  CobBuilder file;
  (GetParam() ? file.ascii() : file.binary()).polyhedron(1, 0, Triangle());
  file.material(2, 1, CobMaterial{});
  // Parent 7 matches no chunk in this file. The box comes directly after material 2, so this also
  // shows that a box is joined by its parent id and not by its position.
  ShaderBox(file, 3, 7, "caligari texture", TextureParameters("dwarf.jpg")).end();
  auto imported = Import(file.text());
  EXPECT_TRUE(imported->messages().empty());
  ASSERT_EQ(imported->materialCount(), 1);
  EXPECT_FALSE(MaterialText(*imported->material(0), kMatTextureFile, kTestTextCapacity));
}

// A file converted to the other form and back keeps where its texture sits.
TEST_P(ShaderBoxForms, AConvertedFileKeepsItsTexturePlacement) {
  CobBuilder file;
  (GetParam() ? file.ascii() : file.binary()).polyhedron(1, 0, Triangle());
  file.material(2, 1, CobMaterial{}, 8);
  ShaderBox(file, 3, 2, "caligari texture", TextureParameters("\"dwarf.jpg\"")).end();
  auto first = Import(file.text());
  first->services.SetIntSetting(kPluginId, "Rescale", 0);
  // With the form parameter this covers all four pairs of source and target form. Both exports
  // start from the same scene, so the second pass also shows that the first export left the
  // placement in it unchanged.
  for (const bool ascii : {true, false}) {
    MemoryStream out;
    ASSERT_EQ(ExportFile(first->services, first->scene, out, ascii), 1);
    auto again = Import(out.text());
    ASSERT_EQ(again->materialCount(), 1);
    EXPECT_EQ(MaterialText(*again->material(0), kMatTextureFile, kTestTextCapacity), "dwarf.jpg")
        << ascii;
    EXPECT_EQ(PlacementOf(again->material(0)), (Placement{{2, 3, 0.25f, 0.5f}})) << ascii;
  }
}

}  // namespace
