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
#include "tests/support/scene_comparison.h"

namespace {

// Opened in binary mode so that line ends and bytes arrive unchanged. A file that cannot be opened
// gives an empty string, which the caller notices when the header is not accepted.
std::string ReadSample(const std::string& name) {
  std::ifstream in(std::filesystem::path(COB_SAMPLES_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectBothFormsGiveTheMaterial(const HostMaterial* a, const HostMaterial* b,
                                    const std::string& what) {
  // A failed ASSERT leaves only this helper, not the test that called it; that is enough to keep
  // the null pointers from being used below.
  ASSERT_NE(a, nullptr) << what;
  ASSERT_NE(b, nullptr) << what;
  EXPECT_EQ(a->GetId(), b->GetId()) << what;
  ExpectSameMaterialProperties(*a, *b, kAsPrinted, what);
}

// Every face flag alike, and each face takes the material of the same
// place in the scene's list.
void ExpectSameMeshInBothForms(ImportedScene& ascii, ImportedScene& binary, HostMesh* a,
                               HostMesh* b, const std::string& what) {
  // Each scene owns its own material objects, so pointers cannot be compared across them; the
  // position in each scene's list is compared instead.
  ExpectSameMesh(*a, *b, {kAsPrinted, ~0u}, what, [&](int32_t f, const std::string& face) {
    HostMaterial* ma = FaceMaterialOf(a, f);
    HostMaterial* mb = FaceMaterialOf(b, f);
    ASSERT_NE(ma, nullptr) << face;
    ASSERT_EQ(ascii.scene.Materials()->IndexOf(ma), binary.scene.Materials()->IndexOf(mb)) << face;
  });
}

// The parameter is the model's base name, from which the test makes two file names:
// "spider_4_3_ascii.cob" and "spider_4_3.cob".
class Samples : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Models, Samples,
                         ::testing::Values("molecule", "spider_4_3", "spider_6_6"));

TEST_P(Samples, ImportInBothFormsToTheSameScene) {
  // Only a missing folder skips the test. If the folder is there but a model's file is not, the
  // test fails.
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

  // Without this, two imports that both came out empty would count as equal.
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
    // Parents are compared by list position for the same reason as materials: the two scenes share
    // no objects.
    EXPECT_EQ(asciiObjects->IndexOf(a->Parent()), binaryObjects->IndexOf(b->Parent())) << what;
    for (int e = 0; e < 16; ++e) {
      // Numbers in the ASCII file went through decimal text, so the elements are compared as
      // printed and not bit for bit.
      EXPECT_TRUE(CloseAsPrinted(a->Transform().m[e], b->Transform().m[e])) << what << " transform " << e;
    }
    if (a->Mesh() != nullptr)
      ExpectSameMeshInBothForms(*ascii, *binary, a->Mesh(), b->Mesh(), what);
  }
  ASSERT_EQ(ascii->materialCount(), binary->materialCount());
  for (int i = 0; i < ascii->materialCount(); ++i) {
    ExpectBothFormsGiveTheMaterial(ascii->material(i), binary->material(i),
                                   model + " material " + std::to_string(i));
  }
}

}  // namespace
