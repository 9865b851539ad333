#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

#include "refhost/ref_mesh.h"
#include "refhost/ref_scene.h"

namespace {

class RefMeshTest : public testing::Test {
 protected:
  RefScene scene;
  HostObject* object = scene.CreateMesh();
  HostMesh* mesh = object->Mesh();
};

TEST_F(RefMeshTest, FaceCornersLieInOneArrayInFaceOrder) {
  ASSERT_EQ(mesh->SetFaceCount(3, -1, 1), 1);
  ASSERT_EQ(mesh->EnableFaceTextureIndices(1, 1), 1);
  ASSERT_EQ(mesh->AllocFaceFlags(), 1);
  ASSERT_EQ(mesh->AllocFaceMaterials(), 1);
  EXPECT_EQ(mesh->SetFaceVertexCount(1, 4), 0);  // face 0 first
  const int32_t counts[3] = {3, 5, 4};
  for (int32_t face = 0; face < 3; ++face) {
    ASSERT_EQ(mesh->SetFaceVertexCount(face, counts[face]), 1);
    for (int32_t k = 0; k < counts[face]; ++k) {
      mesh->FaceVertices(face)[k] = 10 * face + k;
      mesh->FaceTextureIndices(face)[k] = 100 + 10 * face + k;
    }
    mesh->FaceFlags(face) = kFaceVisibleFlags;
  }
  EXPECT_EQ(mesh->FaceVertices(1), mesh->FaceVertices(0) + 3);
  EXPECT_EQ(mesh->FaceVertices(2), mesh->FaceVertices(0) + 8);
  EXPECT_EQ(mesh->FaceTextureIndices(2)[3], 123);
  EXPECT_EQ(mesh->FaceVertices(1)[4], 14);
  EXPECT_EQ(mesh->FaceVertexCount(2), 4);
  EXPECT_EQ(mesh->GetMaxFaceVertexCount(), 5);
  EXPECT_EQ(mesh->FaceFlags(2), kFaceVisibleFlags);
  EXPECT_EQ(mesh->FaceVertices(3), nullptr);
  EXPECT_EQ(mesh->FaceFlags(-1), 0u);  // a scratch value, not a crash
}

TEST_F(RefMeshTest, LastFaceMayTakeANewCount) {
  mesh->SetFaceCount(2, -1, 1);
  mesh->SetFaceVertexCount(0, 3);
  mesh->SetFaceVertexCount(1, 3);
  EXPECT_EQ(mesh->SetFaceVertexCount(1, 6), 1);
  EXPECT_EQ(mesh->SetFaceVertexCount(0, 2), 0);
  EXPECT_EQ(mesh->FaceVertexCount(1), 6);
  EXPECT_EQ(mesh->FaceVertexCount(0), 3);
}

// Faces of one count keep no offsets of their own until a face of another
// count comes: each way, a face starts where the counts before it end.
TEST_F(RefMeshTest, FacesStartWhereTheCountsBeforeThemEnd) {
  struct Case {
    std::vector<int32_t> counts;
    int32_t lastRecount;  // -1: the last face keeps its count
  };
  const Case cases[] = {
      {{4, 4, 4, 4}, -1}, {{4, 4, 4, 3}, -1}, {{3, 4, 4, 4}, -1}, {{0, 0, 2}, -1},
      {{4, 4, 4}, 6},     {{4, 4, 4}, 4},     {{5}, 2},           {{3, 5, 4}, 4},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> counts = c.counts;
    const auto faces = static_cast<int32_t>(counts.size());
    ASSERT_EQ(mesh->SetFaceCount(faces + 1, -1, 1), 1);
    for (int32_t face = 0; face < faces; ++face) {
      ASSERT_EQ(mesh->SetFaceVertexCount(face, counts[static_cast<size_t>(face)]), 1);
    }
    if (c.lastRecount >= 0) {
      ASSERT_EQ(mesh->SetFaceVertexCount(faces - 1, c.lastRecount), 1);
      counts.back() = c.lastRecount;
    }
    int32_t start = 0;
    for (int32_t face = 0; face < faces; ++face) {
      EXPECT_EQ(mesh->FaceVertices(face) - mesh->FaceVertices(0), start) << face;
      EXPECT_EQ(mesh->FaceVertexCount(face), counts[static_cast<size_t>(face)]) << face;
      start += counts[static_cast<size_t>(face)];
    }
    EXPECT_EQ(mesh->FaceVertexCount(faces), 0);  // not yet counted
    EXPECT_EQ(mesh->FaceVertices(faces) - mesh->FaceVertices(0), start);
    EXPECT_EQ(mesh->GetMaxFaceVertexCount(), *std::max_element(counts.begin(), counts.end()));
    EXPECT_EQ(static_cast<RefMesh*>(mesh)->corners().size(), static_cast<size_t>(start));
    // Cut to its first face, the mesh goes on from there.
    ASSERT_EQ(mesh->SetFaceCount(1, -1, 0), 1);
    EXPECT_EQ(mesh->FaceVertexCount(0), counts[0]);
    ASSERT_EQ(mesh->SetFaceCount(2, -1, 0), 1);
    ASSERT_EQ(mesh->SetFaceVertexCount(1, 7), 1);
    EXPECT_EQ(mesh->FaceVertices(1) - mesh->FaceVertices(0), counts[0]);
    EXPECT_EQ(mesh->GetMaxFaceVertexCount(), std::max(counts[0], 7));
  }
}

// A mesh of like small faces takes its corner arrays once, from its first
// face: they are never copied while the faces fill them.
TEST_F(RefMeshTest, LikeFacesFillCornersTakenAtTheFirstFace) {
  constexpr int32_t kFaces = 100'000;
  ASSERT_EQ(mesh->SetFaceCount(kFaces, -1, 1), 1);
  ASSERT_EQ(mesh->EnableFaceTextureIndices(1, 1), 1);
  ASSERT_EQ(mesh->SetFaceVertexCount(0, 4), 1);
  const int32_t* corners = mesh->FaceVertices(0);
  const int32_t* textures = mesh->FaceTextureIndices(0);
  for (int32_t face = 1; face < kFaces; ++face) ASSERT_EQ(mesh->SetFaceVertexCount(face, 4), 1);
  EXPECT_EQ(mesh->FaceVertices(0), corners);
  EXPECT_EQ(mesh->FaceTextureIndices(0), textures);
  EXPECT_EQ(mesh->FaceVertices(kFaces - 1) - corners, 4 * (kFaces - 1));
}

TEST_F(RefMeshTest, CommonVertexCountGivesEveryFaceItsCorners) {
  ASSERT_EQ(mesh->SetFaceCount(4, 3, 1), 1);
  EXPECT_EQ(mesh->FaceVertexCount(3), 3);
  EXPECT_EQ(mesh->FaceVertices(3), mesh->FaceVertices(0) + 9);
  EXPECT_EQ(mesh->FaceTextureIndices(0), nullptr);  // not enabled
}

TEST_F(RefMeshTest, CommonVertexCountWhoseCornersASizeCannotHoldIsRefused) {
  ASSERT_EQ(mesh->SetFaceCount(2, 3, 1), 1);
  EXPECT_EQ(mesh->SetFaceCount(65536, 65537, 1), 0);
  EXPECT_EQ(mesh->FaceCount(), 2);
}

TEST_F(RefMeshTest, CountsZeroTheArraysAndFlagZeroKeepsOldValues) {
  ASSERT_EQ(mesh->SetVertexCount(2, 1), 1);
  mesh->Vertices()[1] = {1, 2, 3};
  ASSERT_EQ(mesh->SetVertexCount(3, 0), 1);
  EXPECT_EQ(mesh->Vertices()[1].y, 2.0f);
  EXPECT_EQ(mesh->Vertices()[2].x, 0.0f);
  ASSERT_EQ(mesh->SetVertexCount(3, 1), 1);
  EXPECT_EQ(mesh->Vertices()[1].y, 0.0f);
  EXPECT_EQ(mesh->SetVertexCount(-1, 1), 0);
  ASSERT_EQ(mesh->SetTextureVertexCount(2, 1), 1);
  EXPECT_EQ(mesh->TextureVertexCount(), 2);
}

TEST_F(RefMeshTest, MaterialListHoldsTheFacesMaterialsInFirstUseOrder) {
  EXPECT_EQ(mesh->GetMaterialList(0), nullptr);  // no face materials yet
  HostMaterial* red = scene.CreateMaterial();
  HostMaterial* blue = scene.CreateMaterial();
  mesh->SetFaceCount(5, 3, 1);
  mesh->AllocFaceMaterials();
  const MaterialSlot slots[5] = {reinterpret_cast<MaterialSlot>(blue), 7,
                                 reinterpret_cast<MaterialSlot>(red),
                                 reinterpret_cast<MaterialSlot>(blue), 123456};
  for (int32_t face = 0; face < 5; ++face) mesh->FaceMaterial(face) = slots[face];
  HostList* list = mesh->GetMaterialList(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);  // bare numbers and unknown values are no materials
  EXPECT_EQ(list->Item(0), blue);
  EXPECT_EQ(list->Item(1), red);
  list->Release();
}

TEST_F(RefMeshTest, BoundingBoxAndSmoothingAngle) {
  float box[6];
  EXPECT_EQ(object->GetBoundingBox(box, 1), 0);
  mesh->SetVertexCount(3, 1);
  mesh->Vertices()[0] = {1, -2, 3};
  mesh->Vertices()[1] = {-1, 5, 0};
  mesh->Vertices()[2] = {0, 0, 9};
  ASSERT_EQ(object->GetBoundingBox(box, 1), 1);
  const float expected[6] = {-1, -2, 0, 1, 5, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expected[i]) << i;

  float angle = -1;
  EXPECT_EQ(mesh->GetProperty(300, &angle, sizeof angle), 0);
  static_cast<RefMesh*>(mesh)->SetSmoothingAngle(0.5f);
  EXPECT_EQ(mesh->GetProperty(300, &angle, sizeof angle), 1);
  EXPECT_EQ(angle, 0.5f);
}

// An imported mesh keeps its facet angle in its materials; the export asks
// the mesh, so the mesh answers with its first face's material.
TEST_F(RefMeshTest, SmoothingAngleFallsBackToTheFirstFaceMaterial) {
  HostMaterial* material = scene.CreateMaterial();
  const float facetAngle = 0.75f;
  material->SetProperty(kMatFacetAngle, reinterpret_cast<intptr_t>(&facetAngle));
  mesh->SetFaceCount(1, 3, 1);
  float angle = -1;
  EXPECT_EQ(mesh->GetProperty(300, &angle, sizeof angle), 0);  // no slots yet
  mesh->AllocFaceMaterials();
  mesh->FaceMaterial(0) = reinterpret_cast<MaterialSlot>(material);
  EXPECT_EQ(mesh->GetProperty(300, &angle, sizeof angle), 1);
  EXPECT_EQ(angle, 0.75f);
  static_cast<RefMesh*>(mesh)->SetSmoothingAngle(0.5f);
  EXPECT_EQ(mesh->GetProperty(300, &angle, sizeof angle), 1);
  EXPECT_EQ(angle, 0.5f);
}

TEST_F(RefMeshTest, LockHandsOutTheMeshOnceUntilUnlocked) {
  MeshLockRequest request{};
  request.size = 44;
  request.mode = 1;
  request.mask = 65535;
  request.flags = 145;
  ASSERT_EQ(object->LockMesh(&request), 1);
  EXPECT_EQ(reinterpret_cast<HostMesh*>(request.mesh), mesh);
  MeshLockRequest again = request;
  EXPECT_EQ(object->LockMesh(&again), 0);
  EXPECT_EQ(object->UnlockMesh(&request), 1);
  EXPECT_EQ(object->UnlockMesh(&request), 0);
  request.size = 40;
  EXPECT_EQ(object->LockMesh(&request), 0);
  MeshLockRequest forCamera{};
  forCamera.size = 44;
  EXPECT_EQ(scene.CreateCamera()->LockMesh(&forCamera), 0);
}

#if defined(__linux__)
// The address space this process has mapped, in bytes.
size_t AddressSpaceInUse() {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Run in a process of its own, whose address space can be cut down to
// little more than it holds.
TEST(RefMeshMemory, ArraysThatCannotBeHadAreNotedInTheMeshAndItsScene) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + (size_t{256} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    RefScene scene;
    auto* object = static_cast<RefObject*>(scene.CreateMesh());
    RefMesh& mesh = *object->mesh();
    if (mesh.SetVertexCount(1000, 1) != 1 || mesh.ranOutOfMemory() || scene.RanOutOfMemory()) {
      _exit(11);
    }
    // 1.2 GB of vertices.
    if (mesh.SetVertexCount(100'000'000, 1) != 0) _exit(12);
    if (!mesh.ranOutOfMemory() || !scene.RanOutOfMemory()) _exit(13);
    // Still known once the mesh is gone.
    scene.DeleteObject(object);
    _exit(scene.RanOutOfMemory() ? 0 : 14);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The corners a first face projects for 20M faces (640 MB an array) are
// more than the address space left holds, for both arrays or for the
// second: the arrays then grow as the faces come, and nothing ran out.
TEST(RefMeshMemory, CornersThatCannotBeProjectedGrowAsTheFacesCome) {
  for (const size_t headroom : {size_t{256} << 20, size_t{900} << 20}) {
    const pid_t child = fork();
    if (child == 0) {
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + headroom;
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
      RefScene scene;
      RefMesh& mesh = *static_cast<RefObject*>(scene.CreateMesh())->mesh();
      if (mesh.SetFaceCount(20'000'000, -1, 1) != 1 || mesh.EnableFaceTextureIndices(1, 1) != 1) {
        _exit(11);
      }
      for (int32_t face = 0; face < 100'000; ++face) {
        if (mesh.SetFaceVertexCount(face, 8) != 1) _exit(12);
      }
      if (mesh.FaceTextureIndices(99'999) - mesh.FaceTextureIndices(0) != 8 * 99'999) _exit(13);
      _exit(mesh.ranOutOfMemory() ? 14 : 0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << headroom;
  }
}
#endif

}  // namespace
