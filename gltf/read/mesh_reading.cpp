/*
 * Turns a glTF mesh into a host mesh of triangles and finds the one facet angle that best
 * reproduces the smooth and sharp edges its normals show. MeshReader::Read gathers a mesh's
 * primitives the first time it is asked for: PrimitiveReader::Add runs for each primitive, then
 * Finish works out the angle. The result is kept, and every Read copies it into the given HostMesh
 * with Fill. Vertices are welded by position across all primitives, so that faces can be matched
 * along their edges. One triangle budget runs down over all reads.
 */
#include "gltf/read/mesh_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "gltf/common/y_up.h"
#include "gltf/read/accessor_data.h"
#include "host/object.h"

namespace {

// Normals closer than this (the cosine of their angle above 1 - this)
// are one normal.
constexpr double kSameNormal = 1e-6;
// Faces meeting flatter than this look the same smooth or sharp.
constexpr double kFlatEdge = 1e-4;
// Said both by Add for a single primitive and by Read for the whole mesh.
constexpr char kTooManyTriangles[] =
    "the scene's meshes make more triangles than a file of this size may ask for";
// Where no edge tells, the files' usual 30 degrees.
constexpr double kUntoldFacetAngle = std::numbers::pi / 6;

// A triangle's corner. Position and texture coordinate are indices into the mesh-wide welders,
// while the normal stays with the corner, so two faces can share a vertex and still differ in
// their normals there.
struct Corner {
  uint32_t vertex;  // welded
  int32_t texture;  // welded; -1 without
  std::array<float, 3> normal;
  bool hasNormal;
};

// The material stays with each triangle because the primitives of a mesh are merged into one list;
// -1 is glTF's default material.
struct Triangle {
  std::array<Corner, 3> corners;
  int material;  // glTF's
};

uint64_t BitsKey(float a, float b, float c) {
  uint32_t x, y, z;
  a += 0.0f, b += 0.0f, c += 0.0f;  // -0 welds with +0
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &b, 4);
  std::memcpy(&z, &c, 4);
  // A hash key: collisions are told apart by the values themselves.
  return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(y) << 21) ^
         (static_cast<uint64_t>(y) >> 43) ^ (static_cast<uint64_t>(z) * 0xC2B2AE3D27D4EB4Full);
}

// Points welded by their exact values.
template <int N>
class Welder {
 public:
  // Returns the index of the first equal value, or appends this one, so indices run from 0 in
  // order of first appearance. NaN equals nothing, not even itself, and would never weld; the
  // callers pass finite values only.
  uint32_t Add(const std::array<float, N>& value) {
    std::array<float, 3> key{};
    for (int c = 0; c < N; ++c) key[c] = value[c] + 0.0f;
    const uint64_t hash = BitsKey(key[0], key[1], key[2]);
    auto range = index_.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
      // An equal hash is not enough: two different points may share one, and both then stay in the
      // index under it.
      if (std::equal(value.begin(), value.end(), values_[it->second].begin(),
                     [](float a, float b) { return a == b; })) {
        return it->second;
      }
    }
    const auto index = static_cast<uint32_t>(values_.size());
    values_.push_back(value);
    index_.emplace(hash, index);
    return index;
  }
  const std::vector<std::array<float, N>>& values() const { return values_; }

 private:
  std::vector<std::array<float, N>> values_;
  std::unordered_multimap<uint64_t, uint32_t> index_;
};

// The corner triples a primitive's mode makes of its vertex sequence.
std::vector<std::array<uint32_t, 3>> TrianglesOf(int mode, const std::vector<uint32_t>& order) {
  std::vector<std::array<uint32_t, 3>> triangles;
  const size_t n = order.size();
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    // One or two vertices left over at the end make no triangle: 7 vertices give 2. Writing i + 2
    // < n instead of i < n - 2 keeps the unsigned count from wrapping when n is below 2.
    for (size_t i = 0; i + 2 < n; i += 3)
      triangles.push_back({order[i], order[i + 1], order[i + 2]});
  } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    for (size_t i = 0; i + 2 < n; ++i) {
      // Every other triangle of a strip turns the other way round.
      if (i % 2 == 0) {
        triangles.push_back({order[i], order[i + 1], order[i + 2]});
      } else {
        // Vertices 0 1 2 3 give (0, 1, 2) and (2, 1, 3), which both face the same way.
        triangles.push_back({order[i + 1], order[i], order[i + 2]});
      }
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (size_t i = 1; i + 1 < n; ++i) triangles.push_back({order[0], order[i], order[i + 1]});
  }
  return triangles;
}

// The unit normal from the cross product of two sides, pointing to where the corners run
// counter-clockwise.
std::array<double, 3> FaceNormal(const std::vector<std::array<float, 3>>& positions,
                                 const Triangle& triangle) {
  const auto& a = positions[triangle.corners[0].vertex];
  const auto& b = positions[triangle.corners[1].vertex];
  const auto& c = positions[triangle.corners[2].vertex];
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Three different points on one line span no area. The zero vector stands for "no direction",
  // and EdgesOf passes over such faces.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  for (double& component : n) component /= length;
  return n;
}

// Normals need not have unit length, since the dot product is divided by both lengths. The limit
// allows an angle of about 0.08 degrees. A missing or zero normal matches nothing, so a mesh
// without normals has only sharp edges and gets the facet angle 0, the flat shading glTF asks for.
bool SameNormal(const Corner& a, const Corner& b) {
  if (!a.hasNormal || !b.hasNormal) return false;
  double dot = 0, la = 0, lb = 0;
  for (int c = 0; c < 3; ++c) {
    dot += double(a.normal[c]) * b.normal[c];
    la += double(a.normal[c]) * a.normal[c];
    lb += double(b.normal[c]) * b.normal[c];
  }
  return la > 0 && lb > 0 && dot / std::sqrt(la * lb) > 1 - kSameNormal;
}

// Each edge met by exactly two faces: their dihedral angle, and whether
// the normals at both of its ends are shared.
std::vector<EdgeShading> EdgesOf(const std::vector<std::array<float, 3>>& positions,
                                 const std::vector<Triangle>& triangles) {
  struct Side {
    uint64_t edge;  // its two vertices, the lower first
    uint32_t triangle;
    int corner;  // the edge runs from this corner to the next
  };
  // Sides sorted by edge: the sides of one edge stand together.
  std::vector<Side> sides;
  sides.reserve(3 * triangles.size());
  for (uint32_t t = 0; t < triangles.size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t a = triangles[t].corners[c].vertex;
      const uint32_t b = triangles[t].corners[(c + 1) % 3].vertex;
      // The lower vertex goes into the high half, so that both faces make the same key whichever
      // way they run along the edge: 7 to 3 and 3 to 7 are both 3 << 32 | 7.
      sides.push_back({static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b), t, c});
    }
  }
  std::sort(sides.begin(), sides.end(),
            [](const Side& x, const Side& y) { return x.edge < y.edge; });
  std::vector<EdgeShading> edges;
  for (size_t begin = 0, end = 0; begin < sides.size(); begin = end) {
    while (end < sides.size() && sides[end].edge == sides[begin].edge) ++end;
    // A border edge has one side, and an edge where three or more faces meet has no single angle;
    // neither tells anything about smoothing.
    if (end - begin != 2) continue;
    const Side met[2] = {sides[begin], sides[begin + 1]};
    const Triangle& first = triangles[met[0].triangle];
    const Triangle& second = triangles[met[1].triangle];
    const std::array<double, 3> n1 = FaceNormal(positions, first);
    const std::array<double, 3> n2 = FaceNormal(positions, second);
    // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
    const double cosine = std::clamp(n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2], -1.0, 1.0);
    if ((n1[0] == 0 && n1[1] == 0 && n1[2] == 0) || (n2[0] == 0 && n2[1] == 0 && n2[2] == 0)) {
      continue;
    }
    // The angle between the normals: 0 for faces in one plane, pi / 2 at the edge of a cube.
    const double angle = std::acos(cosine);
    if (angle < kFlatEdge) continue;
    bool smooth = true;
    for (int tip = 0; tip < 2; ++tip) {
      // Tip 0 is the corner where the edge starts in the first face, tip 1 the corner after it.
      const Corner& a = first.corners[(met[0].corner + tip) % 3];
      const Corner* b = nullptr;
      // Neighbours usually run along their common edge in opposite directions, so the matching
      // corner is found by its welded vertex and not by its place in the triangle.
      for (const Corner& corner : second.corners) {
        if (corner.vertex == a.vertex) b = &corner;
      }
      if (b == nullptr || !SameNormal(a, *b)) smooth = false;
    }
    edges.push_back({angle, smooth});
  }
  return edges;
}

}  // namespace

// Holds one mesh's merged geometry. Add must have run for every primitive before Finish, and
// Finish before Fill; Fill may then run any number of times.
class PrimitiveReader {
 public:
  PrimitiveReader(const tinygltf::Model& model, MaterialReader& materials, ReadNotes& notes,
                  bool zUp, std::string* error)
      : model_(model), materials_(materials), notes_(notes), zUp_(zUp), error_(*error) {}

  // False refuses the file, with the reason in error_. A primitive that is merely left out gives a
  // note and true, so that the rest of the mesh is still read.
  bool Add(const tinygltf::Primitive& primitive, const std::string& name, uint64_t* trianglesLeft) {
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      notes_.Say("points and lines are left out");
      return true;
    }
    if (!primitive.targets.empty()) notes_.Say("morph targets are left out");
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) {
      notes_.Say("primitives without positions are left out");
      return true;
    }
    if (model_.accessors[position->second].type != TINYGLTF_TYPE_VEC3) {
      return Fail(name + "'s positions are not 3D vectors");
    }
    std::vector<float> positions = AccessorFloats(model_, position->second);
    // Turned before welding, so that the stored vertices and the face normals computed from them
    // share the axes of the normals turned below.
    if (zUp_) TurnToZUp(&positions);
    const size_t vertexCount = positions.size() / 3;
    if (!std::all_of(positions.begin(), positions.end(),
                     [](float p) { return std::isfinite(p); })) {
      return Fail(name + " has a position that is not a finite number");
    }
    std::vector<uint32_t> order;
    if (primitive.indices >= 0) {
      order = AccessorIndices(model_, primitive.indices);
      for (size_t i = 0; i < order.size(); ++i) {
        // The positions, normals and texture coordinates below are indexed without further checks
        // and rely on this one. With 24 vertices, 23 is the last index allowed.
        if (order[i] >= vertexCount) {
          return Fail(name + "'s index " + std::to_string(i) + " names vertex " +
                      std::to_string(order[i]) + " of " + std::to_string(vertexCount));
        }
      }
    } else {
      order.resize(vertexCount);
      for (size_t i = 0; i < vertexCount; ++i) order[i] = static_cast<uint32_t>(i);
    }
    const std::vector<std::array<uint32_t, 3>> triangles = TrianglesOf(mode, order);
    // Bounds the work of this primitive before its corners are made. Nothing is subtracted here:
    // Read charges the whole mesh afterwards.
    if (triangles.size() > *trianglesLeft) return Fail(kTooManyTriangles);
    if (triangles.empty()) return true;

    std::vector<float> normals = Attribute(primitive, "NORMAL", TINYGLTF_TYPE_VEC3, vertexCount);
    if (zUp_) TurnToZUp(&normals);
    // The set is the material's choice: where its texture reads set 1, TEXCOORD_1 is taken, not
    // TEXCOORD_0.
    const int set = materials_.TextureCoordinateSet(primitive.material);
    const std::vector<float> uvs =
        Attribute(primitive, "TEXCOORD_" + std::to_string(set), TINYGLTF_TYPE_VEC2, vertexCount);
    // One primitive with coordinates or a textured material is enough to make the whole mesh
    // textured; Fill then gives every face texture indices.
    if (!uvs.empty() || materials_.Textured(primitive.material)) textured_ = true;
    // Only the vertices the triangles use are welded, each once.
    constexpr uint32_t kNotYet = UINT32_MAX;
    // From this primitive's vertex numbers to the mesh-wide welded ones.
    std::vector<uint32_t> welded(vertexCount, kNotYet);
    const auto weld = [&](uint32_t v) {
      if (welded[v] == kNotYet) {
        welded[v] = positions_.Add({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]});
      }
      return welded[v];
    };
    for (const std::array<uint32_t, 3>& triangle : triangles) {
      Triangle made;
      made.material = primitive.material;
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = triangle[c];
        Corner& corner = made.corners[c];
        corner.vertex = weld(v);
        corner.hasNormal = !normals.empty();
        corner.normal = corner.hasNormal ? std::array<float, 3>{normals[3 * v], normals[3 * v + 1],
                                                                normals[3 * v + 2]}
                                         : std::array<float, 3>{0, 0, 0};
        // The host holds v - 1 for the files' v, which glTF's runs against
        // from the top: the file's v is 1 - glTF's.
        corner.texture = uvs.empty() ? -1
                                     : static_cast<int32_t>(textureVertices_.Add(
                                           {uvs[2 * v] + 0.0f, -uvs[2 * v + 1] + 0.0f}));
      }
      // Compared after welding, so different glTF vertices at the same place count as one. Such a
      // triangle has no area, and an edge from a vertex to itself would confuse the pairing in
      // EdgesOf.
      if (made.corners[0].vertex == made.corners[1].vertex ||
          made.corners[1].vertex == made.corners[2].vertex ||
          made.corners[0].vertex == made.corners[2].vertex) {
        ++degenerate_;
        continue;
      }
      triangles_.push_back(made);
    }
    return true;
  }

  // Once every primitive is added.
  void Finish() {
    if (degenerate_ > 0) notes_.Say("triangles with two corners at one place are left out");
    // Done only now because an edge may lie between two primitives, and its second face may come
    // from the last one added.
    facetAngle_ = FacetAngleOf(EdgesOf(positions_.values(), triangles_));
  }

  // Without the degenerate triangles: this is what Fill writes and what Read charges.
  size_t triangleCount() const { return triangles_.size(); }

  void Fill(HostMesh& mesh) {
    const double facetAngle = facetAngle_;
    const auto& vertices = positions_.values();
    mesh.SetVertexCount(static_cast<int32_t>(vertices.size()), 1);
    for (size_t v = 0; v < vertices.size(); ++v) {
      mesh.Vertices()[v] = {vertices[v][0], vertices[v][1], vertices[v][2]};
    }
    // A face without coordinates of a textured mesh takes this one.
    int32_t origin = -1;
    if (textured_) {
      bool missing = false;
      // The first corner speaks for all three, since a primitive has coordinates for each of its
      // vertices or for none.
      for (const Triangle& t : triangles_) missing = missing || t.corners[0].texture < 0;
      // Added before the count is taken below. When the mesh is filled again, the welder returns
      // the same entry, so the list does not grow.
      if (missing) origin = static_cast<int32_t>(textureVertices_.Add({0, 0}));
      const auto& uvs = textureVertices_.values();
      mesh.SetTextureVertexCount(static_cast<int32_t>(uvs.size()), 1);
      for (size_t t = 0; t < uvs.size(); ++t) {
        // These are already in the host's form: glTF's (0.5, 0.25) is stored as (0.5, -0.25).
        mesh.TextureVertices()[2 * t] = uvs[t][0];
        mesh.TextureVertices()[2 * t + 1] = uvs[t][1];
      }
    }
    mesh.SetFaceCount(static_cast<int32_t>(triangles_.size()), -1, 1);
    if (textured_) mesh.EnableFaceTextureIndices(1, 1);
    mesh.AllocFaceFlags();
    mesh.AllocFaceMaterials();
    for (size_t f = 0; f < triangles_.size(); ++f) {
      const auto face = static_cast<int32_t>(f);
      mesh.SetFaceVertexCount(face, 3);
      for (int c = 0; c < 3; ++c) {
        mesh.FaceVertices(face)[c] = static_cast<int32_t>(triangles_[f].corners[c].vertex);
        if (textured_) {
          const int32_t t = triangles_[f].corners[c].texture;
          mesh.FaceTextureIndices(face)[c] = t < 0 ? origin : t;
        }
      }
      mesh.FaceFlags(face) |= kFaceVisibleFlags;
      // SlotFor keeps one host material per pair of material and angle. The angle is the same for
      // the whole mesh, so faces with the same glTF material share a slot, while another mesh with
      // another angle gets its own.
      mesh.FaceMaterial(face) =
          materials_.SlotFor(triangles_[f].material, static_cast<float>(facetAngle));
    }
  }

 private:
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }

  // The attribute's floats when the primitive has it with the given type
  // and one value per vertex; empty otherwise.
  std::vector<float> Attribute(const tinygltf::Primitive& primitive, const std::string& name,
                               int type, size_t vertexCount) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) return {};
    const tinygltf::Accessor& accessor = model_.accessors[found->second];
    // The equal count is what lets Add index these values with vertex numbers checked only against
    // the positions.
    if (accessor.type != type || accessor.count != vertexCount) {
      notes_.Say(name + " attributes of another type or count than their positions are left out");
      return {};
    }
    std::vector<float> values = AccessorFloats(model_, found->second);
    for (float& value : values) {
      // A bad normal or coordinate becomes 0 and does not refuse the file, as a bad position does.
      // It also keeps NaN out of the texture welder.
      if (!std::isfinite(value)) value = 0;
    }
    return values;
  }

  const tinygltf::Model& model_;
  MaterialReader& materials_;
  ReadNotes& notes_;
  const bool zUp_;
  // The string given to the Read that created this reader. Only Add writes to it, within that same
  // call.
  std::string& error_;
  Welder<3> positions_;
  Welder<2> textureVertices_;
  std::vector<Triangle> triangles_;
  bool textured_ = false;
  int64_t degenerate_ = 0;
  double facetAngle_ = 0;
};

double FacetAngleOf(std::vector<EdgeShading> edges) {
  if (edges.empty()) return kUntoldFacetAngle;
  std::sort(edges.begin(), edges.end(),
            [](const EdgeShading& a, const EdgeShading& b) { return a.angle < b.angle; });
  // Cut i: edges before it smooth, the rest sharp.
  int64_t wrong = 0;
  // At cut 0 every edge is sharp, so each smooth one is wrong.
  for (const EdgeShading& edge : edges) wrong += edge.smooth ? 1 : 0;
  int64_t fewest = wrong;
  size_t best = 0;
  double widest = edges.empty() ? 0 : edges[0].angle;
  for (size_t i = 1; i <= edges.size(); ++i) {
    // Moving the cut past an edge makes it smooth: right if its normals were shared, one more
    // mistake if not.
    wrong += edges[i - 1].smooth ? -1 : 1;
    const double gap = i < edges.size() ? edges[i].angle - edges[i - 1].angle
                                        : std::numbers::pi - edges[i - 1].angle;
    if (wrong < fewest || (wrong == fewest && gap > widest)) {
      fewest = wrong;
      best = i;
      widest = gap;
    }
  }
  // At either end there is no second edge to take a middle with: 0 keeps every edge sharp, pi
  // makes every edge smooth.
  if (best == 0) return 0;
  if (best == edges.size()) return std::numbers::pi;
  return (edges[best - 1].angle + edges[best].angle) / 2;
}

MeshReader::MeshReader(const tinygltf::Model& model, MaterialReader& materials, ReadNotes& notes,
                       uint64_t trianglesLeft)
    : model_(model), materials_(materials), notes_(notes), trianglesLeft_(trianglesLeft) {}

// Defined here, where PrimitiveReader is a complete type and can be deleted.
MeshReader::~MeshReader() = default;

// Fills mesh with the glTF mesh of this index. Its primitives are read only on the first call, and
// zUp counts only then; later calls reuse the result.
bool MeshReader::Read(int meshIndex, bool zUp, HostMesh& mesh, std::string* error) {
  auto [at, added] = read_.emplace(meshIndex, nullptr);
  if (added) {
    at->second = std::make_unique<PrimitiveReader>(model_, materials_, notes_, zUp, error);
    const std::vector<tinygltf::Primitive>& primitives = model_.meshes[meshIndex].primitives;
    for (size_t p = 0; p < primitives.size(); ++p) {
      const std::string name =
          "mesh " + std::to_string(meshIndex) + " primitive " + std::to_string(p);
      if (!at->second->Add(primitives[p], name, &trianglesLeft_)) return false;
    }
    at->second->Finish();
  }
  // Every copy is charged, not just the first: with 1000 left, a mesh of 400 triangles can be
  // filled twice, and the third time is refused because 200 remain.
  if (at->second->triangleCount() > trianglesLeft_) {
    *error = kTooManyTriangles;
    return false;
  }
  trianglesLeft_ -= at->second->triangleCount();
  at->second->Fill(mesh);
  return true;
}
