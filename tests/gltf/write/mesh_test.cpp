/*
 * Builds small host scenes face by face, writes them as glTF, reads the result back and checks the
 * triangles that come out. AddPolyhedron and AddMaterial fill a scene; WriteAndRead covers the
 * round trip in one call, while tests that also look at the notes call WriteGltfFile and then
 * ReadBack. PrimitiveTriangles copies one primitive's accessors into a Triangles, whose counts and
 * area are compared with figures worked out by hand. Welding and smoothing show in the vertex
 * count and the normals, lost or overlapping triangles in the triangle count and the area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "tests/gltf/support/gltf_test_support.h"

namespace {

// Flat arrays, three floats a vertex for positions and normals, two for uvs, and three indices a
// triangle. uvs stays empty when the primitive has no texture coordinates.
struct Triangles {
  std::vector<float> positions, normals, uvs;
  std::vector<uint32_t> indices;
  size_t count() const { return indices.size() / 3; }
  size_t vertices() const { return positions.size() / 3; }
  // Sums half the length of each triangle's cross product, so a triangle's turn has no effect and
  // overlaps add up instead of cancelling. For the concave arrow below, a fan from corner 0 would
  // give 2 + 1 = 3 instead of 1.
  double Area() const {
    double area = 0;
    for (size_t t = 0; t < count(); ++t) {
      const float* a = &positions[3 * indices[3 * t]];
      const float* b = &positions[3 * indices[3 * t + 1]];
      const float* c = &positions[3 * indices[3 * t + 2]];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    }
    return area;
  }
};

// POSITION and NORMAL are required: at() throws when one is missing, which fails the test. Texture
// coordinates are optional.
Triangles PrimitiveTriangles(const tinygltf::Model& model, const tinygltf::Primitive& p) {
  Triangles t;
  t.positions = Floats(model, p.attributes.at("POSITION"));
  t.normals = Floats(model, p.attributes.at("NORMAL"));
  if (p.attributes.count("TEXCOORD_0")) t.uvs = Floats(model, p.attributes.at("TEXCOORD_0"));
  t.indices = Indices(model, p.indices);
  return t;
}

// The only primitive of the only mesh.
Triangles OnlyPrimitive(const tinygltf::Model& model) {
  // An EXPECT lets the test run on, so the at(0) calls below matter: with no mesh or primitive
  // they throw instead of reading past the end.
  EXPECT_EQ(model.meshes.size(), 1u);
  EXPECT_EQ(model.meshes.at(0).primitives.size(), 1u);
  return PrimitiveTriangles(model, model.meshes.at(0).primitives.at(0));
}

// An outline of n corners with h holes of m corners in all splits into n + m + 2h - 2 triangles,
// which is where the expected counts come from.
struct FaceCase {
  const char* name;
  std::vector<Vec3f> vertices;
  std::vector<TestFace> faces;
  size_t triangles;
  double area;
};

TEST(GltfMesh, SplitsFacesIntoTrianglesKeepingEachFacesArea) {
  const std::vector<Vec3f> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  std::vector<Vec3f> squareWithHoles = square;
  // Vertices 4 to 7 are a unit square and 8 to 10 a triangle of area 0.125, both inside the big
  // square. One hole leaves 16 - 1 = 15 in 4 + 4 + 2 - 2 = 8 triangles, two leave 14.875 in 4 + 7
  // + 4 - 2 = 13.
  for (const Vec3f& p : std::vector<Vec3f>{
           {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {3, 3, 0}, {3.5f, 3, 0}, {3.5f, 3.5f, 0}}) {
    squareWithHoles.push_back(p);
  }
  // A face whose last member is true is a hole in the face listed before it. The first hole case
  // turns its hole against the outline, the second turns both holes the same way as the outline.
  const FaceCase cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}, 1, 0.5},
      {"convex quad as a fan", square, {{{0, 1, 2, 3}}}, 2, 16},
      {"regular hexagon",
       {{1, 0, 0},
        {0.5f, 0.8660254f, 0},
        {-0.5f, 0.8660254f, 0},
        {-1, 0, 0},
        {-0.5f, -0.8660254f, 0},
        {0.5f, -0.8660254f, 0}},
       {{{0, 1, 2, 3, 4, 5}}},
       4,
       2.598076},
      {"concave L",
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
       {{{0, 1, 2, 3, 4, 5}}},
       4,
       3},
      // A fan from the reflex corner would cover the notch.
      {"concave arrow", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}}, {{{0, 1, 2, 3}}}, 2, 1},
      {"square with a hole cut out",
       squareWithHoles,
       {{{0, 1, 2, 3}}, {{4, 7, 6, 5}, {}, nullptr, true}},
       8,
       15},
      {"square with two holes of either turn",
       squareWithHoles,
       {{{0, 1, 2, 3}}, {{4, 5, 6, 7}, {}, nullptr, true}, {{8, 9, 10}, {}, nullptr, true}},
       13,
       14.875},
      {"quad turned in space",
       {{0, 0, 0}, {0, 3, 0}, {0, 3, 2}, {0, 0, 2}},
       {{{0, 1, 2, 3}}},
       2,
       6},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    RefScene scene;
    AddPolyhedron(scene, "Face", {c.vertices, {}, c.faces});
    const Triangles t = OnlyPrimitive(WriteAndRead(scene));
    EXPECT_EQ(t.count(), c.triangles);
    EXPECT_NEAR(t.Area(), c.area, 1e-4);
  }
}

// A cube of side 2 about the origin, its faces turning outwards.
TestMesh Cube(HostMaterial* material) {
  TestMesh cube;
  cube.vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Faces 0 to 5 look towards -z, +z, -y, +x, +y and -x. Corners run anticlockwise seen from
  // outside, which the test for outward normals relies on, and other tests pick faces by this
  // order.
  for (const std::vector<int32_t>& corners : std::vector<std::vector<int32_t>>{
           {3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}) {
    cube.faces.push_back({corners, {}, material});
  }
  return cube;
}

// Neighbouring faces of a cube have normals 90 degrees apart, so limits of 89 and 91 bracket the
// change: below it each face keeps its own 4 corners, 6 * 4 = 24 vertices, above it the three
// corners at each cube vertex weld, giving 8.
TEST(GltfMesh, WeldsCornersAndSmoothsWithinTheFacetAngleOnly) {
  struct Case {
    float facetDegrees;
    size_t vertices;
  } cases[] = {{30, 24}, {89, 24}, {91, 8}, {180, 8}, {0, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facetDegrees);
    RefScene scene;
    AddPolyhedron(scene, "Cube", Cube(AddMaterial(scene, {1, 1, 1}, c.facetDegrees)));
    const Triangles t = OnlyPrimitive(WriteAndRead(scene));
    EXPECT_EQ(t.count(), 12u);
    EXPECT_EQ(t.vertices(), c.vertices);
    EXPECT_NEAR(t.Area(), 24, 1e-4);
    for (size_t v = 0; v < t.vertices(); ++v) {
      const float* p = &t.positions[3 * v];
      const float* n = &t.normals[3 * v];
      // Tolerates only rounding: a smoothed normal that was summed but not scaled back to length 1
      // would fail.
      EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 1e-6);
      // Outwards: smoothed corners point along the diagonal, flat ones along an axis.
      EXPECT_GT(p[0] * n[0] + p[1] * n[1] + p[2] * n[2], 0.99);
    }
  }
}

TEST(GltfMesh, SplitsNormalsAtASharpEdgeOfOneSmoothSurface) {
  // Two quads folded by 30 degrees along x = 0; a third meets the second at 90.
  const float rise = std::tan(30 * 0.017453292f);
  // The fold's normals are 30 degrees apart, between the two limits. The second and third faces
  // have normals (-0.5, 0, 0.87) and (-1, 0, 0), 60 degrees apart, so their common edge stays
  // split at either limit.
  for (const float facet : {40.0f, 20.0f}) {
    SCOPED_TRACE(facet);
    RefScene scene;
    HostMaterial* material = AddMaterial(scene, {1, 1, 1}, facet);
    AddPolyhedron(scene, "Fold",
                  {{{-1, 0, 0},
                    {0, 0, 0},
                    {0, 1, 0},
                    {-1, 1, 0},
                    {1, 0, rise},
                    {1, 1, rise},
                    {1, 0, rise + 1},
                    {1, 1, rise + 1}},
                   {},
                   {{{0, 1, 2, 3}, {}, material},
                    {{1, 4, 5, 2}, {}, material},
                    {{4, 6, 7, 5}, {}, material}}});
    const Triangles t = OnlyPrimitive(WriteAndRead(scene));
    // Smooth across the fold: its two vertices weld; the right-angled edge stays sharp.
    EXPECT_EQ(t.vertices(), facet > 30 ? 10u : 12u);
    for (size_t v = 0; v < t.vertices(); ++v) {
      // Only vertices on the fold line are looked at: two when welded, four when each face keeps
      // its own.
      if (t.positions[3 * v] != 0) continue;
      const float* n = &t.normals[3 * v];
      // Halfway between the two faces' normals when smoothed (the files' z
      // is glTF's y).
      const float tilt = std::atan2(-n[0], n[1]) / 0.017453292f;
      if (facet > 30) {
        EXPECT_NEAR(tilt, 15, 1e-3);
      } else {
        // With the fold left sharp, a vertex carries the normal of its own face: 0 degrees for the
        // level quad, 30 for the rising one.
        EXPECT_TRUE(std::fabs(tilt) < 1e-3 || std::fabs(tilt - 30) < 1e-3) << tilt;
      }
    }
  }
}

// Faces 0, 1 and 3 stay blue, 2 and 4 become red and 5 has no material, so at two triangles a face
// the primitives hold 6, 4 and 2.
TEST(GltfMesh, OnePrimitivePerMaterialInFirstUseOrder) {
  RefScene scene;
  HostMaterial* red = AddMaterial(scene, {1, 0, 0});
  HostMaterial* blue = AddMaterial(scene, {0, 0, 1});
  TestMesh cube = Cube(blue);
  cube.faces[2].material = red;
  cube.faces[4].material = red;
  cube.faces[5].material = nullptr;  // a bare material number
  AddPolyhedron(scene, "Cube", cube);
  const tinygltf::Model model = WriteAndRead(scene);
  const std::vector<tinygltf::Primitive>& primitives = model.meshes.at(0).primitives;
  ASSERT_EQ(primitives.size(), 3u);
  EXPECT_EQ(primitives[0].material, 0);
  EXPECT_EQ(primitives[1].material, 1);
  // -1 is tinygltf's value for a primitive without a material.
  EXPECT_EQ(primitives[2].material, -1);
  const size_t triangles[] = {6, 4, 2};
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(PrimitiveTriangles(model, primitives[p]).count(), triangles[p]);
  }
  // Red was added to the scene first, yet material 0 has full blue: the file's materials are
  // numbered by first use too.
  EXPECT_EQ(model.materials.at(0).pbrMetallicRoughness.baseColorFactor[2], 1);
}

TEST(GltfMesh, TextureCoordinatesCountVFromTheTop) {
  RefScene scene;
  // The host holds v - 1 for the file's v: the file's (0.25, 0.75) is (0.25, -0.25).
  AddPolyhedron(scene, "Face",
                {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                 {{0, -1}, {1, -1}, {0.25f, -0.25f}},
                 {{{0, 1, 2}, {0, 1, 2}}}});
  const Triangles t = OnlyPrimitive(WriteAndRead(scene));
  // Stops the test here if coordinates are missing, since the loop below indexes uvs without a
  // check.
  ASSERT_EQ(t.uvs.size(), 6u);
  for (size_t v = 0; v < 3; ++v) {
    const float* p = &t.positions[3 * v];
    const float* uv = &t.uvs[2 * v];
    // The scene's y becomes -z in glTF, so this picks the corner (0, 1, 0). Its host v of -0.25
    // must come out as 0.25, which is 1 - 0.75 measured from the top.
    if (p[2] == -1) {  // the files' y = 1
      EXPECT_EQ(uv[0], 0.25f);
      EXPECT_EQ(uv[1], 0.25f);
    } else {
      EXPECT_EQ(uv[1], 1.0f);  // the file's v = 0, at the bottom
    }
  }
}

TEST(GltfMesh, LeavesOutFacesItCannotPlaceAndSaysHowMany) {
  RefScene scene;
  const float nan = std::nanf("");
  AddPolyhedron(scene, "Broken",
                {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}},
                 {},
                 {{{0, 1, 9}},                  // names a vertex the mesh lacks
                  {{0, 1, 3}},                  // a vertex of no finite place
                  {{0, 1}, {}, nullptr, true},  // its hole goes with it
                  {{0, 1, 2}},
                  {{0, 1, 2, 2}, {}, nullptr, false}}});
  // A hole with no face before it to be cut from: it gives a note and no mesh at all.
  RefScene holeFirst;
  AddPolyhedron(holeFirst, "HoleFirst",
                {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{{0, 1, 2}, {}, nullptr, true}}});
  GltfOptions options;
  options.name = "scene";
  const GltfFile file = WriteGltfFile(scene, options);
  // The count is 2 although three entries go: the hole is dropped with its face and not counted
  // itself.
  EXPECT_EQ(file.notes, std::vector<std::string>{
                            "2 face(s) naming a vertex the mesh lacks or one of no finite place "
                            "left out"});
  const Triangles t = OnlyPrimitive(ReadBack(file, false));
  EXPECT_EQ(t.count(), 2u);  // the triangle, and the quad with a doubled corner
  // Each of the two triangles has area 0.5; the doubled corner adds nothing.
  EXPECT_NEAR(t.Area(), 1, 1e-6);
  const GltfFile other = WriteGltfFile(holeFirst, options);
  EXPECT_EQ(other.notes.size(), 1u);
  EXPECT_TRUE(ReadBack(other, false).meshes.empty());
}

// The faces left out are in the host's corner arrays between the others:
// the faces kept must come out as from a mesh without them, smoothed,
// textured and welded the same.
TEST(GltfMesh, FacesLeftOutChangeNothingOfTheFacesKept) {
  const auto strip = [](bool withFaulty, RefScene& scene) {
    HostMaterial* material = AddMaterial(scene, {1, 1, 1}, 45);
    // The slopes are 0, 0.3 and 0.5, about 0, 17 and 27 degrees, so both folds lie well within the
    // 45 degree limit. The last vertex, of no finite place, is in both meshes but used only by a
    // faulty face, so the clean scene must give no note about it.
    TestMesh mesh{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0.3f}, {3, 0, 0.8f},
                   {0, 1, 0}, {1, 1, 0}, {2, 1, 0.3f}, {3, 1, 0.8f},
                   {std::nanf(""), 0, 0}},
                  {{0, 0}, {0.3f, 0}, {0.6f, 0}, {1, 0}, {0, 1}, {0.3f, 1}, {0.6f, 1}, {1, 1}},
                  {}};
    const std::vector<TestFace> kept = {{{0, 1, 5, 4}, {0, 1, 5, 4}, material},
                                        {{1, 2, 6, 5}, {1, 2, 6, 5}, material},
                                        {{2, 3, 7, 6}, {2, 3, 7, 6}, material}};
    // One face names a vertex that does not exist, the other the non-finite one. Their texture
    // indices differ from those of the kept faces, so a kept face that read its corners from the
    // wrong offset would get other coordinates.
    const std::vector<TestFace> faulty = {{{0, 1, 99}, {7, 6, 5}, material},
                                          {{1, 8, 5, 4}, {3, 3, 3, 3}, material}};
    // Puts a faulty face before, between and after the kept ones: faulty 0, kept 0, faulty 1, kept
    // 1, faulty 0, kept 2, faulty 0.
    for (size_t f = 0; f < kept.size(); ++f) {
      if (withFaulty) mesh.faces.push_back(faulty[f % faulty.size()]);
      mesh.faces.push_back(kept[f]);
    }
    if (withFaulty) mesh.faces.push_back(faulty[0]);
    AddPolyhedron(scene, "Strip", mesh);
  };
  RefScene clean, damaged;
  strip(false, clean);
  strip(true, damaged);
  GltfOptions options;
  // Both files are written with the same name, so a name cannot be what makes their bytes differ.
  options.name = "scene";
  const GltfFile cleanFile = WriteGltfFile(clean, options);
  const GltfFile damagedFile = WriteGltfFile(damaged, options);
  EXPECT_TRUE(cleanFile.notes.empty());
  EXPECT_EQ(damagedFile.notes.size(), 1u);
  // Comparing whole files covers positions, normals, coordinates and indices at once. The checks
  // after it make sure the two are not merely alike in being wrong.
  EXPECT_EQ(damagedFile.bytes, cleanFile.bytes);
  // Smoothed across the shallow folds, textured: eight vertices, six triangles.
  const Triangles t = OnlyPrimitive(ReadBack(cleanFile, false));
  EXPECT_EQ(t.count(), 6u);
  EXPECT_EQ(t.vertices(), 8u);
}

}  // namespace
