// The typed material accessors and the map table on the reference host's
// materials.
#include <gtest/gtest.h>

#include <string>

#include "host/material_maps.h"
#include "host/material_properties.h"
#include "refhost/ref_scene.h"

namespace {

// Writes material properties through the typed setters and reads them back through the matching
// getters, on a material of the reference host. GoogleTest builds a new fixture for each test, so
// a property set in one test is absent in the next. The last test goes one step further and looks
// at the map the host makes from a file property.
class MaterialPropertiesTest : public testing::Test {
 protected:
  RefScene scene;
  // Initialised from scene, so it has to stay declared after it.
  HostMaterial& material = *scene.CreateMaterial();
};

TEST_F(MaterialPropertiesTest, APropertyTheMaterialLacksReadsAsNone) {
  EXPECT_EQ(MaterialFloat(material, kMatAlpha), std::nullopt);
  EXPECT_EQ(MaterialColourOf(material, kMatColour), std::nullopt);
  EXPECT_EQ(MaterialText(material, kMatTextureFile, 260), std::nullopt);
}

TEST_F(MaterialPropertiesTest, EachKindReadsBackAsSet) {
  SetMaterialFloat(material, kMatAlpha, 0.25f);
  const float rgb[3] = {0.5f, 0.125f, 1};
  SetMaterialColour(material, kMatColour, rgb);
  // The colour goes in as a MaterialColour here and as a plain array above. The 2 must come back
  // as it is, not clamped to 1.
  SetMaterialColour(material, kMatSpecular, MaterialColour{0.75f, 0, 2});
  SetMaterialText(material, kMatTextureFile, "wood.bmp");
  SetMaterialText(material, kMatBumpFile, std::string("bumps.bmp"));
  SetMaterialShading(material, 3);
  EXPECT_EQ(MaterialFloat(material, kMatAlpha), 0.25f);
  EXPECT_EQ(MaterialColourOf(material, kMatColour), (MaterialColour{0.5f, 0.125f, 1}));
  EXPECT_EQ(MaterialColourOf(material, kMatSpecular), (MaterialColour{0.75f, 0, 2}));
  EXPECT_EQ(MaterialText(material, kMatTextureFile, 260), "wood.bmp");
  EXPECT_EQ(MaterialText(material, kMatBumpFile, 260), "bumps.bmp");
  EXPECT_EQ(MaterialShading(material), 3);
}

TEST_F(MaterialPropertiesTest, ATextIsCutToOneLessThanTheCapacity) {
  SetMaterialText(material, kMatTextureFile, "abcdef");
  const struct {
    size_t capacity;
    // Capacity 4 leaves room for "abc" and the terminator. Capacity 1 still gives a text, the
    // empty one, while 0 has no room even for the terminator and gives none.
    std::optional<std::string> text;
  } cases[] = {{0, std::nullopt}, {1, ""}, {4, "abc"}, {7, "abcdef"}, {300, "abcdef"}};
  for (const auto& c : cases) {
    EXPECT_EQ(MaterialText(material, kMatTextureFile, c.capacity), c.text) << c.capacity;
  }
}

// The host's map 0 is the texture and map 1 the bump map, each named by
// the file property of its row.
TEST_F(MaterialPropertiesTest, EachMapTakesItsFileFromItsRowOfTheTable) {
  const struct {
    const MaterialMapProperties& map;
    int index;
    const char* file;
  } cases[] = {{kTextureMapProperties, 0, "t.bmp"}, {kBumpMapProperties, 1, "b.bmp"}};
  for (const auto& c : cases) {
    SetMaterialText(material, c.map.file, c.file);
    const HostMaterialMap* map = material.GetMap(c.index);
    // ASSERT, since the lines below go through the pointer.
    ASSERT_NE(map, nullptr) << c.file;
    ASSERT_NE(map->file, nullptr) << c.file;
    EXPECT_STREQ(map->file->fileName, c.file);
  }
  EXPECT_EQ(kTextureMapProperties.amplitude, 0);
  EXPECT_NE(kBumpMapProperties.amplitude, 0);
}

}  // namespace
