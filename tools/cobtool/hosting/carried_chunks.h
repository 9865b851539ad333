// What a conversion carries over from a trueSpace file into an output of
// the same form: the chunks the import does not read, and each material's
// own shader boxes in place of those the export writes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "format/chunk.h"
#include "tools/cobtool/hosting/unread_chunks.h"
#include "tools/cobtool/hosting/written_ids.h"

class HostMaterial;
class HostScene;
class HostServices;
class HostStream;
class MemoryStream;
class RefScene;
struct ChunkListing;

struct CarriedChunk {
  ChunkHeader header;         // as the input has it
  std::vector<uint8_t> body;  // the bytes after the header line or block
};

// A material chunk of the input: the polyhedron chunk it hangs from, its
// number and the shader boxes that hang from it.
struct InputMaterial {
  int32_t polyhedronId = 0;
  int32_t number = 0;
  std::vector<CarriedChunk> shaderBoxes;
};

struct InputChunks {
  bool ascii = false;
  std::vector<CarriedChunk> unread;  // in file order
  std::vector<ChunkTypeCount> unreadTypes;
  std::vector<InputMaterial> materials;
  int64_t shaderBoxes = 0;

  // Whether there is anything to carry.
  bool HasAny() const { return !unread.empty() || shaderBoxes > 0; }
};

// The chunks of the file in input, as listing lists them.
InputChunks ReadInputChunks(HostStream& input, const ChunkListing& listing);

// The number each material of the scene was read under (the import gives
// it as the material's id, which an export then changes).
using MaterialNumbers = std::unordered_map<const HostMaterial*, int32_t>;
MaterialNumbers ImportedMaterialNumbers(HostScene& scene);

// Writes to out the file in written (in input's form; ids names its
// chunks of the scene's objects) with the input's unread chunks ahead of
// its END chunk, and the input's shader boxes of each material in place of
// the export's. A carried chunk's id and parent id that name an object of
// the input name its chunk in the output; other ids stay unless the output
// uses them. False, with nothing written, when written does not end in an
// END chunk.
bool WriteCarriedChunks(MemoryStream& written, const InputChunks& input, RefScene& scene,
                        const WrittenIds& ids, const MaterialNumbers& numbers,
                        HostServices& services, HostStream& out);
