/*
 * Carries chunks over in two phases. While the input is open, its unread chunks and each
 * material's shader boxes are copied into memory. After the export, its output is listed and
 * copied chunk by chunk to a second stream, with the input's boxes swapped in and the unread
 * chunks put ahead of END. Object ids join the two files: the scene still knows an object by its
 * input id, and WrittenIds gives the id of its chunk in the output. Material numbers have to be
 * collected between import and export, because the export changes the ids they are read from.
 */
#include "tools/cobtool/hosting/carried_chunks.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/little_endian.h"
#include "format/text.h"
#include "host/list.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/stream.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/commands/dump.h"

namespace {

// Where a listed chunk's body begins: an ASCII size counts from the header
// line's line feed.
int64_t BodyStart(const ListedChunk& chunk, bool ascii) {
  return chunk.header.dataStart + (ascii ? 1 : 0);
}

// The body is whatever lies between the header and the next chunk's start, so it doesn't rely on
// the size the header states. A next start before the body gives an empty body, and a short or
// failed read trims the buffer to the bytes that really arrived.
CarriedChunk ReadChunk(HostStream& input, const ListedChunk& chunk, bool ascii) {
  CarriedChunk carried{chunk.header, {}};
  const int64_t start = BodyStart(chunk, ascii);
  carried.body.resize(static_cast<size_t>(std::max<int64_t>(chunk.next - start, 0)));
  input.Seek(start, kSeekFromStart);
  const int32_t read = input.Read(carried.body.data(), static_cast<int32_t>(carried.body.size()));
  carried.body.resize(static_cast<size_t>(std::max(read, 0)));
  return carried;
}

// The number a material chunk's record begins with.
int32_t MaterialNumber(const CarriedChunk& material, bool ascii) {
  if (!ascii) {
    return material.body.size() < 2 ? 0 : LoadLittleEndian<uint16_t>(material.body.data());
  }
  // The ASCII number stands on the body's first line. A line that doesn't match leaves it 0, as a
  // too short binary body does, and a larger number is cut to 16 bits like the binary field: 65537
  // becomes 1.
  const auto lineEnd = std::find(material.body.begin(), material.body.end(), '\n');
  const std::string line(material.body.begin(), lineEnd);
  long long number = 0;
  ScanLine(line.c_str(), "mat# %lld", &number);
  return static_cast<int32_t>(LowBits16(number));
}

// Works on a copy of the header, so the carried chunk keeps its input ids. Type and version stay
// as they were, since the body is written back unchanged and must still be read by the same rules.
void WriteChunk(HostStream& out, bool ascii, const CarriedChunk& chunk, int32_t id,
                int32_t parentId) {
  ChunkHeader header = chunk.header;
  header.Set(chunk.header.type, chunk.header.major, chunk.header.minor, id, parentId);
  BeginChunk(out, ascii, &header);
  if (!chunk.body.empty()) out.Write(chunk.body.data(), static_cast<int32_t>(chunk.body.size()));
  EndChunk(out, ascii, header);
}

// The shader boxes the input's material chunk of that number under that
// polyhedron has; null when it has none.
const std::vector<CarriedChunk>* ShaderBoxesOf(const InputChunks& input, int32_t polyhedronId,
                                               int32_t number) {
  for (const InputMaterial& material : input.materials) {
    if (material.polyhedronId == polyhedronId && material.number == number &&
        !material.shaderBoxes.empty()) {
      return &material.shaderBoxes;
    }
  }
  return nullptr;
}

// The material of polyhedron's mesh whose chunk the export writes index-th.
const HostMaterial* ExportedMaterial(HostObject& polyhedron, int index) {
  HostMesh* mesh = polyhedron.Mesh();
  HostList* materials = mesh ? mesh->GetMaterialList(0) : nullptr;
  if (!materials) return nullptr;
  const HostMaterial* found = nullptr;
  // The position counts only the entries that hold a material: in a list of A, null, B, index 1 is
  // B. The list is released on every path that obtained one.
  for (int i = 0, written = 0; i < materials->Count() && !found; ++i) {
    auto* material = ListItem<HostMaterial>(materials, i);
    if (material && written++ == index) found = material;
  }
  materials->Release();
  return found;
}

// The ids the output gives the carried chunks' ids: an id of an object of
// the input becomes its chunk's in the output; any other stays, unless the
// output uses it, when it takes a new one. One id stays shared by all the
// chunks that had it.
class CarriedIds {
 public:
  // The order of the steps matters. Ids of scene objects are mapped first, then carried ids that
  // are free in the output keep their value, and only when all of those are marked used do the
  // clashing ones get fresh ids. With output ids 1 to 5 and carried ids 3 and 6, 6 stays and 3
  // becomes 7; numbering 3 earlier would have given it 6. Id 0 is never mapped.
  CarriedIds(const ChunkListing& written, const InputChunks& input, RefScene& scene,
             const WrittenIds& ids) {
    for (const ListedChunk& chunk : written.chunks) {
      used_.insert(chunk.header.id);
      last_ = std::max(last_, chunk.header.id);
    }
    for (RefObject* object : scene.ObjectsInTreeOrder()) {
      const int32_t id = object->GetId();
      const int32_t chunkId = NearestChunkId(*object, ids);
      if (id != 0 && chunkId != 0) ids_.emplace(id, chunkId);
    }
    std::vector<int32_t> taken;
    for (const CarriedChunk& carried : input.unread) {
      const int32_t id = carried.header.id;
      if (id == 0 || ids_.count(id) > 0) continue;
      if (used_.count(id) > 0) {
        taken.push_back(id);
      } else {
        ids_.emplace(id, id);
      }
    }
    for (const auto& [id, kept] : ids_) used_.insert(kept);
    for (int32_t id : taken) {
      if (ids_.count(id) == 0) ids_.emplace(id, Fresh());
    }
  }

  // Parent ids go through the same map, so a carried chunk hanging from another carried chunk
  // follows it to its new id.
  int32_t Of(int32_t id) const {
    const auto found = ids_.find(id);
    return found != ids_.end() ? found->second : id;
  }
  // An id no chunk written or carried has.
  int32_t Fresh() {
    while (used_.count(++last_) > 0) {
    }
    used_.insert(last_);
    return last_;
  }

 private:
  std::unordered_set<int32_t> used_;
  int32_t last_ = 0;
  std::unordered_map<int32_t, int32_t> ids_;
};

}  // namespace

InputChunks ReadInputChunks(HostStream& input, const ChunkListing& listing) {
  InputChunks chunks;
  chunks.ascii = listing.ascii;
  chunks.unreadTypes = UnreadChunkTypes(listing);
  std::unordered_map<int32_t, size_t> materialOfId;
  for (const ListedChunk& chunk : listing.chunks) {
    const ChunkHeader& header = chunk.header;
    if (header.IsType("Mat1")) {
      const CarriedChunk material = ReadChunk(input, chunk, listing.ascii);
      // An index is kept, not a pointer, because the vector may move its elements as it grows. If
      // two material chunks share an id, later boxes go to the second.
      materialOfId[header.id] = chunks.materials.size();
      chunks.materials.push_back({header.parentId, MaterialNumber(material, listing.ascii), {}});
    } else if (header.IsType("ShBx")) {
      // Every box is counted, but its body is kept only if its material chunk came earlier in the
      // listing.
      ++chunks.shaderBoxes;
      if (auto found = materialOfId.find(header.parentId); found != materialOfId.end()) {
        chunks.materials[found->second].shaderBoxes.push_back(
            ReadChunk(input, chunk, listing.ascii));
      }
    } else if (IsUnreadChunk(header)) {
      chunks.unread.push_back(ReadChunk(input, chunk, listing.ascii));
    }
  }
  return chunks;
}

MaterialNumbers ImportedMaterialNumbers(HostScene& scene) {
  MaterialNumbers numbers;
  HostList* materials = scene.Materials();
  for (int i = 0; materials && i < materials->Count(); ++i) {
    if (auto* material = ListItem<HostMaterial>(materials, i)) {
      numbers.emplace(material, material->GetId());
    }
  }
  return numbers;
}

bool WriteCarriedChunks(MemoryStream& written, const InputChunks& input, RefScene& scene,
                        const WrittenIds& ids, const MaterialNumbers& numbers,
                        HostServices& services, HostStream& out) {
  written.Seek(0, kSeekFromStart);
  ChunkListing listing;
  // Checked before the first write to out, so a refused file leaves out untouched.
  if (!ListChunks(written, services, &listing) || listing.end != ListingEnd::kEndChunk) {
    return false;
  }
  CarriedIds carriedIds(listing, input, scene, ids);
  // The objects of the output's chunks.
  std::unordered_map<int32_t, HostObject*> objectOfNewId;
  // Turns ids around, from chunk id to object, to find the polyhedron a material chunk's parent id
  // names.
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (auto found = ids.find(object); found != ids.end()) {
      objectOfNewId.emplace(found->second, object);
    }
  }

  const std::vector<uint8_t>& bytes = written.bytes();
  out.Write(bytes.data(), kFileHeaderSize);
  // Each polyhedron's material chunks in the order the export wrote them.
  std::unordered_map<int32_t, int> materialsWritten;
  // Set from a material chunk until its first shader box is replaced; null means that chunks are
  // copied as the export wrote them.
  const std::vector<CarriedChunk>* boxes = nullptr;
  int32_t boxParent = 0;
  for (const ListedChunk& chunk : listing.chunks) {
    const ChunkHeader& header = chunk.header;
    if (header.IsType("END ")) {
      for (const CarriedChunk& carried : input.unread) {
        WriteChunk(out, input.ascii, carried, carriedIds.Of(carried.header.id),
                   carriedIds.Of(carried.header.parentId));
      }
      out.Write(bytes.data() + chunk.offset, static_cast<int32_t>(bytes.size() - chunk.offset));
      return true;
    }
    if (header.IsType("Mat1")) {
      boxes = nullptr;
      // Counted even when no material is found, so that the index keeps in step with the order
      // ExportedMaterial walks.
      const int index = materialsWritten[header.parentId]++;
      const auto polyhedron = objectOfNewId.find(header.parentId);
      const HostMaterial* material = polyhedron != objectOfNewId.end()
                                         ? ExportedMaterial(*polyhedron->second, index)
                                         : nullptr;
      const auto number = material ? numbers.find(material) : numbers.end();
      if (number != numbers.end()) {
        boxes = ShaderBoxesOf(input, polyhedron->second->GetId(), number->second);
        boxParent = header.id;
      }
    } else if (header.IsType("ShBx") && boxes && header.parentId == boxParent) {
      // The first box takes over the id of the box it replaces and the rest get fresh ones: three
      // boxes replacing id 9 are written as 9 and two unused ids. Clearing boxes afterwards keeps
      // a second exported box from writing the set again.
      for (size_t i = 0; i < boxes->size(); ++i) {
        WriteChunk(out, input.ascii, (*boxes)[i], i == 0 ? header.id : carriedIds.Fresh(),
                   boxParent);
      }
      boxes = nullptr;
      continue;
    }
    out.Write(bytes.data() + chunk.offset, static_cast<int32_t>(chunk.next - chunk.offset));
  }
  return false;
}
