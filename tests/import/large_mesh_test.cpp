#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/import_support.h"
#include "tests/support/large_mesh.h"

namespace {

// Large enough that its blocks are read over more than one read-ahead of
// the stream.
constexpr int kVertices = 40000;
constexpr int kFaces = 80000;

TEST(ImportLargeMesh, BothFormsGiveTheSameSceneHoweverTheLinesRun) {
  const LargeMeshFiles files = MakeLargeMeshFiles(11, kVertices, kFaces);
  auto ascii = Import(files.ascii);
  auto binary = Import(files.binary);
  ASSERT_EQ(ascii->messages(), std::vector<std::string>{});
  ASSERT_EQ(binary->messages(), std::vector<std::string>{});
  ASSERT_EQ(ascii->mesh(0)->FaceCount(), kFaces);
  EXPECT_TRUE(DescribeMeshes(ascii->scene) == DescribeMeshes(binary->scene));
}

TEST(ImportLargeMesh, AFileReadsAsTheSameBytesInMemory) {
  const LargeMeshFiles files = MakeLargeMeshFiles(12, kVertices, kFaces);
  // A name of this run's own: runs side by side share the folder.
  const std::string path =
      testing::TempDir() + "large_mesh_" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".cob";
  std::ofstream(path, std::ios::binary) << files.ascii;
  std::string error;
  auto stream = FileStream::Open(path, FileStream::Mode::kRead, &error);
  ASSERT_NE(stream, nullptr) << error;
  RefServices services;
  RefScene scene;
  CobReader reader(services, *stream, scene);
  ASSERT_NE(reader.CheckHeader(), 0);
  reader.ReadFile();
  auto inMemory = Import(files.ascii);
  EXPECT_TRUE(DescribeMeshes(scene) == DescribeMeshes(inMemory->scene));
  std::remove(path.c_str());
}

// A chunk beyond the size that is read on several threads (where cores
// are free just now) gives the same scene as its binary form, too.
TEST(ImportLargeMesh, AChunkLargeEnoughForThreadsGivesTheSameScene) {
  const LargeMeshFiles files = MakeLargeMeshFiles(14, 2 * kVertices, 2 * kFaces);
  ASSERT_GT(files.ascii.size(), size_t{16} << 20);
  auto ascii = Import(files.ascii);
  auto binary = Import(files.binary);
  ASSERT_EQ(ascii->messages(), std::vector<std::string>{});
  ASSERT_EQ(ascii->mesh(0)->FaceCount(), 2 * kFaces);
  EXPECT_TRUE(DescribeMeshes(ascii->scene) == DescribeMeshes(binary->scene));
}

// A chunk that ends inside its faces keeps the faces it holds whole, as
// reading one face after another would: the same as the file cut to a
// count of that many faces.
TEST(ImportLargeMesh, AChunkEndingInsideItsFacesKeepsTheWholeOnes) {
  const LargeMeshFiles files = MakeLargeMeshFiles(13, kVertices, kFaces);
  std::string cut = files.ascii.substr(0, files.ascii.size() - files.ascii.size() / 5);
  auto ascii = Import(cut);
  const int32_t kept = ascii->mesh(0)->FaceCount();
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, kFaces);
  auto whole = Import(files.ascii);
  const std::string all = DescribeMeshes(whole->scene);
  const std::string part = DescribeMeshes(ascii->scene);
  EXPECT_TRUE(all.compare(0, part.size(), part) == 0);
}

}  // namespace
