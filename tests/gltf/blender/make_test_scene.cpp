// Writes the scene the Blender checks convert, as a user keeps one: the
// scene file in a models folder with its textures named the ways files
// name them (another letter case, a Windows path with folders, a name
// found only in a texture library elsewhere), hidden objects, lights of
// the three kinds, a camera and saved views, and objects animated on
// several levels with tension, continuity and bias keys.
//
// usage: gltf_blender_test_scene DIR
// writes DIR/models/scene.scn (binary, 30 frames per second),
//        DIR/models/scene_25fps.scn (ASCII, 25 frames per second),
//        DIR/models/wood.png, DIR/models/maps/stone.png, DIR/library/tiles.png,
//        DIR/models/pictures.scn (a square for each JPEG of kPictures, which
//        the checks put beside it)
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cob_builder.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  unsigned char r, g, b;
};

// An 8 x 8 image of two colours in four squares of 4 x 4 pixels: large
// enough on screen that a picture shows both apart, not their blend.
bool WriteCheckerboard(const fs::path& path, Rgb light, Rgb dark) {
  unsigned char pixels[8 * 8 * 3];
  for (int i = 0; i < 64; ++i) {
    const Rgb& c = ((i % 8) / 4 + (i / 8) / 4) % 2 == 0 ? light : dark;
    pixels[3 * i] = c.r;
    pixels[3 * i + 1] = c.g;
    pixels[3 * i + 2] = c.b;
  }
  fs::create_directories(path.parent_path());
  return stbi_write_png(path.string().c_str(), 8, 8, 3, pixels, 0) != 0;
}

// Object blocks of an object at place, its axes where it is and turned as
// the host rows say (row r is where the object's axis r points).
CobObjectBlocks Placed(const std::string& name, const float (&place)[3],
                       const float (&rows)[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
  CobObjectBlocks blocks;
  blocks.name = name;
  for (int c = 0; c < 3; ++c) {
    blocks.centre[c] = place[c];
    for (int r = 0; r < 3; ++r) {
      blocks.axes[r][c] = rows[r][c];
      // The file holds the host matrix's transpose.
      blocks.transform[c][r] = rows[r][c];
    }
    blocks.transform[c][3] = place[c];
  }
  return blocks;
}

// A box of the given half sizes about the object's origin, each face
// mapped over the whole texture.
CobPolyhedron Box(const CobObjectBlocks& blocks, float hx, float hy, float hz) {
  CobPolyhedron box;
  box.blocks = blocks;
  for (int i = 0; i < 8; ++i) {
    box.vertices.push_back({i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz});
  }
  box.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) {
    CobFace made;
    for (int k = 0; k < 4; ++k) made.pairs.emplace_back(face[k], k);
    box.faces.push_back(made);
  }
  return box;
}

CobMaterial Plain(float grey) {
  CobMaterial material;
  material.colour[0] = material.colour[1] = material.colour[2] = grey;
  return material;
}

CobMaterial Textured(const std::string& texture, float repeats) {
  CobMaterial material = Plain(0.8f);
  CobMap map;
  map.name = texture;
  map.repeats[0] = map.repeats[1] = repeats;
  material.maps.push_back(map);
  return material;
}

// A rotation key about an axis, in degrees; the file writes w, x, y, z.
CobKey Turn(float frame, float degrees, const float (&axis)[3], float tension, float continuity,
            float bias) {
  const float half = degrees * 3.14159265f / 360;
  return CobKey::At(frame,
                    {std::cos(half), axis[0] * std::sin(half), axis[1] * std::sin(half),
                     axis[2] * std::sin(half)},
                    tension, continuity, bias);
}

CobChannel Channel(char kind, std::vector<CobKey> keys) {
  CobChannel channel;
  channel.kind = kind;
  channel.keys = std::move(keys);
  return channel;
}

CobLight Light(const CobObjectBlocks& blocks, const char* typeLine, int16_t type,
               const float (&colour)[3], float cone, float inner, int16_t falloff) {
  CobLight light;
  light.blocks = blocks;
  light.typeLine = typeLine;
  light.type = type;
  light.flags = 0;
  for (int c = 0; c < 3; ++c) light.colour[c] = colour[c];
  light.cone = cone;
  light.inner = inner;
  light.falloff = falloff;
  return light;
}

// frameRateCode: the render options' code (1: 25, 2: 30 frames per second).
std::string Scene(bool ascii, uint32_t frameRateCode) {
  const float pointingDown[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  const float z[3] = {0, 0, 1}, y[3] = {0, 1, 0}, tilted[3] = {0.6f, 0, 0.8f};
  CobBuilder file;
  if (ascii) file.ascii();
  file.scene(1).renderOptions(2, frameRateCode);

  CobPolyhedron floor;
  floor.blocks = Placed("Floor", {0, 0, 0});
  floor.vertices = {{-6, -6, 0}, {6, -6, 0}, {6, 6, 0}, {-6, 6, 0}};
  floor.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  floor.faces = {{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}};
  file.polyhedron(10, 0, floor).material(11, 10, Textured("WOOD.PNG", 2));
  file.polyhedron(12, 0, Box(Placed("Crate", {-3, -3, 0.75f}), 0.75f, 0.75f, 0.75f))
      .material(13, 12, Textured("C:\\project\\maps\\stone.png", 1));
  // Hidden by a Hidn chunk's bit 0x800; Ghost on the hand below by bit 0x8,
  // as the export writes it.
  file.polyhedron(14, 0, Box(Placed("Secret", {3, -3, 1}), 1, 1, 1))
      .material(15, 14, Plain(0.6f))
      .hidden(16, 14, 0x800);

  // Motion on four levels: the turntable turns, the arm on it moves and
  // stretches, the hand at its end turns, the finger on the hand moves
  // between keys spaced unevenly. The turntable, a group of one child, is
  // where the plug-in's export puts a placeholder.
  file.group(20, 0, Placed("Turntable", {0, 0, 0.5f}))
      .channel(21, 20,
               Channel('r', {Turn(0, 0, z, 0, 0, 0), Turn(30, 100, z, 0.3f, -0.2f, 0.1f),
                             Turn(60, 200, z, -0.2f, 0.3f, -0.3f), Turn(90, 300, z, 0, 0, 0)}));
  file.polyhedron(22, 20, Box(Placed("Arm", {3, 0, 1}), 1.5f, 0.3f, 0.3f))
      .material(23, 22, Textured("tiles.png", 2))
      .channel(24, 22,
               Channel('p', {CobKey::At(0, {0, 0, 0}, 0.2f, 0, 0),
                             CobKey::At(20, {0, 0, 1.5f}, -0.3f, 0.4f, 0.2f),
                             CobKey::At(45, {0.5f, 1, 0.5f}, 0, -0.5f, -0.3f),
                             CobKey::At(70, {-0.5f, 0, 2}, 0.5f, 0.2f, 0.6f),
                             CobKey::At(90, {0, 0, 0}, 0, 0, 0)}))
      .channel(25, 22,
               Channel('s', {CobKey::At(0, {1, 1, 1}), CobKey::At(45, {1.5f, 1, 1.2f}, 0.1f),
                             CobKey::At(90, {1, 1, 1})}));
  file.polyhedron(26, 22, Box(Placed("Hand", {5, 0, 1.5f}), 0.4f, 0.4f, 0.2f))
      .material(27, 26, Plain(0.5f))
      .channel(28, 26,
               Channel('r', {Turn(0, 0, y, 0, 0, 0), Turn(40, -60, tilted, 0.2f, 0.3f, -0.2f),
                             Turn(90, 45, y, 0, 0, 0)}));
  file.polyhedron(29, 26, Box(Placed("Finger", {6, 0.5f, 1.5f}), 0.5f, 0.1f, 0.1f))
      .material(30, 29, Plain(0.4f))
      .channel(31, 29,
               Channel('p', {CobKey::At(0, {0, 0, 0}), CobKey::At(7, {0, 0, 0.8f}, -0.4f, 0, 0.5f),
                             CobKey::At(50, {0.3f, -0.4f, 0}, 0.3f, -0.3f, 0),
                             CobKey::At(90, {0, 0, 0})}));
  file.polyhedron(32, 26, Box(Placed("Ghost", {5, 0, 2.5f}), 0.3f, 0.3f, 0.3f))
      .material(33, 32, Plain(0.6f))
      .hidden(34, 32, 0x8);

  file.light(40, 0, Light(Placed("Bulb", {0, 0, 8}), "Local", 2, {2, 1.8f, 1.5f}, 0, 0, 1));
  file.light(41, 0,
             Light(Placed("Spot", {6, -6, 8}, pointingDown), "Spot NoShadows", 4, {3, 3, 2.4f}, 40,
                   25, 0));
  file.light(42, 0,
             Light(Placed("Sun", {0, 0, 20}, pointingDown), "Infinite", 1, {1, 1, 0.9f}, 0, 0, 0));
  // At (0, -15, 5) looking along +y with z up.
  file.camera(43, 0, Placed("Viewfinder", {0, -15, 5}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}));
  std::vector<CobEye> eyes(5);
  for (int i = 0; i < 5; ++i) {
    eyes[i].zoom = 1.0f + static_cast<float>(i);
    eyes[i].centre[0] = 10.0f + static_cast<float>(i);
    eyes[i].centre[1] = -10;
    eyes[i].centre[2] = 6;
  }
  // A saved view of five sub-views (two become named cameras) and a list
  // of eyes (a camera without a name).
  file.views(44, 0, 5, eyes);
  CobEye eye;
  eye.zoom = 2;
  eye.centre[0] = eye.centre[1] = -10;
  eye.centre[2] = 6;
  file.views(45, 0, 8, {eye});
  return file.end().text();
}

// JPEGs of the kinds real models come with: progressive with stray bytes
// before a scan, arithmetic coded, CMYK.
const char* const kPictures[] = {"progressive_extraneous_bytes.jpg", "arithmetic_coded.jpg",
                                 "cmyk_adobe.jpg"};

// A square for each picture, side by side, showing it.
std::string PicturesScene() {
  CobBuilder file;
  file.scene(1);
  long id = 50;
  float x = 0;
  for (const char* picture : kPictures) {
    file.polyhedron(id, 0, Box(Placed(picture, {x, 0, 0}), 1, 1, 0.01f))
        .material(id + 1, id, Textured(picture, 1));
    id += 2;
    x += 3;
  }
  return file.end().text();
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gltf_blender_test_scene DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path models = dir / "models";
  const bool written =
      WriteFile(models / "scene.scn", Scene(false, 2)) &&
      WriteFile(models / "scene_25fps.scn", Scene(true, 1)) &&
      WriteFile(models / "pictures.scn", PicturesScene()) &&
      WriteCheckerboard(models / "wood.png", {235, 130, 30}, {30, 60, 210}) &&
      WriteCheckerboard(models / "maps" / "stone.png", {40, 170, 70}, {200, 200, 200}) &&
      WriteCheckerboard(dir / "library" / "tiles.png", {230, 210, 40}, {60, 60, 60});
  if (!written) {
    std::fprintf(stderr, "gltf_blender_test_scene: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
