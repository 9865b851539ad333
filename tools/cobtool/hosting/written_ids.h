// The chunk ids a written file gives the scene's objects.
#pragma once

#include <cstdint>
#include <unordered_map>

class HostObject;
class RefScene;

using WrittenIds = std::unordered_map<const HostObject*, int32_t>;

// The export's chunk id of each object it writes a node for.
WrittenIds ExportedIds(RefScene& scene);

// The id of the chunk written for the nearest of object's ancestors that
// has one; 0 when none has.
int32_t ParentChunkId(const HostObject& object, const WrittenIds& ids);
// The id written for object itself, else as ParentChunkId.
int32_t NearestChunkId(const HostObject& object, const WrittenIds& ids);
