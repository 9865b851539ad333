// A polyhedron of many thousand records, the same in both forms, whose ASCII
// lines take every shape a reader meets: numbers a scan reads only with the
// C library, carriage returns, pairs split over lines or one to a line, text
// after the last pair, hole heads, faces without corners. Imported, the two
// forms must give the same scene, bit for bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <random>
#include <string>

#include "refhost/ref_object.h"
#include "refhost/ref_scene.h"
#include "tests/support/cob_builder.h"

// Builds one polyhedron as two files from a single seeded random stream, and turns an imported
// scene into text so that two imports can be compared as strings. Each record goes to the ASCII
// text and the binary body in the same step, so the two stay in record order. A number is first
// made as text and then read back, and the binary body stores what was read. Both bodies are
// finally wrapped in chunks with the same arguments, after the same object blocks.
struct LargeMeshFiles {
  std::string ascii;
  std::string binary;
};

namespace large_mesh {

// A float's text, and the float the C library reads from it.
inline std::string FloatText(std::mt19937& random, float* value) {
  // Spellings at the edges of a float: "0x1p3" is hexadecimal for 8, "1e-40" is below the smallest
  // normal float, and "-0" differs from 0 only in its sign bit.
  static const char* const kOdd[] = {"1e40", "-1e40", "0x1p3", "+.5", "-0", "1e-40",
                                     "12345678901234567890", "5.", "nan"};
  char text[64];
  // A whole number from -1000000 to 1000000 divided by a power of two up to 2^23, which a float
  // holds exactly; a draw of 1000003 with exponent 2 gives 3 / 4 = 0.75.
  const float chosen = std::ldexp(static_cast<float>(random() % 2000001) - 1e6f,
                                  -static_cast<int>(random() % 24));
  switch (random() % 16) {
    case 0:
      std::snprintf(text, sizeof text, "%s", kOdd[random() % std::size(kOdd)]);
      break;
    case 1:
      std::snprintf(text, sizeof text, "%.9g", static_cast<double>(chosen));
      break;
    default:
      std::snprintf(text, sizeof text, "%f", static_cast<double>(chosen));
  }
  *value = 0;
  // The text can hold less than the chosen number: 1 / 2^23 prints with %f as "0.000000". Storing
  // the value read back, not the chosen one, keeps the binary file equal to what the ASCII line
  // says.
  std::sscanf(text, "%f", value);
  return text;
}

inline const char* LineEnd(std::mt19937& random) { return random() % 8 == 0 ? "\r\n" : "\n"; }

}  // namespace large_mesh

// The vertex count must be above zero once a face has corners, since indices are drawn modulo it.
inline LargeMeshFiles MakeLargeMeshFiles(uint32_t seed, int vertices, int faces) {
  using namespace large_mesh;
  std::mt19937 random(seed);
  std::string ascii;
  CobBody binary(false);
  auto both = [&](const std::string& text, auto&& writeBinary) {
    ascii += text;
    writeBinary();
  };
  both("World Vertices " + std::to_string(vertices) + "\n", [&] { binary.i32(vertices); });
  for (int i = 0; i < vertices; ++i) {
    float v[3];
    std::string line;
    for (float& value : v) line += (line.empty() ? "" : random() % 9 == 0 ? "\t " : " ") +
                                   FloatText(random, &value);
    both(line + LineEnd(random), [&] { binary.f32(v[0]).f32(v[1]).f32(v[2]); });
  }
  // As many texture vertices as vertices, so one modulus keeps both indices of a pair in range.
  both("Texture Vertices " + std::to_string(vertices) + "\n", [&] { binary.i32(vertices); });
  for (int i = 0; i < vertices; ++i) {
    float uv[2];
    std::string line = FloatText(random, &uv[0]);
    line += " " + FloatText(random, &uv[1]);
    both(line + LineEnd(random), [&] { binary.f32(uv[0]).f32(uv[1]); });
  }
  both("Faces " + std::to_string(faces) + "\n", [&] { binary.i32(faces); });
  for (int f = 0; f < faces; ++f) {
    // Shapes 0 to 4 are the special faces, about one in 64 each; 5 to 63 are plain ones with all
    // pairs on one line.
    const int shape = static_cast<int>(random() % 64);
    const int corners = shape == 0 ? 0 : 3 + static_cast<int>(random() % 3);
    const bool hole = shape == 1;
    const int material = static_cast<int>(random() % 3);
    if (hole) {
      ascii += "Hole verts " + std::to_string(corners) + LineEnd(random);
      // A hole's record has no material in either form; the one drawn above goes unused.
      binary.u8(8).i16(static_cast<int16_t>(corners));
    } else {
      ascii += "Face verts " + std::to_string(corners) + " flags 0 mat " +
               std::to_string(material) + LineEnd(random);
      binary.u8(0).i16(static_cast<int16_t>(corners)).i16(static_cast<int16_t>(material));
    }
    std::string pairs;
    for (int k = 0; k < corners; ++k) {
      const auto vertex = static_cast<int32_t>(random() % static_cast<uint32_t>(vertices));
      const auto texture = static_cast<int32_t>(random() % static_cast<uint32_t>(vertices));
      binary.i32(vertex).i32(texture);
      const std::string pair = "<" + std::to_string(vertex) + "," + std::to_string(texture) + ">";
      switch (shape) {
        case 2: {  // split after the comma, which a line end may follow
          const size_t comma = pair.find(',') + 1;
          // Only the second pair is split, "<7,9>" becoming "<7,", a line feed and "9> ". This
          // shape has at least three corners, so the split does occur.
          pairs += k == 1 ? pair.substr(0, comma) + "\n" + pair.substr(comma) + " " : pair + " ";
          break;
        }
        case 3:  // one pair to a line
          pairs += pair + "\n";
          break;
        default:
          pairs += (k > 0 ? " " : "") + pair;
      }
    }
    // Without corners there is no pair line, and back() below needs a non-empty string.
    if (corners == 0) continue;
    // The binary body has no such pair, so the forms agree only if the reader stops at the head's
    // corner count.
    if (shape == 4) pairs += " <99,99> left over";
    // One pair to a line already ends in a line feed; another would add a blank line.
    if (pairs.back() != '\n') pairs += LineEnd(random);
    ascii += pairs;
  }
  CobBuilder asciiFile;
  asciiFile.ascii().chunk("PolH", 0, 4, 1, 0, [&](CobBody& b) {
    WriteObjectBlocks(b, CobObjectBlocks{});
    b.raw(ascii);
  });
  CobBuilder binaryFile;
  binaryFile.binary().chunk("PolH", 0, 4, 1, 0, [&](CobBody& b) {
    WriteObjectBlocks(b, CobObjectBlocks{});
    b.raw(binary.data());
  });
  return {asciiFile.end().text(), binaryFile.end().text()};
}

// Every polyhedron's arrays, floats by their bits, materials by their
// place in the scene's list.
inline std::string DescribeMeshes(RefScene& scene) {
  std::string text;
  char number[32];
  auto add = [&](uint64_t value) {
    // The trailing space keeps neighbours apart, so 1 and 23 can't read like 12 and 3.
    std::snprintf(number, sizeof number, "%llx ", static_cast<unsigned long long>(value));
    text += number;
  };
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    RefMesh* mesh = object->mesh();
    if (mesh == nullptr) continue;
    // Comparing bits lets a NaN match itself and tells -0 from 0, which comparing floats would
    // not.
    const auto* floats = reinterpret_cast<const uint32_t*>(mesh->Vertices());
    for (int32_t i = 0; i < 3 * mesh->VertexCount(); ++i) add(floats[i]);
    text += "\nuv ";
    const auto* uv = reinterpret_cast<const uint32_t*>(mesh->TextureVertices());
    for (int32_t i = 0; i < 2 * mesh->TextureVertexCount(); ++i) add(uv[i]);
    for (int32_t f = 0; f < mesh->FaceCount(); ++f) {
      text += "\nface ";
      add(mesh->FaceFlags(f));
      const MaterialSlot slot = mesh->FaceMaterial(f);
      // A slot below the first material slot is a bare number and is written as it is; others are
      // pointers, which differ between two scenes, so their list index stands in.
      add(slot < kFirstMaterialSlot ? slot
                                    : static_cast<uint64_t>(scene.Materials()->IndexOf(
                                          reinterpret_cast<HostMaterial*>(slot))));
      const int32_t* corners = mesh->FaceVertices(f);
      const int32_t* textures = mesh->FaceTextureIndices(f);
      for (int32_t k = 0; k < mesh->FaceVertexCount(f); ++k) {
        add(static_cast<uint32_t>(corners[k]));
        // A face without texture indices gives 0 for each corner, the same text as a face whose
        // indices are all 0.
        add(textures ? static_cast<uint32_t>(textures[k]) : 0);
      }
    }
  }
  return text;
}
