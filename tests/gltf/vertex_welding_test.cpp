// Welding: one vertex per distinct corner, in the order of first use.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "gltf/vertex_welding.h"

namespace {

// Only x, y and u vary and the rest is constant, so two corners differ just where a test makes
// them.
MeshVertex Corner(float x, float y = 0, float u = 0) { return {{x, y, 0}, {0, 0, 1}, {u, 0}}; }

// Unlike comparing floats, this tells -0 from +0 and finds a NaN equal to its own copy.
bool SameBytes(const MeshVertex& a, const MeshVertex& b) {
  return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
}

TEST(VertexWelding, EqualCornersShareTheVertexOfTheirFirstUse) {
  const std::vector<MeshVertex> corners = {Corner(1), Corner(2), Corner(1),
                                           Corner(3), Corner(2), Corner(1, 0, 0.5f)};
  std::vector<MeshVertex> vertices;
  const std::vector<uint32_t> indices = WeldCorners(corners, &vertices);
  // The last corner shares its position with the first but not its u, so it gets a new vertex, 3.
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
  // 7919 and 3 share no factor, so the pairs repeat only after 7919 * 3 = 23757 corners, and 50000
  // corners meet each pair at least twice.
  for (int i = 0; i < 50000; ++i) corners.push_back(Corner(static_cast<float>(i % 7919), i % 3));
  std::vector<MeshVertex> vertices;
  const std::vector<uint32_t> indices = WeldCorners(corners, &vertices);
  ASSERT_EQ(indices.size(), corners.size());
  EXPECT_EQ(vertices.size(), 7919u * 3u < corners.size() ? 7919u * 3u : corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    ASSERT_TRUE(SameBytes(vertices[indices[i]], corners[i])) << i;
  }
  // Compares neighbours only. Duplicates farther apart are ruled out by the count above, together
  // with every corner having found its match.
  for (size_t v = 0; v + 1 < vertices.size(); ++v) {
    ASSERT_FALSE(SameBytes(vertices[v], vertices[v + 1]));
  }
}

TEST(VertexWelding, NoCornersNoVertices) {
  // Starts with a vertex in place to show that welding replaces the output's old contents even
  // when there is nothing to weld.
  std::vector<MeshVertex> vertices = {Corner(1)};
  EXPECT_TRUE(WeldCorners({}, &vertices).empty());
  EXPECT_TRUE(vertices.empty());
}

}  // namespace
