// Welding: one vertex per distinct corner, in the order of first use.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "gltf/write/vertex_welding.h"
#include "common/worker_threads.h"

namespace {

// Checks that equal corners merge into one vertex and that the indices lead from a corner back to
// its vertex. WeldCorners handles a whole list at once; CornerWelder fills one run at a time, and
// JoinRuns then merges a group's runs into arrays whose indices and positions must match one
// WeldCorners pass over the same corners. Vertices are numbered by first use, so the expected
// indices can be worked out by hand.
MeshVertex Corner(float x, float y = 0, float u = 0) { return {{x, y, 0}, {0, 0, 1}, {u, 0}}; }

// Float == would call -0 and +0 equal and a NaN different from itself; comparing bytes does the
// opposite in both cases.
bool SameBytes(const MeshVertex& a, const MeshVertex& b) {
  return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
}

TEST(VertexWelding, EqualCornersShareTheVertexOfTheirFirstUse) {
  const std::vector<MeshVertex> corners = {Corner(1), Corner(2), Corner(1),
                                           Corner(3), Corner(2), Corner(1, 0, 0.5f)};
  std::vector<MeshVertex> vertices;
  const std::vector<uint32_t> indices = WeldCorners(corners, &vertices);
  // Corner(1), Corner(2) and Corner(3) take 0, 1 and 2 as they first appear. The last corner has
  // the position of the first but another u, so it becomes vertex 3.
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 0, 2, 1, 3}));
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_TRUE(SameBytes(vertices[3], Corner(1, 0, 0.5f)));
}

TEST(VertexWelding, ComparesBytesNotValues) {
  // -0 and +0 are equal values but stay apart; the same NaN welds.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<MeshVertex> corners = {Corner(0.0f), Corner(-0.0f), Corner(nan), Corner(nan)};
  std::vector<MeshVertex> vertices;
  EXPECT_EQ(WeldCorners(corners, &vertices), (std::vector<uint32_t>{0, 1, 2, 2}));
}

TEST(VertexWelding, ManyCornersEachFindTheirOwnVertex) {
  // Enough corners to fill the table's slots densely and make collisions.
  std::vector<MeshVertex> corners;
  // 7919 and 3 have no common factor, so the pair of remainders repeats only after 7919 × 3 =
  // 23,757 corners. 50,000 corners therefore hold every pair at least twice.
  for (int i = 0; i < 50000; ++i) corners.push_back(Corner(static_cast<float>(i % 7919), i % 3));
  std::vector<MeshVertex> vertices;
  const std::vector<uint32_t> indices = WeldCorners(corners, &vertices);
  ASSERT_EQ(indices.size(), corners.size());
  EXPECT_EQ(vertices.size(), 7919u * 3u < corners.size() ? 7919u * 3u : corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    ASSERT_TRUE(SameBytes(vertices[indices[i]], corners[i])) << i;
  }
  // Written as v + 1 < size() because size() - 1 would wrap round on an empty vector.
  for (size_t v = 0; v + 1 < vertices.size(); ++v) {
    ASSERT_FALSE(SameBytes(vertices[v], vertices[v + 1]));
  }
}

TEST(VertexWelding, IndicesBeyondSixteenBitsKeepTheirVertices) {
  // 70,000 distinct corners, then the first ones again: the indices pass
  // 65,535 and come back below it.
  std::vector<MeshVertex> corners;
  for (int i = 0; i < 70000; ++i) corners.push_back(Corner(static_cast<float>(i)));
  for (int i = 0; i < 10; ++i) corners.push_back(Corner(static_cast<float>(i)));
  std::vector<MeshVertex> vertices;
  const std::vector<uint32_t> indices = WeldCorners(corners, &vertices);
  ASSERT_EQ(indices.size(), corners.size());
  EXPECT_EQ(vertices.size(), 70000u);
  // Corner 70,000 is Corner(0) again and must get index 0, not a new one.
  for (size_t i = 0; i < corners.size(); ++i) ASSERT_EQ(indices[i], i % 70000) << i;
}

TEST(VertexWelding, RunsPutTogetherAsOneRunWeldsThem) {
  // A run of indices beyond 16 bits between two of short ones, in two
  // groups: each group as if its corners were welded in one run.
  std::vector<std::vector<MeshVertex>> runCorners = {
      {Corner(1), Corner(2), Corner(1)}, {}, {Corner(2), Corner(3), Corner(70001)}};
  // x runs from 0 to 70,001. Joined after run 0, whose vertices are 1 and 2, this run's x = 0
  // becomes vertex 2, while its x = 1 and x = 2 turn into vertices 0 and 1.
  for (int i = 0; i < 70002; ++i) runCorners[1].push_back(Corner(static_cast<float>(i)));
  const std::vector<uint32_t> groupOf = {0, 0, 1};
  std::vector<WeldedRun> runs(runCorners.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    CornerWelder welder;
    for (const MeshVertex& corner : runCorners[r]) welder.Add(corner, &runs[r]);
  }
  EXPECT_FALSE(runs[1].wideIndices.empty());
  WorkerThreads workers(3);
  std::vector<WeldedArrays> joined;
  JoinRuns(runs, groupOf, 2, workers, 1000, [&](size_t group, WeldedArrays&& arrays) {
    // Holds only if group 0 is handed on before group 1.
    EXPECT_EQ(group, joined.size());
    joined.push_back(std::move(arrays));
  });
  ASSERT_EQ(joined.size(), 2u);
  for (uint32_t group = 0; group < 2; ++group) {
    std::vector<MeshVertex> all;
    for (size_t r = 0; r < runCorners.size(); ++r) {
      if (groupOf[r] == group) all.insert(all.end(), runCorners[r].begin(), runCorners[r].end());
    }
    std::vector<MeshVertex> vertices;
    EXPECT_EQ(joined[group].indices, WeldCorners(all, &vertices)) << group;
    ASSERT_EQ(joined[group].positions.size(), 3 * vertices.size()) << group;
    for (size_t v = 0; v < vertices.size(); ++v) {
      ASSERT_EQ(std::memcmp(&joined[group].positions[3 * v], vertices[v].position,
                            sizeof vertices[v].position),
                0)
          << group << " " << v;
    }
  }
}

TEST(VertexWelding, EachGroupsRunsGoBeforeItsArraysAreHandedOn) {
  // Groups 1, 0, 1: when a group's arrays are handed on, its own runs are
  // let go and the later group's still held.
  const std::vector<uint32_t> groupOf = {1, 0, 1};
  std::vector<WeldedRun> runs(groupOf.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    CornerWelder welder;
    // Run r holds x = r to r + 4. Runs 0 and 2 share three corners, yet group 1 still has 10
    // indices, as welding drops vertices and not corners.
    for (int i = 0; i < 5; ++i) welder.Add(Corner(static_cast<float>(i + r)), &runs[r]);
  }
  WorkerThreads workers(2);
  std::vector<size_t> handed;
  JoinRuns(runs, groupOf, 2, workers, 1000, [&](size_t group, WeldedArrays&& arrays) {
    handed.push_back(group);
    EXPECT_EQ(arrays.indices.size(), group == 0 ? 5u : 10u);
    for (size_t r = 0; r < runs.size(); ++r) {
      const bool gone = groupOf[r] <= group;
      // Capacity, not size: clear() would empty the vector but keep its memory.
      EXPECT_EQ(runs[r].vertices.capacity() == 0, gone) << group << " " << r;
      EXPECT_EQ(runs[r].shortIndices.capacity() == 0, gone) << group << " " << r;
    }
  });
  EXPECT_EQ(handed, (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(runs.empty());
}

TEST(VertexWelding, NoCornersNoVertices) {
  // Starts with one vertex to show that old contents are dropped, not appended to.
  std::vector<MeshVertex> vertices = {Corner(1)};
  EXPECT_TRUE(WeldCorners({}, &vertices).empty());
  EXPECT_TRUE(vertices.empty());
}

}  // namespace
