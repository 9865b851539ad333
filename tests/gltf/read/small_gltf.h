// Small glTF files made in the tests: one triangle in a buffer, as JSON
// with the buffers given, animated, and the binary container around JSON
// and bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/gltf/read/replaced_text.h"

inline std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// One triangle: three float positions, then three 16-bit indices.
inline std::string TriangleBuffer(uint16_t third = 2) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t indices[4] = {0, 1, third, 0};
  std::string bytes(sizeof positions + sizeof indices, '\0');
  std::memcpy(bytes.data(), positions, sizeof positions);
  std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
  return bytes;
}

inline std::string TriangleJson(const std::string& buffers) {
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "T", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  )" + buffers +
         "}";
}

inline std::string DataUriBuffers(const std::string& bytes) {
  return R"("buffers": [{"byteLength": )" + std::to_string(bytes.size()) +
         R"(, "uri": "data:application/octet-stream;base64,)" + Base64(bytes) + R"("}])";
}

inline void PutUint32(std::string* bytes, uint32_t value) {
  bytes->append(reinterpret_cast<const char*>(&value), 4);
}

// A binary file of the JSON and a BIN chunk of binLength bytes from bin
// (which the chunk may claim more or less of).
inline std::string Glb(std::string json, const std::string& bin, uint32_t binLength) {
  while (json.size() % 4 != 0) json += ' ';
  std::string body;
  PutUint32(&body, static_cast<uint32_t>(json.size()));
  body += "JSON" + json;
  PutUint32(&body, binLength);
  body += std::string("BIN\0", 4) + bin;
  std::string file = "glTF";
  PutUint32(&file, 2);
  PutUint32(&file, static_cast<uint32_t>(12 + body.size()));
  return file + body;
}

// The triangle with its buffer held in the file.
inline std::string ValidJson() { return TriangleJson(DataUriBuffers(TriangleBuffer())); }

// A triangle with the animations given (their JSON) over one buffer: the
// triangle, times 0 and 1 at 44, two translations at 52, four numbers at
// 76.
inline std::string AnimatedTriangle(const std::string& animations,
                                    const std::string& extensions = "") {
  std::string bytes = TriangleBuffer();
  const float numbers[12] = {0, 1, 0, 0, 0, 2, 0, 0, 0.5f, 0.5f, 1, 1};
  bytes.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  std::string json = TriangleJson(DataUriBuffers(bytes));
  json = Replaced(json, R"("type": "SCALAR"}],)", R"("type": "SCALAR"},
    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR",
     "min": [0], "max": [1]},
    {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"},
    {"bufferView": 4, "componentType": 5126, "count": 4, "type": "SCALAR"}],)");
  json = Replaced(json, R"({"buffer": 0, "byteOffset": 36, "byteLength": 6}],)",
                  R"({"buffer": 0, "byteOffset": 36, "byteLength": 6},
                  {"buffer": 0, "byteOffset": 44, "byteLength": 8},
                  {"buffer": 0, "byteOffset": 52, "byteLength": 24},
                  {"buffer": 0, "byteOffset": 76, "byteLength": 16}],
  "animations": )" + animations +
                      ",");
  return Replaced(json, R"("scene": 0,)", R"("scene": 0,)" + extensions);
}

inline constexpr char kMove[] =
    R"({"channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
    "samplers": [{"input": 2, "output": 3}]})";
