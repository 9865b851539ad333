/*
 * Builds the file text through CobBuilder: one chunk callback writes object blocks, vertices,
 * texture vertices and faces in that order, then the materials and the end follow. Each record is
 * written as a text line or as binary values, depending on the form. Vertices run row by row, x
 * fastest, and the faces' indexes rely on that.
 */
#include "bench/grid_file.h"

#include "tests/support/cob_builder.h"

std::string GridFile(bool ascii, int side, int materials) {
  CobBuilder file;
  if (ascii) file.ascii();
  file.chunk("PolH", 0, 4, 1, 0, [side, materials](CobBody& b) {
    CobObjectBlocks blocks;
    blocks.name = "Grid";
    WriteObjectBlocks(b, blocks);
    const int row = side + 1;
    b.count("World Vertices %ld", static_cast<long>(row) * row);
    for (int y = 0; y < row; ++y) {
      for (int x = 0; x < row; ++x) {
        if (b.ascii()) {
          b.linef("%f %f %f", x * 0.5, y * 0.5, 0.0);
        } else {
          b.f32(x * 0.5f).f32(y * 0.5f).f32(0);
        }
      }
    }
    b.count("Texture Vertices %ld", static_cast<long>(row) * row);
    for (int y = 0; y < row; ++y) {
      for (int x = 0; x < row; ++x) {
        const float u = static_cast<float>(x) / side;
        const float v = static_cast<float>(y) / side;
        if (b.ascii()) {
          b.linef("%f %f", u, v);
        } else {
          b.f32(u).f32(v);
        }
      }
    }
    b.count("Faces %ld", static_cast<long>(side) * side);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int32_t corner = y * row + x;
        // Both vertex lists share one order, so an index serves for position and texture alike.
        // With side 2, the face at x = 1, y = 0 takes 1, 2, 5, 4.
        const int32_t quad[4] = {corner, corner + 1, corner + row + 1, corner + row};
        // With side 2 and 3 materials the faces take 0, 1, 2, 0.
        const int material = materials > 0 ? (y * side + x) % materials : (x + y) % 2;
        if (b.ascii()) {
          b.linef("Face verts 4 flags 0 mat %d", material);
          b.linef("<%d,%d> <%d,%d> <%d,%d> <%d,%d> ", quad[0], quad[0], quad[1],
                  quad[1], quad[2], quad[2], quad[3], quad[3]);
        } else {
          b.u8(0).i16(4).i16(static_cast<int16_t>(material));
          for (int32_t k : quad) b.i32(k).i32(k);
        }
      }
    }
  });
  for (int number = 0; number < materials; ++number) {
    CobMaterial m;
    m.number = static_cast<uint16_t>(number);
    // The first component rises in equal steps, 0.25 to 1 for four materials, which keeps the
    // colours apart.
    m.colour[0] = static_cast<float>(number + 1) / static_cast<float>(materials);
    file.material(2 + number, 1, m);
  }
  return file.end().text();
}
