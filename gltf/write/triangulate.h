// Polygons into triangles.
#pragma once

#include <array>
#include <memory>
#include <vector>

// One corner of a triangle as a primitive holds it.
struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

class Triangulator {
 public:
  Triangulator();
  ~Triangulator();
  Triangulator(const Triangulator&) = delete;
  Triangulator& operator=(const Triangulator&) = delete;

  // Appends triangles (three corners each) that cover the polygon whose
  // first contour is the outline and whose others are holes in it, turning
  // counter-clockwise about normal. A convex outline without holes becomes
  // a fan; any other polygon goes through GLU's tessellator, which makes
  // corners of its own where contours cross.
  void Add(const std::vector<std::vector<MeshVertex>>& contours,
           const std::array<double, 3>& normal, std::vector<MeshVertex>* triangles);

 private:
  struct Tessellation;
  std::unique_ptr<Tessellation> tessellation_;
};
