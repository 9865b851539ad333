#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/material_properties.h"
#include "tests/support/cob_builder.h"
#include "tests/support/export_fixture.h"

namespace {

using namespace std::string_literals;

// One material with the smoothing angles around it, and the record text expected from them.
struct MaterialCase {
  const char* what;
  Vec3f colour, ambient, specular;
  intptr_t shading;
  bool sceneAngle;  // scene property 21 at 30 degrees
  float meshAngle;  // mesh property 300; NaN: absent
  std::vector<std::string> lines;  // the four record lines
};

// NaN is unequal even to itself, so this mark has to be looked for with std::isnan, not with ==.
const float kAbsent = std::nanf("");

// The Mat1 and ShBx chunks of a material written under polyhedron 16.
std::string MaterialChunks(ExportHost& host, HostMaterial* material,
                           HostObject* object, bool ascii, int number = 0) {
  return host.Chunks(ascii, [&](CobWriter& w) {
    w.WriteMaterial(number, material, object->Mesh(), 16);
  });
}

// Takes text that ends in a newline and returns its lines without the newlines; empty text gives
// none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Colours are multiplied by about 1.111 and, if a part then exceeds 1, divided by the largest:
// 1.8, 0.9, 0 becomes 2, 1, 0 and is written 1.0, 0.5, 0.0. ka and ks are the ambient and specular
// means over the written colour's mean, at most 1: 0.9 over 0.5 is 1.8 and gives ks 1. A black
// colour has no mean to divide by, so both become 0.1.
TEST(ExportMaterial, WritesTheRecordLinesOfTheEdgeCases) {
  // A mesh angle of zero or more goes before the scene's; a negative one is passed over, so -1
  // leaves the scene's 30 degrees. Half a turn is written as smooth. Fractions are cut, 28.65 to
  // 28, but a value a hair under a whole degree counts as that degree. With neither angle the
  // result is -57, which is -1 radian in degrees, cut.
  const MaterialCase cases[] = {
      {"grey phong", {0.9f, 0.9f, 0.9f}, {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, 2,
       true, kAbsent,
       {"mat# 0", "shader: phong  facet: auto30", "rgb 1.0,1.0,1.0",
        "alpha 0  ka 0.3  ks 0.6  exp 0  ior 1"}},
      {"ks clamped", {0.45f, 0.45f, 0.45f}, {0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}, 1,
       true, kAbsent,
       {"mat# 0", "shader: phong  facet: auto30", "rgb 0.5,0.5,0.5",
        "alpha 0  ka 0.2  ks 1  exp 0  ior 1"}},
      {"black", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0, true, kAbsent,
       {"mat# 0", "shader: flat  facet: auto30", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
      {"bright", {1.8f, 0.9f, 0}, {0, 0, 0}, {0, 0, 0}, 3, true, kAbsent,
       {"mat# 0", "shader: metal  facet: auto30", "rgb 1.0,0.5,0.0",
        "alpha 0  ka 0  ks 0  exp 0  ior 1"}},
      {"smooth mesh", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 7, false, 3.14159265f,
       {"mat# 0", "shader: phong  facet: smooth", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
      {"negative mesh angle", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2, true, -1.0f,
       {"mat# 0", "shader: phong  facet: auto30", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
      // 40 degrees as float radians is a hair under 40; 28.65 is not whole.
      {"whole degrees", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2, false,
       40 * 0.017453292f,
       {"mat# 0", "shader: phong  facet: auto40", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
      {"fraction truncated", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2, false, 0.5f,
       {"mat# 0", "shader: phong  facet: auto28", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
      {"no angles", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2, false, kAbsent,
       {"mat# 0", "shader: phong  facet: auto-57", "rgb 0.0,0.0,0.0",
        "alpha 0  ka 0.1  ks 0.1  exp 0  ior 1"}},
  };
  for (const MaterialCase& c : cases) {
    ExportHost host;
    // 0.5236 radians is 30 degrees.
    if (c.sceneAngle) host.scene.SetSmoothingAngle(0.5236f);
    HostMaterial* material =
        AddMaterial(host.scene, c.colour, c.ambient, c.specular, c.shading);
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    if (!std::isnan(c.meshAngle)) SetMeshSmoothingAngle(object, c.meshAngle);
    const std::vector<std::string> lines =
        Lines(MaterialChunks(host, material, object, true));
    ASSERT_GE(lines.size(), 5u) << c.what;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5), c.lines)
        << c.what;
  }
}

// 0 is flat and 3 is metal; the others tried, 7 included, come out as phong.
TEST(ExportMaterial, NamesEveryShadingValue) {
  const struct {
    intptr_t shading;
    char letter;
  } cases[] = {{0, 'f'}, {1, 'p'}, {2, 'p'}, {3, 'm'}, {7, 'p'}};
  for (const auto& c : cases) {
    ExportHost host;
    HostMaterial* material = AddMaterial(host.scene, {1, 1, 1}, {}, {}, c.shading);
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    const std::string binary = MaterialChunks(host, material, object, false);
    // Behind the 20-byte chunk header and the two bytes of the material number.
    EXPECT_EQ(binary[20 + 2], c.letter) << c.shading;
  }
}

TEST(ExportMaterial, WritesTheBinaryRecord) {
  ExportHost host;
  HostMaterial* material =
      AddMaterial(host.scene, {0.9f, 0.9f, 0.9f}, {0.3f, 0.3f, 0.3f},
                  {0.6f, 0.6f, 0.6f}, 2);
  const float alpha = 0.25f;
  SetMaterialFloat(*material, kMatAlpha, alpha);
  HostObject* object = AddMesh(host.scene, {}, {}, {});
  // The number is written in 16 bits, so 0x10002 arrives as 2.
  const std::string written = MaterialChunks(host, material, object, false, 0x10002);

  // The colour is brightened, clamped and divided by its largest part; ka
  // and ks are the means relative to the written colour's mean.
  float colour[3] = {0.9f * 1.1111112f, 0.9f * 1.1111112f, 0.9f * 1.1111112f};
  // The expected values go through float steps of their own instead of being typed in as decimals,
  // since the record is compared bit for bit.
  for (float& c : colour) c /= 0.9f * 1.1111112f;
  const float mean = (colour[0] + colour[1] + colour[2]) * 0.33333334f;
  const float ka = (0.3f + 0.3f + 0.3f) * 0.33333334f / mean;
  const float ks = (0.6f + 0.6f + 0.6f) * 0.33333334f / mean;
  CobBuilder expected;
  // Number 2 bytes, shader and facet letters 2, angle 1 and eight floats 32: the 37 bytes that
  // other tests skip. With no angle set the angle is -57, which as an unsigned byte is 199, or
  // 0xC7.
  expected.chunk("Mat1", 0, 5, material->GetId(), 16, [&](CobBody& b) {
    b.i16(2).raw("pa").u8(0xC7);
    // Red, green, blue, alpha, ka, ks, exponent and refraction, in the order of the text form.
    for (float f : {colour[0], colour[1], colour[2], alpha, ka, ks, 0.f, 1.f}) b.f32(f);
  });
  const std::string record = expected.binary().text().substr(32);
  // The chunk header is compared too, and with it the size, so nothing may follow the record
  // inside Mat1.
  EXPECT_EQ(written.substr(0, record.size()), record);
}

TEST(ExportMaterial, WritesASmoothBinaryRecordWithAngle180) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  HostObject* object = AddMesh(host.scene, {}, {}, {});
  SetMeshSmoothingAngle(object, 3.14159265f);
  const std::string written = MaterialChunks(host, material, object, false);
  // The facet letter follows the header, the number and the shader letter; 0xB4 is 180, the angle
  // that goes with a smooth facet.
  EXPECT_EQ(written.substr(20 + 3, 2), "s\xB4"s);
}

// The box takes the material's id plus 1 and has the material as parent. Unlike the Mat1 record,
// it holds the colour as set, without brightening. The text form scales each part to 255 and cuts
// the fraction: 0.5 gives 127.5 and is written 127, 0.9 gives 229. The binary form keeps the
// floats.
TEST(ExportMaterial, WritesThePlainShaderBoxInBothForms) {
  for (const bool ascii : {true, false}) {
    ExportHost host;
    HostMaterial* material =
        AddMaterial(host.scene, {0.5f, 1, 0.9f}, {}, {0.2f, 0.4f, 0.6f});
    SetMaterialFloat(*material, kMatAlpha, 0.5f);
    SetMaterialFloat(*material, kMatExponent, 12);
    SetMaterialFloat(*material, kMatMirror, 0.25f);
    SetMaterialFloat(*material, kMatRefraction, 1.5f);
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    const int32_t id = material->GetId();

    CobBuilder expected;
    expected.chunk("ShBx", 0, 1, id + 1, id, [&](CobBody& b) {
      if (b.ascii()) {
        b.line("Shader class: color")
            .line("Shader name: \"plain color\" (plain)")
            .line("Number of parameters: 1")
            .line("colour: color (127, 255, 229)")
            .line("Shader class: transparency")
            .line("Shader name: \"plain transparency\" (c_alpha)")
            .line("Number of parameters: 1")
            .line("alpha: float 0.5")
            .line("Shader class: reflectance")
            .line("Shader name: \"caligari phong\" (caligari phong)")
            .line("Number of parameters: 8")
            .line("ambient factor: float 0.1")
            .line("diffuse factor: float 0.75")
            .line("specular factor: float 0.5")
            .line("exponent: float 12")
            .line("specular colour: color (51, 102, 153)")
            .line("transmission factor: float 0")
            .line("mirror factor: float 0.25")
            .line("refraction: float 1.5")
            .line("Shader class: displacement")
            .line("Shader name: \"none\" (none)")
            .line("Number of parameters: 0");
        return;
      }
      // The binary form gives each shader class as a number, 0 to 3 in the order of the text
      // above, and just the name that stands in brackets there. A parameter is its name, a type
      // number and the value; 7 is a colour and 3 a float.
      b.u8(0).counted("plain").i32(1);
      b.counted("colour").i32(7).f32(0.5f).f32(1).f32(0.9f);
      b.u8(1).counted("c_alpha").i32(1);
      b.counted("alpha").i32(3).f32(0.5f);
      b.u8(2).counted("caligari phong").i32(8);
      b.counted("ambient factor").i32(3).f32(0.1f);
      b.counted("diffuse factor").i32(3).f32(0.75f);
      b.counted("specular factor").i32(3).f32(0.5f);
      b.counted("exponent").i32(3).f32(12);
      b.counted("specular colour").i32(7).f32(0.2f).f32(0.4f).f32(0.6f);
      b.counted("transmission factor").i32(3).f32(0);
      b.counted("mirror factor").i32(3).f32(0.25f);
      b.counted("refraction").i32(3).f32(1.5f);
      b.u8(3).counted("none").i32(0);
    });
    const std::string box = (ascii ? expected.ascii() : expected.binary()).text().substr(32);
    const std::string written = MaterialChunks(host, material, object, ascii);
    ASSERT_GE(written.size(), box.size());
    // The box is the last thing written, so it is compared with the tail of the output.
    EXPECT_EQ(written.substr(written.size() - box.size()), box) << ascii;
    // No texture or bump: the Mat1 body is the record alone.
    const size_t recordSize = ascii ? written.find("ShBx") : 20 + 37;
    // In binary this makes the whole Mat1 chunk 57 bytes; in text the first ShBx must be where the
    // expected box begins.
    EXPECT_EQ(written.size() - box.size(), recordSize) << ascii;
  }
}

TEST(ExportMaterial, WritesTheTextureSubRecordAndTheTextureShader) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  SetMaterialText(*material, kMatTextureFile, "wood.bmp");
  SetMaterialFloat(*material, kMatTextureRepeatS, 2);
  SetMaterialFloat(*material, kMatTextureRepeatT, 3);
  SetMaterialFloat(*material, kMatTextureOffsetS, 0.25f);
  SetMaterialFloat(*material, kMatTextureOffsetT, 0.5f);
  HostObject* object = AddMesh(host.scene, {}, {}, {});
  const std::vector<std::string> lines =
      Lines(MaterialChunks(host, material, object, true));
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[5], "texture: wood.bmp");
  // The placement the reader takes back, as the material holds it.
  EXPECT_EQ(lines[6], "offset 0.25,0.5  repeats 2,3  flags 2");
  EXPECT_EQ(lines[7].substr(0, 4), "ShBx");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 18),
            (std::vector<std::string>{
                "Shader class: color",
                "Shader name: \"texture map\" (caligari texture)",
                "Number of parameters: 7", "file name: string wood.bmp",
                "S repeat: float 2", "T repeat: float 3", "S offset: float 0.25",
                "T offset: float 0.5", "animate: bool 0", "filter: bool 1"}));

  CobBuilder expected;
  // The ids can be zero here, because the comparison below drops the chunk header. Type 10 is a
  // string and 6 a bool, which takes a full 32-bit number.
  expected.chunk("ShBx", 0, 1, 0, 0, [](CobBody& b) {
    b.u8(0).counted("caligari texture").i32(7);
    b.counted("file name").i32(10).counted("wood.bmp");
    b.counted("S repeat").i32(3).f32(2);
    b.counted("T repeat").i32(3).f32(3);
    b.counted("S offset").i32(3).f32(0.25f);
    b.counted("T offset").i32(3).f32(0.5f);
    b.counted("animate").i32(6).i32(0);
    b.counted("filter").i32(6).i32(1);
  });
  const std::string binary = MaterialChunks(host, material, object, false);
  // The flags byte 2, the name's length in 16 bits and the name without a closing zero, then
  // offsets 0.25 and 0.5 and repeats 2 and 3 as little-endian floats. The explicit length 16 is
  // needed because the float bytes contain zeros.
  const std::string texture = "t:\x02\x08\x00wood.bmp"s +
                              std::string("\0\0\x80\x3E\0\0\0\x3F\0\0\0\x40\0\0\x40\x40", 16);
  EXPECT_EQ(binary.substr(20 + 37, texture.size()), texture);
  const std::string shader = expected.binary().text().substr(32 + 20);
  // Skips the Mat1 header, record and texture, then the 20-byte header of the shader box.
  EXPECT_EQ(binary.substr(20 + 37 + texture.size() + 20, shader.size()), shader);
}

// The sub-record is written if the map is in use or the property names a file. The name comes from
// the map whenever there is one, even one not in use: with map.bmp unused and prop.bmp set,
// map.bmp is written. An unused map by itself gives nothing.
TEST(ExportMaterial, ChoosesTheTextureNameAndWhetherToWriteIt) {
  const struct {
    const char* what;
    const char* mapName;  // null: no texture map
    bool inUse;
    const char* property;  // null: no property 204
    const char* line;      // null: no sub-record
  } cases[] = {
      {"neither", nullptr, false, nullptr, nullptr},
      {"map not in use", "map.bmp", false, nullptr, nullptr},
      {"map in use", "map.bmp", true, nullptr, "texture: map.bmp"},
      {"property only", nullptr, false, "prop.bmp", "texture: prop.bmp"},
      {"map wins", "map.bmp", false, "prop.bmp", "texture: map.bmp"},
  };
  for (const auto& c : cases) {
    ExportHost host;
    HostMaterial* properties = AddMaterial(host.scene, {1, 1, 1});
    if (c.property) {
      SetMaterialText(*properties, kMatTextureFile, c.property);
    }
    // Stands in front of the plain material, so a case can have a property, a map, both or
    // neither.
    MappedMaterial material(*properties);
    if (c.mapName) material.SetMap(0, c.mapName, c.inUse);
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    const std::vector<std::string> lines =
        Lines(MaterialChunks(host, &material, object, true));
    if (c.line) {
      EXPECT_EQ(lines.at(5), c.line) << c.what;
      EXPECT_EQ(lines.at(8 + 1), "Shader name: \"texture map\" (caligari texture)")
          << c.what;
    } else {
      EXPECT_EQ(lines.at(5).substr(0, 4), "ShBx") << c.what;
      EXPECT_EQ(lines.at(7), "Shader name: \"plain color\" (plain)") << c.what;
    }
  }
}

// A bump has an amplitude on top of the placement. Offsets that are not set are written as 0 and
// repeats as 1.
TEST(ExportMaterial, WritesTheBumpSubRecordWithThePlainShader) {
  ExportHost host;
  HostMaterial* material = AddMaterial(host.scene, {1, 1, 1});
  SetMaterialText(*material, kMatBumpFile, "bumps.bmp");
  SetMaterialFloat(*material, kMatBumpAmplitude, 0.75f);
  HostObject* object = AddMesh(host.scene, {}, {}, {});
  const std::vector<std::string> lines =
      Lines(MaterialChunks(host, material, object, true));
  EXPECT_EQ(lines.at(5), "bump: bumps.bmp");
  EXPECT_EQ(lines.at(6), "offset 0,0  repeats 1,1 amp 0.75 flags 2");
  EXPECT_EQ(lines.at(9), "Shader name: \"plain color\" (plain)");

  const std::string binary = MaterialChunks(host, material, object, false);
  // The literal is split after \x00 because the b of bumps is a hex digit and would be read as
  // part of the escape. The five floats are two offsets, two repeats and the amplitude, 0.75.
  const std::string bump = "b:\x02\x09\x00" "bumps.bmp"s +
                           std::string("\0\0\0\0\0\0\0\0\0\0\x80\x3F\0\0\x80\x3F\0\0\x40\x3F", 20);
  EXPECT_EQ(binary.substr(20 + 37, bump.size()), bump);
}

// A bump is written if the map has a file record or the property names a file, and the map's name
// goes first. A map without a file record counts for nothing. Each map here is set as in use, so
// unused bump maps are not covered.
TEST(ExportMaterial, ChoosesTheBumpNameAndWhetherToWriteIt) {
  const struct {
    const char* what;
    bool map;
    const char* mapName;   // null: a map without a file record
    const char* property;  // null: no property 16648
    const char* line;      // null: no sub-record
  } cases[] = {
      {"neither", false, nullptr, nullptr, nullptr},
      {"map without file", true, nullptr, nullptr, nullptr},
      {"map with file", true, "map.bmp", nullptr, "bump: map.bmp"},
      {"property only", false, nullptr, "prop.bmp", "bump: prop.bmp"},
      {"map wins", true, "map.bmp", "prop.bmp", "bump: map.bmp"},
  };
  for (const auto& c : cases) {
    ExportHost host;
    HostMaterial* properties = AddMaterial(host.scene, {1, 1, 1});
    if (c.property) {
      SetMaterialText(*properties, kMatBumpFile, c.property);
    }
    MappedMaterial material(*properties);
    if (c.map) material.SetMap(1, c.mapName, true);
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    const std::vector<std::string> lines =
        Lines(MaterialChunks(host, &material, object, true));
    if (c.line) {
      EXPECT_EQ(lines.at(5), c.line) << c.what;
    } else {
      EXPECT_EQ(lines.at(5).substr(0, 4), "ShBx") << c.what;
    }
    // A bump map alone keeps the plain colour shader.
    EXPECT_EQ(lines.at(c.line ? 9 : 7), "Shader name: \"plain color\" (plain)") << c.what;
  }
}

// A counted string of text, as the binary form writes it.
std::string Counted(const std::string& text) {
  // The count has 16 bits, low byte first, so the text may be at most 65535 characters long.
  const auto length = static_cast<uint16_t>(text.size());
  return std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} + text;
}

// Both lengths are over 255, so the count needs its high byte: 259 is written as 03 01 and 400 as
// 90 01. A name that was cut, or a count kept in one byte, would fail here.
TEST(ExportMaterial, WritesLongMapNamesWhole) {
  const std::string longest = std::string(250, 'd') + "/wood.bmp";  // 259 characters
  const std::string longer = std::string(391, 'e') + "/wood.bmp";   // 400 characters
  const struct {
    const char* what;
    int map;              // 0 texture, 1 bump
    bool fromProperty;    // else from the map's file record
    const std::string* name;
  } cases[] = {
      {"texture property", 0, true, &longest},
      {"texture map", 0, false, &longer},
      {"bump property", 1, true, &longest},
      {"bump map", 1, false, &longer},
  };
  for (const auto& c : cases) {
    ExportHost host;
    HostMaterial* properties = AddMaterial(host.scene, {1, 1, 1});
    MappedMaterial material(*properties);
    if (c.fromProperty) {
      SetMaterialText(*properties, c.map == 0 ? kMatTextureFile : kMatBumpFile, *c.name);
    } else {
      material.SetMap(c.map, c.name->c_str(), true);
    }
    HostObject* object = AddMesh(host.scene, {}, {}, {});
    const std::vector<std::string> lines =
        Lines(MaterialChunks(host, &material, object, true));
    EXPECT_EQ(lines.at(5), (c.map == 0 ? "texture: " : "bump: ") + *c.name) << c.what;
    const std::string binary = MaterialChunks(host, &material, object, false);
    // Three bytes for the letter, the colon and the flags, two for the count, then the whole name.
    EXPECT_EQ(binary.substr(20 + 37, 3 + 2 + c.name->size()),
              (c.map == 0 ? "t:\x02"s : "b:\x02"s) + Counted(*c.name))
        << c.what;
    if (c.map == 0) {
      EXPECT_EQ(lines.at(11), "file name: string " + *c.name) << c.what;
      // The parameter's name, type 10 as a 32-bit number and the counted file name, searched for
      // as one run of bytes.
      EXPECT_NE(binary.find(Counted("file name") + "\x0A\0\0\0"s + Counted(*c.name)),
                std::string::npos)
          << c.what;
    }
  }
}

}  // namespace
