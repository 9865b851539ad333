// The chunks of a file that a conversion cannot carry over because the
// import has no reader for their type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChunkHeader;
struct ChunkListing;

// A chunk of a type the import has no reader for: not one it reads (some
// only with animation on: leaving those out is the user's choice), nor the
// END chunk, nor Unit, which the export writes for every object itself.
bool IsUnreadChunk(const ChunkHeader& header);

struct ChunkTypeCount {
  std::string type;  // the four characters as the file has them
  int64_t count = 0;
};

// The listed chunks of each type the import skips, in the order the types
// first come.
std::vector<ChunkTypeCount> UnreadChunkTypes(const ChunkListing& listing);

// "1 BitM and 16 OLay chunks are not written: the import does not read
// them"; empty when there are none.
std::string UnreadChunksSentence(const std::vector<ChunkTypeCount>& unread);
