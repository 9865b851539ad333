// Small ASCII object files of the kinds that once made the glTF output
// unbounded or invalid: keys far apart, transforms beyond float range,
// steps between keys beyond it, textured quads for untrusted images.
#pragma once

#include <cstdio>
#include <string>

namespace hostile {

inline std::string Chunk(const char* type, int version, int id, int parent,
                         const std::string& body) {
  char head[96];
  std::snprintf(head, sizeof head, "%s V0.%02d Id %d Parent %d Size %08zu\n", type, version, id,
                parent, body.size() + 1);
  return head + body;
}

inline std::string File(const std::string& chunks) {
  return "Caligari V00.01ALH             \n" + chunks + "END  V1.00 Id 0 Parent 0 Size 00000001\n";
}

// An object's name, axes and transform (three rows; the fourth is 0 0 0 1).
inline std::string Placed(const std::string& name,
                          const std::string& rows = "1 0 0 0\n0 1 0 0\n0 0 1 0\n") {
  return "Name " + name + "\ncenter 0 0 0\nx axis 1 0 0\ny axis 0 1 0\nz axis 0 0 1\nTransform\n" +
         rows + "0 0 0 1\n";
}

inline std::string Group(int id, int parent, const std::string& name,
                         const std::string& rows = "1 0 0 0\n0 1 0 0\n0 0 1 0\n") {
  return Chunk("Grou", 1, id, parent, Placed(name, rows));
}

// A channel of type (Rotate, Move, Scale) with these key lines.
inline std::string Channel(int id, int parent, const char* type, int keys,
                           const std::string& keyLines) {
  return Chunk("Chan", 9, id, parent,
               std::string("Name Global\ntype ") + type + "\nflags 1 frames " +
                   std::to_string(keys) + "\n" + keyLines);
}

// One group whose rotation keys, gap frames apart, turn by a half and a
// quarter turn about x by turns.
inline std::string FarApartRotationKeys(int keys, int gap) {
  std::string lines;
  for (int k = 0; k < keys; ++k) {
    lines += "time " + std::to_string(k * gap) + " acc 0 t 0 c 0 b 0 orientation 1 0 0 " +
             std::to_string(k % 2) + "\n";
  }
  return File(Group(1, 0, "G") + Channel(2, 1, "Rotate", keys, lines));
}

// One group moved 5 units back and forth by keys gap frames apart.
inline std::string FarApartMoveKeys(int keys, int gap) {
  std::string lines;
  for (int k = 0; k < keys; ++k) {
    lines += "time " + std::to_string(k * gap) + " acc 0 t 0 c 0 b 0 position " +
             std::to_string(5 * (k % 2)) + " 0 0\n";
  }
  return File(Group(1, 0, "G") + Channel(2, 1, "Move", keys, lines));
}

// n groups, each moved by two keys.
inline std::string MovedGroups(int n) {
  std::string chunks;
  for (int k = 0; k < n; ++k) {
    chunks += Group(2 * k + 1, 0, "G" + std::to_string(k)) +
              Channel(2 * k + 2, 2 * k + 1, "Move", 2,
                      "time 0 acc 0 t 0 c 0 b 0 position 0 0 0\n"
                      "time 30 acc 0 t 0 c 0 b 0 position 0 1 0\n");
  }
  return File(chunks);
}

// Two keys a frame apart and 3e38 apart in place: tangents beyond float
// range.
inline std::string HugeStepBetweenCloseKeys() {
  return File(Group(1, 0, "G") + Channel(2, 1, "Move", 2,
                                         "time 0 acc 0 t 0 c 0 b 0 position 0 0 0\n"
                                         "time 1 acc 0 t 0 c 0 b 0 position 3e38 0 0\n"));
}

// A key 3e38 away between two, of a tension that sends the curve beyond
// float range at the frames around it.
inline std::string OvershootBetweenFrames() {
  return File(Group(1, 0, "G") + Channel(2, 1, "Move", 3,
                                         "time 0 acc 0 t 0 c 0 b 0 position 0 0 0\n"
                                         "time 2 acc 0 t -5 c 0 b 1 position 3e38 0 0\n"
                                         "time 6 acc 0 t 0 c 0 b 0 position 0 0 0\n"));
}

// A parent scaled by 1e-40 along x, its moved child with one key: the
// child's transform relative to the parent leaves float range.
inline std::string ChildOfAFlattenedParent() {
  return File(Group(1, 0, "P", "1e-40 0 0 0\n0 1 0 0\n0 0 1 0\n") +
              Group(2, 1, "C", "1 0 0 5\n0 1 0 0\n0 0 1 0\n") +
              Channel(3, 2, "Move", 1, "time 0 acc 0 t 0 c 0 b 0 position 0 0 0\n"));
}

inline std::string TransformOfNoFiniteNumbers() {
  return File(Group(1, 0, "G", "1 0 0 0\n-inf 1 0 nan\n3e38 0 1 0\n"));
}

// A white quad whose material maps the image file named.
inline std::string TexturedQuad(const std::string& imageName) {
  const std::string polyhedron =
      Placed("Q") +
      "World Vertices 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nTexture Vertices 4\n0 0\n1 0\n1 1\n0 1\n"
      "Faces 1\nFace verts 4 flags 0 mat 0\n<0,0> <1,1> <2,2> <3,3>\n";
  const std::string material =
      "mat# 0\nshader: phong  facet: auto30\nrgb 1,1,1\nalpha 1  ka 0.1  ks 0.5  exp 0  ior 1\n"
      "texture: " +
      imageName + "\noffset 0,0  repeats 1,1  flags 2\n";
  return File(Chunk("PolH", 4, 1, 0, polyhedron) + Chunk("Mat1", 5, 2, 1, material));
}

}  // namespace hostile
