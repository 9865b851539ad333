// What the reader must know of a glTF file's JSON before the library
// converts it: that it nests no deeper than the library's recursion can
// bear, and the length each buffer named by a file declares, so that the
// file is measured before it is read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Arrays and objects within each other: the writer's files nest a dozen
// deep; the library's conversion recurses once a level.
constexpr int kDeepestJsonNesting = 512;

struct JsonOutline {
  // Each buffer's file name (its URI decoded as the library decodes it
  // before asking for the file) and the byteLength it declares.
  std::map<std::string, uint64_t> bufferLengths;
  // Buffers that name a file, in the order the library reads them.
  int bufferFiles = 0;
};

// The JSON text of a glTF file: all of a .gltf, the first chunk of a .glb
// (empty when the container is malformed: the library says how).
std::string_view JsonTextOf(std::string_view file);

// False, with *error, when json nests deeper than kDeepestJsonNesting or
// two buffers name one file. Text that is not JSON passes: the library
// says what is wrong with it.
bool OutlineJson(std::string_view json, JsonOutline* outline, std::string* error);
