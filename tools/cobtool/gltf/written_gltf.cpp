/*
 * Reads a glTF file back and counts its nodes, meshes, materials and animations without building a
 * JSON document. ReadJson gets the text out of either form of the file, ElementCounter follows it
 * as a stream of parser events, remembering only the depth and the last top-level key, and
 * CountGltfFile picks out four of the counts. WrittenGltfCounts puts them into words.
 */
#include "tools/cobtool/gltf/written_gltf.h"

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/utf8_path.h"
#include "common/number_text.h"

namespace {

using Json = nlohmann::json;

// Counts the elements of each array the top-level object holds, keeping
// none of them.
class ElementCounter : public nlohmann::json_sax<Json> {
 public:
  // By top-level key. The members of a top-level object are counted like an array's elements, so
  // "asset" gets an entry too.
  std::map<std::string, int64_t> counts;

  bool null() override { return Element(); }
  bool boolean(bool) override { return Element(); }
  bool number_integer(number_integer_t) override { return Element(); }
  bool number_unsigned(number_unsigned_t) override { return Element(); }
  bool number_float(number_float_t, const string_t&) override { return Element(); }
  bool string(string_t&) override { return Element(); }
  bool binary(binary_t&) override { return Element(); }
  bool start_object(std::size_t) override { return Enter(); }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool key(string_t& name) override {
    // Keys at depth 1 belong to the top-level object. Deeper ones are passed over, so key_ still
    // names the array while its elements are walked.
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // Ends the parse and makes sax_parse return false.
    return false;
  }

 private:
  bool Element() {
    // In {"nodes":[{"name":"a"},{}]} the array opens at depth 1 and is not counted, its two
    // objects open at depth 2 and give nodes 2, and "a" at depth 3 is passed over.
    if (depth_ == 2) ++counts[key_];
    return true;
  }
  bool Enter() {
    // Counted before the depth grows, as an object or array is an element of what surrounds it.
    Element();
    ++depth_;
    return true;
  }
  bool Leave() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  std::string key_;
};

uint32_t Uint32Of(const char* bytes) {
  uint32_t value = 0;
  // Little-endian, taken from the highest byte down: 2C 01 00 00 gives 300. The cast keeps bytes
  // from 0x80 up from being sign-extended.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The file's JSON: all of a .gltf, the first chunk of a .glb.
bool ReadJson(const std::string& path, std::string* json) {
  std::ifstream file(PathOfUtf8(path), std::ios::binary);
  // The 12-byte .glb header and the first chunk's length (at 12) and type (at 16). A file of fewer
  // than 20 bytes is refused in either form.
  char header[20] = {};
  if (!file.read(header, sizeof header)) return false;
  if (std::memcmp(header, "glTF", 4) == 0) {
    if (std::memcmp(header + 16, "JSON", 4) != 0) return false;
    // The stream now stands at byte 20, where the chunk's data begins, so only the other branch
    // has to seek.
    json->resize(Uint32Of(header + 12));
  } else {
    file.seekg(0, std::ios::end);
    json->resize(static_cast<size_t>(file.tellg()));
    file.seekg(0);
  }
  // A file that ends before the length it states fails here.
  return static_cast<bool>(file.read(json->data(), static_cast<std::streamsize>(json->size())));
}

}  // namespace

bool CountGltfFile(const std::string& path, GltfContents* contents) {
  std::string json;
  if (!ReadJson(path, &json)) return false;
  ElementCounter counter;
  if (!Json::sax_parse(json, &counter)) return false;
  // A key the file does not have gives 0 through operator[]. *contents is changed only once the
  // whole parse has succeeded.
  contents->nodes = counter.counts["nodes"];
  contents->meshes = counter.counts["meshes"];
  contents->materials = counter.counts["materials"];
  contents->animations = counter.counts["animations"];
  return true;
}

std::string WrittenGltfCounts(const std::string& path) {
  GltfContents contents;
  if (!CountGltfFile(path, &contents)) return {};
  return ": " + Counted(contents.nodes, "node", "nodes") + ", " +
         Counted(contents.meshes, "mesh", "meshes") + ", " +
         Counted(contents.materials, "material", "materials") + ", " +
         Counted(contents.animations, "animation", "animations");
}
