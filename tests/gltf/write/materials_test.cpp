/*
 * Builds small host scenes in memory, writes them as glTF and checks the materials that come back:
 * colour, alpha and roughness factors, texture references with their placement, and images
 * embedded from a folder. AddMaterial makes a material in the scene, the setters fill it,
 * UseOnTriangle puts it on a mesh, and the result is read back into a tinygltf model. Tests that
 * also check the writer's notes or referenced images call WriteGltfFile and ReadBack themselves;
 * the others use WriteAndRead. Materials are looked up by index in the order they were added, so
 * that order matters.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>

#include "tests/gltf/support/gltf_test_support.h"
#include "tests/gltf/support/texture_files.h"
#include "tests/support/cobtool_test_support.h"

namespace {

// The empty second list means no texture coordinates, which the placement test relies on when it
// expects TEXCOORD_0 to be made for textured materials.
const TestMesh kTriangle = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}}}};

// Works on a copy, so kTriangle stays without a material and each call adds an object of its own
// to the scene.
void UseOnTriangle(RefScene& scene, HostMaterial* material, const char* name = "Triangle") {
  TestMesh mesh = kTriangle;
  mesh.faces[0].material = material;
  AddPolyhedron(scene, name, mesh);
}

// Roughness is 1 less the ratio of the specular's mean to the colour's, held at 0 or above. The
// colour's mean is (1 + 0.5 + 0) / 3 = 0.5. The first case gives 1 - 0.2067 / 0.5 = 0.5867; the
// last has a specular mean of 1, a ratio of 2, and comes out as 0 instead of -1. With no specular
// set the roughness is 1.
TEST(GltfMaterials, ColourAlphaAndSpecularAsMetallicRoughness) {
  struct Case {
    float alpha;
    std::optional<std::array<float, 3>> specular;
    double roughness;
  } cases[] = {// ks is the specular's mean over the colour's: 0.2067 / 0.5.
               {1, std::array<float, 3>{0.32f, 0.2f, 0.1f}, 1 - 0.62 / 1.5},
               {0.5f, std::nullopt, 1},
               {1, std::array<float, 3>{3, 0, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roughness);
    RefScene scene;
    HostMaterial* material = AddMaterial(scene, {1, 0.5f, 0});
    SetMaterialFloat(*material, kMatAlpha, c.alpha);
    if (c.specular) SetMaterialColour(*material, kMatSpecular, *c.specular);
    UseOnTriangle(scene, material);
    const tinygltf::Model model = WriteAndRead(scene);
    ASSERT_EQ(model.materials.size(), 1u);
    const tinygltf::Material& made = model.materials[0];
    const std::vector<double>& base = made.pbrMetallicRoughness.baseColorFactor;
    // The files' colours as the screen shows them; glTF's are linear.
    EXPECT_DOUBLE_EQ(base[0], 1);
    // 0.5 through the sRGB curve: ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.2140. The other two channels
    // are 1 and 0, which the curve leaves alone, so only this one shows the conversion.
    EXPECT_NEAR(base[1], 0.2140411, 1e-6);
    EXPECT_DOUBLE_EQ(base[2], 0);
    // Alpha is coverage, not colour, and goes through without the curve.
    EXPECT_DOUBLE_EQ(base[3], c.alpha);
    EXPECT_EQ(made.alphaMode, c.alpha < 1 ? "BLEND" : "OPAQUE");
    EXPECT_EQ(made.pbrMetallicRoughness.metallicFactor, 0);
    EXPECT_NEAR(made.pbrMetallicRoughness.roughnessFactor, c.roughness, 1e-6);
    EXPECT_TRUE(made.doubleSided);
    EXPECT_EQ(made.name, "Material 0");
  }
}

TEST(GltfMaterials, TextureIsReferencedByItsFileNameWithItsPlacement) {
  RefScene scene;
  HostMaterial* placed = AddMaterial(scene, {1, 1, 1});
  // The two paths differ in folder and in separator but end in the same file name, so both
  // materials must share one image and one texture.
  SetMaterialText(*placed, kMatTextureFile, "C:\\maps\\Wood Grain.png");
  SetMaterialFloat(*placed, kMatTextureRepeatS, 2);
  SetMaterialFloat(*placed, kMatTextureRepeatT, 3);
  SetMaterialFloat(*placed, kMatTextureOffsetS, 0.25f);
  SetMaterialFloat(*placed, kMatTextureOffsetT, 0.5f);
  HostMaterial* plain = AddMaterial(scene, {0, 1, 0});
  SetMaterialText(*plain, kMatTextureFile, "textures/Wood Grain.png");
  UseOnTriangle(scene, placed, "Placed");
  UseOnTriangle(scene, plain, "Plain");
  GltfOptions options;
  options.name = "scene";
  const GltfFile file = WriteGltfFile(scene, options);
  EXPECT_EQ(file.referencedImages, std::vector<std::string>{"Wood Grain.png"});
  const tinygltf::Model model = ReadBack(file, false);
  ASSERT_EQ(model.images.size(), 1u);
  // The uri is percent-encoded, as a space may not stand in one; the image's name keeps the space.
  EXPECT_EQ(model.images[0].uri, "Wood%20Grain.png");
  EXPECT_EQ(model.images[0].name, "Wood Grain.png");
  ASSERT_EQ(model.textures.size(), 1u);
  ASSERT_EQ(model.materials.size(), 2u);
  const tinygltf::TextureInfo& first = model.materials[0].pbrMetallicRoughness.baseColorTexture;
  const tinygltf::TextureInfo& second = model.materials[1].pbrMetallicRoughness.baseColorTexture;
  EXPECT_EQ(first.index, 0);
  EXPECT_EQ(second.index, 0);
  // The second material leaves its placement at the default, which is written as no transform at
  // all.
  EXPECT_TRUE(second.extensions.empty());
  const tinygltf::Value& transform = first.extensions.at("KHR_texture_transform");
  EXPECT_EQ(transform.Get("scale").Get(0).GetNumberAsDouble(), 2);
  EXPECT_EQ(transform.Get("scale").Get(1).GetNumberAsDouble(), 3);
  EXPECT_EQ(transform.Get("offset").Get(0).GetNumberAsDouble(), 0.25);
  // t' = 3t + 0.5 from the bottom is v' = 3v - 2.5 from the top.
  EXPECT_EQ(transform.Get("offset").Get(1).GetNumberAsDouble(), -2.5);
  EXPECT_EQ(model.extensionsUsed, std::vector<std::string>{"KHR_texture_transform"});
  // The mesh had no texture coordinates; a textured material needs them.
  for (const tinygltf::Mesh& mesh : model.meshes) {
    EXPECT_EQ(mesh.primitives.at(0).attributes.count("TEXCOORD_0"), 1u);
  }
}

// The files show a texture map in place of the material's colour.
TEST(GltfMaterials, ATexturedMaterialShowsItsImageUntintedAndKeepsItsColourAside) {
  // Both materials are alike but for the file they name, and only wood.png is in the folder, so
  // the differences below come from finding the image.
  ScratchFolder folder;
  const std::vector<unsigned char> png = textures::Encoded(textures::kPng);
  folder.Write("wood.png", std::string(png.begin(), png.end()));
  RefScene scene;
  for (const char* name : {"wood.png", "missing.png"}) {
    HostMaterial* material = AddMaterial(scene, {0.8f, 0.4f, 0.2f});
    SetMaterialFloat(*material, kMatAlpha, 0.5f);
    SetMaterialText(*material, kMatTextureFile, name);
    UseOnTriangle(scene, material);
  }
  GltfOptions options;
  options.textures.folders = {folder.File("")};
  const tinygltf::Model model = WriteAndRead(scene, options);
  ASSERT_EQ(model.materials.size(), 2u);
  const tinygltf::Material& textured = model.materials[0];
  EXPECT_EQ(textured.pbrMetallicRoughness.baseColorTexture.index, 0);
  // glTF multiplies the texture by this factor, so white leaves the image untinted while the
  // material's alpha still applies.
  EXPECT_EQ(textured.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 1, 1, 0.5}));
  EXPECT_EQ(textured.alphaMode, "BLEND");
  const tinygltf::Value& kept = textured.extras.Get("materialColour");
  ASSERT_EQ(kept.ArrayLen(), 3u);
  // The colour set aside is the host's own value, not the linear one: 0.8 here, against 0.6038 in
  // the untextured material's factor below. The exact comparison also requires the float to
  // survive the trip through JSON.
  EXPECT_EQ(kept.Get(0).GetNumberAsDouble(), 0.8f);
  EXPECT_EQ(kept.Get(2).GetNumberAsDouble(), 0.2f);
  // Without its image a material shows its colour, as an untextured one.
  const tinygltf::Material& plain = model.materials[1];
  EXPECT_EQ(plain.pbrMetallicRoughness.baseColorTexture.index, -1);
  EXPECT_NEAR(plain.pbrMetallicRoughness.baseColorFactor[0], 0.6038273, 1e-6);
  EXPECT_EQ(plain.pbrMetallicRoughness.baseColorFactor[3], 0.5);
  EXPECT_FALSE(plain.extras.IsObject());
}

TEST(GltfMaterials, ImagesFoundInTheFolderAreEmbeddedAndAMissingOneIsToldOnce) {
  ScratchFolder folder;
  const std::vector<unsigned char> png = textures::Encoded(textures::kPng);
  folder.Write("wood.png", std::string(png.begin(), png.end()));
  const std::vector<unsigned char> bmp = textures::Encoded(textures::kBmp);
  folder.Write("grain.bmp", std::string(bmp.begin(), bmp.end()));
  RefScene scene;
  // WOOD.PNG is to be found as wood.png in spite of its letter case. The last two differ in path
  // but share a file name, so they must give a single note between them.
  const char* names[] = {"WOOD.PNG", "grain.bmp", "missing.tga", "C:\\old\\missing.tga"};
  for (const char* name : names) {
    HostMaterial* material = AddMaterial(scene, {1, 1, 1});
    SetMaterialText(*material, kMatTextureFile, name);
    UseOnTriangle(scene, material);
  }
  GltfOptions options;
  options.binary = true;
  options.name = "scene";
  options.textures.folders = {folder.File("")};
  const GltfFile file = WriteGltfFile(scene, options);
  EXPECT_EQ(file.notes, std::vector<std::string>{
                            "texture missing.tga is not found: looked for missing.tga (in any "
                            "letter case) in " +
                            folder.File("") + "; its material keeps its colour without it"});
  // Embedded images are not listed as references, and neither is the missing one.
  EXPECT_EQ(file.referencedImages, std::vector<std::string>{});
  const tinygltf::Model model = ReadBack(file, true);
  ASSERT_EQ(model.images.size(), 2u);
  // In a .glb an image is a buffer view's range of bytes in the file's one buffer, not a uri.
  auto bytesOf = [&model](const tinygltf::Image& image) {
    const tinygltf::BufferView& view = model.bufferViews.at(image.bufferView);
    const unsigned char* at = model.buffers.at(0).data.data() + view.byteOffset;
    return std::vector<unsigned char>(at, at + view.byteLength);
  };
  // A PNG goes in as it is; a BMP, which glTF does not take, as a PNG.
  EXPECT_EQ(model.images[0].mimeType, "image/png");
  EXPECT_EQ(bytesOf(model.images[0]), png);
  EXPECT_EQ(model.images[1].mimeType, "image/png");
  const std::vector<unsigned char> converted = bytesOf(model.images[1]);
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for RGB whatever the PNG holds, so the first three bytes are the first
  // pixel's red, green and blue. The pixels belong to stb_image's allocator and go back through
  // stbi_image_free.
  stbi_uc* pixels = stbi_load_from_memory(converted.data(), static_cast<int>(converted.size()),
                                          &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 3),
            (std::vector<unsigned char>{255, 0, 0}));
  stbi_image_free(pixels);
  // The missing image is nowhere in the file; its materials show their colour.
  ASSERT_EQ(model.materials.size(), 4u);
  for (const int missing : {2, 3}) {
    EXPECT_EQ(model.materials[missing].pbrMetallicRoughness.baseColorTexture.index, -1);
  }
}

}  // namespace
