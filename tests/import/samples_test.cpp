// The real files in ../shared/samples: every one imports without a message,
// and the two forms of one model give the same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/import_support.h"

namespace {

std::string ReadSample(const std::string& name) {
  std::ifstream in(std::filesystem::path(COB_SAMPLES_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}


void ExpectSameFloats(const float* a, const float* b, int count, const std::string& what) {
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(CloseAsPrinted(a[i], b[i])) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
  }
}

void ExpectBothFormsGiveTheMaterial(const HostMaterial* a, const HostMaterial* b,
                                    const std::string& what) {
  ASSERT_NE(a, nullptr) << what;
  ASSERT_NE(b, nullptr) << what;
  EXPECT_EQ(a->GetId(), b->GetId()) << what;
  EXPECT_EQ(a->GetProperty(kMatShading, nullptr, 0), b->GetProperty(kMatShading, nullptr, 0)) << what;
  for (int property : {kMatAmbient, kMatColour, kMatSpecular}) {
    const ColourProperty ca = ColourOf(a, property);
    const ColourProperty cb = ColourOf(b, property);
    ASSERT_EQ(ca.present, cb.present) << what << " " << property;
    ExpectSameFloats(ca.rgb, cb.rgb, 3, what + " property " + std::to_string(property));
  }
  for (int property : {kMatAlpha, kMatFacetAngle, kMatTextureRepeatS, kMatTextureRepeatT,
                       kMatTextureOffsetS, kMatTextureOffsetT, kMatBumpRepeatS,
                       kMatBumpRepeatT, kMatBumpOffsetS, kMatBumpOffsetT, kMatBumpAmplitude}) {
    const FloatProperty fa = FloatOf(a, property);
    const FloatProperty fb = FloatOf(b, property);
    ASSERT_EQ(fa.present, fb.present) << what << " " << property;
    EXPECT_TRUE(CloseAsPrinted(fa.value, fb.value)) << what << " " << property << ": " << fa.value
                                           << " vs " << fb.value;
  }
  EXPECT_EQ(TextOf(a, kMatTextureFile), TextOf(b, kMatTextureFile)) << what;
  EXPECT_EQ(TextOf(a, kMatBumpFile), TextOf(b, kMatBumpFile)) << what;
}

void ExpectBothFormsGiveTheMesh(ImportedScene& ascii, ImportedScene& binary, HostMesh* a,
                                HostMesh* b, const std::string& what) {
  ASSERT_EQ(a->VertexCount(), b->VertexCount()) << what;
  ASSERT_EQ(a->TextureVertexCount(), b->TextureVertexCount()) << what;
  ASSERT_EQ(a->FaceCount(), b->FaceCount()) << what;
  if (a->VertexCount() > 0) {
    ExpectSameFloats(&a->Vertices()->x, &b->Vertices()->x, 3 * a->VertexCount(),
                     what + " vertices");
  }
  if (a->TextureVertexCount() > 0) {
    ExpectSameFloats(a->TextureVertices(), b->TextureVertices(), 2 * a->TextureVertexCount(),
                     what + " texture vertices");
  }
  for (int32_t f = 0; f < a->FaceCount(); ++f) {
    const std::string face = what + " face " + std::to_string(f);
    ASSERT_EQ(a->FaceFlags(f), b->FaceFlags(f)) << face;
    ASSERT_EQ(FaceVerticesOf(a, f), FaceVerticesOf(b, f)) << face;
    ASSERT_EQ(FaceTexturesOf(a, f), FaceTexturesOf(b, f)) << face;
    HostMaterial* ma = FaceMaterialOf(a, f);
    HostMaterial* mb = FaceMaterialOf(b, f);
    ASSERT_NE(ma, nullptr) << face;
    ASSERT_EQ(ascii.scene.Materials()->IndexOf(ma), binary.scene.Materials()->IndexOf(mb)) << face;
  }
}

class Samples : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Models, Samples,
                         ::testing::Values("molecule", "spider_4_3", "spider_6_6"));

TEST_P(Samples, ImportInBothFormsToTheSameScene) {
  if (!std::filesystem::exists(COB_SAMPLES_DIR)) {
    GTEST_SKIP() << "skipped: no sample folder at " << COB_SAMPLES_DIR;
  }
  const std::string model = GetParam();
  auto ascii = Import(ReadSample(model + "_ascii.cob"));
  auto binary = Import(ReadSample(model + ".cob"));
  ASSERT_TRUE(ascii->headerAccepted);
  ASSERT_TRUE(binary->headerAccepted);
  EXPECT_TRUE(ascii->messages().empty()) << ascii->messages().front();
  EXPECT_TRUE(binary->messages().empty()) << binary->messages().front();

  ASSERT_GT(ascii->objectCount(), 0);
  ASSERT_EQ(ascii->objectCount(), binary->objectCount());
  HostList* asciiObjects = ascii->scene.Objects();
  HostList* binaryObjects = binary->scene.Objects();
  for (int i = 0; i < ascii->objectCount(); ++i) {
    HostObject* a = ascii->object(i);
    HostObject* b = binary->object(i);
    const std::string what = model + " object " + std::to_string(i) + " " + NameOf(a);
    EXPECT_EQ(a->Kind(), b->Kind()) << what;
    EXPECT_EQ(NameOf(a), NameOf(b)) << what;
    EXPECT_EQ(asciiObjects->IndexOf(a->Parent()), binaryObjects->IndexOf(b->Parent())) << what;
    for (int e = 0; e < 16; ++e) {
      EXPECT_TRUE(CloseAsPrinted(a->Transform().m[e], b->Transform().m[e])) << what << " transform " << e;
    }
    if (a->Mesh() != nullptr) {
      ExpectBothFormsGiveTheMesh(*ascii, *binary, a->Mesh(), b->Mesh(), what);
    }
  }
  ASSERT_EQ(ascii->materialCount(), binary->materialCount());
  for (int i = 0; i < ascii->materialCount(); ++i) {
    ExpectBothFormsGiveTheMaterial(ascii->material(i), binary->material(i),
                                   model + " material " + std::to_string(i));
  }
}

}  // namespace
