// Writes the seed corpus of the fuzz targets: small files of both forms
// built with the test fixture builder, and a small image in each texture
// format, and glTF text of one triangle, plain and with extras nested up
// to the reader's bound, one file per seed, into the folder named on the
// command line.
#include <stb_image_write.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gltf/read/json_outline.h"
#include "tests/support/cob_builder.h"
#include "tests/gltf/read/small_gltf.h"

namespace {

// Vertices 0 to 3 are the square's corners and 4 to 6 a triangle inside it. Each pair is a vertex
// index and then a texture vertex index, so the hole reuses texture vertices 0 to 2.
CobPolyhedron TexturedSquareWithHole() {
  CobPolyhedron p;
  p.blocks.name = "Square";
  p.vertices = {{0, 0, 0},         {1, 0, 0},         {1, 1, 0},       {0, 1, 0},
                {0.25f, 0.25f, 0}, {0.75f, 0.25f, 0}, {0.5f, 0.75f, 0}};
  p.textureVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CobFace outer;
  outer.pairs = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  outer.material = 1;
  CobFace hole;
  hole.pairs = {{4, 0}, {5, 1}, {6, 2}};
  hole.flags = 8;
  hole.holeLine = true;
  p.faces = {outer, hole};
  return p;
}

// Has two maps, one that keeps the builder's default kind and one of kind 'b' with an amplitude,
// so a seed with this material holds both variants.
CobMaterial MappedMaterial(uint16_t number) {
  CobMaterial m;
  m.number = number;
  m.shader = 'm';
  m.facet = 's';
  m.colour[0] = 0.5f;
  CobMap texture;
  texture.name = "wood.bmp";
  CobMap bump;
  bump.kind = 'b';
  bump.name = "bump.bmp";
  bump.amplitude = 0.5f;
  m.maps = {texture, bump};
  return m;
}

// The same content in both forms.
void WriteBothForms(CobBuilder& file, const std::string& folder, const std::string& name) {
  // One builder yields both files, so a pair of seeds differs only in form. The stream is opened
  // as binary so that line ends are written exactly as built.
  for (bool ascii : {true, false}) {
    const std::string path = folder + "/" + name + (ascii ? "_ascii" : "_binary") + ".cob";
    std::ofstream(path, std::ios::binary) << (ascii ? file.ascii() : file.binary()).text();
  }
}

// The image writers may deliver a file in several pieces, so each call appends to the string
// behind context.
void AppendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// A 4 x 4 image of four colours in every texture format, TGA with runs and
// without, the PNG and the BMP also with an alpha channel.
void WriteImages(const std::string& folder) {
  unsigned char pixels[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    const unsigned char colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};
    // The colours run 0, 1, 2, 3 across the upper two rows and move on by one in the lower two.
    // Pixel 9 takes colour (1 + 1) % 4 = 2, the blue with alpha 0.
    for (int c = 0; c < 4; ++c) pixels[4 * i + c] = colours[(i % 4 + i / 8) % 4][c];
  }
  auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  for (const int channels : {3, 4}) {
    std::string png, bmp, tga, rawTga, jpeg;
    stbi_write_png_to_func(AppendTo, &png, 4, 4, channels, pixels, 0);
    stbi_write_bmp_to_func(AppendTo, &bmp, 4, 4, channels, pixels);
    // Run-length coding is a global switch of the library, not an argument, so it has to be set
    // before each of the two TGA calls.
    stbi_write_tga_with_rle = 1;
    stbi_write_tga_to_func(AppendTo, &tga, 4, 4, channels, pixels);
    stbi_write_tga_with_rle = 0;
    stbi_write_tga_to_func(AppendTo, &rawTga, 4, 4, channels, pixels);
    stbi_write_jpg_to_func(AppendTo, &jpeg, 4, 4, channels, pixels, 80);
    const std::string suffix = std::to_string(channels);
    write("image_" + suffix + ".png", png);
    write("image_" + suffix + ".bmp", bmp);
    write("image_rle_" + suffix + ".tga", tga);
    write("image_" + suffix + ".tga", rawTga);
    write("image_" + suffix + ".jpg", jpeg);
  }
}

void WriteGltfTexts(const std::string& folder) {
  const std::string plain = ValidJson();
  std::ofstream(folder + "/gltf_triangle.gltf", std::ios::binary) << plain;
  // The file's own object is the first level.
  const int arrays = kDeepestJsonNesting - 1;
  // With a bound of 4 there would be three arrays, [[[]]], inside the object, which together make
  // four levels. Dropping the first character of the plain text removes its opening brace, so its
  // members follow extras in the same object; this needs ValidJson to start with that brace.
  const std::string nested = "{\"extras\": " + std::string(arrays, '[') +
                             std::string(arrays, ']') + ", " + plain.substr(1);
  std::ofstream(folder + "/gltf_nested_extras.gltf", std::ios::binary) << nested;
}

}  // namespace

// The folder has to exist already, because std::ofstream creates no directories.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];

  CobBuilder square;
  square.polyhedron(1, 0, TexturedSquareWithHole()).material(2, 1, MappedMaterial(1)).end();
  WriteBothForms(square, folder, "square_hole_material");

  // The second number of a call is 0 or the first number of an earlier one: the bone and the
  // polyhedron name group 1, while the material and the hidden chunk name polyhedron 3.
  CobBuilder tree;
  CobObjectBlocks group;
  group.name = "Group";
  CobObjectBlocks boneBlocks;
  boneBlocks.name = "Bone";
  boneBlocks.duplicate = 2;
  tree.group(1, 0, group)
      .bone(2, 1, boneBlocks)
      .polyhedron(3, 1, TexturedSquareWithHole())
      .material(4, 3, MappedMaterial(1))
      .hidden(5, 3, 1)
      .end();
  WriteBothForms(tree, folder, "group_bone_hidden");

  // No material is added here although the outer face carries material 1, so this seed has a face
  // whose material is not defined in the file.
  CobBuilder scene;
  scene.lineChunk("Unit", 0, 1, 1, 0, {"Units 1"})
      .polyhedron(2, 0, TexturedSquareWithHole())
      .lineChunk("Scen", 0, 1, 3, 0, {})
      .end();
  WriteBothForms(scene, folder, "scene_unit");

  CobBuilder lit;
  CobLight spot;
  spot.typeLine = "Spot NoShadows";
  spot.type = 4;
  spot.colour[0] = 2;
  // The two views calls below hold five eyes and two, so lists of different lengths are covered.
  const std::vector<CobEye> savedView(5, CobEye());
  lit.scene(1)
      .renderOptions(2, 4)
      .light(3, 0, spot)
      .camera(4, 0, CobObjectBlocks())
      .views(5, 0, 5, savedView)
      .views(6, 0, 8, {CobEye(), CobEye()})
      .end();
  WriteBothForms(lit, folder, "lights_cameras_views");

  CobBuilder animated;
  CobChannel move, rotate, vertex;
  // The three channels differ in shape: one with two keys, one with a single key of four values
  // and tcb off, and one with no keys but an extra line. The first two name the polyhedron, the
  // last the group.
  move.keys = {CobKey::At(0, {0, 0, 0}), CobKey::At(30, {1, 0, 0}, 0.5f)};
  rotate.kind = 'r';
  rotate.tcb = false;
  rotate.keys = {CobKey::At(0, {1, 0, 0, 0})};
  vertex.type = "Vertex";
  vertex.extraLines = {"vertex 1"};
  animated.group(1, 0, group)
      .polyhedron(2, 1, TexturedSquareWithHole())
      .channel(3, 2, move)
      .channel(4, 2, rotate, 12)
      .channel(5, 1, vertex)
      .end();
  WriteBothForms(animated, folder, "animated_channels");

  WriteImages(folder);
  WriteGltfTexts(folder);
  return 0;
}
